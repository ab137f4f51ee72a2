// Hosting: tools and extensions made by class name, the tool, option and
// tip events, the broadcasts and the undo steps.
#include <gtest/gtest.h>

#include "app/QvDialogs.h"
#include "app/QvFrameFixture.h"
#include "app/commands/QvCommandSteps.h"
#include "tools/QvClassRegistry.h"
#include "tools/QvToolBox.h"
#include "view/QvExtension.h"

namespace {

// The tests drive a test frame through tools and extensions that write their calls into one shared
// QvCallLog, so the order of calls can be compared as a list of strings. The fixture registers
// factories under class names, and the frame then creates its tools and extensions by those names.
// What the frame itself reports is read separately through NewLog(), which is also called just to
// discard setup lines before the step under test. The last tests use a tool, a tool box and the
// dialog helpers directly, with local objects in place of registered ones.
class HostedTool : public QvRecordingTool {
 public:
  // Each tool starts out named SimpleEdit, but log lines ask GetName() at the time of the call. A
  // tool added to the frame as "Draw" therefore logs as Draw, which the switching test relies on.
  explicit HostedTool(QvCallLog& log) : QvRecordingTool(log, "SimpleEdit"), m_log(log) {}
  void Init() override { m_log.Add(GetName(), "Init"); }
  void Activate() override { m_log.Add(GetName(), "Activate"); }
  void Deactivate() override { m_log.Add(GetName(), "Deactivate"); }
  void OnOptionChanged(const std::string& name) override { m_log.Add(GetName(), "Option " + name); }
  // The 0 returned here is what HandleKeyDown is expected to give back for a matched hotkey; a
  // press that matches nothing gives 4.
  int OnHotkeyDown(const std::string& name) override {
    m_log.Add(GetName(), "KeyDown " + name);
    return 0;
  }

 private:
  QvCallLog& m_log;
};

class HostedExtension : public QvRecordingExtension {
 public:
  HostedExtension(QvCallLog& log, const char* who) : QvRecordingExtension(log, who), m_log(log) {}
  void Init() override { m_log.Add(GetName(), "Init"); }
  void OnNotify(int code) override { m_log.Add(GetName(), "Notify " + std::to_string(code)); }
  void Render(int pass) override { m_log.Add(GetName(), "Render " + std::to_string(pass)); }

 private:
  QvCallLog& m_log;
};

// StartUp creates the extensions in this order, and the tests below expect calls in the same
// order, with Bake first and SymPlanes last. A change here has to be carried into their expected
// lists.
const char* const kExtensions[] = {"Bake", "Morpher", "Options", "SymPlanes"};
const char* const kTools[] = {"SimpleEdit", "Draw"};

class HostingTest : public FrameTest {
 protected:
  HostingTest() {
    // The name is captured by value because the loop variable changes; the pointer stays good
    // since it refers to a string literal. Capturing this lets the created extension write into
    // the log of the running test.
    for (const char* name : kExtensions)
      QvExtensionClasses::Register(name, [this, name] { return new HostedExtension(calls, name); });
    for (const char* name : kTools)
      QvToolClasses::Register(name, [this] { return new HostedTool(calls); });
    frame.RegisterCommands();
  }
  // The factories hold a pointer to this fixture, while the registry is reached through static
  // functions and outlasts it. Without unregistering, a later creation by one of these names would
  // use a destroyed fixture.
  ~HostingTest() override {
    for (const char* name : kExtensions) QvExtensionClasses::Unregister(name);
    for (const char* name : kTools) QvToolClasses::Unregister(name);
  }
  // The menu has to come before the tools: a tool added without tools_menu gets no menu item, and
  // SetActiveTool would then select nothing. Both logs are emptied at the end, so a test sees only
  // what it causes itself.
  void StartUp() {
    frame.AddMenu("tools_menu", "&Tools");
    for (const char* name : kExtensions) frame.AddExtension(name);
    frame.AddTool("SimpleEdit");
    frame.AddTool("Draw");
    frame.SetActiveTool("SimpleEdit");
    calls.Clear();
    NewLog();
  }
  QvCallLog calls;
};

TEST_F(HostingTest, CreationLogsAndInitsInOrder) {
  frame.AddMenu("tools_menu", "&Tools");
  frame.AddExtension("Bake");
  frame.AddExtension("Nothing");  // no such class: nothing at all
  frame.AddTool("SimpleEdit");
  frame.AddTool("Nothing");
  EXPECT_EQ(NewLog(), "Add extension Bake\nAdd tool SimpleEdit\n");
  EXPECT_EQ(calls.calls, std::vector<std::string>({"Bake Init", "SimpleEdit Init"}));
  ASSERT_EQ(frame.GetExtensions().size(), 1u);
  EXPECT_EQ(frame.GetExtensions()[0]->GetName(), "Bake");
  EXPECT_EQ(frame.GetToolBox()->GetToolCount(), 1);
  EXPECT_EQ(frame.toolOptionMoves, 1);  // to its remembered place, per tool added
  // The tool's name with the prefix activetool_ is the key of both its command and its menu item.
  // The command's label keeps the prefix, while the item shows the bare name.
  const QvCommand* command = frame.FindCommand("activetool_SimpleEdit");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->m_label, "activetool_SimpleEdit");
  EXPECT_EQ(command->m_hasCallback, 1);
  const QvMenuItem* item = frame.FindMenuItem("activetool_SimpleEdit");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->m_kind, kQvMenuRadio);
  EXPECT_EQ(item->m_label, "SimpleEdit");
  EXPECT_EQ(item->m_buttonLabel, "SimpleEdit");
}

