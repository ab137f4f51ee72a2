// What the facade asks of its host: each operation reaches the host once,
// with its arguments as given (a null text as an empty one) and its answer
// passed back; extension windows come from the host, built before the
// facade returns them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/QvApiFixture.h"
#include "view/QvExtWindow.h"
#include "view/QvExtension.h"

namespace {

// One row of the forwarding table. The call is a function of the facade, so the same loop can run
// each row, and reaches must match the recording host's text exactly, blanks included.
struct Forward {
  const char* what;
  std::function<void(QvAPI&)> call;
  const char* reaches;  // the host's record of the call
};

// A row passes only if the host's list holds exactly the one expected entry, so an operation that
// reached the host twice, or also called something else, would fail.
TEST_F(ApiTest, EveryHostOperationForwardsItsArguments) {
  // The item calls share one host operation, AddCommandItem, recorded as menu, item to insert
  // before, position, command, label and kind. Kind is 0 for a plain item, 1 for a check item and
  // 2 for a radio item. "(none)" means that no item to insert before was given, while a null one
  // arrives as an empty text and leaves two blanks in a row. Position -1 means none was given, so
  // a caller's -5 is raised to 0 and cannot be mistaken for it.
  const Forward cases[] = {
      {"menu", [](QvAPI& a) { a.AddMenu("ext_menu", "&Extra"); }, "AppendBarMenu ext_menu &Extra"},
      {"menu at", [](QvAPI& a) { a.InsertMenuAt(2, "m", "M"); }, "InsertBarMenuAt 2 m M"},
      {"menu before", [](QvAPI& a) { a.InsertMenuBefore("help_menu", "bake_menu", "&Bake"); },
       "InsertBarMenuBefore help_menu bake_menu &Bake"},
      {"item", [](QvAPI& a) { a.AddMenuItem("edit_menu", "prefs", "Preferences"); },
       "AddCommandItem edit_menu (none) -1 prefs Preferences 0"},
      {"check item", [](QvAPI& a) { a.AddCheckMenuItem("m", "subd_show", "Show"); },
       "AddCommandItem m (none) -1 subd_show Show 1"},
      {"radio item", [](QvAPI& a) { a.AddRadioMenuItem("m", "r", "R"); },
       "AddCommandItem m (none) -1 r R 2"},
      {"item before", [](QvAPI& a) { a.InsertMenuItemBefore("m", "Exit", "c", "C"); },
       "AddCommandItem m Exit -1 c C 0"},
      {"check item before", [](QvAPI& a) { a.InsertCheckMenuItemBefore("m", nullptr, "c", "C"); },
       "AddCommandItem m  -1 c C 1"},
      {"radio item before", [](QvAPI& a) { a.InsertRadioMenuItemBefore("m", "X", "c", "C"); },
       "AddCommandItem m X -1 c C 2"},
      {"item at", [](QvAPI& a) { a.InsertMenuItemAt("m", 3, "c", "C"); },
       "AddCommandItem m (none) 3 c C 0"},
      {"check item at, before the start",
       [](QvAPI& a) { a.InsertCheckMenuItemAt("m", -5, "c", "C"); },
       "AddCommandItem m (none) 0 c C 1"},
      {"radio item at", [](QvAPI& a) { a.InsertRadioMenuItemAt("m", 1, "c", "C"); },
       "AddCommandItem m (none) 1 c C 2"},
      {"separator", [](QvAPI& a) { a.AddMenuSeparator("m", "sep"); }, "AppendMenuSeparator m sep"},
      {"separator before", [](QvAPI& a) { a.InsertMenuSeparatorBefore("m", "Exit", "sep"); },
       "InsertMenuSeparatorBefore m Exit sep"},
      {"separator at", [](QvAPI& a) { a.InsertMenuSeparatorAt("m", 4, "sep"); },
       "InsertMenuSeparatorAt m 4 sep"},
      {"item count", [](QvAPI& a) { a.GetMenuItemCount("m"); }, "GetMenuItemCount m"},
      {"command", [](QvAPI& a) { a.RunCommand("genmaps"); }, "ExecuteCommand genmaps"},
      {"configuration file", [](QvAPI& a) { a.ExecuteConfigFile("qorvane.cfg"); },
       "ExecuteConfigFile qorvane.cfg"},
      {"check state", [](QvAPI& a) { a.GetCheckState("subd_show"); }, "GetCheckState subd_show"},
      {"set check state", [](QvAPI& a) { a.SetCheckState("subd_show", 1); },
       "SetCheckState subd_show 1"},
      {"tool", [](QvAPI& a) { a.AddTool("Draw"); }, "AddTool Draw"},
      {"extension", [](QvAPI& a) { a.AddExtension("Bake"); }, "AddExtension Bake"},
      {"active tool", [](QvAPI& a) { a.SetActiveTool("Brush"); }, "SetActiveTool Brush"},
      {"history step", [](QvAPI& a) { a.AddHistoryStep("Morpher", 1); },
       "AddHistoryStepByName Morpher 1"},
      {"history step, no name", [](QvAPI& a) { a.AddHistoryStep(nullptr, 0); },
       "AddHistoryStepByName  0"},
      {"undo", [](QvAPI& a) { a.Undo(); }, "Undo"},
      {"redo", [](QvAPI& a) { a.Redo(); }, "Redo"},
      {"history off", [](QvAPI& a) { a.SetHistoryEnabled(0); }, "SetHistoryEnabled 0"},
      {"tool cursor", [](QvAPI& a) { a.UpdateToolCursor(); }, "RestoreToolCursor 1"},
      {"yes or no", [](QvAPI& a) { a.AskYesNo("Sure?", "Qorvane"); },
       "AskYesNoQuestion Sure? Qorvane"},
  };
  for (const Forward& c : cases) {
    // Cleared for each row, so that a row is not judged by the calls of the one before.
    host.calls.clear();
    c.call(*api);
    EXPECT_EQ(host.calls, std::vector<std::string>({c.reaches})) << c.what;
  }
}

// The recording host gives the same handled value to RunCommand, Undo and Redo, so switching it
// between 0 and 1 shows that the facade passes the answer on and does not make up its own. An
// unknown check item reads as 0, the same as one that is off.
TEST_F(ApiTest, HostAnswersComeBack) {
  host.handled = 0;
  EXPECT_EQ(api->RunCommand("nobody"), 0);
  EXPECT_EQ(api->Undo(), 0);
  host.handled = 1;
  EXPECT_EQ(api->RunCommand("somebody"), 1);
  EXPECT_EQ(api->Redo(), 1);
  EXPECT_EQ(api->GetMenuCount(), 3);
  EXPECT_EQ(api->GetMenuItemCount("m"), 5);
  host.checks["subd_show"] = 1;
  EXPECT_EQ(api->GetCheckState("subd_show"), 1);
  EXPECT_EQ(api->GetCheckState("no_such_item"), 0);
  host.yes = 0;
  EXPECT_EQ(api->AskYesNo("Sure?", "Qorvane"), 0);
  // The keys are changed on the host after the facade was set up, and the facade reports the new
  // state: it asks at each call.
  host.keys.shift = 1;
  EXPECT_EQ(api->GetHeldKeys().shift, 1);
  EXPECT_EQ(api->GetHeldKeys().alt, 0);
  EXPECT_EQ(api->GetCPUCount(), QvAPI::GetProcessorCount());
}

// The dialog opens with the text already in the value, "current", and not with the initial text
// passed as the last argument. A caller that wants a default must therefore put it in the string
// first.
TEST_F(ApiTest, TextEntryStartsFromTheValueAndTakesTheAnswer) {
  std::string value = "current";
  EXPECT_EQ(api->TextEntryDialog(&value, "Name", "Enter a name", "initial"), 1);
  EXPECT_EQ(host.Last(), "EnterText current Name Enter a name");
  EXPECT_EQ(value, "typed");
  // A cancelled entry returns 0 and also overwrites the string with "NONE". Callers have to look
  // at the result before they use the text, or keep a copy of the old value.
  host.textAnswer = 0;
  EXPECT_EQ(api->TextEntryDialog(&value, "Name", nullptr, nullptr), 0);
  EXPECT_EQ(host.Last(), "EnterText typed Name ");
  EXPECT_EQ(value, "NONE");
  host.calls.clear();
  // With no string to fill there is nothing to ask, so the facade returns 0 before it reaches the
  // host.
  EXPECT_EQ(api->TextEntryDialog(static_cast<std::string*>(nullptr), "Name", "m", "i"), 0);
  EXPECT_TRUE(host.calls.empty());
}

// Handles as a manipulator offers them to the pick.
struct PickHandles {
  int drawn = 0;
  // The pick calls this by name on the object it is given; no base class is needed.
  void DrawForPicking() { ++drawn; }
};

// PickManipulator wraps the handles' drawing in a callback and hands it to PickManipulatorWith,
// which is the name the host records. The host runs the callback once and its answer, 2, comes
// back. A null callback gives -1 without reaching the host.
TEST_F(ApiTest, ManipulatorPickDrawsTheHandlesThroughTheHost) {
  PickHandles handles;
  EXPECT_EQ(api->PickManipulator(handles, 40, 50, 8), 2);
  EXPECT_EQ(handles.drawn, 1);
  EXPECT_EQ(host.Last(), "PickManipulatorWith 40 50 8");
  host.calls.clear();
  EXPECT_EQ(api->PickManipulatorWith(nullptr, 1, 2, 3), -1);
  EXPECT_TRUE(host.calls.empty());
}

// Writes down the calls its windows make.
class WindowOwner : public QvExtension {
 public:
  // The three events go into one list with a prefix each, so a test can check their kind, number
  // and order in one comparison.
  void OnFrameCreated(const std::string& name) override { calls.push_back("created " + name); }
  void OnControlEvent(const std::string& name) override { calls.push_back("control " + name); }
  void OnFrameClosed(const std::string& name) override { calls.push_back("closed " + name); }
  std::vector<std::string> calls;
};

// CreateExtFrame returns a window whose controls exist but which is still hidden; showing it is
// left to the caller.
TEST_F(ApiTest, ExtensionWindowsComeFromTheHostBuiltAndHidden) {
  WindowOwner owner;
  // Registers a panel under its file name; the host builds it when a window asks for that file.
  // Nothing is registered for bake.xrc, so the scrolled window below has no "symmetry" control.
  host.windows.panels["mainframe.xrc"] = [](QvTableExtWindow& w) { w.Add("symmetry", w.kCheck); };
  QvExtWindow* window = api->CreateExtFrame("mainframe", &owner, "mainframe.xrc", "panel",
                                            "Symmetry Options", kQvExtToolStyle);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(host.Last(), "CreateExtWindow mainframe mainframe.xrc panel Symmetry Options 15 plain");
  // The owner has been told of the window by the time CreateExtFrame returns. Its OnFrameCreated
  // therefore runs before the caller has the pointer and must not depend on it.
  EXPECT_EQ(owner.calls, std::vector<std::string>({"created mainframe"}));
  EXPECT_EQ(window->GetOwner(), &owner);
  EXPECT_EQ(window->GetFrameName(), "mainframe");
  EXPECT_FALSE(window->IsScrolled());
  EXPECT_FALSE(window->IsWindowShown());
  EXPECT_TRUE(window->FindControl("symmetry"));

  // The style reaches the host as a number: the tool style alone was recorded as 15, and the
  // resize border adds 16 to make 31. Scrolling is not part of the style but a separate word in
  // the record.
  QvExtWindow* scrolled = api->CreateScrolledExtFrame(
      "bake", &owner, "bake.xrc", "panel", "Generate Maps", kQvExtToolStyle | kQvExtResizeBorder);
  ASSERT_NE(scrolled, nullptr);
  EXPECT_EQ(host.Last(), "CreateExtWindow bake bake.xrc panel Generate Maps 31 scrolled");
  EXPECT_TRUE(scrolled->IsScrolled());
  EXPECT_FALSE(scrolled->FindControl("symmetry"));  // a panel file of its own

  // Placed as the spec asks, after it is built.
  QvExtWindowSpec spec;
  // Only x and height are set in the spec. The window reports 300 and 400 for these, while y and
  // width stay at the 8 and 10 the window has without a request.
  spec.frameName = "placed";
  spec.x = 300;
  spec.height = 400;
  int x = 0, y = 0, w = 0, h = 0;
  QvExtWindow* placed = api->CreateExtWindow(&owner, spec);
  placed->GetWindowPosition(x, y);
  placed->GetWindowSize(w, h);
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({300, 8, 10, 400}));
  // A window needs an owner to receive its events, so a null one gives no window.
  EXPECT_EQ(api->CreateExtWindow(nullptr, spec), nullptr);
}

