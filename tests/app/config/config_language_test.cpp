// The configuration language run against a headless frame: the interpreter
// (words, numbers, nesting, suspension, missing files) and the keywords with
// what they set and log.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/QvFrameFixture.h"
#include "app/config/QvConfigRun.h"
#include "fixtures/QvTestNames.h"
#include "tools/QvClassRegistry.h"
#include "view/QvExtension.h"

namespace {

// Records the window operations the keywords ask for.
class ConfigFrame : public QvTestFrame {
 public:
  // The overrides only write a line and move no window, so a test can compare which calls came, in
  // what order and with which numbers, for example "size 1280 990".
  void SetFrameSize(int w, int h) override { windows.push_back(Text("size", {w, h})); }
  void PlaceGroupsWindow(int x, int y, int w, int h) override {
    windows.push_back(Text("groups", {x, y, w, h}));
  }
  void PlaceHistoryWindow(int x, int y, int w, int h) override {
    windows.push_back(Text("history", {x, y, w, h}));
  }
  void MoveToolPalette(int x, int y) override { windows.push_back(Text("tools", {x, y})); }
  void CloseFrame() override { ++closes; }
  int closes = 0;
  // Check buttons and plain buttons share this hook and differ only in the first word recorded.
  // Each word is added after a blank, so a block without words ends at the colon.
  void SkinButtonBlock(int check, const std::string& name, const std::vector<std::string>& words,
                       const std::string& prefix) override {
    std::string text = (check ? "check " : "button ") + name + " in '" + prefix + "':";
    for (const std::string& w : words) text += " " + w;
    windows.push_back(text);
  }
  // Joins the name and the numbers with single blanks: "groups" with 1, 2, 3, 4 gives "groups 1 2
  // 3 4".
  static std::string Text(const char* what, std::vector<int> values) {
    std::string text = what;
    for (int v : values) text += " " + std::to_string(v);
    return text;
  }
  std::vector<std::string> windows;
};

// A command that notes how often it ran and whether drawing was suspended.
int g_probeRuns = 0;
// -1 means that the probe has not run, which keeps that apart from 0, the value seen while drawing
// is not suspended.
int g_probeSuspended = -1;
void cmd_probe(QvFrameCore* frame) {
  ++g_probeRuns;
  g_probeSuspended = frame->GetScene()->m_renderSuspended;
}

// Each test gets its own folder, scene and frame. The scene is declared before the frame, so it is
// destroyed after the frame that was given its address.
class ConfigTest : public ::testing::Test {
 protected:
  // The probe's results are globals and would carry over from the test before, so they are reset
  // here. The log mark is taken last, so that nothing logged while commands are registered turns
  // up in a test's first reading.
  ConfigTest() {
    frame.SetScene(&scene);
    SetMainFrame(&frame);
    frame.RegisterCommands();
    g_probeRuns = 0;
    g_probeSuspended = -1;
    m_logStart = scene.LogText().size();
  }
  // The main frame is reached through a global pointer. It is cleared here because this body runs
  // before the members are destroyed, so it does not outlive the frame it points to.
  ~ConfigTest() override { SetMainFrame(nullptr); }

  // Returns the full path, which EXEC lines and expected log texts need. An existing file of that
  // name can be given new text this way.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir.Path(name);
    WriteFileText(path, text);
    return path;
  }
  // Runs the text as a file and returns what was logged.
  std::string Run(const std::string& text, const std::string& name = "run.cfg") {
    const std::string path = Write(name, text);
    // Drops what was logged before the run, so that the returned text belongs to this run alone.
    NewLog();
    frame.ExecuteConfigFile(path.c_str());
    return NewLog();
  }
  // The log without the "Executing" line.
  std::string RunQuiet(const std::string& text) {
    const std::string log = Run(text);
    // Cuts through the first line break, which ends the line naming the temporary path. Lines of
    // nested files stay. Without a line break, npos + 1 wraps to 0 and the whole log is returned.
    return log.substr(log.find('\n') + 1);
  }
  // Returns what was logged since the last call and moves the mark to the end, so no text is
  // returned twice. The log must only grow: a mark beyond its end would make substr throw.
  std::string NewLog() {
    const std::string all = scene.LogText();
    const std::string part = all.substr(m_logStart);
    m_logStart = all.size();
    return part;
  }

  QvTempDir dir;
  QvTestScene scene;
  ConfigFrame frame;

 private:
  // Offset into the scene's log of the first character not yet returned by NewLog.
  size_t m_logStart = 0;
};

// Compares the three colour channels only; the alpha values are separate fields of the scene and
// are checked on their own.
bool SameColour(const QvColour& c, int r, int g, int b) { return c.r == r && c.g == g && c.b == b; }

// ---- the interpreter -------------------------------------------------------------

TEST_F(ConfigTest, AnEmptyFileLogsOnlyThatItRuns) {
  const std::string path = Write("empty.cfg", "");
  NewLog();
  frame.ExecuteConfigFile(path.c_str());
  EXPECT_EQ(NewLog(), "Executing " + path + "\n");
  EXPECT_EQ(scene.m_renderSuspended, 0);
}

TEST_F(ConfigTest, AMissingFileIsReportedAndDrawingResumes) {
  const std::string path = dir.Path("absent.cfg");
  NewLog();
  frame.ExecuteConfigFile(path.c_str());
  EXPECT_EQ(NewLog(), "Executing " + path + "\nCouldn't find the specified .cfg file\n");
  // The run must release drawing on the failing path too, or the view would stay frozen after a
  // mistyped file name.
  EXPECT_EQ(scene.m_renderSuspended, 0);
}

