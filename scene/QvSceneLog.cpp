/*
 * Opens, appends to and closes the log file for each message, then passes the text to whichever
 * windows are attached. The crash test relies on the second line StartLog writes, and must read
 * the previous run's log before StartLog truncates it.
 */
#include "scene/QvSceneLog.h"

#include <cstdio>
#include <ctime>
#include <fstream>

std::string QvAsctimeText(const std::tm& time) {
  // The C locale's asctime form: "Sat Dec 12 06:50:25 2026", 24 characters.
  static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  // The day is padded with a space, so day 5 gives " 5" and the length holds; tm_year counts from
  // 1900, so 126 prints 2026.
  std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %04d", kDays[time.tm_wday % 7],
                kMonths[time.tm_mon % 12], time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec,
                time.tm_year + 1900);
  return text;
}

std::string QvNowText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return QvAsctimeText(local);
}

void QvSceneLog::StartLog() {
  std::FILE* file = std::fopen(m_logPath.c_str(), "w");
  if (!file) return;
  const std::string now = QvNowText();
  std::fputs(now.c_str(), file);
  // The leading newline ends the time line, which carries none of its own.
  std::fputs("\nQorvane started\n", file);
  std::fclose(file);
}

void QvSceneLog::Log(const char* text) {
  if (!text) return;
  // Opened per message so that a crash loses nothing already logged.
  std::FILE* file = std::fopen(m_logPath.c_str(), "a+");
  if (!file) return;
  std::fputs(text, file);
  std::fclose(file);
  if (m_logWindow) m_logWindow->AppendLog(text);
  if (m_splash) m_splash->AppendStatus(text);
}

void QvSceneLog::LogVerbose(int level, const char* text) {
  if (!text || level > m_logLevel) return;
  // Unlike in Log, a file that cannot be opened does not keep the message from the other outputs.
  if (std::FILE* file = std::fopen(m_logPath.c_str(), "a+")) {
    std::fputs(text, file);
    std::fclose(file);
  }
  if (m_logWindow) m_logWindow->AppendLog(text);
  std::fputs(text, stdout);
  std::fflush(stdout);
}

bool QvLogShowsCrashedRun(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line, second, last;
  int count = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++count;
    if (count == 2) second = line;
    last = line;
  }
  // A final newline yields no extra empty line; a log holding just the two start lines has count 2
  // and gives false.
  return count > 2 && second == "Qorvane started" && last != "Qorvane shutdown";
}

void QvSceneLog::SetProgress(int percent, const char* text) {
  if (m_progress) m_progress->SetProgress(percent, text);
}
