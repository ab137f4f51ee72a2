// The tools' shortcut editor: choosing tools and hotkeys, what Assign refuses,
// asks and moves, Clear, and saving every tool's file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/QvToolFixture.h"
#include "tools/QvClassRegistry.h"
#include "tools/QvToolBox.h"
#include "tools/QvToolCatalog.h"
#include "tools/QvToolHotkeyEditor.h"
#include "view/QvHotkey.h"

namespace {

// Runs the shortcut editor without a window, against a box holding one tool for each catalogue
// entry. SetUp replaces the editor's three callbacks: one plays the menu's command table, the
// other two record messages and questions, and `answer` decides the reply. A test goes the way a
// user would: choose a tool, perhaps a hotkey, capture a combination, then assign or clear.
// Results are read from the hotkeys in the box, so a test sees what really changed and not only
// what the editor shows.
class ToolHotkeyEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QvRegisterTools();
    for (const QvToolDesc& desc : QvToolDescs()) {
      QvTool* tool = fx.Adopt(QvToolClasses::Create(desc.name), desc.name);
      box.AddTool(desc.name, tool);
    }
    editor.m_commandForKey = [](int keyCode, int ctrl, int alt, int shift, std::string& name) {
      // "undo" is bound to Ctrl+Z.
      if (keyCode == 'Z' && ctrl && !alt && !shift) {
        name = "undo";
        return 1;
      }
      return 0;
    };
    editor.m_tell = [this](const std::string& text) { told.push_back(text); };
    // `answer` is read when the question comes up, so a test may set it after SetUp has run.
    editor.m_askYesNo = [this](const std::string& text, const std::string& caption) {
      asked.push_back(caption + ": " + text);
      return answer;
    };
  }
  QvHotkey* Hotkey(const char* tool, const char* name) {
    return box.FindTool(tool)->FindHotkey(name);
  }
  // Sets the key on the hotkey itself, past the editor, so no check or question gets in the way of
  // preparing a test.
  void Bind(const char* tool, const char* name, int keyCode) {
    Hotkey(tool, name)->SetKey(keyCode, 0, 0, 0);
  }

  // Members are built top down and destroyed bottom up: `box` must stand before `editor`, which is
  // constructed from it.
  QvToolFixture fx;
  QvToolBox box;
  QvToolHotkeyEditor editor{box};
  std::vector<std::string> told, asked;
  bool answer = true;
};

TEST_F(ToolHotkeyEditorTest, ChoosingAToolListsItsHotkeysAndShowsTheFirstKey) {
  EXPECT_EQ(editor.ToolNames().size(), 7u);
  EXPECT_EQ(editor.ToolNames()[4], "Tubes");
  Bind("Tubes", "divinc", '=');
  editor.ChooseTool("Tubes");
  EXPECT_EQ(editor.m_descriptions,
            (std::vector<std::string>{"Increase Divisions", "Decrease Divisions", "Undo Division",
                                      "Reset"}));
  EXPECT_EQ(editor.m_hotkey, Hotkey("Tubes", "divinc"));
  EXPECT_EQ(editor.m_keyCode, '=');
  // Bound after the tool was chosen, so the 'R' expected below shows that ChooseHotkey reads the
  // key when called. Index 3 is "Reset", counted from 0.
  Bind("Tubes", "reset", 'R');
  editor.ChooseHotkey(3);
  EXPECT_EQ(editor.m_hotkey, Hotkey("Tubes", "reset"));
  EXPECT_EQ(editor.m_keyCode, 'R');
  // An unknown tool empties the list but keeps the chosen hotkey.
  editor.ChooseTool("Nothing");
  EXPECT_TRUE(editor.m_descriptions.empty());
  EXPECT_EQ(editor.m_hotkey, Hotkey("Tubes", "reset"));
}

TEST_F(ToolHotkeyEditorTest, AMenuCommandsCombinationIsRefused) {
  editor.ChooseTool("Tubes");
  // CaptureKey takes Alt before Ctrl, while the command lookup takes Ctrl first: 0, 1, 0 here is
  // Ctrl+Z.
  editor.CaptureKey('Z', 0, 1, 0);
  editor.Assign();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], "This hotkey is already assigned to the undo command, can't overwrite.");
  EXPECT_EQ(Hotkey("Tubes", "divinc")->m_keyCode, 0);
}

