// The tool protocol: the hotkey walk, the hotkeys file, options by name and
// the default handlers' log lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <list>
#include <string>
#include <vector>

#include "fixtures/QvToolFixture.h"
#include "view/QvExtension.h"
#include "view/QvHotkeyFile.h"

namespace {

// Answers every hotkey with a number of its own and writes down every call.
class ProbeTool : public QvTool {
 public:
  // The order of these calls is the order in which the key handlers walk the hotkeys. All four
  // start unbound, and their count, 4, is what the handlers return when nothing matches.
  ProbeTool() {
    AddHotkey("first", "First hotkey");
    AddHotkey("second", "Second hotkey");
    AddHotkey("third", "Third hotkey");
    AddHotkey("fourth", "Fourth hotkey");
  }
  // The call is recorded before the size is taken, so the first call after a clear returns 101.
  // That cannot be mistaken for the no-match result of 4.
  int OnHotkeyDown(const std::string& name) override {
    calls.push_back("down " + name);
    return 100 + static_cast<int>(calls.size());
  }
  int OnHotkeyUp(const std::string& name) override {
    calls.push_back("up " + name);
    return 200;
  }
  void OnOptionChanged(const std::string& name) override { calls.push_back("option " + name); }
  std::vector<std::string> calls;
};

// Gives each test a fresh probe with four unbound hotkeys. The tool is adopted in the
// constructor's body, when `fx` is already built, and the tests never delete it themselves.
class ToolProtocol : public ::testing::Test {
 protected:
  ToolProtocol() { tool = fx.Adopt(new ProbeTool, "Probe"); }
  QvToolFixture fx;
  ProbeTool* tool;
};

TEST_F(ToolProtocol, KeyDownFindsTheFirstExactBinding) {
  // Key 65: "second" plain, "third" with Shift, "fourth" plain again.
  tool->SetHotkey("second", "Second hotkey", 65, 0, 0, 0);
  tool->SetHotkey("third", "Third hotkey", 65, 0, 0, 1);
  tool->SetHotkey("fourth", "Fourth hotkey", 65, 0, 0, 0);
  struct Case {
    int key, ctrl, alt, shift;
    std::string called;  // empty: no match
  };
  const Case cases[] = {
      {65, 0, 0, 0, "down second"},  // first of two equal bindings
      {65, 0, 0, 1, "down third"},   // exactly Shift
      {65, 1, 0, 0, ""},             // Ctrl is not part of any binding
      {65, 0, 1, 1, ""},             // Alt+Shift is not Shift
      {66, 0, 0, 0, ""},
      {0, 0, 0, 0, ""},  // unbound hotkeys never match key 0
  };
  for (const Case& c : cases) {
    // Clearing here keeps the rows independent: each match is then call number one and must return
    // exactly 101.
    tool->calls.clear();
    const int result = tool->HandleKeyDown(c.key, c.ctrl, c.alt, c.shift);
    if (c.called.empty()) {
      EXPECT_TRUE(tool->calls.empty()) << c.key;
      EXPECT_EQ(result, 4) << "no match gives the hotkey count";
    } else {
      EXPECT_EQ(tool->calls, std::vector<std::string>{c.called});
      EXPECT_EQ(result, 101);
    }
  }
}

TEST_F(ToolProtocol, RepeatFlagsFollowTheWalk) {
  tool->SetHotkey("first", "First hotkey", 70, 0, 0, 0);
  tool->SetHotkey("third", "Third hotkey", 72, 0, 0, 0);
  tool->SetHotkey("fourth", "Fourth hotkey", 73, 0, 0, 0);

  // "fourth" is last, so this walk passes the other three before it matches. The second press
  // finds the down flag already set, and that makes it a repeat.
  tool->HandleKeyDown(73, 0, 0, 0);
  EXPECT_EQ(tool->IsHotkeyDown("fourth"), 1);
  EXPECT_EQ(tool->IsHotkeyRepeat("fourth"), 0);
  tool->HandleKeyDown(73, 0, 0, 0);  // auto-repeat
  EXPECT_EQ(tool->IsHotkeyRepeat("fourth"), 1);

  // A match at the third stops the walk: the fourth keeps its flags.
  tool->HandleKeyDown(72, 0, 0, 0);
  EXPECT_EQ(tool->IsHotkeyDown("third"), 1);
  EXPECT_EQ(tool->IsHotkeyRepeat("third"), 0);
  EXPECT_EQ(tool->IsHotkeyDown("fourth"), 1);

  // A key-up walks to its match clearing both flags.
  EXPECT_EQ(tool->HandleKeyUp(72, 0, 0, 0), 200);
  EXPECT_EQ(tool->IsHotkeyDown("third"), 0);
  EXPECT_EQ(tool->IsHotkeyDown("fourth"), 1);
  // A key-up with other modifiers matches nothing and clears every flag.
  EXPECT_EQ(tool->HandleKeyUp(73, 0, 0, 1), 4);
  // The release came with Shift although the binding has none. Were the flag kept, a modifier
  // pressed while the key was held would leave the hotkey down for good.
  EXPECT_EQ(tool->IsHotkeyDown("fourth"), 0);
  EXPECT_EQ(tool->IsHotkeyDown("nosuch"), 0);
  EXPECT_EQ(tool->IsHotkeyRepeat("nosuch"), 0);
}

// The no-match result is the hotkey count, which is 0 for an empty list, so here it says nothing
// about whether a handler ran.
TEST_F(ToolProtocol, ToolWithoutHotkeysAnswersZero) {
  QvTool* bare = fx.Adopt(new QvTool, "Bare");
  EXPECT_EQ(bare->HandleKeyDown(65, 0, 0, 0), 0);
  EXPECT_EQ(bare->HandleKeyUp(65, 0, 0, 0), 0);
}

TEST_F(ToolProtocol, FindHotkeyNameIgnoresTheAssignedFlag) {
  std::string out;
  // An unbound hotkey stores key 0 without modifiers, so this search finds the first of them.
  // HandleKeyDown, in contrast, skips unbound hotkeys for the same input.
  EXPECT_EQ(tool->FindHotkeyName(0, 0, 0, 0, out), 1);
  EXPECT_EQ(out, "first");
  tool->SetHotkey("third", "Third hotkey", 66, 0, 1, 0);
  EXPECT_EQ(tool->FindHotkeyName(66, 0, 1, 0, out), 1);
  EXPECT_EQ(out, "third");
  // Key 66 is bound with Alt, so without it nothing matches. A miss also overwrites `out`, which
  // still held "third".
  EXPECT_EQ(tool->FindHotkeyName(66, 0, 0, 0, out), 0);
  EXPECT_EQ(out, "NONE");
}

// A description has a line of its own in the file and must come back whole. Skipping blanks before
// it would lose the leading spaces of "third", and would run past the empty line of "first" into
// the next record.
TEST_F(ToolProtocol, HotkeysSurviveASaveAndLoad) {
  fx.ToolDir("Probe");
  tool->SetHotkey("first", "", 70, 0, 0, 1);  // empty description
  tool->SetHotkey("third", "  starts with blanks", 72, 1, 0, 0);
  tool->SaveHotkeys();
  EXPECT_NE(fx.LogText().find("Saving 4 tool hotkeys for Probe\n"), std::string::npos);

  // Adopted under the same name, so its Init reads the file the first tool has just written.
  ProbeTool* other = fx.Adopt(new ProbeTool, "Probe");
  other->Init();
  EXPECT_NE(fx.LogText().find("Loading tool hotkeys for Probe\n"), std::string::npos);
  for (const char* name : {"first", "second", "third", "fourth"}) {
    const QvHotkey* a = tool->FindHotkey(name);
    const QvHotkey* b = other->FindHotkey(name);
    ASSERT_TRUE(b);
    EXPECT_EQ(QvHotkeyRecordText(*a), QvHotkeyRecordText(*b)) << name;
  }
}

// A record takes two lines: name, assigned flag, key, Ctrl, Alt and Shift on the first, the
// description on the second. In each row the expected values are those "second" must have once the
// whole file is read.
TEST_F(ToolProtocol, FileFormsThatMustRead) {
  struct Case {
    const char* what;
    std::string text;
    int key;
    std::string description;
  };
  const Case cases[] = {
      {"CRLF", "second 1 66 0 0 1\r\nCRLF text\r\n", 66, "CRLF text"},
      {"no final newline", "second 1 66 0 0 0\nLast line", 66, "Last line"},
      {"empty description", "second 1 67 0 0 0\n\nthird 1 68 0 0 0\nx\n", 67, ""},
      {"unknown name skipped", "bogus 1 1 0 0 0\nx\nsecond 1 69 0 0 0\ny\n", 69, "y"},
      {"bad record skipped", "second 1 x 0 0 0\nbad\nsecond 1 70 0 0 0\ngood\n", 70, "good"},
      {"overlong name skipped", std::string(1200, 'n') + " 1 2 0 0 0\nz\nsecond 1 71 0 0 0\nok\n",
       71, "ok"},
      // Read a bounded part at a time: the line's length decides no allocation.
      {"megabyte line skipped",
       "second 1 2 0 0 0\n" + std::string(1 << 20, 'd') + "\nsecond 1 72 0 0 0\nfine\n", 72,
       "fine"},
  };
  const std::string path = fx.ToolDir("Probe") + "hotkeys";
  for (const Case& c : cases) {
    // A new tool for each row, since loading leaves hotkeys the file doesn't name as they were,
    // and an earlier row's binding could hide a failed read.
    ProbeTool* t = fx.Adopt(new ProbeTool, "Probe");
    WriteFileText(path, c.text);
    t->LoadHotkeys();
    const QvHotkey* h = t->FindHotkey("second");
    EXPECT_EQ(h->m_keyCode, c.key) << c.what;
    EXPECT_EQ(h->m_assigned, 1) << c.what;
    EXPECT_EQ(h->m_description, c.description) << c.what;
  }
  // The empty description did not swallow the next record.
  ProbeTool* t = fx.Adopt(new ProbeTool, "Probe");
  // Picks the "empty description" row by its index, so a row inserted above it in the table would
  // shift this check to another text.
  WriteFileText(path, cases[2].text);
  t->LoadHotkeys();
  EXPECT_EQ(t->FindHotkey("third")->m_keyCode, 68);
  EXPECT_NE(fx.LogText().find("Skipping a bad hotkey record"), std::string::npos);
}

TEST_F(ToolProtocol, MissingHotkeysFileKeepsStateAndLogsNothing) {
  tool->SetHotkey("first", "First hotkey", 70, 0, 0, 0);
  // Drops what was logged so far, so that an empty log afterwards can only mean Init wrote
  // nothing.
  fx.log.clear();
  tool->Init();
  EXPECT_EQ(tool->FindHotkey("first")->m_keyCode, 70);
  EXPECT_TRUE(fx.log.empty());
}

TEST_F(ToolProtocol, SetBoolOnASetRadioStillTellsTheTool) {
  fx.options.AddRadio("rect", "marquee", true);
  fx.options.AddRadio("lasso", "marquee", false);
  // "rect" is already on, so the value doesn't change, yet the tool must still hear of it.
  tool->SetBool("rect", true);
  EXPECT_EQ(tool->calls, std::vector<std::string>{"option rect"});
  // Both radios are in the group "marquee", so switching one on switches the other off.
  tool->SetBool("lasso", true);
  EXPECT_FALSE(tool->GetBool("rect"));
  EXPECT_TRUE(tool->GetBool("lasso"));
}

TEST_F(ToolProtocol, OptionsByNameAndKind) {
  fx.options.AddSlider("size", 50, 10, 250);
  fx.options.AddCheck("soft", false);
  fx.options.AddColour("tint", {10, 20, 30, 255});

  // The slider runs from 10 to 250, so 400 is stored as 250.
  tool->SetInt("size", 400);  // clamped by the control
  EXPECT_EQ(tool->GetInt("size"), 250);
  EXPECT_EQ(fx.options.refreshes, 1);
  // A name of another kind, or none: no value, no call, still a repaint.
  tool->calls.clear();
  tool->SetInt("soft", 3);
  tool->SetBool("size", true);
  tool->SetInt("missing", 3);
  EXPECT_TRUE(tool->calls.empty());
  EXPECT_EQ(fx.options.refreshes, 3);
  EXPECT_EQ(tool->GetInt("soft"), 0);
  EXPECT_FALSE(tool->GetBool("size"));
  EXPECT_EQ(tool->GetColour("tint").g, 20);
  // A name that is no colour reads as a colour with alpha 255, so a caller gets an opaque one and
  // not an invisible one.
  EXPECT_EQ(tool->GetColour("soft").a, 255);
  EXPECT_EQ(tool->GetColour("soft").r, 0);
}

TEST_F(ToolProtocol, WithoutAPanelNothingIsFound) {
  QvTool* bare = fx.Adopt(new QvTool, "Bare");
  // With no panel the setters must do nothing and the getters must fall back to 0 and false,
  // without reaching through the null pointer.
  bare->SetOptions(nullptr);
  bare->SetInt("size", 3);
  bare->SetBool("soft", true);
  EXPECT_EQ(bare->GetInt("size"), 0);
  EXPECT_FALSE(bare->GetBool("soft"));
}

TEST_F(ToolProtocol, DefaultMouseHandlersLogTheToolName) {
  QvTool* bare = fx.Adopt(new QvTool, "Bare");
  fx.log.clear();
  bare->OnLMouseDown(1, 2);
  bare->OnRMouseUp(1, 2);
  bare->OnMouseDClick(1, 2);
  EXPECT_EQ(fx.LogText(), "Bare: lmousedown\nBare: rmouseup\nBare: dclick\n");
  // The directory ends in a slash, so a file name can be appended directly.
  EXPECT_EQ(bare->GetToolDir(), fx.dir.Dir() + "/Bare/");
}

}  // namespace