TEST_F(HostingTest, ToolWithoutToolsMenuIsStillRegistered) {
  frame.AddTool("SimpleEdit");
  EXPECT_EQ(NewLog(), "Add tool SimpleEdit\nCould not find the tools_menu menu\n");
  // The missing menu costs only the menu item and a log line; the tool box still counts the tool.
  EXPECT_EQ(frame.GetToolBox()->GetToolCount(), 1);
  // Without its menu item the tool cannot be selected by name.
  frame.SetActiveTool("SimpleEdit");
  EXPECT_EQ(scene.m_tool, nullptr);
}

TEST_F(HostingTest, ToolEventSwitchesToolsWithItsLogLines) {
  frame.AddMenu("tools_menu", "&Tools");
  frame.AddTool("SimpleEdit");
  frame.AddTool("Draw");
  calls.Clear();
  NewLog();
  // These lines are the same for every switch in this test. What differs comes before them: the
  // first switch has no tool to leave and says so, the second logs Done after leaving SimpleEdit.
  const std::string tail =
      "Setting the active tool...\nEnter tool...\nDone\nTools menu update...\n"
      "Finding tool menu item (init)...\nFinding tool menu item...\nFound tool menu item...\n"
      "Restore tool cursor...\nTool is valid, getting cursor...\n"
      "Couldn't get cursor, switching to default cursor...\n"
      "Done switching to default cursor...\nSetting cursor...\nDone setting cursor...\n";
  frame.SetActiveTool("SimpleEdit");
  EXPECT_EQ(NewLog(),
            "Active tool SimpleEdit\nExit tool...\n"
            "No previous active tool, cancel exit tool\n" +
                tail);
  QvTool* first = scene.m_tool;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetName(), "SimpleEdit");
  EXPECT_TRUE(frame.FindMenuItem("activetool_SimpleEdit")->m_checked);

  // Choosing the tool through its command ends with one more log line, "Draw", which SetActiveTool
  // did not write.
  frame.ExecuteCommand("activetool_Draw");
  EXPECT_EQ(NewLog(), "Active tool Draw\nExit tool...\nDone\n" + tail + "Draw\n");
  EXPECT_EQ(scene.m_tool->GetName(), "Draw");
  EXPECT_FALSE(frame.FindMenuItem("activetool_SimpleEdit")->m_checked);
  EXPECT_TRUE(frame.FindMenuItem("activetool_Draw")->m_checked);
  // The list covers both switches. The first has no Deactivate because no tool was active, and in
  // the second the old tool is deactivated before the new one is activated.
  EXPECT_EQ(calls.calls, std::vector<std::string>(
                             {"SimpleEdit Activate", "SimpleEdit Deactivate", "Draw Activate"}));
  // The palette already has Draw active: selecting it again sends nothing.
  calls.Clear();
  frame.SetActiveTool("Draw");
  EXPECT_TRUE(calls.calls.empty());
  // An event for the active tool deactivates and activates it again.
  frame.OnToolEvent(scene.m_tool);
  EXPECT_EQ(calls.calls, std::vector<std::string>({"Draw Deactivate", "Draw Activate"}));
}

