// A new, empty folder for one test run under the test's temporary folder:
// nothing a killed run or another user left there is written into or read
// back as this run's.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

// The folder's path, empty when it could not be made.
inline std::string QvFreshFolder(const std::string& prefix) {
  std::string pattern = testing::TempDir() + prefix + "XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}
