// The program's one log: every message is appended verbatim to the log file
// in the working folder, then shown in the log window and, during start-up,
// on the splash window's status line. The scene owns it; everything that
// holds the scene logs through it.
#pragma once

#include <ctime>
#include <string>

#include "scene/QvSceneServices.h"

// The log file, relative to the working folder; the crash test of the next
// start reads the same file.
constexpr const char* kQvLogFileName = "qorvane_log.txt";

class QvSceneLog {
 public:
  // Starts the file afresh with the time and "Qorvane started".
  void StartLog();
  void Log(const char* text);
  void Log(const std::string& text) { Log(text.c_str()); }
  // Written when level is at most m_logLevel, to the file, the log window
  // and the standard output.
  void LogVerbose(int level, const char* text);
  void SetProgress(int percent, const char* text);

  QvLogWindow* m_logWindow = nullptr;
  QvSplashStatus* m_splash = nullptr;
  QvProgressSink* m_progress = nullptr;
  int m_logLevel = 0;  // "VERBOSE"
  std::string m_logPath = kQvLogFileName;
};

// The crash test on the previous run's log: more than two lines, the second
// exactly "Qorvane started" and the last not "Qorvane shutdown".
bool QvLogShowsCrashedRun(const std::string& path);
// The local time in the form "Sat Dec 12 06:50:25 2026" (24 characters).
std::string QvNowText();
// A broken-down time in that form; the weekday is taken from tm_wday.
std::string QvAsctimeText(const std::tm& time);
