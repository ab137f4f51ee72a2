// Where the bake's kernels send their log lines and progress. The bake
// forwards them to the program's log and progress window; tests record them.
// Kernels that run on worker threads take none: only the GUI thread reports.
#pragma once

#include <string>

class BakeReport {
 public:
  virtual ~BakeReport() = default;
  // Appends the text to the log as it stands (callers end lines with "\n").
  virtual void Log(const char* text) = 0;
  // Logs the text only when the configured verbosity is at least level.
  virtual void LogVerbose(int level, const char* text) = 0;
  // Shows the progress window at percent with the text; 100 or no text hides it.
  virtual void SetProgress(int percent, const char* text) = 0;

  void Log(const std::string& text) { Log(text.c_str()); }
};