TEST_F(ConfigTest, AMissingNestedFileIsReportedAndTheCallerGoesOn) {
  const std::string missing = dir.Path("absent.cfg");
  // FOV 33 stands behind the missing name on the same line, so it takes effect only if the
  // caller's reading goes on right after that word.
  const std::string log = RunQuiet("EXEC " + missing + " FOV 33");
  EXPECT_EQ(log, "Executing " + missing + "\nCouldn't find the specified .cfg file\n");
  EXPECT_EQ(scene.m_fov, 33.0f);
}

TEST_F(ConfigTest, TheCallerHasTheLastWordAfterANestedFile) {
  // FOV is set in the inner file alone, so the 10 below proves that the file ran, while the colour
  // shows which of the two files wrote last.
  const std::string inner = Write("inner.cfg", "GRIDCOLOR 1 2 3\nFOV 10\n");
  RunQuiet("EXEC " + inner + "\nGRIDCOLOR 4 5 6\n");
  EXPECT_TRUE(SameColour(scene.m_gridColour, 4, 5, 6));
  EXPECT_EQ(scene.m_fov, 10.0f);
}

TEST_F(ConfigTest, DrawingStaysSuspendedUntilTheOutermostFileEnds) {
  // A toggle's check item runs it: the probe stands in for its callback.
  frame.FindCommand("show_grid")->m_callback = cmd_probe;
  const std::string inner = Write("inner.cfg", "FOV 10\n");
  // The check item comes after the EXEC, so its callback runs when the inner file has already
  // ended. If that end released drawing, the probe would note 0 instead of 1.
  RunQuiet("<MENU m M MENU>\nEXEC " + inner + "\n<MENUITEM m show_grid Probe CHECK MENUITEM>\n");
  EXPECT_EQ(g_probeRuns, 1);
  EXPECT_EQ(g_probeSuspended, 1);
  EXPECT_EQ(scene.m_renderSuspended, 0);
}

TEST_F(ConfigTest, AFileAlreadyRunningIsNotEnteredAgain) {
  // Each file names the other, so the path of the first is worked out before the file itself is
  // written.
  const std::string a = dir.Path("a.cfg");
  const std::string b = Write("b.cfg", "FOV 12\nEXEC " + a + "\nNE 0\n");
  Write("a.cfg", "EXEC " + b + "\nMOUSETYPE 3\n");
  NewLog();
  frame.ExecuteConfigFile(a.c_str());
  // The order of the lines shows the way through: a enters b, b sets FOV 12, is refused a, and
  // still reads its own NE 0, which logs NE=1. Then a goes on to MOUSETYPE 3.
  EXPECT_EQ(NewLog(), "Executing " + a + "\nExecuting " + b + "\nNot executing " + a +
                          ": it is running already\nNE=1\n");
  EXPECT_EQ(scene.m_fov, 12.0f);
  EXPECT_EQ(scene.m_mouseType, 3);
  EXPECT_EQ(scene.m_renderSuspended, 0);
  // Once ended, the file may run again.
  RunQuiet("EXEC " + b);
  // NE stores its number plus one and adds nothing to the earlier count, so a second NE 0 gives 1
  // again and not 2.
  EXPECT_EQ(scene.m_startCount, 1);
}

// ---- files that are no configuration files ----------------------------------------

TEST_F(ConfigTest, ADeviceOrAFolderIsNotExecuted) {
  // /dev/zero was read without end.
  EXPECT_EQ(RunQuiet("EXEC /dev/zero FOV 33"),
            "Not executing /dev/zero: it is not a regular file\n");
  // The folder is refused with the same words as the device, and in both cases the keyword after
  // the name still works, as the two settings below show.
  EXPECT_EQ(RunQuiet("EXEC " + dir.Dir() + " MOUSETYPE 3"),
            "Not executing " + dir.Dir() + ": it is not a regular file\n");
  EXPECT_EQ(scene.m_fov, 33.0f);
  EXPECT_EQ(scene.m_mouseType, 3);
  EXPECT_EQ(scene.m_renderSuspended, 0);
}

TEST_F(ConfigTest, AFileLargerThanAConfigurationFileIsNotExecuted) {
  const std::string big = dir.Path("big.cfg");
  WriteFileText(big, "FOV 5\n");
  // 16 << 20 is 16777216 bytes, and the one added byte puts the file just over the limit. The
  // readable FOV 5 stays at its start.
  std::filesystem::resize_file(big, (size_t(16) << 20) + 1);  // sparse, quick
  EXPECT_EQ(RunQuiet("EXEC " + big + " MOUSETYPE 2"),
            "Not executing " + big + ": it is larger than 16 MiB\n");
  // 20 is the view's own value. The FOV 5 at the start of the big file must not have been read, so
  // the size has to be checked before any word is carried out.
  EXPECT_EQ(scene.m_fov, 20.0f);
  EXPECT_EQ(scene.m_mouseType, 2);
}

TEST_F(ConfigTest, NoLinkOfARunningFileEntersItAgain) {
  // Eight hard links to one file: it ran 13 700 times when files were
  // told apart by name.
  const std::string a = dir.Path("a.cfg");
  std::string text;
  for (int i = 0; i < 8; ++i) {
    const std::string link = dir.Path("link" + std::to_string(i) + ".cfg");
    text += "EXEC " + link + "\n";
  }
  // The file is written before the loop makes the links, because a hard link needs an existing
  // file. Its text can already name them, since names are looked up only when the file runs.
  WriteFileText(a, text + "NE 0\n");
  for (int i = 0; i < 8; ++i)
    std::filesystem::create_hard_link(a, dir.Path("link" + std::to_string(i) + ".cfg"));
  NewLog();
  frame.ExecuteConfigFile(a.c_str());
  const std::string log = NewLog();
  std::string expected = "Executing " + a + "\n";
  for (int i = 0; i < 8; ++i) {
    // Each link is refused with a line of its own under the name the EXEC gave, and the file then
    // goes on to its closing NE 0.
    expected += "Not executing " + dir.Path("link" + std::to_string(i) + ".cfg") +
                ": it is running already\n";
  }
  EXPECT_EQ(log, expected + "NE=1\n");
  // A symbolic link is the same file too.
  std::filesystem::create_symlink(a, dir.Path("sym.cfg"));
  // Here the way back is indirect: a runs b, and b runs the symbolic link to a. The check must
  // therefore cover every file still open in the chain, not only the direct caller.
  WriteFileText(dir.Path("b.cfg"), "EXEC " + dir.Path("sym.cfg") + "\n");
  WriteFileText(a, "EXEC " + dir.Path("b.cfg") + "\n");
  NewLog();
  frame.ExecuteConfigFile(a.c_str());
  EXPECT_NE(NewLog().find("Not executing " + dir.Path("sym.cfg") + ": it is running already\n"),
            std::string::npos);
}

