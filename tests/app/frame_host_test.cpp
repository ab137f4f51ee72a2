// The main frame's headless half as the facade's host: menus and commands,
// dialogs answered by script, the history, the hosting of tools and
// extensions (each extension has its facade before its Init, is told to the
// window side, and gets its GL start once the view has a context), and the
// window work that needs the window side.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "app/QvDialogs.h"
#include "app/QvFrameFixture.h"
#include "fixtures/QvTableExtWindow.h"
#include "tools/QvClassRegistry.h"
#include "view/QvExtWindow.h"
#include "view/QvExtension.h"

namespace {

// What each probe found in m_api at the moment its Init ran. Looking at the objects afterwards
// could not show whether the facade came before or after Init.
QvAPI* g_seenByTool = nullptr;
QvAPI* g_seenByExtension = nullptr;

class ApiProbeTool : public QvTool {
 public:
  void Init() override { g_seenByTool = m_api; }
};

class ApiProbeExtension : public QvExtension {
 public:
  void Init() override { g_seenByExtension = m_api; }
};

// Takes the commands offered to the extensions.
class CommandExtension : public QvExtension {
 public:
  // Keeps a reference to the test's list, so the test can read the offers without having the
  // extension in hand.
  explicit CommandExtension(std::vector<std::string>& seen) : m_seen(seen) {}
  bool OnCommand(const std::string& name) override {
    m_seen.push_back(name);
    // rfind with position 0 can only match at the start, which makes this a prefix test:
    // "ext_toggle" is taken and "nobody_handles_this" is refused.
    return name.rfind("ext_", 0) == 0;
  }

 private:
  std::vector<std::string>& m_seen;
};

// Answers dialogs without a user. A test sets answer, typed and yes before the call, and
// afterwards reads in shown and captions what the user would have seen.
class ScriptedAsker : public QvDialogAsker {
 public:
  QvDialogAnswer AskTextEntry(QvFrameCore*, const std::string& caption, const std::string&,
                              std::string& text) override {
    // text carries the starting value in and the result out, so it is noted before an OK replaces
    // it. The other answers leave it unchanged and leave their meaning to the caller.
    shown.push_back(text);
    captions.push_back(caption);
    if (answer == kQvDialogOk) text = typed;
    return answer;
  }
  bool AskYesNoBox(const std::string&, const std::string&) override { return yes; }
  QvDialogAnswer answer = kQvDialogOk;
  std::string typed;
  bool yes = false;
  std::vector<std::string> shown, captions;
};

class FrameHostTest : public FrameTest {
 protected:
  // The frame belongs to the base fixture and so already exists when the facade is made from it.
  // The asker is set for the whole program, so dialogs opened by code under test reach this one.
  FrameHostTest() : api(frame.CreateHostFacade()) {
    QvExtensionClasses::Register("Recorder", [this] { return new CommandExtension(offered); });
    QvSetDialogAsker(&asker);
  }
  ~FrameHostTest() override {
    // The asker is a member, so the program-wide pointer has to be cleared before it is destroyed.
    QvSetDialogAsker(nullptr);
    QvExtensionClasses::Unregister("Recorder");
  }
  QvAPI* api;
  std::vector<std::string> offered;
  ScriptedAsker asker;
};

}  // namespace

TEST_F(FrameHostTest, StartUpHandsTheFacadeToViewToolsAndExtensions) {
  EXPECT_EQ(api->GetHost(), &frame);
  EXPECT_EQ(api->GetScene(), &scene);
  EXPECT_EQ(scene.m_api, api);
  EXPECT_EQ(frame.CreateHostFacade(), api);  // made once
  // These factories need no capture because the probes report through globals.
  QvToolClasses::Register("ApiProbeTool", [] { return new ApiProbeTool; });
  QvExtensionClasses::Register("ApiProbeExtension", [] { return new ApiProbeExtension; });
  frame.AddTool("ApiProbeTool");
  frame.AddExtension("ApiProbeExtension");
  // A class name is needed only to make an object, so it can be withdrawn as soon as the tool or
  // extension exists.
  QvToolClasses::Unregister("ApiProbeTool");
  QvExtensionClasses::Unregister("ApiProbeExtension");
  // Each had the facade before its Init ran.
  EXPECT_EQ(g_seenByTool, api);
  EXPECT_EQ(g_seenByExtension, api);
}

