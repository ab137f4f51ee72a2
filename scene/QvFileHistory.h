// The recent scene files ("qv_history.cfg", oldest first) and the counters
// file ("qv_dynamic.cfg") that is rewritten with them. The files are relative
// to the working folder; every step is logged.
#pragma once

#include <string>
#include <vector>

class QvSceneLog;

class QvFileHistory {
 public:
  // Appends the entries of the history file; logs "Done with errors" when it
  // cannot be read.
  void LoadRecentFiles(QvSceneLog& log);
  // Moves path to the end of the list (newest) and saves.
  void AddRecentFile(const std::string& path, QvSceneLog& log, int startCount, int crashCount);
  // Writes the history file, then the counters file with a working scene.
  void SaveRecentFiles(QvSceneLog& log, int startCount, int crashCount);
  // Rewrites the counters file with the start and crash counts and whether a
  // named scene is being worked on, atomically; false when it cannot be
  // written.
  bool WriteCounters(int startCount, int crashCount, int workingScene) const;

  std::vector<std::string> m_recentFiles;        // oldest first
  std::string m_historyPath = "qv_history.cfg";  // relative to the working folder
  std::string m_countersPath = "qv_dynamic.cfg";
};
