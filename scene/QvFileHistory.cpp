/*
 * Keeps three small text files on disk: the recent scene files, the run counters, and a mark
 * naming work not yet saved. Adding a recent file rewrites the whole list and then the counters.
 * The mark is written or removed only when it differs from what was last stored, and its two lines
 * are read back by QvReadUnsavedMark.
 */
#include "scene/QvFileHistory.h"

#include <filesystem>
#include <system_error>

#include "scene/QvFileIo.h"
#include "scene/QvSceneLog.h"

const char* const kQvUnsavedMarkFile = "qv_unsaved.txt";

// The file's existence alone is the mark, whatever it holds; an error while looking counts as no
// mark.
bool QvUnsavedWorkMarked(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

QvUnsavedMark QvReadUnsavedMark(const std::string& path) {
  QvUnsavedMark mark;
  std::string text;
  if (!QvReadWholeFile(path, text)) return mark;
  // The backup on the first line, the scene file on the second.
  const size_t end = text.find('\n');
  // Without a line break, end is npos and the whole text becomes the backup name, leaving
  // sceneFile as it was.
  mark.backup = text.substr(0, end);
  if (end != std::string::npos) {
    const size_t next = text.find('\n', end + 1);
    // For "a.bak\nb.qvs\n", end is 5 and next is 11, so 5 characters are taken from position 6.
    // With no second break, npos takes the rest.
    mark.sceneFile = text.substr(end + 1, next == std::string::npos ? next : next - end - 1);
  }
  for (std::string* line : {&mark.backup, &mark.sceneFile}) {
    if (!line->empty() && line->back() == '\r') line->pop_back();
  }
  return mark;
}

std::string QvCountersFileText(int startCount, int crashCount, int workingScene) {
  return "NE " + QvIntText(startCount) + "\nNC " + QvIntText(crashCount) + "\nWS " +
         QvIntText(workingScene) + "\n";
}

void QvFileHistory::LoadRecentFiles(QvSceneLog& log) {
  log.Log("Loading file history...\n");
  std::string text;
  if (!QvReadWholeFile(m_historyPath, text)) {
    log.Log("Done with errors\n");
    return;
  }
  // Lines as a text file reader gives them: an empty line is an entry, a
  // final line break ends the last line rather than starting another.
  size_t pos = 0;
  // The text "a\n\nb\n" gives three entries, the middle one empty; after the last break pos equals
  // the size and the loop ends.
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    log.Log(line + "\n");
    m_recentFiles.push_back(line);
    pos = end + 1;
  }
  log.Log("Done\n");
}

void QvFileHistory::AddRecentFile(const std::string& path, QvSceneLog& log, int startCount,
                                  int crashCount) {
  std::vector<std::string> list;
  list.reserve(m_recentFiles.size() + 1);
  // The newest entry goes last and a path is held once: adding a to a, b, c gives b, c, a. Paths
  // are compared exactly, so another spelling of the same file stays as a separate entry. Building
  // a second list also keeps path valid should it refer to an element of m_recentFiles.
  for (const std::string& entry : m_recentFiles) {
    if (entry != path) list.push_back(entry);
  }
  list.push_back(path);
  m_recentFiles.swap(list);
  SaveRecentFiles(log, startCount, crashCount);
}

void QvFileHistory::SaveRecentFiles(QvSceneLog& log, int startCount, int crashCount) {
  log.Log("Saving file history...\n");
  std::string text;
  for (const std::string& entry : m_recentFiles) {
    text += entry;
    text += '\n';
  }
  log.Log(QvWriteFileAtomic(m_historyPath, text) ? "Done\n" : "Done with errors\n");
  log.Log("Save qv_dynamic.cfg\n");
  // The counters are written even when saving the list failed, and this route sets the WS value to
  // 1.
  log.Log(WriteCounters(startCount, crashCount, 1) ? "Done\n" : "Done with errors\n");
}

bool QvFileHistory::WriteCounters(int startCount, int crashCount, int workingScene) const {
  return QvWriteFileAtomic(m_countersPath,
                           QvCountersFileText(startCount, crashCount, workingScene));
}

bool QvFileHistory::MarkUnsavedWork(bool unsaved, const std::string& backup,
                                    const std::string& sceneFile) {
  const int state = unsaved ? 1 : 0;
  const std::string text = unsaved ? backup + "\n" + sceneFile + "\n" : std::string();
  // Compares the text as well as the state, so a new backup or scene name rewrites a mark that is
  // already set, while a repeated call leaves the disk alone.
  if (state == m_unsavedMarked && text == m_unsavedMarkText) return true;
  bool done;
  if (unsaved) {
    done = QvWriteFileAtomic(m_unsavedMarkPath, text);
  } else {
    std::error_code ec;
    // Removing a file that is not there sets no error, so clearing an absent mark counts as done.
    std::filesystem::remove(m_unsavedMarkPath, ec);
    done = !ec;
  }
  // A failure is tried again at the next call.
  if (done) {
    m_unsavedMarked = state;
    m_unsavedMarkText = text;
  }
  return done;
}