TEST_F(HostingTest, NotificationsReachExtensionsInCreationOrderThenTheTool) {
  StartUp();
  frame.BroadcastNotify(13);
  EXPECT_EQ(calls.calls,
            std::vector<std::string>({"Bake Notify 13", "Morpher Notify 13", "Options Notify 13",
                                      "SymPlanes Notify 13", "SimpleEdit Notify 13"}));
  // The scene's own broadcasts go the same way, and so does the free function.
  calls.Clear();
  scene.BroadcastNotify(20);
  BroadcastNotify(20);
  // Two broadcasts with five receivers each, four extensions and the active tool, make 10 calls.
  EXPECT_EQ(calls.calls.size(), 10u);
  // The free function finds its receivers through the main frame, so with none set the same call
  // reaches nobody.
  SetMainFrame(nullptr);
  calls.Clear();
  BroadcastNotify(20);
  EXPECT_TRUE(calls.calls.empty());
}

TEST_F(HostingTest, MouseTypesMapToExtensionOperations) {
  StartUp();
  struct Case {
    int type;
    const char* what;
  } cases[] = {{1, "DClick"}, {2, "LDown"}, {3, "LUp"}, {4, "RDown"},
               {5, "RUp"},    {6, "MDown"}, {7, "MUp"}, {8, "Move"}};
  for (const Case& c : cases) {
    calls.Clear();
    DispatchMouseToExtensions(c.type, 3, 4);
    // Four calls are one per extension; the active tool adds none. The check is an ASSERT because
    // the next lines index entries 0 and 3.
    ASSERT_EQ(calls.calls.size(), 4u) << c.type;
    EXPECT_EQ(calls.calls[0], std::string("Bake ") + c.what + " 3 4");
    EXPECT_EQ(calls.calls[3], std::string("SymPlanes ") + c.what + " 3 4");
  }
  calls.Clear();
  // 9 and 0 lie just outside the types 1 to 8. Type 2 is valid and is held back only by the
  // scene's input flag. The log is not cleared between the three, so one check covers them all.
  DispatchMouseToExtensions(9, 3, 4);
  DispatchMouseToExtensions(0, 3, 4);
  scene.m_extensionInputOff = 1;
  DispatchMouseToExtensions(2, 3, 4);
  scene.m_extensionInputOff = 0;
  EXPECT_TRUE(calls.calls.empty());
}

TEST_F(HostingTest, RenderAndUpdateReachEveryExtension) {
  StartUp();
  // The render pass goes to every extension before the first update, and SimpleEdit, though
  // active, has no entry in the list.
  RenderExtensions(4);
  ExtensionsOnUpdate();
  EXPECT_EQ(calls.calls,
            std::vector<std::string>({"Bake Render 4", "Morpher Render 4", "Options Render 4",
                                      "SymPlanes Render 4", "Bake Update", "Morpher Update",
                                      "Options Update", "SymPlanes Update"}));
}

TEST_F(HostingTest, OptionEventReachesTheActiveTool) {
  StartUp();
  frame.OnOptionEvent("brush_size");
  EXPECT_EQ(NewLog(), "Tool interface event: brush_size\n");
  EXPECT_EQ(calls.calls, std::vector<std::string>({"SimpleEdit Option brush_size"}));
  EXPECT_EQ(frame.raises, 1);
  // With no active tool the second event finds no receiver, so the count stays at the one call
  // from before.
  scene.m_tool = nullptr;
  frame.OnOptionEvent("brush_size");
  EXPECT_EQ(calls.calls.size(), 1u);
}

TEST_F(HostingTest, RepeatedTipLogsOnceAndNoneHides) {
  // The first softsize is logged and its two repeats are silent. Hiding the tip with none makes
  // the last softsize a change again, so seven events give two log lines; none and the empty name
  // log nothing.
  const char* tips[] = {"softsize", "softsize", "softsize", "none", "none", "", "softsize"};
  for (const char* tip : tips) frame.OnTipEvent(tip);
  EXPECT_EQ(NewLog(), "Tip: softsize\nTip: softsize\n");
  EXPECT_EQ(frame.ShownTipName(), "softsize");
  // Without a view no tip is shown.
  QvTestFrame alone;
  alone.OnTipEvent("softsize");
  EXPECT_EQ(alone.ShownTipName(), "none");
}

