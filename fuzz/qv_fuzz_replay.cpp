// Feeds files to the fuzz targets, each once:
//   qv_fuzz_replay TARGET FILE-OR-FOLDER...
// runs TARGET on every file named and every file in the folders named (in
// name order), and
//   qv_fuzz_replay --list
// names the targets. It fails only by crashing, by a sanitizer's report or
// when nothing was fed; the test run gives it each target's corpus.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/QvFuzzTarget.h"

namespace {

std::vector<std::string> InputFiles(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  for (const std::string& arg : args) {
    std::error_code ec;
    if (std::filesystem::is_directory(arg, ec)) {
      std::vector<std::string> inFolder;
      for (const auto& entry : std::filesystem::directory_iterator(arg, ec))
        if (entry.is_regular_file(ec)) inFolder.push_back(entry.path().string());
      std::sort(inFolder.begin(), inFolder.end());
      files.insert(files.end(), inFolder.begin(), inFolder.end());
    } else {
      files.push_back(arg);
    }
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const QvFuzzTarget& t : QvFuzzTargets()) std::printf("%s\n", t.name);
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TARGET FILE-OR-FOLDER... | --list\n", argv[0]);
    return 2;
  }
  const QvFuzzTarget* target = nullptr;
  for (const QvFuzzTarget& t : QvFuzzTargets())
    if (std::strcmp(t.name, argv[1]) == 0) target = &t;
  if (!target) {
    std::fprintf(stderr, "no fuzz target named %s\n", argv[1]);
    return 2;
  }
  // Names are made absolute before the targets move to their own folder.
  std::vector<std::string> args;
  for (int i = 2; i < argc; ++i) {
    std::error_code ec;
    args.push_back(std::filesystem::absolute(argv[i], ec).string());
  }
  const std::vector<std::string> files = InputFiles(args);
  if (files.empty()) {
    std::fprintf(stderr, "no input files\n");
    return 2;
  }
  QvFuzzFolder();
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto start = std::chrono::steady_clock::now();
    target->run(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %zu bytes, %.3f s\n", file.c_str(), data.size(), seconds);
  }
  std::printf("%s: %zu inputs\n", target->name, files.size());
  return 0;
}
