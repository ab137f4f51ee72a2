#include "scene/QvBackupWriter.h"

#include "scene/QvFileIo.h"
#include "scene/QvScene.h"

QvBackupWriter::~QvBackupWriter() { Wait(); }

void QvBackupWriter::Wait() {
  if (m_thread.joinable()) m_thread.join();
}

bool QvBackupWriter::Start(const std::string& path, QvSceneFileData data, bool referenceLoaded,
                           bool keepEmpty) {
  if (m_busy.load()) return false;
  Wait();  // the previous thread has finished; reclaim it
  m_busy.store(true);
  try {
    m_thread =
        std::thread(&QvBackupWriter::Run, this, path, std::move(data), referenceLoaded, keepEmpty);
  } catch (const std::system_error&) {
    m_busy.store(false);
    return false;
  }
  return true;
}

void QvBackupWriter::Run(std::string path, QvSceneFileData data, bool referenceLoaded,
                         bool keepEmpty) {
  Result result = kSkipped;
  std::string error;
  if (referenceLoaded && (keepEmpty || !data.vertices.empty())) {
    result = QvWriteFileAtomic(path, QvWriteSceneXml(data, false), &error) ? kWritten : kFailed;
  }
  {
    std::lock_guard<std::mutex> lock(m_resultLock);
    m_result = result;
    m_resultPath = path;
    m_resultError = error;
  }
  m_busy.store(false);
}

QvBackupWriter::Result QvBackupWriter::TakeResult(std::string* path, std::string* error) {
  std::lock_guard<std::mutex> lock(m_resultLock);
  const Result result = m_result;
  if (path) *path = m_resultPath;
  if (error) *error = m_resultError;
  m_result = kNone;
  return result;
}

std::string QvBackupFileName(const std::string& sceneFile) {
  const std::string name = QvFileNameOf(sceneFile);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0 && QvLowerExtension(sceneFile) == "qvs") {
    return sceneFile.substr(0, sceneFile.size() - (name.size() - dot - 1)) + "bak";
  }
  return sceneFile + ".bak";
}

namespace {
const char* const kUntitledBackup = "untitled.bak";
const char* const kBackupFailed =
    "The backup of your work could not be written. Save the scene to keep it safe.";
}  // namespace

std::string QvScene::BackupFileName() const {
  if (!m_sceneFile.empty()) return QvBackupFileName(m_sceneFile);
  return kUntitledBackup;
}

bool QvScene::HasUnsavedWork() const {
  if (m_history.IsCurrentSaved()) return false;
  return !m_sceneFile.empty() || !IsEmptyForBackup();
}

bool QvScene::IsEmptyForBackup() const {
  return m_numVertices == 0 && m_numEdges == 0 && m_numFaces == 0 && m_numUVs == 0;
}

void QvScene::OnIdle() {
  std::string failedPath, error;
  const QvBackupWriter::Result result = m_backupWriter.TakeResult(&failedPath, &error);
  if (result == QvBackupWriter::kFailed) {
    Log("Backup to " + failedPath + " failed: " + error + "\n");
    // The work is not safe until it is saved elsewhere: the user hears of it
    // once, and again only when a backup has been written in between or
    // fails for another reason.
    const std::string failure = failedPath + ": " + error;
    if (failure != m_backupFailureTold) {
      m_backupFailureTold = failure;
      ShowFileFailure(kBackupFailed, failedPath, error);
    }
  } else if (result == QvBackupWriter::kWritten) {
    m_backupFailureTold.clear();
  }
  // Before the backup: a run killed between the two leaves work marked whose
  // backup is missing, which the next start tells, rather than a backup
  // that no start offers.
  MarkUnsavedWork(HasUnsavedWork(), BackupFileName(), m_sceneFile);
  if (m_modified.load() == 0) return;
  const bool named = !m_sceneFile.empty();
  if (!named && IsEmptyForBackup()) {
    return;  // nothing worth a backup; the mark stays for the first edit
  }
  // One write at a time: while one runs the mark stays set, and a later
  // idle event backs up the newer state.
  if (m_backupWriter.Busy()) return;
  const std::string name = BackupFileName();
  if (named) {
    Log("Backup " + name + "...\n");
  } else {
    Log("Backup unsaved data to " + name + "...\n");
  }
  // The copy holds every edit made before the mark is cleared here, on the
  // GUI thread, so an edit made while the writer runs marks the scene again.
  m_modified.store(0);
  m_backupWriter.Start(name, TakeSceneFileData(1), m_referenceLoaded && m_reference, named);
}

void QvScene::WaitForBackup() { m_backupWriter.Wait(); }