namespace {

// Owns its hotkey and lends the base class a pointer to it. A std::list keeps its elements in
// place when it grows, so such pointers stay valid if more hotkeys are added.
class KeyedExtension : public QvExtension {
 public:
  KeyedExtension() {
    owned.emplace_back("makefaces", "Make Faces");
    m_hotkeys.push_back(&owned.back());
  }
  std::list<QvHotkey> owned;
};

TEST(ExtensionHotkeys, ReadLikeTheTools) {
  QvTempDir dir;
  // The directory has to exist first: opening a file for writing does not create it.
  mkdir(dir.Path("Bake").c_str(), 0755);
  WriteFileText(dir.Path("Bake/hotkeys"), "other 1 5 0 0 0\nx\r\nmakefaces 1 77 0 0 1\r\nMake\r\n");
  KeyedExtension ext;
  std::string log;
  // The log callback and the directory are both set before Init, which loads the file and logs as
  // it goes.
  ext.m_log = [&log](const std::string& t) { log += t; };
  ext.m_extensionsDir = dir.Dir() + "/";
  ext.SetAPIAndName(nullptr, "Bake");
  ext.Init();
  EXPECT_EQ(ext.FindHotkey("makefaces")->m_keyCode, 77);
  EXPECT_EQ(ext.FindHotkey("makefaces")->m_description, "Make");
  // The log repeats the accepted record and its description, without the carriage returns. "other"
  // is not a hotkey of this extension, so its two lines are missing.
  EXPECT_EQ(log, "Loading extension hotkeys for Bake\nmakefaces 1 77 0 0 1\nMake\nDone\n");
  ext.DispatchKeyDown(77, 0, 0, 1);
  // One key-down is not yet reported; the second, with no key-up between them, is.
  EXPECT_FALSE(ext.WasHotkeyPressed("makefaces"));
  ext.DispatchKeyDown(77, 0, 0, 1);
  EXPECT_TRUE(ext.WasHotkeyPressed("makefaces"));
}

}  // namespace
