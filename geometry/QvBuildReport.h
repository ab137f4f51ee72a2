// Where a long geometry build reports to: the log and the progress window.
// The host facade implements it; tests implement it with a recorder. Builds
// call it only from the thread that started them, never from their workers.
#pragma once

class QvBuildReport {
 public:
  virtual ~QvBuildReport() = default;
  virtual void Log(const char* text) = 0;
  // percent 0..100; text null hides the progress window.
  virtual void SetProgress(int percent, const char* text) = 0;
};