TEST_F(ToolHotkeyEditorTest, AnotherHotkeysCombinationMovesOnlyOnYes) {
  struct Case {
    bool answer;
    int chosenAfter, holderAfter;
  };
  for (const Case& c : {Case{false, 'A', 'Q'}, Case{true, 'Q', 0}}) {
    // Both keys are set again in each round, because the answer Yes moves 'Q' to "divinc" and
    // leaves "reset" at 0.
    Bind("Tubes", "divinc", 'A');
    Bind("Tubes", "reset", 'Q');
    answer = c.answer;
    asked.clear();
    editor.ChooseTool("Tubes");
    editor.CaptureKey('Q', 0, 0, 0);
    editor.Assign();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Qorvane: This shortcut is already assigned to reset. Overwrite?");
    EXPECT_EQ(Hotkey("Tubes", "divinc")->m_keyCode, c.chosenAfter);
    EXPECT_EQ(Hotkey("Tubes", "reset")->m_keyCode, c.holderAfter);
  }
}

TEST_F(ToolHotkeyEditorTest, OtherToolsAndTheHotkeysOwnKeyAreNotAsked) {
  Bind("Draw", "evaluate", 'E');
  Bind("Tubes", "divinc", 'A');
  editor.ChooseTool("Tubes");
  editor.CaptureKey('E', 0, 0, 0);
  editor.Assign();
  // "divinc" holds 'E' since the Assign above, so this second round meets the hotkey's own key,
  // where the first met another tool's.
  editor.CaptureKey('E', 0, 0, 0);
  editor.Assign();
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(Hotkey("Tubes", "divinc")->m_keyCode, 'E');
  EXPECT_EQ(Hotkey("Draw", "evaluate")->m_keyCode, 'E');
}

TEST_F(ToolHotkeyEditorTest, AssignAfterClearDoesNothing) {
  Bind("Tubes", "divinc", 'A');
  Bind("Tubes", "reset", 'Q');
  editor.ChooseTool("Tubes");
  editor.Clear();
  EXPECT_EQ(Hotkey("Tubes", "divinc")->m_keyCode, 0);
  EXPECT_EQ(editor.m_keyCode, 0);
  // "reset" is cleared too, so two hotkeys now share key code 0. Assigning the empty combination
  // must not take that for a clash and ask.
  editor.ChooseHotkey(3);
  editor.Clear();
  editor.ChooseHotkey(0);
  editor.CaptureKey(0, 0, 0, 0);
  editor.Assign();
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(told.empty());
}

TEST_F(ToolHotkeyEditorTest, SaveWritesEveryToolsFile) {
  // Called for its effect, the result is dropped: each tool needs its directory before SaveAll
  // writes a file there.
  for (const std::string& name : editor.ToolNames()) fx.ToolDir(name);
  editor.ChooseTool("Draw");
  editor.ChooseHotkey(0);
  editor.CaptureKey('K', 0, 1, 1);  // Ctrl+Shift+K; the file writes ctrl before alt
  editor.Assign();
  editor.SaveAll();
  for (const std::string& name : editor.ToolNames()) {
    EXPECT_FALSE(ReadFileText(fx.dir.Path(name + "/hotkeys")).empty()) << name;
    EXPECT_NE(fx.LogText().find("tool hotkeys for " + name + "\n"), std::string::npos);
  }
  EXPECT_NE(fx.LogText().find("Saving 4 tool hotkeys for Tubes\n"), std::string::npos);
  const std::string draw = ReadFileText(fx.dir.Path("Draw/hotkeys"));
  const QvHotkey* first = box.FindTool("Draw")->m_hotkeys[0];
  // The record reads name, assigned flag, key, Ctrl, Alt, Shift: 'K' is 75, so Ctrl+Shift+K gives
  // "1 75 1 0 1".
  EXPECT_NE(draw.find(first->m_name + " 1 75 1 0 1"), std::string::npos) << draw;
}

}  // namespace
