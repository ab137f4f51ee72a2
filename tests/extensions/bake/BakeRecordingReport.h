// A bake report that keeps every log line and progress call, with a
// verbosity like the program's log.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "extensions/bake/BakeReport.h"

class BakeRecordingReport : public BakeReport {
 public:
  explicit BakeRecordingReport(int verbosity = 0) : m_verbosity(verbosity) {}
  using BakeReport::Log;
  void Log(const char* text) override { log += text; }
  void LogVerbose(int level, const char* text) override {
    if (level <= m_verbosity) log += text;
  }
  void SetProgress(int percent, const char* text) override {
    progress.emplace_back(percent, text ? text : "");
  }
  bool Contains(const std::string& text) const { return log.find(text) != std::string::npos; }

  std::string log;
  std::vector<std::pair<int, std::string>> progress;

 private:
  int m_verbosity;
};
