// Where long work reports to: the progress window and the log. The host
// implements it (the scene for geometry builds, the progress window for file
// loads); tests implement it with recorders. Callers use it only from the
// thread that started the work, never from their workers: workers publish to
// WorkerChannel, which the GUI thread polls.
#pragma once

class QvProgressChannel;

class QvProgressSink {
 public:
  virtual ~QvProgressSink() = default;
  // percent 0..100; text null hides the progress window.
  virtual void SetProgress(int percent, const char* text) = 0;
  // A line for the log; ignored where there is none.
  virtual void Log(const char* text) { (void)text; }
  // Where worker threads publish their progress for the GUI thread to poll;
  // null where nobody polls (headless).
  virtual QvProgressChannel* WorkerChannel() { return nullptr; }
};