TEST_F(ConfigTest, NestingIsBoundedWithALine) {
  // A chain of 40 files, each executing the next.
  for (int i = 0; i < 40; ++i) {
    // The EXEC comes before the NE, so the NE lines are carried out on the way back, deepest file
    // first: chain31 gives 32, and chain0, the last to finish, gives 1. That final 1 is what the
    // count below is compared with.
    Write("chain" + std::to_string(i) + ".cfg",
          "EXEC " + dir.Path("chain" + std::to_string(i + 1) + ".cfg") + "\nNE " +
              std::to_string(i) + "\n");
  }
  NewLog();
  frame.ExecuteConfigFile(dir.Path("chain0.cfg").c_str());
  const std::string log = NewLog();
  // Counting from chain0, chain31 is the 32nd file and the last one allowed. chain32 would be the
  // 33rd and gets the refusal.
  EXPECT_NE(log.find("Executing " + dir.Path("chain31.cfg") + "\n"), std::string::npos);
  EXPECT_EQ(log.find("Executing " + dir.Path("chain32.cfg")), std::string::npos);
  EXPECT_NE(log.find("Not executing " + dir.Path("chain32.cfg") +
                     ": files are nested more than 32 deep\n"),
            std::string::npos);
  // The 32 files that ran finished their own lines.
  EXPECT_EQ(scene.m_startCount, 1);
  EXPECT_EQ(scene.m_renderSuspended, 0);
}

TEST_F(ConfigTest, FilesThatRunEachOtherManyTimesOverAreBounded) {
  // Four levels of files each running the next ten times: 11 111 runs.
  for (int level = 0; level < 4; ++level) {
    // Levels 0 to 3 hold ten EXEC lines each, so unbounded they would run 1 + 10 + 100 + 1000 +
    // 10000 files. The nesting is only five deep, so the depth limit does not stop this; a
    // separate count has to.
    std::string text;
    for (int k = 0; k < 10; ++k)
      text += "EXEC " + dir.Path("fan" + std::to_string(level + 1) + ".cfg") + "\n";
    Write("fan" + std::to_string(level) + ".cfg", text);
  }
  Write("fan4.cfg", "FOV 9\n");
  NewLog();
  frame.ExecuteConfigFile(dir.Path("fan0.cfg").c_str());
  const std::string log = NewLog();
  size_t runs = 0;
  // The search is case-sensitive, so "Not executing" lines are not counted, only files that were
  // really entered.
  for (size_t at = log.find("Executing "); at != std::string::npos;
       at = log.find("Executing ", at + 1))
    ++runs;
  // The outermost file counts as one of the 1000.
  EXPECT_EQ(runs, 1000u);
  EXPECT_NE(log.find(": this run has executed 1000 files already\n"), std::string::npos);
  // Files run depth first, so fan4 is reached as the fifth file, long before the count is used up.
  EXPECT_EQ(scene.m_fov, 9.0f);
  // The next run starts its count afresh.
  NewLog();
  frame.ExecuteConfigFile(dir.Path("fan4.cfg").c_str());
  EXPECT_EQ(NewLog(), "Executing " + dir.Path("fan4.cfg") + "\n");
}

TEST_F(ConfigTest, ARunMakesABoundedNumberOfMenusItemsButtonsAndBindings) {
  // Each is looked up among those before it: 50 000 menu items in a 1.7 MB
  // file took minutes.
  std::string text = "<MENU m &M MENU>\n";
  // The menu takes the first of the 10000 places, so c0 to c9998 are made. The six items from
  // c9999 on, and the key binding after them, find no place left.
  for (int i = 0; i < 10005; ++i) text += "<MENUITEM m c" + std::to_string(i) + " L MENUITEM>\n";
  text += "BIND save_scene 83 0 1 0\nFOV 12\n";
  // Seven entries are passed over, but the line is logged once for the whole run.
  EXPECT_EQ(RunQuiet(text),
            "More than 10000 buttons, menus, menu items and key bindings in one run: the rest "
            "are passed over\n");
  const QvMenu* menu = frame.FindMenu("m");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetItemCount(), 9999);  // the menu itself was the first
  // Bindings draw on the same count as menus and items, so this one is not made, while FOV, which
  // makes nothing, still works.
  EXPECT_EQ(frame.FindCommand("save_scene")->m_hasHotkey, 0);
  EXPECT_EQ(scene.m_fov, 12.0f);
  // The next run starts afresh.
  RunQuiet("BIND save_scene 83 0 1 0");
  EXPECT_EQ(frame.FindCommand("save_scene")->m_hasHotkey, 1);
}

