// Numbers and files under the scene files: locale-free formatting and
// parsing, and writes that never leave a half-written file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/QvFixtures.h"
#include "fixtures/QvLocaleFixtures.h"
#include "scene/QvFileIo.h"

TEST(FileIo, FixedMatchesPrintfInTheCLocale) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.0, "0.000000"},    {1.5, "1.500000"},
               {-0.25, "-0.250000"}, {123456.0000004, "123456.000000"},
               {1e-7, "0.000000"},   {2.0000005, "2.000001"},
               {-1e-9, "-0.000000"}};
  for (const auto& c : cases) EXPECT_EQ(QvFixedText(c.value), c.text) << c.value;
}

TEST(FileIo, ParsingTakesTheLongestNumericPrefix) {
  EXPECT_EQ(QvParseLong("  42abc"), 42);
  EXPECT_EQ(QvParseLong("-7"), -7);
  EXPECT_EQ(QvParseLong("abc"), 0);
  EXPECT_EQ(QvParseLong(nullptr), 0);
  EXPECT_DOUBLE_EQ(QvParseDouble(" 1.25e2x"), 125.0);
  EXPECT_DOUBLE_EQ(QvParseDouble("+0.5"), 0.5);
  EXPECT_DOUBLE_EQ(QvParseDouble("1,5"), 1.0);  // a comma is never a decimal point
  EXPECT_DOUBLE_EQ(QvParseDouble(""), 0.0);
  EXPECT_DOUBLE_EQ(QvParseDouble(nullptr), 0.0);
}

// A locale whose decimal point is a comma, for the C++ side; streams and
// std::locale users would pick it up, our formatting must not.
struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(FileIo, NumbersIgnoreAGlobalCommaLocale) {
  const std::locale saved =
      std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  EXPECT_EQ(QvFixedText(3.5), "3.500000");
  EXPECT_DOUBLE_EQ(QvParseDouble("3.5"), 3.5);
  std::locale::global(saved);
}

TEST(FileIo, NumbersIgnoreACommaDecimalCLocale) {
  // A C locale with a decimal comma, when the machine has one installed.
  QvCommaLocale comma(LC_NUMERIC);
  const char* found = comma.Name();
  if (!found) GTEST_SKIP() << kQvNoCommaLocale;
  char probe[32];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  const std::string printed = probe;
  const std::string fixed = QvFixedText(1.5);
  const double parsed = QvParseDouble("1.5");
  comma.Restore();
  EXPECT_EQ(printed, "1,5") << found;
  EXPECT_EQ(fixed, "1.500000");
  EXPECT_DOUBLE_EQ(parsed, 1.5);
}

TEST(FileIo, AtomicWriteReplacesTheFileWhole) {
  QvTempDir dir;
  const std::string path = dir.Path("a.txt");
  ASSERT_TRUE(QvWriteFileAtomic(path, "first"));
  ASSERT_TRUE(QvWriteFileAtomic(path, "second"));
  EXPECT_EQ(ReadFileText(path), "second");
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Dir())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(FileIo, AtomicWriteFailuresAreReportedAndLeaveNoFile) {
  QvTempDir dir;
  const std::string regular = dir.Path("plain.txt");
  WriteFileText(regular, "keep");
  const struct {
    std::string path;
    const char* why;
  } cases[] = {{dir.Path("missing/a.qvs"), "folder does not exist"},
               {regular + "/a.qvs", "a folder that is a regular file"},
               {dir.Dir(), "a folder"},
               {"", "no name"}};
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(QvWriteFileAtomic(c.path, "data", &error)) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
  EXPECT_EQ(ReadFileText(regular), "keep");
}

TEST(FileIo, AFullDeviceFailsTheWrite) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string error;
  EXPECT_FALSE(QvWriteFileAtomic("/dev/full", std::string(100000, 'x'), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

// The files in a folder, by name.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileIo, AWriterThatFailsLeavesTheOldFileAndNoTemporary) {
  struct Case {
    const char* why;
    bool succeeds;
    const char* expected;  // the file's content afterwards
  } cases[] = {{"failed after writing half", false, "old"}, {"succeeded", true, "new content"}};
  for (const Case& c : cases) {
    QvTempDir dir;
    const std::string path = dir.Path("map.tga");
    WriteFileText(path, "old");
    std::string named;
    const bool ok = QvReplaceFileByWriter(path, [&](const std::string& name) {
      named = name;
      WriteFileText(name, c.succeeds ? "new content" : "new");
      return c.succeeds;
    });
    EXPECT_EQ(ok, c.succeeds) << c.why;
    // The writer never writes over the old file itself.
    EXPECT_NE(named, path) << c.why;
    EXPECT_EQ(ReadFileText(path), c.expected) << c.why;
    EXPECT_EQ(FilesIn(dir.Dir()), std::vector<std::string>{"map.tga"}) << c.why;
  }
}

// A file name may be as long as a folder takes (255 bytes): the temporary
// file written before it must fit too, and names of every length up to the
// longest write and replace, in one byte letters and in UTF-8 letters.
TEST(FileIo, NamesUpToTheLongestAFolderTakesAreWritten) {
  QvTempDir dir;
  for (const size_t length : {5u, 200u, 244u, 245u, 250u, 254u, 255u}) {
    for (const std::string& letter : {std::string("a"), std::string("\xC3\xA9")}) {
      std::string name;
      while (name.size() < length) name += letter;
      name.resize(length - 4);
      name += ".qvs";
      const std::string path = dir.Path(name);
      std::string error;
      ASSERT_TRUE(QvWriteFileAtomic(path, "first", &error)) << name.size() << ": " << error;
      ASSERT_TRUE(QvWriteFileAtomic(path, "second", &error)) << name.size() << ": " << error;
      EXPECT_EQ(ReadFileText(path), "second") << name.size();
      EXPECT_EQ(FilesIn(dir.Dir()), std::vector<std::string>{name}) << name.size();
      std::filesystem::remove(path);
    }
  }
  EXPECT_LE(QvTemporaryNameBeside(std::string(255, 'x')).size(), 255u);
}

TEST(FileIo, AWriterWritesADeviceInPlace) {
  if (!std::filesystem::exists("/dev/null")) GTEST_SKIP() << "no /dev/null";
  std::string named;
  EXPECT_TRUE(QvReplaceFileByWriter("/dev/null", [&](const std::string& name) {
    named = name;
    return true;
  }));
  EXPECT_EQ(named, "/dev/null");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(FileIo, ExtensionAndName) {
  EXPECT_EQ(QvLowerExtension("/a.b/c.QVS"), "qvs");
  EXPECT_EQ(QvLowerExtension("/a.b/c"), "");
  EXPECT_EQ(QvFileNameOf("/x/y/z.obj"), "z.obj");
  EXPECT_EQ(QvFileNameOf("z.obj"), "z.obj");
}

TEST(FileIo, AReasonLosesTheFileItNames) {
  struct Case {
    const char* reason;
    const char* expected;
  } const cases[] = {
      {"/m/a.obj:12: face corner 9", "line 12: face corner 9"},
      {"/m/a.obj: element count too large", "element count too large"},
      {"/m/a.obj", "/m/a.obj"},
      {"/m/a.objx: odd", "/m/a.objx: odd"},  // another file
      {"not enough memory", "not enough memory"},
      {"/m/a.obj:12a: odd", "12a: odd"},
  };
  for (const Case& c : cases) EXPECT_EQ(QvReasonWithoutPath(c.reason, "/m/a.obj"), c.expected);
}
