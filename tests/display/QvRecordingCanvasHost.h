// The 3D view's own host for a test: the window draws and rebuilds as the
// program's does, while the notification codes and the names of the undo
// steps are recorded instead of reaching the plug-ins.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "view/gui/Qv3DGLCanvas.h"

class QvRecordingCanvasHost : public QvCanvasHost {
 public:
  using QvCanvasHost::QvCanvasHost;
  void BroadcastNotify(int code) override { codes.push_back(code); }
  void HistoryStepAdded(const std::string& name, int) override { steps.push_back(name); }
  int Count(int code) const {
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
  }
  std::vector<int> codes;
  std::vector<std::string> steps;
};