TEST_F(ConfigTest, ABlockKeepsABoundedPartOfItsWords) {
  // A menu title of 200 000 words: kept up to 64 KiB, the rest passed over
  // to the closing word.
  std::string words;
  // Each word takes five characters with its blank, a million in all, so the title runs far past
  // the limit.
  for (int i = 0; i < 200000; ++i) words += "word ";
  EXPECT_EQ(RunQuiet("<MENU m " + words + "MENU> FOV 44"),
            "A block closed by MENU> is longer than 65536 characters: the rest is passed over\n");
  const QvMenu* menu = frame.FindMenu("m");
  ASSERT_NE(menu, nullptr);
  // The two bounds leave some room for where the cut falls, as the kept part need not fill the
  // 65536 characters exactly.
  EXPECT_LE(menu->m_title.size(), 65536u);
  EXPECT_GE(menu->m_title.size(), 65000u);
  // FOV follows the closing word, so it is read only if the surplus was skipped up to that word
  // and no further.
  EXPECT_EQ(scene.m_fov, 44.0f);
}

TEST_F(ConfigTest, NamesAreUtf8Paths) {
  // Both the folder and the file have names with non-ASCII letters in UTF-8, so each part of the
  // path is tried.
  std::filesystem::create_directories(dir.Path("T\xc3\xaate"));
  const std::string inner = Write("T\xc3\xaate/\xc3\xa9t\xc3\xa9.cfg", "FOV 17");
  const std::string log = RunQuiet("EXEC " + inner);
  // The log must repeat the name byte for byte as the EXEC gave it.
  EXPECT_EQ(log, "Executing " + inner + "\n");
  EXPECT_EQ(scene.m_fov, 17.0f);
}

// The prefix keeps its closing slash, so a file name can be put straight behind it. A bare name
// gives an empty prefix and the joined path stays relative.
TEST(ConfigPrefix, IsTheFolderOfTheFileAndEmptyForABareName) {
  EXPECT_EQ(QvConfigFolderPrefix("layout.cfg"), "");
  EXPECT_EQ(QvConfigFolderPrefix("Data/Skins/default/layout.cfg"), "Data/Skins/default/");
  EXPECT_EQ(QvConfigFolderPrefix("/etc/q.cfg"), "/etc/");
}

TEST_F(ConfigTest, SkinButtonBlocksReachTheirHookWithTheFilesFolder) {
  const std::string path = Write("layout.cfg",
                                 "<BUTTON save_scene TOOLTIP Save scene BUTTON>\n"
                                 "<CHECKBUTTON view_grid CHECKED 1 POS 3 4 CHECKBUTTON> FOV 21");
  frame.ExecuteConfigFile(path.c_str());
  // The words between the name and the closing word arrive unread and in order, so CHECKED and POS
  // are left for the hook to interpret. The prefix is the folder of the file that holds the block.
  EXPECT_EQ(frame.windows, std::vector<std::string>(
                               {"button save_scene in '" + dir.Dir() + "/': TOOLTIP Save scene",
                                "check view_grid in '" + dir.Dir() + "/': CHECKED 1 POS 3 4"}));
  EXPECT_EQ(scene.m_fov, 21.0f);
}

// The file ends while the title is still being gathered. A menu is made at the closing word, so
// nothing of the half-read block remains.
TEST_F(ConfigTest, ABlockTheFileNeverClosesMakesNothing) {
  RunQuiet("<MENU file_menu &File");
  EXPECT_EQ(frame.FindMenu("file_menu"), nullptr);
}

// ---- numeric keywords --------------------------------------------------------------

struct NumberCase {
  // The text of the file to run; it also serves to name the test case and to mark a failure.
  const char* text;
  float fov;        // after the run; 20 is the view's own value
  int mouseType;    // 1 is the view's own value
  const char* log;  // after the "Executing" line
};

// Each row runs as a test of its own with a new scene, so a setting from one row cannot reach the
// next and the view's own values hold at the start.
class ConfigNumbers : public ConfigTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(ConfigNumbers, ReadAsTheLanguageSays) {
  const NumberCase& c = GetParam();
  EXPECT_EQ(RunQuiet(c.text), c.log) << c.text;
  EXPECT_EQ(scene.m_fov, c.fov) << c.text;
  EXPECT_EQ(scene.m_mouseType, c.mouseType) << c.text;
}

// NE logs its number plus one: NE 4 gives 5. For 2147483647 that sum would overflow an int, which
// is undefined in C++, so the value is held there.
INSTANTIATE_TEST_SUITE_P(Table, ConfigNumbers,
                         ::testing::Values(
                             // Surplus values are passed over as unknown words.
                             NumberCase{"FOV 45 12", 45.0f, 1, ""},
                             // Keywords are case-sensitive: both words are passed over.
                             NumberCase{"fov 45", 20.0f, 1, ""},
                             // A keyword and its numbers may spread over lines.
                             NumberCase{"FOV\n\n  30\nMOUSETYPE\t2", 30.0f, 2, ""},
                             // A number that cannot be read leaves the setting; the word that
                             // stopped the read is read again as a word.
                             NumberCase{"FOV wide MOUSETYPE 3", 20.0f, 3, ""},
                             NumberCase{"FOV", 20.0f, 1, ""}, NumberCase{"FOV -5", -5.0f, 1, ""},
                             // An unknown keyword's numbers are unknown words too.
                             NumberCase{"ZOOMLEVEL 7 FOV 8", 8.0f, 1, ""},
                             NumberCase{"NE 4", 20.0f, 1, "NE=5\n"},
                             NumberCase{"NE x", 20.0f, 1, ""},
                             // The counter stays at the top of the int range.
                             NumberCase{"NE 2147483647", 20.0f, 1, "NE=2147483647\n"}),
                         [](const testing::TestParamInfo<NumberCase>& info) {
                           // GoogleTest takes only letters, digits and underscores in a case name,
                           // and no name twice in a suite, so the text with its blanks and line
                           // breaks goes through QvTestName first.
                           const NumberCase& c = info.param;
                           return QvTestName(c.text);
                         });