TEST_F(FrameHostTest, HistoryGoesThroughTheFrame) {
  EXPECT_EQ(api->Undo(), 0);  // empty history
  EXPECT_EQ(api->Redo(), 0);
  // The last argument says whether the step counts as a change to the scene: 0 leaves m_modified
  // at 0, and the 1 given below sets it.
  api->AddHistoryStep("first", 0);
  EXPECT_EQ(scene.m_history.Count(), 1);
  EXPECT_EQ(scene.m_modified.load(), 0);
  api->AddHistoryStep("second", 1);
  EXPECT_EQ(scene.m_history.Count(), 2);
  EXPECT_EQ(scene.m_modified.load(), 1);
  // Two steps are in the history now, so there is an earlier one to go back to.
  EXPECT_EQ(api->Undo(), 1);
  api->SetHistoryEnabled(0);
  EXPECT_EQ(frame.HistoryEnabled(), 0);
  api->SetHistoryEnabled(1);
  EXPECT_EQ(frame.HistoryEnabled(), 1);
}

TEST_F(FrameHostTest, CheckMenuItemRunsItsCommandOnceWhenSet) {
  // Recorder takes names that start with "ext_". The item's command has no callback of its own, so
  // this is what can handle it.
  frame.AddExtension("Recorder");
  api->AddMenu("ext_menu", "&Extra");
  api->AddCheckMenuItem("ext_menu", "ext_toggle", "Toggle");
  const QvMenuItem* item = frame.FindMenuItem("ext_toggle");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->m_kind, kQvMenuCheck);
  EXPECT_EQ(item->m_buttonLabel, "Toggle");
  const QvCommand* command = frame.FindCommand("ext_toggle");
  ASSERT_NE(command, nullptr);
  // Adding the item also registers a command, but without a callback: its work is left to
  // whichever extension accepts the offer.
  EXPECT_EQ(command->m_hasCallback, 0);
  // Cleared so that the list below holds only what setting the state caused.
  offered.clear();
  // Setting the state ticks the item and also runs its command, so the extension is offered the
  // name once. Reading the state back adds no further offer.
  EXPECT_EQ(api->SetCheckState("ext_toggle", 1), 1);
  EXPECT_TRUE(item->m_checked);
  EXPECT_EQ(api->GetCheckState("ext_toggle"), 1);
  EXPECT_EQ(offered, std::vector<std::string>({"ext_toggle"}));
  EXPECT_EQ(api->RunCommand("ext_toggle"), 1);
  // Through the facade a missing item reads as 0, just like an unticked one. The frame's own
  // GetCheckState tells the two apart by its return value.
  EXPECT_EQ(api->GetCheckState("no_such_item"), 0);
}

TEST_F(FrameHostTest, ToolsAndExtensionsAreMadeThroughTheFrame) {
  // The tools write to it until the frame is gone, after this body.
  static QvCallLog calls;
  QvToolClasses::Register("Pen", [] { return new QvRecordingTool(calls, "Pen"); });
  QvToolClasses::Register("Brush", [] { return new QvRecordingTool(calls, "Brush"); });
  api->AddMenu("tools_menu", "&Tools");
  api->AddExtension("Recorder");
  // A class nobody registered adds no entry, so the count below stays at 1.
  api->AddExtension("NoSuchClass");
  api->AddTool("Pen");
  api->AddTool("Brush");
  api->SetActiveTool("Brush");
  QvToolClasses::Unregister("Pen");
  QvToolClasses::Unregister("Brush");
  ASSERT_EQ(frame.GetExtensions().size(), 1u);
  EXPECT_EQ(frame.GetExtensions()[0]->GetName(), "Recorder");
  ASSERT_NE(scene.m_tool, nullptr);
  EXPECT_EQ(scene.m_tool->GetName(), "Brush");
  // Selecting a tool ticks its own "activetool_" entry and leaves the other tool's unticked.
  EXPECT_EQ(api->GetCheckState("activetool_Brush"), 1);
  EXPECT_EQ(api->GetCheckState("activetool_Pen"), 0);
  // A name nobody handles.
  offered.clear();
  // Recorder is asked but refuses a name without its prefix, so the run fails even though the
  // offer was made.
  EXPECT_EQ(api->RunCommand("nobody_handles_this"), 0);
  EXPECT_EQ(offered, std::vector<std::string>({"nobody_handles_this"}));
}

