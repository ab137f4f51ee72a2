// Pulls new rows of faces out of a border.
#pragma once

#include <string>

#include "view/QvTool.h"

class Extrude : public QvTool {
 public:
  Extrude();
  void OnOptionChanged(const std::string& name) override;
  int OnOptionCommand(const std::string& name) override;
  int OnHotkeyDown(const std::string& name) override;
  int OnHotkeyUp(const std::string& name) override;
  void Init() override;
};