TEST_F(ConfigTest, ColoursKeepTheirLowEightBits) {
  // Only the value modulo 256 is kept: 256 becomes 0 and 300 becomes 300 - 256 = 44. Numbers out
  // of range are not refused and not held at 255.
  RunQuiet("APPBACKGROUND 256 0 300\nVIEWPORTBACKGROUND 10 20 30");
  EXPECT_EQ(frame.m_appBackgroundSet, 1);
  EXPECT_EQ(frame.m_appBackgroundColour.r, 0);
  EXPECT_EQ(frame.m_appBackgroundColour.g, 0);
  EXPECT_EQ(frame.m_appBackgroundColour.b, 44);
  EXPECT_TRUE(SameColour(scene.m_backgroundColour, 10, 20, 30));
}

TEST_F(ConfigTest, AColourWithAnUnreadableValueIsLeftAsItWas) {
  // The read stops at x with 1 and 2 already taken, and neither may be stored: a colour changes as
  // a whole or not at all. The x and the 4 then pass as unknown words before the next keyword.
  RunQuiet("POINTCOLOR 1 2 x 4 SELEDGECOLOR 7 8 9");
  EXPECT_TRUE(SameColour(scene.m_pointColour, 255, 100, 100));
  EXPECT_EQ(scene.m_pointAlpha, 255);
  EXPECT_TRUE(SameColour(scene.m_selEdgeColour, 7, 8, 9));
}

TEST_F(ConfigTest, FourthValuesGoWhereTheKeywordKeepsThem) {
  // The fourth number is an alpha for points, edges and meshes but the shininess for MATERIALSPEC.
  // SELMESHCOLOR comes with three numbers only.
  RunQuiet(
      "POINTCOLOR 1 2 3 40\nEDGECOLOR 4 5 6 50\nMESHCOLOR 7 8 9 60\nMATERIALSPEC 9 9 9 70\n"
      "BPOINTCOLOR 11 12 13 255\nBEDGECOLOR 14 15 16 255\nSELMESHCOLOR 1 1 1");
  EXPECT_EQ(scene.m_pointAlpha, 40);
  EXPECT_EQ(scene.m_edgeAlpha, 50);
  EXPECT_EQ(scene.m_meshAlpha, 60);
  EXPECT_EQ(scene.m_shininess, 70);
  // The preferences writer's fourth border value is passed over.
  EXPECT_TRUE(SameColour(scene.m_borderPointColour, 11, 12, 13));
  EXPECT_TRUE(SameColour(scene.m_borderEdgeColour, 14, 15, 16));
  EXPECT_TRUE(SameColour(scene.m_selMeshColour, 1, 1, 1));
}

TEST_F(ConfigTest, OctreeAndSnapSettings) {
  RunQuiet("OCTREEHALFWIDTH 1500 OCTREEMAXNUMLEAVES 64 OCTREEMAXNUMTRIS 16 SNAPDIST 50");
  // The file gives the half width in thousandths: 1500 is stored as 1.5.
  EXPECT_FLOAT_EQ(scene.m_octreeHalfWidth, 1.5f);
  EXPECT_EQ(scene.m_octreeMaxLeaves, 64);
  EXPECT_EQ(scene.m_octreeMaxTris, 16);
  EXPECT_EQ(scene.m_snapDistance, 50);
  // The weld tolerance follows from the snap distance as its reciprocal: 1 / 50 = 0.02.
  EXPECT_FLOAT_EQ(scene.m_weldTolerance, 0.02f);
}

TEST_F(ConfigTest, SnapDistanceBelowOneKeepsItsValue) {
  RunQuiet("SNAPDIST 50");
  // The refused 0 must leave both the distance and the tolerance of the earlier run, so that the
  // pair still matches.
  EXPECT_EQ(RunQuiet("SNAPDIST 0\n"), "SNAPDIST 0 ignored: it must be at least 1\n");
  EXPECT_EQ(scene.m_snapDistance, 50);
  EXPECT_FLOAT_EQ(scene.m_weldTolerance, 0.02f);
}

TEST_F(ConfigTest, OctreeSettingsAreHeldToTheirRangesWithALine) {
  // Settings that made the build of a 12-triangle reference take all memory.
  struct Case {
    const char* text;
    const char* log;
    int maxTris, maxLeaves;
    // The stored value, a thousandth of the keyword's number: the lower limit 1 gives 0.001 and
    // the upper limit 1000000 gives 1000.
    float halfWidth;
  };
  // Every row states all three settings, so a row about one keyword also shows that the other two
  // keep 32, 128 and 1.1. The last row uses values exactly on the limits, which are taken without
  // a line.
  const Case cases[] = {
      {"OCTREEMAXNUMTRIS 0", "OCTREEMAXNUMTRIS 0 is out of range: 1 is used (1 to 65536)\n", 1, 128,
       1.1f},
      {"OCTREEMAXNUMTRIS -7 OCTREEMAXNUMLEAVES 2147483647",
       "OCTREEMAXNUMTRIS -7 is out of range: 1 is used (1 to 65536)\n"
       "OCTREEMAXNUMLEAVES 2147483647 is out of range: 65536 is used (1 to 65536)\n",
       1, 65536, 1.1f},
      {"OCTREEMAXNUMLEAVES -3", "OCTREEMAXNUMLEAVES -3 is out of range: 1 is used (1 to 65536)\n",
       32, 1, 1.1f},
      {"OCTREEMAXNUMTRIS 100000",
       "OCTREEMAXNUMTRIS 100000 is out of range: 65536 is used (1 to 65536)\n", 65536, 128, 1.1f},
      {"OCTREEHALFWIDTH 0", "OCTREEHALFWIDTH 0 is out of range: 1 is used (1 to 1000000)\n", 32,
       128, 0.001f},
      {"OCTREEHALFWIDTH 2000000000",
       "OCTREEHALFWIDTH 2000000000 is out of range: 1000000 is used (1 to 1000000)\n", 32, 128,
       1000.0f},
      {"OCTREEMAXNUMTRIS 1 OCTREEMAXNUMLEAVES 65536 OCTREEHALFWIDTH 1000000", "", 1, 65536,
       1000.0f},
  };
  for (const Case& c : cases) {
    // All rows share one scene, so the settings are put back before each run; otherwise a row
    // would start from the values of the row before.
    scene.m_octreeMaxTris = 32;
    scene.m_octreeMaxLeaves = 128;
    scene.m_octreeHalfWidth = 1.1f;
    EXPECT_EQ(RunQuiet(c.text), c.log) << c.text;
    EXPECT_EQ(scene.m_octreeMaxTris, c.maxTris) << c.text;
    EXPECT_EQ(scene.m_octreeMaxLeaves, c.maxLeaves) << c.text;
    EXPECT_FLOAT_EQ(scene.m_octreeHalfWidth, c.halfWidth) << c.text;
  }
}

