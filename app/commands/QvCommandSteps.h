// The edit step of a built-in command, and what the commands share about
// their selection.
#pragma once

#include <optional>

#include "scene/QvEditStep.h"

class QvFrameCore;
class QvScene;

// A command's edit step (scene/QvEditStep.h) on the frame's view, named
// after the command the dispatcher is running. Its undo step is the
// history's pending entry, taken through the frame (which also refreshes the
// view), with the scene marked modified, and only while the frame's history
// is enabled. Without a view there is no step.
//
// A command that runs other commands' callbacks inside it begins its step
// with kRunsCommands: the frame's history is disabled until the step ends
// and then enabled (set, not restored, on every way out), so the commands
// inside add nothing and the command's own step is its one step.
class QvCommandStep {
 public:
  enum Kind { kOwn, kRunsCommands };
  explicit QvCommandStep(QvFrameCore* frame, Kind kind = kOwn);
  ~QvCommandStep();
  QvCommandStep(const QvCommandStep&) = delete;
  QvCommandStep& operator=(const QvCommandStep&) = delete;

  // What the command changed (QvEditChange bits); the step is then recorded.
  void Changed(unsigned what) {
    if (m_step) m_step->Changed(what);
  }
  // The geometry update at the step's end shows its progress.
  void ShowProgress() {
    if (m_step) m_step->ShowProgress();
  }

 private:
  QvFrameCore* m_frame;
  Kind m_kind;
  std::optional<QvEditStep> m_step;
};

// The number of selected vertices.
int QvCountSelectedVertices(QvScene& scene);
