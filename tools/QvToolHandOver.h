// The hand-over a tool makes on the right release: the named tool becomes
// active and the view shows it at once.
#pragma once

#include "api/QvAPI.h"
#include "scene/QvEditStep.h"
#include "view/QvView.h"

inline void QvHandOverTool(QvView& view, QvAPI* api, const char* name) {
  QvEditStep step(view);
  if (api) api->SetActiveTool(name);
  view.UpdateStatusBar(nullptr);
  // The new tool shows the records its own way: the display is rebuilt.
  step.Changed(kQvEditSelection);
}