TEST_F(HostingTest, DefaultStepNeedsTheHistoryFlagNamedStepDoesNot) {
  scene.m_history.SetPendingName("merge_verts");
  const int before = scene.m_history.Count();
  // The step object is local to the lambda, so its destructor has run by the time the history is
  // counted.
  auto commandStep = [](QvFrameCore& f) {
    QvCommandStep step(&f);
    step.Changed(kQvEditSelection);
  };
  frame.SetHistoryEnabled(0);
  commandStep(frame);
  EXPECT_EQ(scene.m_history.Count(), before);
  EXPECT_EQ(scene.m_modified, 0);
  // The flag is still 0 here, yet the named step is added and marks the scene as modified.
  frame.AddHistoryStepByName("stroke", 1);
  EXPECT_EQ(scene.m_history.Count(), before + 1);
  EXPECT_EQ(scene.m_history.Name(scene.m_history.Current()), "stroke");
  EXPECT_EQ(scene.m_modified, 1);

  // Reset so that the check below proves the command step sets the mark itself. That step then
  // takes the pending name merge_verts.
  scene.m_modified = 0;
  frame.SetHistoryEnabled(1);
  commandStep(frame);
  EXPECT_EQ(scene.m_history.Count(), before + 2);
  EXPECT_EQ(scene.m_history.Name(scene.m_history.Current()), "merge_verts");
  EXPECT_EQ(scene.m_modified, 1);
  // Nothing without a view.
  QvTestFrame alone;
  // This frame was given no scene, so neither kind of step may change the count of the fixture's
  // scene.
  alone.AddHistoryStepByName("x", 1);
  commandStep(alone);
  EXPECT_EQ(scene.m_history.Count(), before + 2);
}

TEST_F(HostingTest, UndoWithEmptyHistoryRunsNothing) {
  scene.m_history.Clear();
  EXPECT_EQ(frame.Undo(), 0);
  EXPECT_EQ(frame.Redo(), 0);
  frame.AddHistoryStepByName("a", 0);
  // A single step is enough for Undo to report 1, whereas the cleared history gave 0 both ways.
  EXPECT_EQ(frame.Undo(), 1);
}

TEST(ToolKeys, KeyDownWalkMarksTheMatchAndPassesDownToRepeat) {
  QvCallLog log;
  HostedTool tool(log);
  tool.Create(nullptr, "SimpleEdit");
  QvHotkey a("a", ""), b("b", ""), c("c", ""), d("d", "");
  b.SetKey('B', 0, 1, 0);
  c.SetKey('C', 0, 0, 0);
  d.SetKey('C', 0, 0, 0);  // shadowed by c
  // The walk follows this order. It turns the old down mark of a into a repeat mark, marks c as
  // the match and stops there, which is why d keeps its down mark.
  tool.m_hotkeys = {&a, &b, &c, &d};
  a.m_down = 1;
  d.m_down = 1;
  EXPECT_EQ(tool.HandleKeyDown('C', 0, 0, 0), 0);
  EXPECT_EQ(a.m_repeat, 1);
  EXPECT_EQ(a.m_down, 0);
  EXPECT_EQ(c.m_down, 1);
  EXPECT_EQ(d.m_down, 1);  // after the match: untouched
  EXPECT_EQ(log.calls, std::vector<std::string>({"SimpleEdit KeyDown c"}));
  EXPECT_EQ(tool.HandleKeyDown('C', 0, 0, 0), 0);
  EXPECT_EQ(c.m_repeat, 1);                        // auto-repeat
  EXPECT_EQ(tool.HandleKeyDown('B', 0, 0, 0), 4);  // Ctrl missing: no match
  EXPECT_EQ(tool.HandleKeyUp('X', 0, 0, 0), 4);
  EXPECT_EQ(c.m_down + c.m_repeat + d.m_down, 0);
  QvHotkey unbound("u", "");
  // A hotkey with key code 0 does not count as a match even for code 0: the result is 1, not the 0
  // of a match. After Cleanup the same call gives 0, so 0 alone does not prove that a hotkey ran.
  unbound.SetKey(0, 0, 0, 0);
  tool.m_hotkeys = {&unbound};
  EXPECT_EQ(tool.HandleKeyDown(0, 0, 0, 0), 1);
  tool.Cleanup();
  EXPECT_EQ(tool.HandleKeyDown(0, 0, 0, 0), 0);
}

