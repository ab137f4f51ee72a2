#include "app/QvStartupFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "scene/QvFileIo.h"

namespace fs = std::filesystem;

const char* const kQvProjectConfigFile = "qv_project.cfg";
const char* const kQvReportsFolder = "Reports";

bool QvWriteProjectConfig(const std::string& path, const std::string& projectFolder) {
  // Replaced whole or not at all: a full disk keeps the old project.
  return QvWriteFileAtomic(path, "<PROJECT " + projectFolder + " PROJECT>\n");
}

std::string QvFolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::vector<std::string> QvListFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path().generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void QvEmptyReportsFolder(const std::string& folder, const std::function<void(const char*)>& log) {
  for (const std::string& file : QvListFiles(folder)) {
    const std::string line = "Removing " + file;
    log(line.c_str());
    std::error_code ec;
    fs::remove(file, ec);
    log(" Done\n");
  }
}

std::string QvDataFileFailureText(const std::string& failure, const std::string& workFolder,
                                  const std::string& file, bool exists, const std::string& wanted) {
  const std::string path = workFolder.empty() ? file : workFolder + "/" + file;
  return failure + "\n\n" + path + "\n" +
         (exists ? "the file could not be read as " + wanted : "the file does not exist");
}