TEST_F(FrameHostTest, MenuItemFormsPlaceTheirItems) {
  api->AddMenu("a_menu", "&A");
  // The bar goes from A to B, A with this call, and the next one puts C before A: B, C, A.
  api->InsertMenuAt(0, "b_menu", "&B");
  api->InsertMenuBefore("a_menu", "c_menu", "&C");
  EXPECT_EQ(api->GetMenuCount(), 3);
  EXPECT_EQ(frame.GetBarMenu(0)->m_name, "b_menu");
  EXPECT_EQ(frame.GetBarMenu(1)->m_name, "c_menu");
  api->AddMenuItem("a_menu", "one", "One");
  api->AddRadioMenuItem("a_menu", "three", "Three");
  // The place is given by the label "Three", not by the command name "three". The items are then
  // One, Two, Three; Zero goes to the front and a separator to the end, and the last call puts
  // another separator at index 1, just after Zero.
  api->InsertMenuItemBefore("a_menu", "Three", "two", "Two");
  api->InsertCheckMenuItemAt("a_menu", 0, "zero", "Zero");
  api->AddMenuSeparator("a_menu", "sep");
  api->InsertMenuSeparatorAt("a_menu", 1, "sep2");
  const QvMenu* menu = frame.FindMenu("a_menu");
  // Separators count as items: four commands and two separators make 6.
  ASSERT_EQ(api->GetMenuItemCount("a_menu"), 6);
  // A null entry marks a separator, for which GetItem gives a null pointer.
  const char* const order[] = {"zero", nullptr, "one", "two", "three", nullptr};
  for (int i = 0; i < 6; ++i) {
    const QvMenuItem* item = menu->GetItem(i);
    if (!order[i]) {
      EXPECT_EQ(item, nullptr) << i;
      continue;
    }
    ASSERT_NE(item, nullptr) << i;
    EXPECT_EQ(item->m_commandName, order[i]);
  }
}

TEST_F(FrameHostTest, UnknownMenusAreReportedAndTheirCommandsStillRegistered) {
  NewLog();
  // The result is -1, which no real menu can have as its count, so a missing menu is not mistaken
  // for an empty one.
  EXPECT_EQ(api->GetMenuItemCount("nowhere_menu"), -1);
  // Only the start of the log is compared, which leaves open what follows the message.
  EXPECT_EQ(NewLog().rfind("couldn't find menu\n", 0), 0u);
  api->AddMenuItem("nowhere_menu", "lost", "Lost");
  // The command is registered whether or not its menu is found, so it can be looked up by name
  // with no item to show for it.
  EXPECT_NE(frame.FindCommand("lost"), nullptr);
  EXPECT_EQ(frame.FindMenuItem("lost"), nullptr);
}

TEST_F(FrameHostTest, TextEntryStartsFromTheValueAndCancelGivesNone) {
  std::string value = "current";
  asker.typed = "typed";
  // A value that already holds text is what the dialog starts from; "initial" is passed but not
  // shown here.
  EXPECT_EQ(api->TextEntryDialog(&value, "Name", "Enter a name", "initial"), 1);
  EXPECT_EQ(asker.shown.back(), "current");
  EXPECT_EQ(asker.captions.back(), "Name");
  EXPECT_EQ(value, "typed");
  // Cancel returns 0 and also overwrites the value with "NONE". The third answer, tried below,
  // returns 0 too but leaves the value alone, so the return value does not tell a caller which of
  // them happened.
  asker.answer = kQvDialogCancel;
  EXPECT_EQ(api->TextEntryDialog(&value, "Name", "Enter a name", "initial"), 0);
  EXPECT_EQ(value, "NONE");
  value = "kept";
  asker.answer = kQvDialogOther;
  EXPECT_EQ(api->TextEntryDialog(&value, "Name", "Enter a name", "initial"), 0);
  EXPECT_EQ(value, "kept");
  asker.yes = true;
  EXPECT_EQ(api->AskYesNo("Sure?", "Question"), 1);
}

// ---- extensions ---------------------------------------------------------------------

// Writes down, in one list for all, what reaches it and what it saw then.
class ProtocolExtension : public QvExtension {
 public:
  // The frame and its extensions write to the same list, which makes the order of calls between
  // them visible.
  explicit ProtocolExtension(std::vector<std::string>& calls) : m_calls(calls) {}
  void Init() override {
    // Written before the base Init runs, so it tells what was already in place on entry: the
    // facade, and a GL start if the window side installed one.
    m_calls.push_back(GetName() + " Init " + (m_api ? "with" : "without") + " facade" +
                      (m_startGL ? ", GL start installed" : ""));
    QvExtension::Init();
    // Set by the factory, before Init is called. It is empty for the other extensions, which then
    // add no menu.
    if (!checkItem.empty()) {
      // As an extension adds and sets its toggles during Init.
      m_api->AddMenu("ext_menu", "&Extra");
      m_api->AddCheckMenuItem("ext_menu", checkItem.c_str(), "Toggle");
      m_api->SetCheckState(checkItem.c_str(), 1);
    }
  }
  // Refuses each name, so the entry shows only that the extension was asked.
  bool OnCommand(const std::string& name) override {
    m_calls.push_back(GetName() + " OnCommand " + name);
    return false;
  }
  // The base StartGL is what calls the installed m_startGL. That is why the tests expect two lines
  // for each extension, this one first.
  void StartGL() override {
    m_calls.push_back(GetName() + " StartGL");
    QvExtension::StartGL();
  }
  std::string checkItem;

