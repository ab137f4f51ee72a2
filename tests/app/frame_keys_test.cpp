// The frame's keyboard: Tab cycles the tools once per press, Space keeps the
// hot-menu state and never reaches a hotkey, every other key goes to the
// active tool's hotkeys and then to every extension's.
#include <gtest/gtest.h>

#include <memory>

#include "app/QvFrameFixture.h"
#include "tools/QvClassRegistry.h"
#include "tools/QvToolBox.h"
#include "view/QvExtension.h"

namespace {

constexpr int kTab = 9, kSpace = 32, kControl = 308;

// Hotkeys on Tab, Space, "A" and the Control key itself (as it reads on
// release), each answering with `result`.
void BindTestKeys(QvHotkeyArray& hotkeys, std::vector<std::unique_ptr<QvHotkey>>& owned) {
  const struct {
    const char* name;
    int code, ctrl;
  } keys[] = {{"tab", kTab, 0}, {"space", kSpace, 0}, {"a", 'A', 0}, {"control", kControl, 0}};
  for (const auto& key : keys) {
    owned.push_back(std::make_unique<QvHotkey>(key.name, key.name));
    owned.back()->SetKey(key.code, 0, key.ctrl, 0);
    hotkeys.push_back(owned.back().get());
  }
}

class KeyTool : public QvTool {
 public:
  explicit KeyTool(QvCallLog& log) : m_log(log) { BindTestKeys(m_hotkeys, m_owned); }
  int OnHotkeyDown(const std::string& name) override {
    m_log.Add(GetName(), "Down " + name);
    return 0;
  }
  int OnHotkeyUp(const std::string& name) override {
    m_log.Add(GetName(), "Up " + name);
    return 1;
  }

 private:
  QvCallLog& m_log;
  std::vector<std::unique_ptr<QvHotkey>> m_owned;
};

class KeyExtension : public QvExtension {
 public:
  explicit KeyExtension(QvCallLog& log) : m_log(log) { BindTestKeys(m_hotkeys, m_owned); }
  bool OnHotkeyDown(const std::string& name) override {
    m_log.Add(GetName(), "Down " + name);
    return true;
  }
  bool OnHotkeyUp(const std::string& name) override {
    m_log.Add(GetName(), "Up " + name);
    return true;
  }

 private:
  QvCallLog& m_log;
  std::vector<std::unique_ptr<QvHotkey>> m_owned;
};

class DrawCountingScene : public QvTestScene {
 public:
  void OnRender() override { ++renders; }
  int renders = 0;
};

class WaitingFrame : public QvTestFrame {
 public:
  void WaitMilliseconds(int ms) override { waits.push_back(ms); }
  void ShowHotMenu() override { ++hotMenuCalls; }
  std::vector<int> waits;
  int hotMenuCalls = 0;
};

const char* const kToolNames[] = {"SimpleEdit", "SimpleCreate", "Draw",   "Bridge",
                                  "Tubes",      "Brush",        "Extrude"};

class FrameKeysTest : public ::testing::Test {
 protected:
  FrameKeysTest() {
    frame.SetScene(&scene);
    SetMainFrame(&frame);
    for (const char* name : kToolNames)
      QvToolClasses::Register(name, [this] { return new KeyTool(calls); });
    QvExtensionClasses::Register("Options", [this] { return new KeyExtension(calls); });
    frame.RegisterCommands();
    frame.AddMenu("tools_menu", "&Tools");
    for (const char* name : kToolNames) frame.AddTool(name);
    frame.AddExtension("Options");
    frame.SetActiveTool("SimpleEdit");
    calls.Clear();
  }
  ~FrameKeysTest() override {
    SetMainFrame(nullptr);
    for (const char* name : kToolNames) QvToolClasses::Unregister(name);
    QvExtensionClasses::Unregister("Options");
  }
  static QvKeyInput Key(int code, int ctrl = 0, int x = 0, int y = 0) {
    QvKeyInput key;
    key.keyCode = code;
    key.ctrl = ctrl;
    key.x = x;
    key.y = y;
    return key;
  }
  void Press(int code) {
    frame.KeyDown(Key(code));
    frame.KeyUp(Key(code));
  }
  int Active() const { return frame.GetToolBox()->GetActiveIndex(); }

