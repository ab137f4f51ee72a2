// What the scene needs of the windows around it. The headless core talks to
// these interfaces only; the main frame and its windows implement them, and
// tests implement them with recorders.
#pragma once

#include <string>

#include "geometry/QvProgressSink.h"

// The main frame's side of the plug-in protocol.
class QvSceneHost {
 public:
  virtual ~QvSceneHost() = default;
  // Every extension's OnNotify in creation order, then the active tool's.
  virtual void BroadcastNotify(int code) = 0;
  // Told of each undo step after the scene's history has recorded it;
  // markModified asks for a backup at next idle.
  virtual void AddHistoryStep(const std::string& name, int markModified) = 0;
};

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