TEST_F(ConfigTest, LineWidthsTakeFractionsWhateverTheUsersLocale) {
  // A locale whose decimal mark is a comma, where the machine has one.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  // setlocale returns null and changes nothing when the machine lacks a locale, so the French one
  // is tried next. With neither, the run goes on under the locale already set.
  const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                     std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
  RunQuiet("EDGEWIDTH 2.5 BEDGEWIDTH 3");
  // The locale belongs to the whole process, so it is put back right after the run, before any
  // number is compared or printed.
  std::setlocale(LC_NUMERIC, before.c_str());
  // A reader that followed a comma locale would stop at the point and give 2 instead of 2.5. The
  // message tells which locale was in force.
  EXPECT_FLOAT_EQ(scene.m_edgeWidth, 2.5f) << (comma ? "comma locale" : "C locale");
  EXPECT_FLOAT_EQ(scene.m_borderEdgeWidth, 3.0f);
}

TEST_F(ConfigTest, SwitchesLogTheirState) {
  // ANTIALIASING sets its field without a line, so only two lines are expected for three keywords.
  EXPECT_EQ(RunQuiet("PIXELSHADE 1 RENDERBOOST 0 ANTIALIASING 0"),
            "Using pixelshaders on reference mesh\nNot using renderboost\n");
  EXPECT_EQ(scene.m_pixelShade, 1);
  EXPECT_EQ(scene.m_renderBoost, 0);
  EXPECT_EQ(scene.m_antialiasing, 0);
  EXPECT_EQ(RunQuiet("PIXELSHADE 0 RENDERBOOST 5"),
            "Not using pixelshaders on reference mesh\nUsing renderboost\n");
  // The switch is kept as 0 or 1, so the 5 is stored as 1.
  EXPECT_EQ(scene.m_renderBoost, 1);
}

TEST_F(ConfigTest, CrashCounterCountsACrashedRun) {
  EXPECT_EQ(RunQuiet("NC 2"), "NC=2\n");
  EXPECT_EQ(scene.m_crashCount, 2);
  // With the flag set, NC counts one up from the number in the file: 2 gives 3. Without it the
  // number is taken as it stands.
  frame.m_previousRunCrashed = 1;
  EXPECT_EQ(RunQuiet("NC 2"), "NC=3\n");
  EXPECT_EQ(scene.m_crashCount, 3);
  // The number does not fit an int and is held at 2147483647. The crash flag is still set, so the
  // added one must not overflow either.
  EXPECT_EQ(RunQuiet("NC 99999999999"), "NC=2147483647\n");
}

TEST_F(ConfigTest, CrashReportSwitchesReachTheFrame) {
  RunQuiet("UPDATES 1 WS 1");
  EXPECT_EQ(frame.m_buildCheck, 1);
  EXPECT_EQ(frame.m_sceneWasNamed, 1);
  // The switches are turned off again, since setting them alone would not show that a 0 reaches
  // the frame.
  RunQuiet("UPDATES 0 WS 0");
  EXPECT_EQ(frame.m_buildCheck, 0);
  EXPECT_EQ(frame.m_sceneWasNamed, 0);
}

TEST_F(ConfigTest, WindowsAreToldWhereToGo) {
  RunQuiet(
      "SIZE 1280\n990\nGROUPS 1 2 3 4 HISTORY 5 6 7 8 TOOLS 9 10 TOOLOPTIONS 11 12 "
      "VIEWPORT 13 14 15 16");
  // Four entries for six keywords: TOOLOPTIONS and VIEWPORT call none of the recorded window
  // operations and only store their numbers, which are checked below.
  EXPECT_EQ(frame.windows, std::vector<std::string>({"size 1280 990", "groups 1 2 3 4",
                                                     "history 5 6 7 8", "tools 9 10"}));
  EXPECT_EQ(frame.m_toolOptionsX, 11);
  EXPECT_EQ(frame.m_toolOptionsY, 12);
  EXPECT_EQ(scene.m_viewportMargins[0], 13);
  EXPECT_EQ(scene.m_viewportMargins[3], 16);
}

TEST_F(ConfigTest, WordKeywords) {
  RunQuiet(
      "USESKIN dark Data/Skins/dark/layout.cfg Data/Skins/dark/default.cfg\n"
      "HOTMENU select_menu mesh_menu view_menu tools_menu\nHISTORYLEVELS 7\nVERBOSE 2");
  EXPECT_EQ(scene.m_skinName, "dark");
  EXPECT_EQ(frame.m_skinLayout, "Data/Skins/dark/layout.cfg");
  EXPECT_EQ(frame.m_skinDefault, "Data/Skins/dark/default.cfg");
  // The last of the four names is checked, because it is right only if the three before it were
  // taken in order.
  EXPECT_EQ(frame.m_hotMenuNames[3], "tools_menu");
  EXPECT_EQ(scene.m_history.Maximum(), 7);
  EXPECT_EQ(scene.m_logLevel, 2);
}

