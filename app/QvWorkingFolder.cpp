#include "app/QvWorkingFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

const char* const kQvTopFilesFolder = "Top";
const char* const kQvProvidedManifest = ".qv_provided";

namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* pw = getpwuid(getuid())) {
    if (pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  }
  return "/tmp";
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

std::string HashText(std::uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// Relative path (as written with "/") -> hash of the file as we provided it.
using Manifest = std::map<std::string, std::string>;

Manifest ReadManifest(const std::string& path) {
  Manifest manifest;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // "<16 hex digits> <relative path>"; the path may hold blanks.
    if (line.size() < 18 || line[16] != ' ') continue;
    manifest[line.substr(17)] = line.substr(0, 16);
  }
  return manifest;
}

bool WriteManifest(const std::string& path, const Manifest& manifest) {
  // Written aside and renamed, so a crash mid-write leaves the old manifest.
  const std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const auto& [rel, hash] : manifest) out << hash << ' ' << rel << '\n';
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  return !ec;
}

bool CopyOver(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  if (ec) {
    *error = "cannot create " + to.parent_path().string() + ": " + ec.message();
    return false;
  }
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    *error = "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

std::string QvUserDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    base = HomeFolder() + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/qorvane";
}

std::string QvFindInstalledData(const std::string& programFolder, const std::string& fallback) {
  const std::string beside = programFolder.empty() ? "Data" : programFolder + "/Data";
  if (IsFolder(beside)) return beside;
  if (IsFolder(fallback)) return fallback;
  return "";
}

bool QvHashFile(const std::string& path, std::uint64_t* hash) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::uint64_t h = 1469598103934665603ull;
  char buffer[65536];
  while (in) {
    in.read(buffer, sizeof buffer);
    const std::streamsize n = in.gcount();
    for (std::streamsize i = 0; i < n; ++i) {
      h ^= static_cast<unsigned char>(buffer[i]);
      h *= 1099511628211ull;
    }
  }
  if (in.bad()) return false;
  *hash = h;
  return true;
}

QvProvisionReport QvProvideDataTree(const std::string& installedData,
                                    const std::string& workFolder) {
  QvProvisionReport report;
  std::error_code ec;
  fs::create_directories(workFolder, ec);
  if (ec || !IsFolder(workFolder)) {
    report.errors.push_back("cannot create " + workFolder + ": " + ec.message());
    return report;
  }
  if (!IsFolder(installedData)) {
    report.errors.push_back("no installed data tree at " + installedData);
    return report;
  }

  const fs::path source(installedData);
  const fs::path work(workFolder);
  const std::string manifestPath = (work / kQvProvidedManifest).string();
  Manifest manifest = ReadManifest(manifestPath);
  bool manifestChanged = false;

  // Sorted, so that the order of work and of error lines does not depend on
  // the file system.
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  if (ec) report.errors.push_back("cannot list " + installedData + ": " + ec.message());
  std::sort(files.begin(), files.end());

  for (const fs::path& file : files) {
    const fs::path inside = file.lexically_relative(source);
    auto part = inside.begin();
    fs::path rel;
    if (part != inside.end() && *part == kQvTopFilesFolder && std::next(part) != inside.end()) {
      for (++part; part != inside.end(); ++part) rel /= *part;
    } else {
      rel = fs::path("Data") / inside;
    }
    const std::string key = rel.generic_string();
    const fs::path target = work / rel;

    std::uint64_t installedHash = 0;
    if (!QvHashFile(file.string(), &installedHash)) {
      report.errors.push_back("cannot read " + file.string());
      continue;
    }
    const std::string installedText = HashText(installedHash);

    std::string error;
    if (!fs::exists(target, ec)) {
      if (!CopyOver(file, target, &error)) {
        report.errors.push_back(error);
        continue;
      }
      manifest[key] = installedText;
      manifestChanged = true;
      ++report.added;
      continue;
    }

    std::uint64_t currentHash = 0;
    const bool readable =
        fs::is_regular_file(target, ec) && QvHashFile(target.string(), &currentHash);
    const auto known = manifest.find(key);
    if (!readable || known == manifest.end() || known->second != HashText(currentHash)) {
      // Not ours as we left it: the user's file, whatever it holds.
      ++report.kept;
      continue;
    }
    if (known->second == installedText) continue;  // already the installed version
    if (!CopyOver(file, target, &error)) {
      report.errors.push_back(error);
      continue;
    }
    known->second = installedText;
    manifestChanged = true;
    ++report.updated;
  }

  if (manifestChanged && !WriteManifest(manifestPath, manifest)) {
    report.errors.push_back("cannot write " + manifestPath);
  }
  return report;
}