 private:
  std::vector<std::string>& m_calls;
};

// A frame whose window side installs a GL start in every extension.
class InstallingFrame : public QvTestFrame {
 public:
  explicit InstallingFrame(std::vector<std::string>& calls) : m_calls(calls) {}
  // Called between making an extension and its Init, which is why Init can already see the GL
  // start.
  void ExtensionCreated(QvExtension* extension) override {
    m_calls.push_back(extension->GetName() + " created");
    // The function holds a plain pointer to the extension, but it is stored in that same extension
    // and so goes away with it.
    extension->m_startGL = [this, extension] {
      m_calls.push_back(extension->GetName() + " installed GL start");
    };
  }

 private:
  std::vector<std::string>& m_calls;
};

// Has its own frame, since these tests need one that installs GL starts.
class ExtensionHostTest : public ::testing::Test {
 protected:
  ExtensionHostTest() {
    // One class serves under three names, and the name at the front of each entry tells the
    // objects apart.
    for (const char* name : {"Test", "Second", "Late"})
      QvExtensionClasses::Register(name, [this] { return new ProtocolExtension(calls); });
    frame.SetScene(&scene);
    SetMainFrame(&frame);
  }
  ~ExtensionHostTest() override {
    SetMainFrame(nullptr);
    for (const char* name : {"Test", "Second", "Late"}) QvExtensionClasses::Unregister(name);
  }
  // Members are destroyed in reverse order, so the list and the scene, declared before the frame,
  // outlast it and the extensions it made.
  std::vector<std::string> calls;
  QvTestScene scene;
  InstallingFrame frame{calls};
};

TEST_F(ExtensionHostTest, AddExtensionHandsTheFacadeOverBeforeInitAndLogsOnce) {
  // No facade made yet: adding an extension makes it.
  const size_t logStart = scene.LogText().size();
  frame.AddExtension("Test");
  frame.AddExtension("NoSuchClass");
  ASSERT_NE(frame.m_api, nullptr);
  EXPECT_EQ(frame.CreateHostFacade(), frame.m_api);
  ASSERT_EQ(frame.GetExtensions().size(), 1u);
  EXPECT_EQ(frame.GetExtensions()[0]->m_api, frame.m_api);
  EXPECT_EQ(frame.GetExtensions()[0]->GetName(), "Test");
  // "created" comes first, so the window side has its chance to install the GL start before Init
  // runs.
  EXPECT_EQ(calls, std::vector<std::string>(
                       {"Test created", "Test Init with facade, GL start installed"}));
  // The unknown class leaves no line of its own, so the log holds just the one that succeeded.
  EXPECT_EQ(scene.LogText().substr(logStart), "Add extension Test\n");
}

TEST_F(ExtensionHostTest, GLStartsRunOnceInCreationOrderAndAtOnceForLaterOnes) {
  frame.AddExtension("Test");
  frame.AddExtension("Second");
  calls.clear();
  // Each extension finishes its GL start before the next begins, in the order they were added.
  frame.StartExtensionsGL();
  EXPECT_EQ(calls, std::vector<std::string>({"Test StartGL", "Test installed GL start",
                                             "Second StartGL", "Second installed GL start"}));
  calls.clear();
  // The GL start has been run for the frame by now, so a new extension gets its own straight after
  // Init, and the two earlier ones are not started again.
  frame.AddExtension("Late");
  EXPECT_EQ(calls, std::vector<std::string>({"Late created",
                                             "Late Init with facade, GL start "
                                             "installed",
                                             "Late StartGL", "Late installed GL start"}));
}

