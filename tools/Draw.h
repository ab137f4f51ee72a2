// Sketches strokes on the reference and turns them into topology.
#pragma once

#include <string>

#include "view/QvTool.h"

class Draw : public QvTool {
 public:
  Draw();
  void OnOptionChanged(const std::string& name) override;
  int OnOptionCommand(const std::string& name) override;
  int OnHotkeyDown(const std::string& name) override;
  int OnHotkeyUp(const std::string& name) override;
  void Init() override;

  // 1 line, 2 loft, 3 eraser, 4 sweep.
  int m_mode = 1;

 private:
  int m_eraserStart = 0;  // the eraser size when its key went down
};
