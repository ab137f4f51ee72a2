// Closes gaps between border edges or faces.
#pragma once

#include <string>

#include "view/QvTool.h"

class Bridge : public QvTool {
 public:
  Bridge();
  void OnOptionChanged(const std::string& name) override;
  int OnOptionCommand(const std::string& name) override;
  int OnHotkeyDown(const std::string& name) override;
  int OnHotkeyUp(const std::string& name) override;
  void Init() override;

  int m_mode = 1;  // 1 edges, 2 faces
};
