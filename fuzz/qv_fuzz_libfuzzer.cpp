// The libFuzzer entry of a program built with one fuzz target. The targets
// work in a private folder of their own (QvFuzzFolder), which becomes the
// working folder; the paths on the command line (corpus folders, the
// dictionary, where findings go) are made absolute first, so they still
// name what the caller meant.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/QvFuzzTarget.h"

namespace {

const char* const kPathFlags[] = {"-artifact_prefix=",    "-exact_artifact_path=", "-dict=",
                                  "-merge_control_file=", "-features_dir=",        "-seed_inputs="};

std::string Absolute(const std::string& path, bool folder) {
  std::error_code ec;
  std::string full = std::filesystem::absolute(path, ec).string();
  if (folder && !full.empty() && full.back() != '/' && !path.empty() && path.back() == '/')
    full += '/';
  return ec ? path : full;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (QvFuzzTargets().size() != 1) {
    std::fprintf(stderr, "a libFuzzer program holds exactly one target\n");
    std::abort();
  }
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  bool artifactPrefix = false;
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    if (i > 0 && !arg.empty() && arg[0] != '-') {
      arg = Absolute(arg, false);
    } else {
      for (const char* flag : kPathFlags) {
        const size_t n = std::strlen(flag);
        if (arg.compare(0, n, flag) == 0) {
          arg = flag + Absolute(arg.substr(n), std::strcmp(flag, "-artifact_prefix=") == 0);
          artifactPrefix = artifactPrefix || std::strcmp(flag, "-artifact_prefix=") == 0;
        }
      }
    }
    args.push_back(arg);
  }
  // Findings go where the caller stands, not into the private folder.
  if (!artifactPrefix) args.push_back("-artifact_prefix=" + Absolute(".", false) + "/");
  for (std::string& a : args) pointers.push_back(&a[0]);
  pointers.push_back(nullptr);
  *argc = static_cast<int>(args.size());
  *argv = pointers.data();
  QvFuzzFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QvFuzzTargets().front().run(data, size);
  return 0;
}
