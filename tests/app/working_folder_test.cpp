#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/QvWorkingFolder.h"
#include "fixtures/QvFixtures.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one scope and restores it after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) {
      m_had = true;
      m_old = old;
    }
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (m_had) {
      setenv(m_name.c_str(), m_old.c_str(), 1);
    } else {
      unsetenv(m_name.c_str());
    }
  }

 private:
  std::string m_name, m_old;
  bool m_had = false;
};

// An installed tree with one data file, one nested file and one top file.
void MakeInstalled(const QvTempDir& dir) {
  fs::create_directories(dir.Path("inst/Images"));
  fs::create_directories(dir.Path("inst/Top"));
  WriteFileText(dir.Path("inst/Images/logo.tex"), "logo v1");
  WriteFileText(dir.Path("inst/readme.txt"), "data readme");
  WriteFileText(dir.Path("inst/Top/qorvane.cfg"), "EXEC qv_static.cfg\n");
}

}  // namespace

TEST(WorkingFolder, FollowsXdgDataHomeAndFallsBackToHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/data/me", "/home/me", "/data/me/qorvane"},
      {"/data/me/", "/home/me", "/data/me/qorvane"},
      {nullptr, "/home/me", "/home/me/.local/share/qorvane"},
      {"", "/home/me", "/home/me/.local/share/qorvane"},
      // A relative XDG_DATA_HOME is invalid and ignored.
      {"rel/data", "/home/me", "/home/me/.local/share/qorvane"},
  };
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(QvUserDataFolder(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(WorkingFolder, InstalledDataIsFoundBesideTheProgramFirst) {
  QvTempDir dir;
  fs::create_directories(dir.Path("bin/Data"));
  fs::create_directories(dir.Path("src/Data"));
  EXPECT_EQ(QvFindInstalledData(dir.Path("bin"), dir.Path("src/Data")), dir.Path("bin/Data"));
  EXPECT_EQ(QvFindInstalledData(dir.Path("elsewhere"), dir.Path("src/Data")), dir.Path("src/Data"));
  EXPECT_EQ(QvFindInstalledData(dir.Path("elsewhere"), dir.Path("nothing")), "");
}

TEST(WorkingFolder, FirstStartProvidesDataTreeAndTopFiles) {
  QvTempDir dir;
  MakeInstalled(dir);
  const QvProvisionReport report = QvProvideDataTree(dir.Path("inst"), dir.Path("work/qorvane"));
  EXPECT_TRUE(report.errors.empty());
  EXPECT_EQ(report.added, 3);
  EXPECT_EQ(ReadFileText(dir.Path("work/qorvane/Data/Images/logo.tex")), "logo v1");
  EXPECT_EQ(ReadFileText(dir.Path("work/qorvane/Data/readme.txt")), "data readme");
  EXPECT_EQ(ReadFileText(dir.Path("work/qorvane/qorvane.cfg")), "EXEC qv_static.cfg\n");
  // The top files are not duplicated inside Data.
  EXPECT_FALSE(fs::exists(dir.Path("work/qorvane/Data/Top")));
}

TEST(WorkingFolder, LaterStartsKeepUserChangesAndAddMissingFiles) {
  QvTempDir dir;
  MakeInstalled(dir);
  const std::string work = dir.Path("work");
  QvProvideDataTree(dir.Path("inst"), work);

  // The user edits the configuration and deletes a data file; the
  // installation gains a file and changes the logo.
  WriteFileText(work + "/qorvane.cfg", "MY OWN SETTINGS\n");
  fs::remove(work + "/Data/readme.txt");
  WriteFileText(dir.Path("inst/Top/qv_hotkeys.cfg"), "BIND save_scene 83 0 1 0\n");
  WriteFileText(dir.Path("inst/Images/logo.tex"), "logo v2");

  const QvProvisionReport report = QvProvideDataTree(dir.Path("inst"), work);
  EXPECT_TRUE(report.errors.empty());
  EXPECT_EQ(ReadFileText(work + "/qorvane.cfg"), "MY OWN SETTINGS\n");
  EXPECT_EQ(ReadFileText(work + "/Data/readme.txt"), "data readme");
  EXPECT_EQ(ReadFileText(work + "/qv_hotkeys.cfg"), "BIND save_scene 83 0 1 0\n");
  // Unchanged since we provided it: the newer installed version replaces it.
  EXPECT_EQ(ReadFileText(work + "/Data/Images/logo.tex"), "logo v2");
  EXPECT_EQ(report.added, 2);
  EXPECT_EQ(report.updated, 1);
  EXPECT_EQ(report.kept, 1);
}

TEST(WorkingFolder, FilesThatWereThereBeforeAreNeverReplaced) {
  QvTempDir dir;
  MakeInstalled(dir);
  const std::string work = dir.Path("work");
  fs::create_directories(work);
  WriteFileText(work + "/qorvane.cfg", "FROM AN OLDER INSTALL\n");
  // Even without a manifest entry, and on every later start.
  for (int start = 0; start < 2; ++start) {
    const QvProvisionReport report = QvProvideDataTree(dir.Path("inst"), work);
    EXPECT_EQ(report.kept, 1);
    EXPECT_EQ(ReadFileText(work + "/qorvane.cfg"), "FROM AN OLDER INSTALL\n");
  }
}

TEST(WorkingFolder, MissingInstalledTreeIsReportedAndCreatesTheFolder) {
  QvTempDir dir;
  const QvProvisionReport report = QvProvideDataTree(dir.Path("none"), dir.Path("work"));
  EXPECT_EQ(report.errors.size(), 1u);
  EXPECT_EQ(report.added, 0);
  EXPECT_TRUE(fs::is_directory(dir.Path("work")));
}
