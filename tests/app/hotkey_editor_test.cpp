// The keyboard-shortcut editor's rules on the frame's menu model: the tree,
// the selection, Assign with its questions, Clear and the bindings file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/QvFrameFixture.h"
#include "app/QvHotkeyEditor.h"
#include "tools/QvClassRegistry.h"
#include "tools/QvToolBox.h"
#include "view/QvHotkey.h"

namespace {

constexpr int kS = 'S', kK = 'K';

class EditorFrame : public QvTestFrame {
 public:
  // Counting calls in place of a dialog lets the last test see that executing "hotkeys" reached
  // the frame.
  void ShowHotkeysDialog() override { ++editorsOpened; }
  int editorsOpened = 0;
};

// A tool with one hotkey on Ctrl+K.
class HotkeyTool : public QvTool {
 public:
  HotkeyTool() {
    m_key = std::make_unique<QvHotkey>("grow", "grow");
    m_key->SetKey(kK, 0, 1, 0);
    // The array gets only the raw pointer; m_key keeps ownership, so the hotkey lives exactly as
    // long as this tool.
    m_hotkeys.push_back(m_key.get());
  }

 private:
  std::unique_ptr<QvHotkey> m_key;
};

class HotkeyEditorTest : public ::testing::Test {
 protected:
  // The editor takes both frame and path, so dir, path and frame have to stay declared ahead of
  // it: members are built in declaration order. The body then adds the menus by hand, which gives
  // the tests a small, known tree.
  HotkeyEditorTest() : editor(frame, path) {
    frame.SetScene(&scene);
    SetMainFrame(&frame);
    frame.RegisterCommands();
    frame.AddMenu("file_menu", "&File");
    frame.AddMenu("edit_menu", "E&dit");
    frame.AppendMenuItem("file_menu", "load_scene", "&Load Scene", "null", kQvMenuNormal);
    frame.AppendMenuItem("file_menu", "save_scene", "&Save Scene", "null", kQvMenuNormal);
    frame.AppendMenuSeparator("file_menu", "sep");
    frame.AppendMenuItem("edit_menu", "undo", "&Undo", "null", kQvMenuNormal);
    frame.AppendMenuItem("edit_menu", "redo", "", "null", kQvMenuNormal);  // no label
    editor.m_tell = [this](const std::string& text) { told.push_back(text); };
    // The lambda reads answer when the question is asked, so a test may change the reply between
    // two calls of Assign.
    editor.m_askYesNo = [this](const std::string& text) {
      asked.push_back(text);
      return answer;
    };
    // Filling comes last because the tree is made from the menus and items added above.
    editor.FillTree();
  }
  ~HotkeyEditorTest() override {
    // The destructor body runs before the members are destroyed, so the global pointer is reset
    // while frame still exists.
    SetMainFrame(nullptr);
  }
  // The node labelled so, -1 when none is.
  int Node(const std::string& label) const {
    // Labels are compared as the tree stores them, without the mnemonic: "File" finds the menu
    // added as "&File".
    for (size_t i = 0; i < editor.m_tree.nodes.size(); ++i)
      if (editor.m_tree.nodes[i].label == label) return static_cast<int>(i);
    return -1;
  }
  // Sets the binding on the command directly, past the editor and its questions. The name must
  // belong to a registered command with a menu item, since both lookups are used unchecked. The
  // label suffix is fixed text: undo bound to Ctrl+Z also gets "\tCtrl+S", so a test that expects
  // a suffix to be kept binds Ctrl+S.
  void Bind(const std::string& name, int key, int alt, int ctrl, int shift) {
    QvCommand* command = frame.FindCommand(name);
    command->SetHotkey(key, alt, ctrl, shift);
    frame.SetMenuItemText(frame.FindMenuItem(name), command->m_menuText + "\tCtrl+S");
  }
  std::string Label(const std::string& name) const { return frame.FindMenuItem(name)->m_label; }
  std::string FileText() const {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Each test its own folder: the tests run as parallel processes.
  QvTempDir dir;
  std::string path = dir.Path("qv_hotkeys.cfg");
  QvTestScene scene;
  EditorFrame frame;
  QvHotkeyEditor editor;
  std::vector<std::string> told, asked;
  bool answer = true;
};

TEST_F(HotkeyEditorTest, TreeHasTheMenusWithoutMnemonicsAndOnlyLabelledItems) {
  const auto& nodes = editor.m_tree.nodes;
  ASSERT_FALSE(nodes.empty());
  EXPECT_EQ(nodes[0].label, "Shortcuts");
  // Children are indices into the same nodes vector, with the root at 0, hence the casts on each
  // lookup.
  ASSERT_EQ(nodes[0].children.size(), 2u);
  const QvShortcutNode& file = nodes[static_cast<size_t>(nodes[0].children[0])];
  const QvShortcutNode& edit = nodes[static_cast<size_t>(nodes[0].children[1])];
  EXPECT_EQ(file.label, "File");
  EXPECT_EQ(edit.label, "Edit");
  ASSERT_EQ(file.children.size(), 2u);  // the separator has no node
  EXPECT_EQ(nodes[static_cast<size_t>(file.children[0])].label, "Load Scene");
  EXPECT_EQ(nodes[static_cast<size_t>(file.children[1])].commandName, "save_scene");
  EXPECT_EQ(edit.children.size(), 1u);  // the item without a label neither
  // Filling again starts over.
  editor.FillTree();
  EXPECT_EQ(editor.m_tree.nodes.size(), nodes.size());
}

TEST_F(HotkeyEditorTest, MenuNodesTheRootAndNothingSelectedGiveNone) {
  // -1 stands for no selection and 0 is the root; neither these nor the two menu nodes carry a
  // command.
  for (const int node : {-1, 0, Node("File"), Node("Edit")}) {
    editor.SelectNode(node);
    EXPECT_EQ(editor.GetSelectedCommandName(), "NONE") << node;
    EXPECT_EQ(editor.GetSelectedCommand(), nullptr);
  }
  editor.SelectNode(Node("Undo"));
  EXPECT_EQ(editor.GetSelectedCommandName(), "undo");
  // Assign on a menu node changes nothing.
  editor.SelectNode(Node("File"));
  // The null result below also needs Ctrl+S to be free after RegisterCommands; a default command
  // on that key would break this test.
  editor.CaptureKey(kS, 0, 1, 0, "Ctrl+S");
  editor.Assign();
  EXPECT_EQ(frame.FindCommandByKey(kS, 0, 1, 0), nullptr);
  EXPECT_TRUE(asked.empty());
}

TEST_F(HotkeyEditorTest, SelectingABoundCommandShowsItsBindingWithoutStoredText) {
  Bind("load_scene", kS, 0, 1, 0);
  editor.SelectNode(Node("Load Scene"));
  EXPECT_EQ(editor.m_key.keyCode, kS);
  EXPECT_EQ(editor.m_key.ctrl, 1);
  // The text member stays empty because no key was captured; what the user sees is in m_keyShown
  // instead.
  EXPECT_EQ(editor.m_key.text, "");
  EXPECT_EQ(editor.m_keyShown, "Ctrl+S");
  editor.SelectNode(Node("Undo"));
  EXPECT_EQ(editor.m_key.keyCode, 0);
  EXPECT_EQ(editor.m_keyShown, "");
}

TEST_F(HotkeyEditorTest, OverwritingAsksAndMovesTheBindingAndTheLabels) {
  Bind("load_scene", kS, 0, 1, 0);
  // The refusal has to come first. It leaves load_scene as the holder, so the second pass meets
  // the same conflict. After a yes, save_scene would hold the key itself and Assign would ask
  // nothing.
  for (const bool yes : {false, true}) {
    answer = yes;
    asked.clear();
    // Selecting loads the command's own binding into m_key, so the capture must follow the
    // selection or it would be replaced.
    editor.SelectNode(Node("Save Scene"));
    editor.CaptureKey(kS, 0, 1, 0, "Ctrl+S");
    editor.Assign();
    EXPECT_EQ(
        asked,
        (std::vector<std::string>{"This shortcut is already assigned to load_scene. Overwrite?"}));
    const QvCommand* holder = frame.FindCommandByKey(kS, 0, 1, 0);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->m_name, yes ? "save_scene" : "load_scene");
  }
  // Moving the key also strips the old holder's label back to its menu text; otherwise two items
  // would show the same shortcut.
  EXPECT_EQ(Label("load_scene"), "&Load Scene");
  EXPECT_EQ(Label("save_scene"), "&Save Scene\tCtrl+S");
  EXPECT_EQ(frame.FindCommand("save_scene")->m_hotkeyText, "Ctrl+S");
  EXPECT_FALSE(frame.FindCommand("load_scene")->m_hasHotkey);
  EXPECT_TRUE(editor.m_keyReadOnly);
}

TEST_F(HotkeyEditorTest, ReassigningTheHeldBindingAsksNothing) {
  Bind("save_scene", kS, 0, 1, 0);
  editor.SelectNode(Node("Save Scene"));
  editor.CaptureKey(kS, 0, 1, 0, "Ctrl+S");
  editor.Assign();
  // The key does have a holder, but it is the selected command itself, so there is nothing to
  // overwrite.
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(frame.FindCommandByKey(kS, 0, 1, 0)->m_name, "save_scene");
}

TEST_F(HotkeyEditorTest, AssignWithoutAKeyTypedKeepsTheBindingAndItsText) {
  Bind("save_scene", kS, 0, 1, 0);
  editor.SelectNode(Node("Save Scene"));
  // Nothing was captured, so m_key.text is empty here; Assign must not copy that over the
  // command's text or drop the label's suffix.
  editor.Assign();
  const QvCommand* command = frame.FindCommand("save_scene");
  EXPECT_TRUE(command->HasBinding(kS, 0, 1, 0));
  EXPECT_EQ(command->m_hotkeyText, "Ctrl+S");
  EXPECT_EQ(Label("save_scene"), "&Save Scene\tCtrl+S");
}

TEST_F(HotkeyEditorTest, ToolHotkeysAreRefused) {
  // The class is registered just long enough for AddTool to create the tool by name. Removing it
  // at once keeps the registry unchanged for other tests in this process.
  QvToolClasses::Register("SimpleEdit", [] { return new HotkeyTool(); });
  frame.AddTool("SimpleEdit");
  QvToolClasses::Unregister("SimpleEdit");
  editor.SelectNode(Node("Undo"));
  editor.CaptureKey(kK, 0, 1, 0, "Ctrl+K");
  editor.Assign();
  // The message joins the class name and the hotkey's name, and it goes to m_tell rather than
  // m_askYesNo: the user gets no choice.
  EXPECT_EQ(told, (std::vector<std::string>{"This hotkey is already assigned to the "
                                            "SimpleEdit:grow tool hotkey, can't overwrite."}));
  EXPECT_FALSE(frame.FindCommand("undo")->m_hasHotkey);
  // Refused also with no command selected.
  told.clear();
  editor.SelectNode(Node("File"));
  editor.CaptureKey(kK, 0, 1, 0, "Ctrl+K");
  editor.Assign();
  // A menu node has no command, yet the refusal is still told, so the tool check has to come
  // before Assign gives up for want of a command.
  EXPECT_EQ(told.size(), 1u);
}

TEST_F(HotkeyEditorTest, ClearThenOkWritesOnlyTheRemainingBindings) {
  Bind("load_scene", kS, 0, 1, 0);
  Bind("undo", 'Z', 0, 1, 0);
  editor.SelectNode(Node("Save Scene"));
  editor.CaptureKey(kK, 1, 1, 1, "Ctrl+Alt+Shift+K");
  editor.Assign();
  // Each line holds the name, key code, alt, ctrl and shift: 'S' with Ctrl becomes "83 0 1 0". The
  // bindings were made in the order load, undo, save, but are written as load, save, undo.
  ASSERT_TRUE(editor.SaveBindings());
  // Table order, not assignment order.
  EXPECT_EQ(FileText(), "BIND load_scene 83 0 1 0\nBIND save_scene 75 1 1 1\nBIND undo 90 0 1 0\n");
  for (const char* label : {"Load Scene", "Save Scene", "Undo"}) {
    editor.SelectNode(Node(label));
    editor.Clear();
  }
  EXPECT_FALSE(editor.m_keyReadOnly);
  EXPECT_EQ(Label("undo"), "&Undo");
  // With no bindings left, saving still succeeds and empties the file; keeping the old one would
  // bring the cleared shortcuts back.
  ASSERT_TRUE(editor.SaveBindings());
  EXPECT_EQ(FileText(), "");
}

TEST_F(HotkeyEditorTest, AFileThatCannotBeWrittenIsSkipped) {
  // The parent folders do not exist and saving does not create them, so the failure comes back as
  // false.
  QvHotkeyEditor lost(frame, testing::TempDir() + "no/such/folder/qv_hotkeys.cfg");
  EXPECT_FALSE(lost.SaveBindings());
}

TEST_F(HotkeyEditorTest, EachHotkeysCommandOpensAnEditor) {
  frame.ExecuteCommand("hotkeys");
  frame.ExecuteCommand("hotkeys");
  EXPECT_EQ(frame.editorsOpened, 2);
}

}  // namespace