TEST_F(ExtensionHostTest, CheckItemSetDuringInitRunsItsCommandOnceReachingNoExtension) {
  frame.RegisterCommands();
  // Sets checkItem before handing the object over, because Init reads it.
  QvExtensionClasses::Register("Toggler", [this] {
    auto* extension = new ProtocolExtension(calls);
    extension->checkItem = "ext_toggle";
    return extension;
  });
  const size_t logStart = scene.LogText().size();
  frame.AddExtension("Toggler");
  QvExtensionClasses::Unregister("Toggler");
  const QvMenuItem* item = frame.FindMenuItem("ext_toggle");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->m_checked);
  // The command ran once; the extension being made was not asked yet.
  const std::string log = scene.LogText().substr(logStart);
  // The first and the last match are at the same place, so there is at most one. With no match at
  // all both would be npos and still equal, which the next line rules out.
  EXPECT_EQ(log.find("ext_toggle\n"), log.rfind("ext_toggle\n"));
  EXPECT_NE(log.find("ext_toggle\n"), std::string::npos);
  // A command of the extension's own menu is not an unknown name.
  EXPECT_EQ(log.find("not found"), std::string::npos) << log;
  for (const std::string& call : calls) EXPECT_EQ(call.find("OnCommand"), std::string::npos);
  // Once made, it is asked.
  calls.clear();
  // The extension is in the frame's list now and so is asked. It refuses, yet the call returns 1.
  EXPECT_EQ(frame.m_api->SetCheckState("ext_toggle", 0), 1);
  EXPECT_FALSE(item->m_checked);
  EXPECT_EQ(calls, std::vector<std::string>({"Toggler OnCommand ext_toggle"}));
}

TEST_F(FrameHostTest, InsertMenuBeforeHelpLandsBeforeTheHelpMenu) {
  frame.AddMenu("file_menu", "&File");
  frame.AddMenu("view_menu", "&View");
  frame.AddMenu("help_menu", "&Help");
  // Help stands at index 2, so Bake takes that place and Help moves to 3. The position is given by
  // the menu's name, not its title.
  api->InsertMenuBefore("help_menu", "bake_menu", "&Bake");
  ASSERT_EQ(frame.GetMenuCount(), 4);
  EXPECT_EQ(frame.GetBarMenu(2)->m_name, "bake_menu");
  EXPECT_EQ(frame.GetBarMenu(3)->m_name, "help_menu");
  EXPECT_EQ(frame.GetBarMenu(2)->m_title, "&Bake");
}

TEST_F(FrameHostTest, ConfigurationFilesRunThroughTheFacade) {
  QvTempDir dir;
  const std::string path = dir.Path("extra.cfg");
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("TOOLOPTIONS 12 34\n", f);
    // The file must be closed before the frame reads it, as the text may still be in the buffer
    // until then.
    std::fclose(f);
  }
  api->ExecuteConfigFile(path.c_str());
  // The two numbers on the TOOLOPTIONS line are x and then y.
  EXPECT_EQ(frame.m_toolOptionsX, 12);
  EXPECT_EQ(frame.m_toolOptionsY, 34);
}

TEST_F(FrameHostTest, WindowWorkWithoutAWindowSide) {
  struct Handles {
    int drawn = 0;
    void DrawForPicking() { ++drawn; }
  } handles;
  // The facade accepts a plain local struct that offers DrawForPicking(). With no window side to
  // pick in, the answer is -1, meaning no handle.
  EXPECT_EQ(api->PickManipulator(handles, 10, 10, 8), -1);
  const QvHeldKeys keys = api->GetHeldKeys();
  EXPECT_EQ(keys.alt + keys.ctrl + keys.shift, 0);
  QvExtension owner;
  // m_makeExtWindow is not set yet, so there is nothing to build a window with and the result is
  // null.
  EXPECT_EQ(api->CreateExtFrame("f", &owner, "f.xrc", "panel", "F", kQvExtToolStyle), nullptr);
  // A test gives the frame table windows.
  QvTableExtWindows tables;
  // The key is the file name given to CreateExtFrame; the function stands in for that file's
  // contents and adds its one control.
  tables.panels["f.xrc"] = [](QvTableExtWindow& w) { w.Add("radius", w.kBar); };
  frame.m_makeExtWindow = [&tables](QvExtension& o, const QvExtWindowSpec& spec) {
    return tables.Make(o, spec);
  };
  // The arguments are the same as in the call that gave null; only the window maker has been
  // added.
  QvExtWindow* window = api->CreateExtFrame("f", &owner, "f.xrc", "panel", "F", kQvExtToolStyle);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->FindControl("radius"));
  EXPECT_EQ(window->GetOwner(), &owner);
}
