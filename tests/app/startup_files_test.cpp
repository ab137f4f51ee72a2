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

TEST(StartupFiles, ADataFileFailureNamesTheFileAndWhy) {
  EXPECT_EQ(QvDataFileFailureText("Error loading resources", "/home/u/.local/share/qorvane",
                                  "Data/Images/qv_splash.tex", false, "a PNG image"),
            "Error loading resources\n\n/home/u/.local/share/qorvane/Data/Images/qv_splash.tex\n"
            "the file does not exist");
  EXPECT_EQ(QvDataFileFailureText("Error loading resources", "", "Data/Images/qv_splash.tex", true,
                                  "a PNG image"),
            "Error loading resources\n\nData/Images/qv_splash.tex\n"
            "the file could not be read as a PNG image");
}
