// The command registry and the dispatcher, read through the exact log text
// each run leaves.
#include <gtest/gtest.h>

#include "app/QvCommand.h"
#include "app/QvFrameFixture.h"
#include "tools/QvClassRegistry.h"

namespace {

// Compared byte for byte, down to the space before the newline. The zero holds only while the
// clock gives the same reading before and after the command; a test that wants another figure
// replaces m_milliseconds.
const char kStopwatch[] = "stopwatch 0.000000 seconds \n";

// ---- registry ----------------------------------------------------------------------

TEST(CommandRegistry, BuiltinTableHoldsEveryRowInOrderUnbound) {
  // No scene is attached here: registering commands and looking them up work on the frame alone.
  QvTestFrame frame;
  frame.RegisterCommands();
  // The exact count changes with each row added or removed. It is an ASSERT because front(),
  // back() and index 61 below would read outside a shorter list.
  ASSERT_EQ(frame.CommandList.size(), 113u);
  EXPECT_EQ(frame.CommandList.front()->m_name, "spin_edges");
  EXPECT_EQ(frame.CommandList.back()->m_name, "tips");
  EXPECT_EQ(frame.FindCommand("spin_edges"), frame.CommandList.front().get());
  EXPECT_EQ(frame.FindCommand("tips"), frame.CommandList.back().get());
  // A fixed row in the middle pins the order as well as the two ends. A row added before it moves
  // "repeat" to 62 and fails here.
  EXPECT_EQ(frame.CommandList[61]->m_name, "repeat");
  EXPECT_EQ(frame.CommandList[61]->m_callback, &cmd_repeat);
  for (const auto& c : frame.CommandList) {
    EXPECT_EQ(c->m_hasHotkey, 0) << c->m_name;
    EXPECT_EQ(c->m_menuId, 0) << c->m_name;
    // A row may lack its callback, but then the flag has to say so too.
    EXPECT_EQ(c->m_hasCallback, c->m_callback ? 1 : 0) << c->m_name;
    EXPECT_TRUE(c->m_menuText.empty() && c->m_hotkeyText.empty()) << c->m_name;
  }
  // Names are unique in the table, so every row is reachable by name.
  for (const auto& c : frame.CommandList) EXPECT_EQ(frame.FindCommand(c->m_name), c.get());
  EXPECT_EQ(frame.FindCommand("Tips"), nullptr);  // case matters
}

TEST(CommandRegistry, TheTwoKeyLookupsTakeTheirModifiersInDifferentOrders) {
  QvTestFrame frame;
  frame.RegisterCommands();
  // Ctrl+Z for "undo": SetHotkey takes alt before ctrl.
  frame.FindCommand("undo")->SetHotkey('Z', 0, 1, 0);
  // FindCommandByKey reads its flags in SetHotkey's order, so 0, 1, 0 is Ctrl here.
  // GetCommandNameForKey wants ctrl first, so the same binding is asked for as 1, 0, 0 below.
  EXPECT_EQ(frame.FindCommandByKey('Z', 0, 1, 0), frame.FindCommand("undo"));
  std::string name = "untouched";
  EXPECT_EQ(frame.GetCommandNameForKey('Z', 1, 0, 0, name), 1);
  EXPECT_EQ(name, "undo");
  // The same flags in the other lookup's order mean Alt+Z, which nobody has.
  EXPECT_EQ(frame.FindCommandByKey('Z', 1, 0, 0), nullptr);
  // The name is reset so that a miss can be seen to leave the caller's string alone as well as
  // return 0.
  name = "untouched";
  EXPECT_EQ(frame.GetCommandNameForKey('Z', 0, 1, 0, name), 0);
  EXPECT_EQ(name, "untouched");
}

TEST(CommandRegistry, AKeyCodeOfZeroIsNoBinding) {
  QvTestFrame frame;
  frame.RegisterCommands();
  QvCommand* c = frame.FindCommand("redo");
  // All three modifiers are on, which shows that the key code alone decides whether there is a
  // binding.
  c->SetHotkey(0, 1, 1, 1);
  EXPECT_EQ(c->m_hasHotkey, 0);
  EXPECT_EQ(frame.FindCommandByKey(0, 1, 1, 1), nullptr);
  std::string name;
  EXPECT_EQ(frame.GetCommandNameForKey(0, 1, 1, 1, name), 0);
  c->SetHotkey('Y', 0, 1, 0);
  EXPECT_EQ(c->m_hasHotkey, 1);
  // A zero key also takes away a binding that was in force: m_hasHotkey goes from 1 back to 0.
  c->SetHotkey(0, 0, 0, 0);
  EXPECT_EQ(c->m_hasHotkey, 0);
}

TEST(CommandRegistry, ALaterDuplicateIsShadowed) {
  QvTestFrame frame;
  frame.AddCommand("x", "first", nullptr);
  frame.AddCommand("x", "second", nullptr);
  EXPECT_EQ(frame.FindCommand("x")->m_label, "first");
  // A command with no menu item has menu id 0, so looking up 0 finds the first such row instead of
  // nothing. Callers must not pass 0 expecting a null result.
  EXPECT_EQ(frame.FindCommandByMenuId(0)->m_label, "first");
  EXPECT_EQ(frame.FindCommandByMenuId(6099), nullptr);
}

// ---- dispatcher --------------------------------------------------------------------

class DispatchTest : public FrameTest {
 protected:
  // NewLog() gives the text written since its last call. Calling it here drops what set-up logged,
  // so the first comparison in a test sees only that test's own lines.
  DispatchTest() {
    frame.RegisterCommands();
    NewLog();
  }
};

// A command callback receives nothing but the frame, so the counter has to live outside it. Tests
// that check the count set it to 0 first.
int g_runs = 0;
void CountRun(QvFrameCore*) { ++g_runs; }

TEST_F(DispatchTest, BuiltinCommandLogsItsNameAndTheStopwatch) {
  EXPECT_EQ(frame.ExecuteCommand("list_commands"), 1);
  // The order is the command name, then the command's own output, then the stopwatch. The four
  // headings stay empty although the whole table is registered, as this test adds no menus or
  // buttons.
  EXPECT_EQ(NewLog(), std::string("list_commands\n") +
                          "\nCommands:\n\nCommands Button Labels:\n\nCheck Commands:\n"
                          "\nCheck Commands Button Labels:\n\n" +
                          kStopwatch);
  EXPECT_EQ(frame.m_lastCommand, "list_commands");
  // The dispatcher also leaves the name with the history, as the pending one.
  EXPECT_EQ(scene.m_history.PendingName(), "list_commands");
  EXPECT_EQ(frame.focuses, 1);
}

TEST_F(DispatchTest, UnknownNameLogsTheErrorLine) {
  // The name is logged before it is looked up, so a failed run still leaves it, followed by the
  // error line and no stopwatch.
  EXPECT_EQ(frame.ExecuteCommand("no_such"), 0);
  EXPECT_EQ(NewLog(), "no_such\nError: no_such not found.\n");
  // A row still without its callback is no better than an unknown name.
  std::string unbuilt;
  // Takes the first row without a callback, whichever it is, so the test does not depend on one
  // particular command staying unbuilt.
  for (int i = 0; i < kQvBuiltinCommandCount && unbuilt.empty(); ++i)
    if (!kQvBuiltinCommands[i].callback) unbuilt = kQvBuiltinCommands[i].name;
  // The skip leaves the test body at once; the lines below need a name to run.
  if (unbuilt.empty()) GTEST_SKIP() << "every row has its callback";
  EXPECT_EQ(frame.ExecuteCommand(unbuilt), 0);
  EXPECT_EQ(NewLog(), unbuilt + "\nError: " + unbuilt + " not found.\n");
  // Neither failed run was remembered, so "repeat" would not pick up a name that cannot run.
  EXPECT_EQ(frame.m_lastCommand, "");
}

TEST_F(DispatchTest, ToolNameSelectsWithoutStopwatchEvenWithoutTheTool) {
  // The part after "activetool_" is the tool's name, and only that part is logged. The run counts
  // as a success with no such tool added, but it is not remembered as a command and does not move
  // the focus.
  EXPECT_EQ(frame.ExecuteCommand("activetool_Draw"), 1);
  EXPECT_EQ(NewLog(), "Draw\n");
  EXPECT_EQ(frame.m_lastCommand, "");
  EXPECT_EQ(frame.focuses, 0);
}

TEST_F(DispatchTest, FileHistoryCountsFromTheNewest) {
  // The list runs from oldest to newest while the command's number counts back from the end. With
  // 3 files, filehistory_0 is index 3 - 1 - 0 = 2, the newest, and filehistory_2 is index 0, the
  // oldest.
  scene.m_recentFiles = {"/s/oldest.qvs", "/s/middle.qvs", "/s/newest.qvs"};
  frame.AddMenu("file_menu", "&File");
  frame.AppendMenuItem("file_menu", "quit", "Exit", "null", 0);
  frame.BuildFileHistoryMenu();
  NewLog();
  // The last two cases are the edges. Number 3 is past the oldest file, so the command name stands
  // in the log where the path would be and nothing is loaded. "x" is no number and acts as 0,
  // which loads the newest. Both still return 1.
  struct Case {
    const char* name;
    const char* log;
    const char* loaded;
  } cases[] = {
      {"filehistory_0", "Loading history file /s/newest.qvs\nfilehistory_0\n", "/s/newest.qvs"},
      {"filehistory_2", "Loading history file /s/oldest.qvs\nfilehistory_2\n", "/s/oldest.qvs"},
      {"filehistory_3", "Loading history file filehistory_3\n", nullptr},
      {"filehistory_x", "Loading history file /s/newest.qvs\nfilehistory_x\n", "/s/newest.qvs"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so a load left from the case before cannot pass for this one.
    frame.loaded.clear();
    EXPECT_EQ(frame.ExecuteCommand(c.name), 1) << c.name;
    EXPECT_EQ(NewLog(), c.log) << c.name;
    if (c.loaded) {
      ASSERT_EQ(frame.loaded.size(), 1u) << c.name;
      EXPECT_EQ(frame.loaded[0], c.loaded);
    } else {
      EXPECT_TRUE(frame.loaded.empty()) << c.name;
    }
  }
  EXPECT_EQ(frame.m_lastCommand, "");
}

TEST_F(DispatchTest, RepeatBeforeAnyCommandEndsInTheErrorLine) {
  // With no last command, "repeat" dispatches an empty name. That gives the blank line after
  // "repeat" and the two spaces in the error, where the name would stand.
  EXPECT_EQ(frame.ExecuteCommand("repeat"), 0);
  EXPECT_EQ(NewLog(), "repeat\n\nError:  not found.\n");
}

// Holds the toggle's state as the callback saw it; -1 means that no run has stored one yet.
int g_viewRefState = -1;
// Reads the state from inside the running command. A check made after the run could not tell
// whether the toggle changed before or after the callback.
void ReadViewRef(QvFrameCore* f) {
  int s = -1;
  if (f->GetCheckState("test_toggle", s)) g_viewRefState = s;
}

TEST_F(DispatchTest, RepeatFlipsAToggleBeforeRunningItAgain) {
  frame.AddCommand("test_toggle", "Test Toggle", ReadViewRef);
  frame.AddMenu("view_menu", "&View");
  QvMenuItem* item = frame.AppendMenuItem("view_menu", "test_toggle", "Test Toggle", "null", 1);
  // The button and the menu item share one command name, so both have to follow each change of
  // state.
  QvTestSkinButton button("test_toggle");
  frame.CheckList.push_back(&button);
  NewLog();

  // Stands for a click on the item, with its new tick passed in. The tick reaches the button as
  // well, and both are set before the callback runs, which is why it reads 1.
  frame.OnMenuRange(item->m_id, true);
  EXPECT_TRUE(item->m_checked);
  EXPECT_TRUE(button.checked);
  EXPECT_EQ(g_viewRefState, 1);
  EXPECT_EQ(NewLog(), std::string("test_toggle\n") + kStopwatch);

  // The click may have refreshed the frame already, so only the increase made by "repeat" is
  // checked.
  const int refreshes = frame.refreshes;
  // The toggle goes from 1 to 0 first and the callback then reads 0. Both names are logged, but
  // there is one stopwatch line, from the command that was repeated.
  EXPECT_EQ(frame.ExecuteCommand("repeat"), 1);
  EXPECT_FALSE(item->m_checked);
  EXPECT_FALSE(button.checked);
  EXPECT_EQ(g_viewRefState, 0);
  EXPECT_EQ(frame.refreshes, refreshes + 1);
  EXPECT_EQ(NewLog(), std::string("repeat\ntest_toggle\n") + kStopwatch);
  EXPECT_EQ(frame.m_lastCommand, "test_toggle");
  // The list holds a pointer to a local button, while the frame lives on after this body.
  frame.CheckList.clear();
}

TEST_F(DispatchTest, RepeatOfAPlainCommandRunsItAgain) {
  g_runs = 0;
  frame.AddCommand("plain_test_command", "Plain Test Command", CountRun);
  frame.ExecuteCommand("plain_test_command");
  frame.ExecuteCommand("repeat");
  // One run by name and one through "repeat".
  EXPECT_EQ(g_runs, 2);
  // "repeat" itself never becomes the last command.
  frame.ExecuteCommand("repeat");
  EXPECT_EQ(g_runs, 3);
  cmd_repeat(&frame);  // the direct call resolves the same way
  EXPECT_EQ(g_runs, 4);
}

// An extension that answers for its own commands and writes down each offer.
class AnsweringExtension : public QvRecordingExtension {
 public:
  // There are two records. The shared log gets what the base class writes, such as the Update
  // calls, while offers go to this object's own list, so each can be checked without the other.
  AnsweringExtension(QvCallLog& log, std::string who, std::vector<std::string> handles)
      : QvRecordingExtension(log, who), m_who(who), m_handles(std::move(handles)) {}
  // The offer is noted before the answer is chosen, so refused names show up too. With an empty
  // handles list it refuses whatever it is offered.
  bool OnCommand(const std::string& name) override {
    calls.push_back(m_who + " " + name);
    for (const auto& h : m_handles)
      if (h == name) return true;
    return false;
  }
  std::vector<std::string> calls;

 private:
  std::string m_who;
  std::vector<std::string> m_handles;
};

class ExtensionDispatchTest : public DispatchTest {
 protected:
  // Bake is added before Options, and the expected call lists below rely on that order. Bake takes
  // two names and Options takes none, so one of them accepts and the other only listens.
  ExtensionDispatchTest() {
    QvExtensionClasses::Register("Bake", [this] {
      return new AnsweringExtension(calls, "Bake", {"bake_open", "both"});
    });
    QvExtensionClasses::Register("Options",
                                 [this] { return new AnsweringExtension(calls, "Options", {}); });
    frame.AddExtension("Bake");
    frame.AddExtension("Options");
    // The casts hold because both factories registered above make an AnsweringExtension, and the
    // indexes follow the order of adding.
    bake = static_cast<AnsweringExtension*>(frame.GetExtensions()[0]);
    options = static_cast<AnsweringExtension*>(frame.GetExtensions()[1]);
    scene.m_tool = &tool;
    // Adding an extension writes a line to the log, which the tests should not see.
    NewLog();
  }
  // The members below go before the base fixture's scene, so the scene must let go of the tool
  // first. The factories capture this and must not stay registered after it.
  ~ExtensionDispatchTest() override {
    scene.m_tool = nullptr;
    QvExtensionClasses::Unregister("Bake");
    QvExtensionClasses::Unregister("Options");
  }
  // Declared before the tool, which is built with a reference to it.
  QvCallLog calls;
  QvRecordingTool tool{calls};
  AnsweringExtension* bake = nullptr;
  AnsweringExtension* options = nullptr;
};

TEST_F(ExtensionDispatchTest, ExtensionCommandRunsThroughTheOfferOnly) {
  frame.AddCommand("bake_open", "Bake", nullptr);  // as an extension menu item registers it
  // The row has no callback to run, so the 1 comes from Bake's answer alone.
  EXPECT_EQ(frame.ExecuteCommand("bake_open"), 1);
  EXPECT_EQ(NewLog(), std::string("bake_open\n") + kStopwatch);
  // Every extension is asked, even after one took it; then the hooks.
  EXPECT_EQ(bake->calls, std::vector<std::string>({"Bake bake_open"}));
  EXPECT_EQ(options->calls, std::vector<std::string>({"Options bake_open"}));
  // The hooks run once, because one party handled the command: the tool first, then the extensions
  // in the order they were added.
  EXPECT_EQ(calls.calls,
            std::vector<std::string>({"tool Update", "Bake Update", "Options Update"}));
  EXPECT_EQ(frame.m_lastCommand, "bake_open");
  EXPECT_EQ(scene.m_history.PendingName(), "bake_open");
}

TEST_F(ExtensionDispatchTest, ConfigurationRunOffersNothing) {
  // This flag makes the dispatcher skip the offer. Bake would take "bake_open", but it is not
  // asked, so the name ends as an unknown one.
  scene.m_renderSuspended = 1;
  EXPECT_EQ(frame.ExecuteCommand("bake_open"), 0);
  EXPECT_EQ(NewLog(), "bake_open\nError: bake_open not found.\n");
  EXPECT_TRUE(bake->calls.empty());
  // A built-in still runs with its hooks and stopwatch.
  g_runs = 0;
  frame.AddCommand("plain", "Plain", CountRun);
  EXPECT_EQ(frame.ExecuteCommand("plain"), 1);
  EXPECT_EQ(g_runs, 1);
  EXPECT_EQ(NewLog(), std::string("plain\n") + kStopwatch);
  EXPECT_TRUE(bake->calls.empty());
}

TEST_F(ExtensionDispatchTest, CommandHandledByBothRunsTheHooksTwice) {
  g_runs = 0;
  frame.AddCommand("both", "Both", CountRun);
  EXPECT_EQ(frame.ExecuteCommand("both"), 1);
  EXPECT_EQ(g_runs, 1);
  // The callback's run and Bake's acceptance each count as a handling, and each brings its own
  // hooks and stopwatch. That makes 2 stopwatch lines and 2 x 3 = 6 hook calls, although the
  // callback ran once.
  EXPECT_EQ(NewLog(), std::string("both\n") + kStopwatch + kStopwatch);
  EXPECT_EQ(calls.calls,
            std::vector<std::string>({"tool Update", "Bake Update", "Options Update", "tool Update",
                                      "Bake Update", "Options Update"}));
}

TEST_F(ExtensionDispatchTest, ToolInputOffSkipsOnlyTheToolsUpdate) {
  // The tool stays selected; only its Update is left out, and the extensions still get theirs.
  scene.m_toolInputOff = 1;
  frame.AddCommand("plain", "Plain", CountRun);
  frame.ExecuteCommand("plain");
  EXPECT_EQ(calls.calls, std::vector<std::string>({"Bake Update", "Options Update"}));
  scene.m_toolInputOff = 0;
}

TEST_F(ExtensionDispatchTest, RingCastCountsEveryNameAsHandled) {
  // With this flag on, ExtensionsOnCommand answers 1 without asking anyone. The dispatcher takes
  // that as handled, so even a name with no row ends with the stopwatch instead of the error line.
  scene.m_extensionInputOff = 1;
  EXPECT_EQ(frame.ExtensionsOnCommand("anything"), 1);
  EXPECT_EQ(frame.ExecuteCommand("anything"), 1);
  EXPECT_EQ(NewLog(), std::string("anything\n") + kStopwatch);
  EXPECT_TRUE(bake->calls.empty());
  EXPECT_TRUE(options->calls.empty());
  scene.m_extensionInputOff = 0;
}

TEST_F(ExtensionDispatchTest, AHistoryClickRunsAsUndoAndRedoRunWithoutBecomingACommand) {
  scene.m_history.Start();
  // Start() leaves one row, so the three steps make rows 0 to 3 with "c" current. The undo below
  // then moves to row 2, "b".
  for (const char* step : {"a", "b", "c"}) scene.AddHistoryStep(step, 1);
  frame.ExecuteCommand("undo");
  EXPECT_EQ(NewLog(), std::string("undo\n") + kStopwatch);
  // What the undo sent to the tool and the extensions is the pattern that each click below has to
  // match.
  const std::vector<std::string> undoCalls = calls.calls;
  calls.calls.clear();
  // The undo may have been offered to Bake, so its list starts afresh; an entry found below must
  // come from a click.
  bake->calls.clear();
  // The cases build on each other. Going back to row 1 keeps all 4 rows, so the second case can go
  // forward to row 3. The third goes to row 2 and drops row 3, which leaves 3.
  struct Case {
    int row, dropLater;
    const char* log;
    int current, count;
  } const cases[] = {
      {1, 0, "history_select\n", 1, 4},  // "a"
      {3, 0, "history_select\n", 3, 4},  // "c"
      {2, 1, "history_revert\n", 2, 3},  // "b", "c" dropped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frame.JumpInHistory(c.row, c.dropLater), 1) << c.row;
    EXPECT_EQ(NewLog(), std::string(c.log) + kStopwatch) << c.row;
    EXPECT_EQ(scene.m_history.Current(), c.current) << c.row;
    EXPECT_EQ(scene.m_history.Count(), c.count) << c.row;
    // The tool and the extensions hear of it as of an undo; the extensions
    // are offered no command, and "repeat" still runs the undo.
    EXPECT_EQ(calls.calls, undoCalls) << c.row;
    calls.calls.clear();
    EXPECT_TRUE(bake->calls.empty()) << c.row;
    EXPECT_EQ(frame.m_lastCommand, "undo") << c.row;
    // No history step may be left open once the jump is over.
    EXPECT_EQ(scene.m_openStep, nullptr);
  }
}

std::vector<std::string> g_order;
void Inner(QvFrameCore* f) { g_order.push_back("inner " + f->m_lastCommand); }
// Notes m_lastCommand on both sides of a nested run, to show whether the outer name is put back.
void Outer(QvFrameCore* f) {
  g_order.push_back("outer " + f->m_lastCommand);
  f->ExecuteCommand("inner");
  g_order.push_back("outer after " + f->m_lastCommand);
}

TEST_F(ExtensionDispatchTest, NestedRunLeavesTheInnerNameBehind) {
  g_order.clear();
  frame.AddCommand("outer", "Outer", Outer);
  frame.AddCommand("inner", "Inner", Inner);
  EXPECT_EQ(frame.ExecuteCommand("outer"), 1);
  // The name is stored before the callback runs, so each command first sees its own. The nested
  // run then overwrites it, and returning from that run does not restore it.
  EXPECT_EQ(g_order, std::vector<std::string>({"outer outer", "inner inner", "outer after inner"}));
  EXPECT_EQ(NewLog(), std::string("outer\ninner\n") + kStopwatch + kStopwatch);
  // No extension took "outer", so its offer changed nothing: the inner name stays.
  EXPECT_EQ(frame.m_lastCommand, "inner");
  // The offer follows the callback. All of "inner", its offer included, happens inside the
  // callback of "outer", so Bake hears of "inner" first.
  EXPECT_EQ(bake->calls, std::vector<std::string>({"Bake inner", "Bake outer"}));
}

TEST_F(DispatchTest, StopwatchShowsSecondsWithSixDecimals) {
  long now = 0;
  // Each reading moves the clock on by 1250 ms, so a reading before the command and one after it
  // differ by 1250 ms, logged as 1.250000 seconds.
  frame.m_milliseconds = [&now] { return now += 1250; };
  frame.AddCommand("plain", "Plain", CountRun);
  frame.ExecuteCommand("plain");
  EXPECT_EQ(NewLog(), "plain\nstopwatch 1.250000 seconds \n");
}

// ---- check states and buttons -------------------------------------------------------

TEST_F(DispatchTest, CheckStatePrefersTheButtonAndExecutesEvenWhenNothingIsFound) {
  frame.AddMenu("view_menu", "&View");
  QvMenuItem* item = frame.AppendMenuItem("view_menu", "show_grid", "Grid", "null", 1);
  QvTestSkinButton button("show_grid");
  frame.CheckList.push_back(&button);
  // Ticked directly, so that the item says 1 while the button still says 0 and the answer shows
  // which one was read.
  item->m_checked = true;
  int state = -1;
  EXPECT_EQ(frame.GetCheckState("show_grid", state), 1);
  EXPECT_EQ(state, 0);  // the button's
  frame.CheckList.clear();
  EXPECT_EQ(frame.GetCheckState("show_grid", state), 1);
  EXPECT_EQ(state, 1);  // the item's
  // An arbitrary value that a failed lookup must leave as it is.
  state = 7;
  EXPECT_EQ(frame.GetCheckState("nothing", state), 0);
  EXPECT_EQ(state, 7);

  NewLog();
  // The command is run even though no button or item has this name. The error line and the 0 come
  // from that run.
  EXPECT_EQ(frame.SetCheckState("nothing", 1), 0);
  EXPECT_EQ(NewLog(), "nothing\nError: nothing not found.\n");
  EXPECT_EQ(frame.SetCheckState("show_grid", 0), 1);
  EXPECT_FALSE(item->m_checked);
}

TEST_F(DispatchTest, ButtonClickRunsOnlyClickedButtonsInListOrder) {
  std::vector<std::string> ran;
  // The callbacks capture nothing, so they reach the local list through a static pointer, which is
  // set again on each run of the test.
  static std::vector<std::string>* s_ran;
  s_ran = &ran;
  frame.AddCommand("a", "", [](QvFrameCore*) { s_ran->push_back("a"); });
  frame.AddCommand("b", "", [](QvFrameCore*) { s_ran->push_back("b"); });
  // Reads its own state while running, to prove that a check button's new state is in place before
  // its command starts.
  frame.AddCommand("c", "", [](QvFrameCore* f) {
    int s = -1;
    f->GetCheckState("c", s);
    s_ran->push_back("c " + std::to_string(s));
  });
  frame.AddMenu("m", "M");
  QvMenuItem* item = frame.AppendMenuItem("m", "c", "C", "null", 1);
  QvTestSkinButton a("a"), b("b"), c("c");
  // "b" stands before "a", the reverse of the order in which they were registered, so the result
  // shows that the list decides.
  frame.ButtonList = {&b, &a};
  frame.CheckList = {&c};
  // With nothing clicked no command runs, but the buttons are refreshed all the same.
  frame.OnButton();
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(a.refreshes + b.refreshes + c.refreshes, 3);

  a.clicked = b.clicked = true;
  // A check button arrives with its new state already set. OnButton passes that state on to the
  // menu item and then runs the command.
  c.clicked = c.checked = true;
  frame.OnButton();
  // The plain buttons go first, in list order, and the check buttons after them.
  EXPECT_EQ(ran, std::vector<std::string>({"b", "a", "c 1"}));
  EXPECT_TRUE(item->m_checked);
  // The clicks are used up, so another OnButton would not run the same commands again.
  EXPECT_FALSE(a.clicked || b.clicked || c.clicked);
  frame.ButtonList.clear();
  frame.CheckList.clear();
}

TEST_F(DispatchTest, MenuRangeIgnoresIdsOfNoItem) {
  // No item has this id, so the call ends before the dispatcher: not even an error line is logged.
  frame.OnMenuRange(6500, true);
  EXPECT_EQ(NewLog(), "");
}

}  // namespace
