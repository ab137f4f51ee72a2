// Writes backups of the scene on a worker thread, so that the work can be
// offered for recovery after a crash without stalling the GUI. The writer
// gets a copy of the scene taken on the GUI thread and touches nothing else;
// one write runs at a time, and the writer's destructor waits for it.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "scene/QvSceneFileData.h"

class QvBackupWriter {
 public:
  enum Result { kNone, kWritten, kSkipped, kFailed };

  QvBackupWriter() = default;
  ~QvBackupWriter();
  QvBackupWriter(const QvBackupWriter&) = delete;
  QvBackupWriter& operator=(const QvBackupWriter&) = delete;

  // Starts writing data to path unless a write is still running (false
  // then). Nothing is written when no reference was loaded: a backup that
  // could not be loaded again is no backup. A copy without vertices is
  // written only when keepEmpty is set: the backup of a named scene undone or
  // deleted down to nothing must say so, or a crash would recover the older
  // state it held before.
  bool Start(const std::string& path, QvSceneFileData data, bool referenceLoaded,
             bool keepEmpty = false);
  bool Busy() const { return m_busy.load(); }
  // Waits for the running write, if any.
  void Wait();
  // The outcome of the last finished write, handed out once (kNone after),
  // with the path and the reason of a failure.
  Result TakeResult(std::string* path, std::string* error);

 private:
  void Run(std::string path, QvSceneFileData data, bool referenceLoaded, bool keepEmpty);

  std::thread m_thread;
  std::atomic<bool> m_busy{false};
  std::mutex m_resultLock;  // guards the three fields below
  Result m_result = kNone;
  std::string m_resultPath;
  std::string m_resultError;
};

// The backup file of a scene file: the extension replaced by "bak" (or ".bak"
// appended when the file has no "qvs" extension, in any letter case), so the
// backup never lands on the scene file itself nor renames a folder.
std::string QvBackupFileName(const std::string& sceneFile);
