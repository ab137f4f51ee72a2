// What built-in commands do around their work: the two usual endings, and
// the pause of undo recording while a command runs other commands inside it.
#pragma once

class QvFrameCore;
class QvScene;

// Ending A: record the command's undo step, then rebuild the display data.
void QvRecordThenRebuild(QvFrameCore* frame);
// Ending B: rebuild the display data, record the undo step, redraw the view
// and refresh the main window.
void QvRebuildRecordRedraw(QvFrameCore* frame);

// Ending C: record the undo step, rebuild the display data and refresh the
// main window.
void QvRecordRebuildRefresh(QvFrameCore* frame);

// The number of selected vertices.
int QvCountSelectedVertices(const QvScene& scene);

// Clears the history-enabled flag for its lifetime, so that the commands run
// inside record no step of their own, and sets it (sets, not restores) when
// it ends, on every path out of the command.
class QvHistoryPause {
 public:
  QvHistoryPause();
  ~QvHistoryPause();
  QvHistoryPause(const QvHistoryPause&) = delete;
  QvHistoryPause& operator=(const QvHistoryPause&) = delete;
  // Sets the flag now, before the command records its own step.
  void End();

 private:
  bool m_ended = false;
};