TEST(ToolBox, SelectsByNameAndIndexAndFindsHotkeyText) {
  QvCallLog log;
  HostedTool one(log), two(log);
  QvHotkey key("grow", "");
  key.SetKey('G', 1, 0, 0);
  two.m_hotkeys = {&key};
  QvToolBox box;
  std::vector<QvTool*> events;
  box.m_postToolEvent = [&events](QvTool* t) { events.push_back(t); };
  box.AddTool("One", &one);
  box.AddTool("Two", &two);
  // The five selections post three events: the repeated Two and the unknown Nope post none.
  box.SelectTool("Two");
  box.SelectTool("Two");
  box.SelectTool("Nope");
  box.SelectToolByIndex(2);   // 2 mod 2: One
  box.SelectToolByIndex(-1);  // Two
  EXPECT_EQ(events, std::vector<QvTool*>({&two, &one, &two}));
  EXPECT_EQ(box.GetActiveIndex(), 1);
  std::string text = "untouched";
  // SetKey and this search take their first two modifiers in opposite order. The key set with 1,
  // 0, 0 is found with 0, 1, 0 and not with 1, 0, 0; a failed search leaves the text as it was.
  EXPECT_EQ(box.FindHotkeyText('G', 0, 1, 0, text), 1);
  EXPECT_EQ(text, "Two:grow");
  text = "untouched";
  EXPECT_EQ(box.FindHotkeyText('G', 1, 0, 0, text), 0);
  EXPECT_EQ(text, "untouched");
  box.CleanupTools();
  EXPECT_EQ(box.GetToolCount(), 0);
  EXPECT_TRUE(two.m_hotkeys.empty());
}

// ---- dialog questions --------------------------------------------------------------

class ScriptedAsker : public QvDialogAsker {
 public:
  QvDialogAnswer AskTextEntry(QvFrameCore* frame, const std::string&, const std::string&,
                              std::string& text) override {
    shown.push_back(text);
    // The flag is read while the question is open, so the test can tell that rendering was resumed
    // for it. Without a frame or scene the value is -1, distinct from both real states.
    suspendedWhileShown = frame && frame->GetScene() ? frame->GetScene()->m_renderSuspended : -1;
    if (answer == kQvDialogOk) text = entered;
    return answer;
  }
  bool AskYesNoBox(const std::string&, const std::string&) override { return yes; }
  QvDialogAnswer answer = kQvDialogOk;
  std::string entered;
  bool yes = false;
  std::vector<std::string> shown;
  int suspendedWhileShown = -1;
};

TEST_F(HostingTest, DialogHelpersFollowTheirAnswerRules) {
  ScriptedAsker asker;
  QvSetDialogAsker(&asker);
  scene.m_renderSuspended = 1;
  // OK always returns true, but the whole entry has to be a number: "1.5x" gives 0, not 1.5.
  // Cancel and the other answer return false and leave the 2.0 in place.
  struct FloatCase {
    QvDialogAnswer answer;
    const char* entered;
    bool result;
    float value;
  } floats[] = {{kQvDialogOk, "0.25", true, 0.25f},
                {kQvDialogOk, "abc", true, 0.0f},
                {kQvDialogOk, "1.5x", true, 0.0f},
                {kQvDialogCancel, "9", false, 2.0f},
                {kQvDialogOther, "9", false, 2.0f}};
  for (const FloatCase& c : floats) {
    asker.answer = c.answer;
    asker.entered = c.entered;
    float value = 2.0f;
    EXPECT_EQ(AskFloat(&frame, value, "Weld Verts", "Weld Tolerance:"), c.result) << c.entered;
    EXPECT_FLOAT_EQ(value, c.value) << c.entered;
    EXPECT_EQ(asker.suspendedWhileShown, 0);
    EXPECT_EQ(scene.m_renderSuspended, 1);
  }
  // The question opens with the current value as text, with six decimals.
  EXPECT_EQ(asker.shown.front(), "2.000000");

  // Unlike AskFloat, AskText changes the value on Cancel, to "NONE"; only the other answer keeps
  // the old text.
  struct TextCase {
    QvDialogAnswer answer;
    bool result;
    const char* value;
  } texts[] = {{kQvDialogOk, true, "head"},
               {kQvDialogCancel, false, "NONE"},
               {kQvDialogOther, false, "old"}};
  asker.entered = "head";
  for (const TextCase& c : texts) {
    asker.answer = c.answer;
    std::string value = "old";
    EXPECT_EQ(AskText(&frame, value, "Rename Group", "Name:"), c.result);
    EXPECT_EQ(value, c.value);
  }
  asker.yes = true;
  EXPECT_TRUE(AskYesNo("Sure?", "Qorvane"));
  // The asker is a local object, so it must be unset before the test ends. With none set,
  // questions answer false and the text is left alone, even though asker.yes is still true.
  QvSetDialogAsker(nullptr);
  EXPECT_FALSE(AskYesNo("Sure?", "Qorvane"));
  std::string value = "old";
  EXPECT_FALSE(AskText(&frame, value, "c", "m"));
  EXPECT_EQ(value, "old");
}

}  // namespace
