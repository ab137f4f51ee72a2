// The default tool: selects vertices, edges and faces and transforms them.
#pragma once

#include <string>

#include "view/QvTool.h"

class SimpleEdit : public QvTool {
 public:
  SimpleEdit();
  void OnOptionChanged(const std::string& name) override;
  int OnOptionCommand(const std::string& name) override;
  int OnHotkeyDown(const std::string& name) override;
  int OnHotkeyUp(const std::string& name) override;
  void Init() override;

  // 1 rectangle, 2 circle, 3 lasso, 4 brush; set by the radio options and
  // the marquee hotkeys.
  int m_marqueeMode = 1;
  int m_gizmoSize = 400;  // pixels, 200 to 1000

 private:
  int m_savedMarqueeMode = 1;  // while the quick brush select key is held
  int m_radiusStart = 0;       // the radius when the radius key went down
  bool m_radiusDrag = false;
};
