// The hand-over a tool makes on the right release: the named tool becomes
// active and the view shows it at once.
#pragma once

#include <functional>

#include "view/QvView.h"

inline void QvHandOverTool(QvView& view, const std::function<void(const char*)>& setActiveTool,
                           const char* name) {
  if (setActiveTool) setActiveTool(name);
  view.UpdateStatusBar(nullptr);
  view.UpdateDisplay(2);
  view.Render();
}
