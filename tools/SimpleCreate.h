// Lays down new topology vertex by vertex on the reference surface.
#pragma once

#include <string>

#include "view/QvTool.h"

class SimpleCreate : public QvTool {
 public:
  SimpleCreate();
  void OnOptionChanged(const std::string& name) override;
  int OnOptionCommand(const std::string& name) override;
  int OnHotkeyDown(const std::string& name) override;
  int OnHotkeyUp(const std::string& name) override;
  void Init() override;
};
