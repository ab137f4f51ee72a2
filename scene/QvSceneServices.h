// The windows the scene's log writes to. The headless core talks to these
// interfaces only; the main frame's windows implement them, and tests
// implement them with recorders. What the scene asks of the 3D view's
// window is QvSceneHost (scene/QvSceneHost.h).
#pragma once

#include <string>

#include "geometry/QvProgressSink.h"

// The log window.
class QvLogWindow {
 public:
  virtual ~QvLogWindow() = default;
  virtual void AppendLog(const char* text) = 0;
};

// The splash window's status line.
class QvSplashStatus {
 public:
  virtual ~QvSplashStatus() = default;
  virtual void AppendStatus(const std::string& text) = 0;
};