TEST_F(ConfigTest, AProjectFolderKeepsSingleBlanks) {
  // The folder name is put together again from separate words, so the four blanks become one and
  // the line break before the closing word leaves no trace.
  EXPECT_EQ(RunQuiet("<PROJECT My    Car\n PROJECT>"), "Using project My Car\n");
  EXPECT_EQ(scene.m_projectFolder, "My Car");
}

// ---- menus and key bindings ----------------------------------------------------------

TEST_F(ConfigTest, ACheckItemTakesItsStateAndRunsItsToggleOnce) {
  // The probe stands in for the toggle's own callback.
  frame.FindCommand("view_log")->m_callback = cmd_probe;
  RunQuiet(
      "<MENU view_menu &View MENU>\n"
      "<MENUITEM view_menu view_log Log Window BLABEL Log CHECK CHECKED MENUITEM>\n");
  const QvMenuItem* item = frame.FindMenuItem("view_log");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->m_kind, kQvMenuCheck);
  EXPECT_EQ(item->m_label, "Log Window");
  // The text after BLABEL runs to the end of the block and so includes CHECK and CHECKED, which
  // still make the item a checked check item.
  EXPECT_EQ(item->m_buttonLabel, "Log CHECK CHECKED");
  EXPECT_EQ(frame.GetMenuItemCheck("view_log"), 1);
  // Setting the state and running the toggle must not each call the callback, or the probe would
  // count 2.
  EXPECT_EQ(g_probeRuns, 1);
}

TEST_F(ConfigTest, ACheckItemOfACommandThatIsNoToggleIsMadeButNotRun) {
  // Reading a menu file must not quit, clear the scene or run a plug-in's
  // command merely because its item is declared a check item.
  frame.AddCommand("probe_window", "Log", cmd_probe);
  // One vertex gives clear_scene something to remove, so a count of 1 afterwards proves that it
  // did not run.
  scene.AddVertexAt(0, 0, 0);
  const std::string log = RunQuiet(
      "<MENU m &M MENU>\n"
      "<MENUITEM m clear_scene Clear CHECK CHECKED MENUITEM>\n"
      "<MENUITEM m quit Quit CHECK MENUITEM>\n"
      "<MENUITEM m probe_window Probe CHECK MENUITEM>\n");
  EXPECT_EQ(log,
            "Not running clear_scene for its check item: it is no toggle\n"
            "Not running quit for its check item: it is no toggle\n"
            "Not running probe_window for its check item: it is no toggle\n");
  EXPECT_EQ(scene.m_numVertices, 1);
  EXPECT_EQ(frame.closes, 0);
  EXPECT_EQ(g_probeRuns, 0);
  // The items are there, in their state.
  EXPECT_EQ(frame.GetMenuItemCheck("clear_scene"), 1);
  EXPECT_EQ(frame.GetMenuItemCheck("quit"), 0);
}

TEST_F(ConfigTest, ASkinCheckButtonFollowsItsCheckItem) {
  // The button starts checked and the item has no CHECKED, so the two disagree and the change to
  // unchecked can be seen.
  QvTestSkinButton button("show_grid");
  frame.CheckList.push_back(&button);
  button.checked = true;
  const std::string log =
      RunQuiet("<MENU view_menu &View MENU> <MENUITEM view_menu show_grid Grid CHECK MENUITEM>");
  EXPECT_NE(log.find("found checkbutton show_grid\n"), std::string::npos);
  EXPECT_FALSE(button.checked);
  // The list holds the address of a local object, which is gone before the fixture destroys the
  // frame, so the list is emptied first.
  frame.CheckList.clear();
}

TEST_F(ConfigTest, ItemsAreMadeOncePerCommandAndOnlyInMenusThatExist) {
  const std::string log = RunQuiet(
      "<MENU file_menu &File MENU>\n"
      "<MENUITEM file_menu save_scene Save Scene MENUITEM>\n"
      "<MENUITEM file_menu save_scene Save Scene MENUITEM>\n"
      "<MENUITEM nowhere load_scene Open MENUITEM>\n"
      "<MENUITEM file_menu sep1 SEPARATOR MENUITEM>\n"
      "<MENUITEM file_menu my_plugin_command Plug In MENUITEM>\n");
  EXPECT_EQ(log, "");
  const QvMenu* menu = frame.FindMenu("file_menu");
  ASSERT_NE(menu, nullptr);
  // The three are save_scene once, the separator and the plug-in's item. The repeated item and the
  // one for an unknown menu add nothing and log nothing.
  EXPECT_EQ(menu->GetItemCount(), 3);
  EXPECT_EQ(menu->GetItem(1), nullptr);  // the separator
  EXPECT_EQ(frame.FindMenuItem("load_scene"), nullptr);
  // Without BLABEL the button label is the word "null" as text, not an empty string.
  EXPECT_EQ(frame.FindMenuItem("save_scene")->m_buttonLabel, "null");
  // An item for a name no command has gets a command without callback,
  // linked to it, whose name the dispatcher offers to the extensions; a
  // separator makes none.
  const QvMenuItem* item = frame.FindMenuItem("my_plugin_command");
  ASSERT_NE(item, nullptr);
  const QvCommand* command = frame.FindCommand("my_plugin_command");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->m_hasCallback, 0);
  // The item's id in the command is the link through which a later key binding finds the menu item
  // to label.
  EXPECT_EQ(command->m_menuId, item->m_id);
  EXPECT_EQ(command->m_menuText, "Plug In");
  EXPECT_EQ(frame.FindCommand("sep1"), nullptr);
}

