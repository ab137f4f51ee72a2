// The recent scene files ("qv_history.cfg", oldest first) and the counters
// file ("qv_dynamic.cfg") that is rewritten with them.
#include "scene/QvFileIo.h"
#include "scene/QvScene.h"

std::string QvCountersFileText(int startCount, int crashCount, int workingScene) {
  return "NE " + QvIntText(startCount) + "\nNC " + QvIntText(crashCount) + "\nWS " +
         QvIntText(workingScene) + "\n";
}

void QvScene::LoadFileHistory() {
  Log("Loading file history...\n");
  std::string text;
  if (!QvReadWholeFile(m_historyPath, text)) {
    Log("Done with errors\n");
    return;
  }
  // Lines as a text file reader gives them: an empty line is an entry, a
  // final line break ends the last line rather than starting another.
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Log(line + "\n");
    m_recentFiles.push_back(line);
    pos = end + 1;
  }
  Log("Done\n");
}

void QvScene::AddToFileHistory(const std::string& path) {
  std::vector<std::string> list;
  list.reserve(m_recentFiles.size() + 1);
  for (const std::string& entry : m_recentFiles) {
    if (entry != path) list.push_back(entry);
  }
  list.push_back(path);
  m_recentFiles.swap(list);
  SaveFileHistory();
}

void QvScene::SaveFileHistory() {
  Log("Saving file history...\n");
  std::string text;
  for (const std::string& entry : m_recentFiles) {
    text += entry;
    text += '\n';
  }
  Log(QvWriteFileAtomic(m_historyPath, text) ? "Done\n" : "Done with errors\n");
  Log("Save qv_dynamic.cfg\n");
  Log(WriteCountersFile(1) ? "Done\n" : "Done with errors\n");
}

bool QvScene::WriteCountersFile(int workingScene) {
  return QvWriteFileAtomic(m_countersPath,
                           QvCountersFileText(m_startCount, m_crashCount, workingScene));
}
