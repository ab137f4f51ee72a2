// Works the new mesh like a sculpting brush.
#pragma once

#include <string>

#include "view/QvTool.h"

class Brush : public QvTool {
 public:
  Brush();
  void OnOptionChanged(const std::string& name) override;
  int OnOptionCommand(const std::string& name) override;
  int OnHotkeyDown(const std::string& name) override;
  int OnHotkeyUp(const std::string& name) override;
  void Init() override;

  // 1 move, 2 relax, 3 inflate, 4 screen project, 5 normal project,
  // 6 standard, 7 select.
  int m_mode = 1;
};