// An extension taking "symoptions" as SymPlanes does, noting every command.
std::vector<std::string> g_extensionCommands;
// Each name is noted before the answer is given, so the list also shows commands that were offered
// to the extension and declined.
class SymOptionsExtension : public QvExtension {
 public:
  bool OnCommand(const std::string& name) override {
    g_extensionCommands.push_back(name);
    return name == "symoptions";
  }
};

TEST_F(ConfigTest, AKeyBindsToAnExtensionsMenuItemAndRunsItsCommand) {
  g_extensionCommands.clear();
  QvExtensionClasses::Register("SymPlanes", [] { return new SymOptionsExtension; });
  frame.AddExtension("SymPlanes");
  // The class table is shared by the whole process, so the entry stays only until AddExtension has
  // made its object by name.
  QvExtensionClasses::Unregister("SymPlanes");
  RunQuiet(
      "<MENU mesh_menu &Mesh MENU>\n"
      "<MENUITEM mesh_menu symoptions Symmetry Options... MENUITEM>\n");
  // The numbers after the name are the key code and then the Alt, Ctrl and Shift flags: 89 is Y,
  // and 1 0 0 makes Alt+Y.
  EXPECT_EQ(RunQuiet("BIND symoptions 89 1 0 0"),
            "Shortcut set for symoptions\n( Symmetry Options...\tAlt+Y )\n");
  EXPECT_EQ(frame.FindMenuItem("symoptions")->m_label, "Symmetry Options...\tAlt+Y");
  // Empties the list so that it holds only what the key press sends.
  g_extensionCommands.clear();
  QvKeyInput key;
  key.keyCode = 89;
  key.alt = 1;
  EXPECT_TRUE(frame.RunKeyBinding(key));
  EXPECT_EQ(g_extensionCommands, std::vector<std::string>({"symoptions"}));
  const std::string log = NewLog();
  // Running the command logs its bare name first. The check below makes sure that a command
  // without callback is not then reported as unknown.
  EXPECT_EQ(log.substr(0, log.find('\n') + 1), "symoptions\n");
  EXPECT_EQ(log.find("not found"), std::string::npos) << log;
  // An item an extension adds through the facade takes a key the same way.
  frame.AddCommandItem("mesh_menu", nullptr, -1, "genmaps", "Generate Maps", kQvMenuNormal);
  EXPECT_EQ(RunQuiet("BIND genmaps 71 1 0 1"),
            "Shortcut set for genmaps\n( Generate Maps\tAlt+Shift+G )\n");
  // The key input is used again with Alt still set, so adding Shift makes the Alt+Shift+G of the
  // new binding.
  key.keyCode = 71;
  key.shift = 1;
  g_extensionCommands.clear();
  // The extension returns false for genmaps, yet the result is true: it tells that a binding was
  // found, not that an extension took the command.
  EXPECT_TRUE(frame.RunKeyBinding(key));
  EXPECT_EQ(g_extensionCommands, std::vector<std::string>({"genmaps"}));
}

TEST_F(ConfigTest, ACheckItemDoesNotRunANameTheDispatcherResolvesItself) {
  // With recent files in the list, filehistory_0 names a real entry. Running it would load a file,
  // which the empty list of loaded files below rules out.
  scene.m_recentFiles = {"old.qvs", "new.qvs"};
  EXPECT_EQ(RunQuiet("<MENU file_menu &File MENU> "
                     "<MENUITEM file_menu filehistory_0 Recent CHECK MENUITEM>"),
            "Not running filehistory_0 for its check item: it is no toggle\n");
  EXPECT_TRUE(frame.loaded.empty());
}

TEST_F(ConfigTest, ABindingLabelsTheCommandsMenuItem) {
  RunQuiet("<MENU file_menu &File MENU> <MENUITEM file_menu save_scene Save Scene MENUITEM>");
  // The item has to exist before this line, because the binding writes the shortcut into its
  // label, after a tab.
  EXPECT_EQ(RunQuiet("BIND save_scene 83 0 1 0"),
            "Shortcut set for save_scene\n( Save Scene\tCtrl+S )\n");
  const QvCommand* command = frame.FindCommand("save_scene");
  EXPECT_TRUE(command->HasBinding(83, 0, 1, 0));
  EXPECT_EQ(command->m_hotkeyText, "Ctrl+S");
  EXPECT_EQ(frame.FindMenuItem("save_scene")->m_label, "Save Scene\tCtrl+S");
  // The stored label now carries the shortcut, and GetLabelText gives the part before the tab, for
  // uses that need the plain name.
  EXPECT_EQ(frame.FindMenuItem("save_scene")->GetLabelText(), "Save Scene");
}

TEST_F(ConfigTest, ABindingForNoCommandChangesNothingAndSaysNothing) {
  // The four numbers belong to BIND even when the name is unknown, and reading goes on with FOV
  // behind them.
  EXPECT_EQ(RunQuiet("BIND no_such_command 83 0 1 0 FOV 30"), "");
  EXPECT_EQ(frame.FindCommandByKey(83, 0, 1, 0), nullptr);
  EXPECT_EQ(scene.m_fov, 30.0f);
}

TEST_F(ConfigTest, ABindingWithAnUnreadableNumberIsNotMade) {
  // The read fails at the third number, after the key code and one flag were read. A partial
  // binding would answer to the wrong keys, so none is made.
  EXPECT_EQ(RunQuiet("BIND save_scene 83 0 x 0"), "");
  EXPECT_EQ(frame.FindCommand("save_scene")->m_hasHotkey, 0);
}

}  // namespace