  QvCallLog calls;
  DrawCountingScene scene;
  WaitingFrame frame;
};

TEST_F(FrameKeysTest, TabPressesWalkThePaletteAndWrapAround) {
  ASSERT_EQ(Active(), 0);
  for (int i = 0; i < 6; ++i) Press(kTab);
  EXPECT_EQ(Active(), 6);
  EXPECT_EQ(scene.m_tool->GetName(), "Extrude");
  Press(kTab);
  EXPECT_EQ(Active(), 0);
  EXPECT_EQ(scene.m_tool->GetName(), "SimpleEdit");
  // A press that switches tools reaches no hotkey.
  for (const std::string& call : calls.calls) EXPECT_EQ(call.find("Down tab"), std::string::npos);
}

TEST_F(FrameKeysTest, HeldTabSwitchesOnceAndRepeatsReachTheHotkeys) {
  EXPECT_TRUE(frame.KeyDown(Key(kTab)));
  frame.KeyDown(Key(kTab));  // auto-repeat
  frame.KeyDown(Key(kTab));
  EXPECT_EQ(Active(), 1);
  EXPECT_EQ(calls.calls, std::vector<std::string>({"SimpleCreate Down tab", "Options Down tab",
                                                   "SimpleCreate Down tab", "Options Down tab"}));
  frame.KeyUp(Key(kTab));
  EXPECT_EQ(frame.m_tabLatch, 0);
  frame.KeyDown(Key(kTab));
  EXPECT_EQ(Active(), 2);
}

TEST_F(FrameKeysTest, ControlAloneReachesOnlyTheToolAndOnlyOnRelease) {
  // On the way down the Control key carries its own flag.
  frame.KeyDown(Key(kControl, 1));
  EXPECT_TRUE(calls.calls.empty());
  frame.KeyUp(Key(kControl, 0));
  EXPECT_EQ(calls.calls, std::vector<std::string>({"SimpleEdit Up control"}));
}

TEST_F(FrameKeysTest, AKeyTheToolTakesStillReachesEveryExtension) {
  frame.KeyDown(Key('A'));
  frame.KeyUp(Key('A'));
  EXPECT_EQ(calls.calls, std::vector<std::string>({"SimpleEdit Down a", "Options Down a",
                                                   "SimpleEdit Up a", "Options Up a"}));
}

// A key comes up with the modifiers it went down with, whatever was let go
// first: Ctrl+A with Ctrl released first is no plain A at its release, and a
// plain A is still plain A when Ctrl comes down before its release.
TEST_F(FrameKeysTest, AKeyComesUpWithTheModifiersItWentDownWith) {
  frame.KeyDown(Key(kControl, 1));
  frame.KeyDown(Key('A', 1));
  frame.KeyUp(Key(kControl, 0));
  frame.KeyUp(Key('A', 0));
  EXPECT_EQ(calls.calls, std::vector<std::string>({"SimpleEdit Up control"}));
  calls.Clear();
  frame.KeyDown(Key('A', 0));
  frame.KeyDown(Key('A', 0));  // auto-repeat
  frame.KeyDown(Key(kControl, 1));
  frame.KeyUp(Key('A', 1));
  EXPECT_EQ(calls.calls,
            std::vector<std::string>({"SimpleEdit Down a", "Options Down a", "SimpleEdit Down a",
                                      "Options Down a", "SimpleEdit Up a", "Options Up a"}));
  EXPECT_TRUE(frame.m_keysDown.empty());
  // A release whose press the frame never saw goes by what is held now.
  calls.Clear();
  frame.KeyUp(Key('A', 0));
  EXPECT_EQ(calls.calls, std::vector<std::string>({"SimpleEdit Up a", "Options Up a"}));
}

TEST_F(FrameKeysTest, SpaceKeepsTheHotMenuUntilAnyKeyIsReleased) {
  frame.AddMenu("file_menu", "&File");
  frame.InsertMenuAt(0, "edit_menu", "&Edit");
  frame.m_hotMenuNames[0] = "file_menu";
  frame.m_hotMenuNames[1] = "no_such_menu";
  frame.m_hotMenuNames[2] = "edit_menu";
  scene.m_renderSuspended = 1;

  EXPECT_TRUE(frame.KeyDown(Key(kSpace, 0, 10, 20)));
  frame.KeyDown(Key(kSpace, 0, 30, 40));  // auto-repeat
  EXPECT_EQ(frame.waits, std::vector<int>({100, 100}));
  EXPECT_EQ(frame.m_lastX, 30);
  EXPECT_EQ(frame.m_lastY, 40);
  EXPECT_EQ(scene.m_hotMenuShown, 1);
  EXPECT_EQ(scene.m_hotMenuX, 10);
  EXPECT_EQ(scene.m_hotMenuY, 20);
  // The place in creation order read in the bar: "file_menu" was made
  // second, and second in the bar stands "tools_menu" since "edit_menu" went
  // to the front.
  EXPECT_EQ(scene.m_hotMenuTitles[0], "&Tools");
  EXPECT_EQ(scene.m_hotMenuTitles[1], "No Menu Set");
  EXPECT_EQ(scene.m_hotMenuTitles[2], "&File");
  EXPECT_TRUE(calls.calls.empty());  // no hotkey sees Space

  const int renders = scene.renders;
  frame.KeyUp(Key('A'));
  EXPECT_EQ(scene.m_hotMenuShown, 0);
  EXPECT_EQ(scene.m_renderSuspended, 0);
  EXPECT_EQ(scene.renders, renders + 1);
  EXPECT_EQ(frame.hotMenuCalls, 3);
}

// A binding runs the menu item of its command as choosing the item does,
// whichever window of the program had the key: a check item flips, a radio
// item becomes the checked one. The first command of the combination that
// has an item wins; a binding without an item, a lone modifier and an
// unbound key run nothing.
TEST_F(FrameKeysTest, AKeyBindingRunsItsMenuItemAsChoosingItDoes) {
  constexpr int kF3 = 342, kF9 = 348;
  frame.AddMenu("view_menu", "&View");
  frame.AppendMenuItem("view_menu", "show_grid", "Grid", "null", kQvMenuCheck);
  frame.AppendMenuItem("view_menu", "frame_all", "Frame All", "null", kQvMenuNormal);
  frame.SetMenuItemCheck("show_grid", 1);
  frame.FindCommand("spin_edges")->SetHotkey(kF3, 0, 0, 0);  // listed first, no item
  frame.FindCommand("frame_all")->SetHotkey(kF3, 0, 0, 0);
  frame.FindCommand("show_grid")->SetHotkey(kF9, 0, 0, 0);
  frame.FindCommand("sel_none")->SetHotkey('D', 0, 1, 0);
  frame.FindCommand("activetool_Draw")->SetHotkey('2', 1, 0, 0);
  QvKeyInput altTwo = Key('2');
  altTwo.alt = 1;
  scene.NewLogText();
  const int focuses = frame.focuses;

  const struct {
    QvKeyInput key;
    bool runs;
    const char* logged;
  } cases[] = {
      {Key(kF3), true, "frame_all\n"}, {Key(kF9), true, "show_grid\n"},
      {Key(kF9), true, "show_grid\n"}, {altTwo, true, "Active tool Draw\n"},
      {Key('D', 1), false, ""},        {Key('D'), false, ""},
      {Key(kControl, 1), false, ""},
  };
  const int grid[] = {0, 1};  // the check state after each F9
  int nthGrid = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.keyCode);
    EXPECT_EQ(frame.RunKeyBinding(c.key), c.runs);
    const std::string log = scene.NewLogText();
    EXPECT_EQ(log.substr(0, log.find('\n') + 1), c.logged);
    if (c.key.keyCode == kF9) {
      EXPECT_EQ(frame.GetMenuItemCheck("show_grid"), grid[nthGrid]);
      EXPECT_EQ(scene.m_showGrid, grid[nthGrid]);
      ++nthGrid;
    }
  }
  EXPECT_EQ(scene.m_tool->GetName(), "Draw");
  EXPECT_EQ(frame.GetMenuItemCheck("activetool_Draw"), 1);
  // The window the key came from keeps the keyboard; a command run any
  // other way still focuses the main window.
  EXPECT_EQ(frame.focuses, focuses);
  frame.ExecuteCommand("frame_all");
  EXPECT_EQ(frame.focuses, focuses + 1);
  EXPECT_EQ(frame.GetMenuItemCheck("activetool_SimpleEdit"), 0);
}

TEST_F(FrameKeysTest, ToolHotkeyTextComesFromThePalette) {
  std::string text;
  EXPECT_EQ(frame.GetToolHotkeyText('A', 0, 0, 0, text), 1);
  EXPECT_EQ(text, "SimpleEdit:a");
  EXPECT_EQ(frame.GetToolHotkeyText('B', 0, 0, 0, text), 0);
}

}  // namespace
