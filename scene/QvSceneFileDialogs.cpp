#include "scene/QvSceneFileDialogs.h"

#include <sys/stat.h>

#include <vector>

#include "scene/QvFileIo.h"

namespace {

// The extensions of each filter of the wildcard, lower case, in order:
// "Scenes|*.qvs|Meshes|*.obj;*.ply" gives {{"qvs"}, {"obj", "ply"}}. A
// pattern that is not "*.<extension>" ("*.*", "*") gives an empty entry.
std::vector<std::vector<std::string>> FilterExtensions(const std::string& wildcard) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t bar = wildcard.find('|', start);
    fields.push_back(wildcard.substr(start, bar == std::string::npos ? bar : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<std::vector<std::string>> filters;
  for (size_t i = 1; i < fields.size(); i += 2) {
    std::vector<std::string> extensions;
    size_t from = 0;
    const std::string& patterns = fields[i];
    for (;;) {
      const size_t semi = patterns.find(';', from);
      const std::string pattern =
          patterns.substr(from, semi == std::string::npos ? semi : semi - from);
      if (pattern.size() > 2 && pattern.compare(0, 2, "*.") == 0 &&
          pattern.find_first_of("*?", 2) == std::string::npos)
        extensions.push_back(QvLowerExtension(pattern));
      if (semi == std::string::npos) break;
      from = semi + 1;
    }
    filters.push_back(extensions);
  }
  return filters;
}

bool Holds(const std::vector<std::string>& list, const std::string& item) {
  for (const std::string& entry : list)
    if (entry == item) return true;
  return false;
}

}  // namespace

std::string QvPathForChosenFilter(const std::string& path, const std::string& wildcard,
                                  int filterIndex) {
  const std::vector<std::vector<std::string>> filters = FilterExtensions(wildcard);
  if (filterIndex < 0 || filterIndex >= static_cast<int>(filters.size())) return path;
  const std::vector<std::string>& chosen = filters[static_cast<size_t>(filterIndex)];
  if (chosen.empty() || QvFileNameOf(path).empty()) return path;
  const std::string extension = QvLowerExtension(path);
  if (!extension.empty()) {
    for (const std::vector<std::string>& filter : filters)
      if (Holds(filter, extension)) return path;
  }
  const bool endsInDot = path.back() == '.';
  return path + (endsInDot ? "" : ".") + chosen.front();
}

std::string QvOfferedSaveName(const std::string& path) {
  std::string name = QvFileNameOf(path);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

namespace {

bool IsFolder(const std::string& path) {
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string QvFileFolders::StartFolder(const std::string& kind, const std::string& given) const {
  if (IsFolder(given)) return given;
  for (const auto& entry : m_byKind)
    if (entry.first == kind && IsFolder(entry.second)) return entry.second;
  if (IsFolder(m_last)) return m_last;
  return m_home;
}

void QvFileFolders::Chose(const std::string& kind, const std::string& path) {
  if (path.empty()) return;
  const std::string folder = path.back() == '/'
                                 ? (path.size() > 1 ? path.substr(0, path.size() - 1) : path)
                                 : QvParentFolder(path);
  m_last = folder;
  for (auto& entry : m_byKind)
    if (entry.first == kind) {
      entry.second = folder;
      return;
    }
  m_byKind.emplace_back(kind, folder);
}

bool QvFileFolders::Knows(const std::string& kind) const {
  for (const auto& entry : m_byKind)
    if (entry.first == kind) return true;
  return false;
}
