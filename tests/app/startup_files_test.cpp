#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/QvStartupFiles.h"
#include "fixtures/QvFixtures.h"

namespace fs = std::filesystem;

TEST(StartupFiles, ProjectLineKeepsPercentSignsAndBlanks) {
  QvTempDir dir;
  ASSERT_TRUE(QvWriteProjectConfig(dir.Path("qv_project.cfg"), "/jobs/100% head"));
  EXPECT_EQ(ReadFileText(dir.Path("qv_project.cfg")), "<PROJECT /jobs/100% head PROJECT>\n");
}

TEST(StartupFiles, PathParts) {
  EXPECT_EQ(QvFolderOf("/jobs/Head/Head.qvproj"), "/jobs/Head");
  EXPECT_EQ(QvFolderOf("/Head.qvproj"), "/");
  EXPECT_EQ(QvFolderOf("Head.qvproj"), "");
}

TEST(StartupFiles, EmptyingReportsRemovesFilesAndLogsEach) {
  QvTempDir dir;
  const std::string reports = dir.Path("Reports");
  fs::create_directories(reports + "/keepdir");
  for (const char* name : {"b.zip", "a.zip", "c.log"}) WriteFileText(reports + "/" + name, "x");
  std::string log;
  QvEmptyReportsFolder(reports, [&](const char* text) { log += text; });
  EXPECT_EQ(log, "Removing " + reports + "/a.zip Done\nRemoving " + reports +
                     "/b.zip Done\nRemoving " + reports + "/c.log Done\n");
  EXPECT_TRUE(QvListFiles(reports).empty());
  EXPECT_TRUE(fs::is_directory(reports + "/keepdir"));  // folders stay
}

TEST(StartupFiles, MissingReportsFolderLogsNothing) {
  QvTempDir dir;
  std::string log;
  QvEmptyReportsFolder(dir.Path("Reports"), [&](const char* text) { log += text; });
  EXPECT_EQ(log, "");
}