// Without a host the answers are neutral: 0 for most calls, but -1 for the item count and the
// pick, where 0 could be a real answer. The text entry leaves the string at "kept", unlike a
// cancelled dialog, which writes "NONE". The handles are not drawn and the owner hears of no
// window.
TEST(ApiHostless, EveryHostOperationIsHarmlessWithoutAHost) {
  QvAPI api;
  EXPECT_EQ(api.GetHost(), nullptr);
  api.AddMenu("m", "M");
  api.AddCheckMenuItem("m", "c", "C");
  api.ExecuteConfigFile("qorvane.cfg");
  EXPECT_EQ(api.RunCommand("c"), 0);
  EXPECT_EQ(api.GetCheckState("c"), 0);
  EXPECT_EQ(api.SetCheckState("c", 1), 0);
  EXPECT_EQ(api.GetMenuCount(), 0);
  EXPECT_EQ(api.GetMenuItemCount("m"), -1);
  EXPECT_EQ(api.Redo(), 0);
  EXPECT_EQ(api.AskYesNo("Sure?", "Q"), 0);
  std::string value = "kept";
  EXPECT_EQ(api.TextEntryDialog(&value, "c", "m", "i"), 0);
  EXPECT_EQ(value, "kept");
  EXPECT_EQ(api.GetHeldKeys().ctrl, 0);
  PickHandles handles;
  EXPECT_EQ(api.PickManipulator(handles, 1, 1, 8), -1);
  EXPECT_EQ(handles.drawn, 0);
  WindowOwner owner;
  EXPECT_EQ(api.CreateExtFrame("f", &owner, "f.xrc", "panel", "F", kQvExtToolStyle), nullptr);
  EXPECT_TRUE(owner.calls.empty());
}

}  // namespace
