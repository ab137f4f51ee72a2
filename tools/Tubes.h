// Builds rings of topology around limb-like parts of the reference.
#pragma once

#include <string>

#include "view/QvTool.h"

class Tubes : public QvTool {
 public:
  Tubes();
  void OnOptionChanged(const std::string& name) override;
  int OnOptionCommand(const std::string& name) override;
  int OnHotkeyDown(const std::string& name) override;
  int OnHotkeyUp(const std::string& name) override;
  void Init() override;
};
