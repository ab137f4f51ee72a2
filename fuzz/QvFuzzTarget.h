// The fuzz targets: one function per reader or interpreter of files a user
// may open, fed one input at a time. The same functions are linked two ways:
// with libFuzzer (clang, QV_FUZZ=ON), one program per target that explores
// inputs for as long as it is let run; and into qv_fuzz_replay, which feeds
// each file of a target's checked-in corpus once, so that the test run keeps
// every past finding fixed in any build.
//
// A target never fails on a bad input: a refusal is an answer. What counts
// as a finding is a crash, a sanitizer report, a hang or an allocation far
// beyond the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using QvFuzzFunction = void (*)(const uint8_t* data, size_t size);

struct QvFuzzTarget {
  const char* name;
  QvFuzzFunction run;
};

// Every target linked into this program, in registration order.
std::vector<QvFuzzTarget>& QvFuzzTargets();

struct QvFuzzRegistration {
  QvFuzzRegistration(const char* name, QvFuzzFunction run);
};

// Defines the target function of the given name (a plain word, the folder
// name of its corpus) and registers it.
#define QV_FUZZ_TARGET(name)                                                       \
  static void QvFuzz_##name(const uint8_t* data, size_t size);                     \
  static const QvFuzzRegistration qvFuzzRegistration_##name(#name, QvFuzz_##name); \
  static void QvFuzz_##name(const uint8_t* data, size_t size)

// The private folder every target works in: made once per process, emptied
// and removed at exit. The process's working folder is moved there, so that
// relative names in an input (a scene's reference, a configuration file's
// EXEC) resolve inside it.
const std::string& QvFuzzFolder();
// A path in that folder.
std::string QvFuzzPath(const std::string& name);
// Writes the input to a file of that name in the folder and returns its path.
std::string QvFuzzWriteInput(const std::string& name, const uint8_t* data, size_t size);
// Writes a text to a file of that name in the folder (once is enough for
// files every input shares); returns its path.
std::string QvFuzzWriteFile(const std::string& name, const std::string& text);
