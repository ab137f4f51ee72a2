// The recent scene files ("qv_history.cfg", oldest first) and the counters
// file ("qv_dynamic.cfg") that is rewritten with them. The files are relative
// to the working folder; every step is logged.
#pragma once

#include <string>
#include <vector>

class QvSceneLog;

extern const char* const kQvUnsavedMarkFile;  // "qv_unsaved.txt"

// Whether the mark of unsaved work (QvFileHistory::MarkUnsavedWork) is
// there: read at start, before the new run's scene changes it.
bool QvUnsavedWorkMarked(const std::string& path);

// What the mark of unsaved work says: the backup that keeps the work, and
// the scene file it is the backup of (empty for an untitled scene). Read at
// start, before the new run's scene changes it; both empty when there is no
// mark or it cannot be read.
struct QvUnsavedMark {
  std::string backup;
  std::string sceneFile;
};
QvUnsavedMark QvReadUnsavedMark(const std::string& path);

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
  // The mark of unsaved work: a file that is there while the scene holds
  // edits that are not saved, whatever ends the run, so that the next start
  // knows whether there is anything to recover. It holds the name of the
  // backup that keeps the work and of the scene file (none for an untitled
  // scene), so that the next start offers the backup of the scene that was
  // open, however that scene was opened. The disk is touched only when the
  // state or the names change (the first call always syncs it); false when
  // the file could not be written or removed.
  bool MarkUnsavedWork(bool unsaved, const std::string& backup, const std::string& sceneFile);

  std::vector<std::string> m_recentFiles;        // oldest first
  std::string m_historyPath = "qv_history.cfg";  // relative to the working folder
  std::string m_countersPath = "qv_dynamic.cfg";
  std::string m_unsavedMarkPath = kQvUnsavedMarkFile;

 private:
  int m_unsavedMarked = -1;  // what the file says: -1 not known yet
  std::string m_unsavedMarkText;  // what it holds when marked
};
