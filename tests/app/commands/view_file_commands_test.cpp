// The view switches, the window, file, history and scene commands and the
// close of the main frame, with the dialogs answered by script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/QvDialogs.h"
#include "app/QvFrameFixture.h"
#include "app/QvHelpAddress.h"
#include "fixtures/QvEditFixtures.h"
#include "geometry/QvObjModel.h"
#include "scene/QvSceneFileDialogs.h"
#include "tools/QvToolBox.h"

namespace {

// What the commands did, in order, across the scene and the frame.
using Events = std::vector<std::string>;

// The scene's half of the event log. The vector belongs to the fixture and is shared with
// EventFrame, so one list shows the order of work across both. Message boxes go to messages
// instead.
class EventScene : public QvEditScene {
 public:
  explicit EventScene(Events& events) : m_events(events) {}
  void OnRender() override { m_events.push_back("render"); }
  void OnRebuildDisplay() override { m_events.push_back("rebuild"); }
  void OnStatusBar(const char*) override { m_events.push_back("status"); }
  void OnNotify(int code) override {
    if (code == NOTIFY_REFERENCE_RELOADED) m_events.push_back("reload");
  }
  void OnShowMessage(const char* text, const char* caption) override {
    messages.push_back(std::string(caption ? caption : "") + "|" + text);
  }
  std::vector<std::string> messages;

 private:
  Events& m_events;
};

// The frame's half of the log. Window switches, group rows and destruction are kept in their own
// members rather than in events, so tests can check them apart from the redraw order.
class EventFrame : public QvTestFrame {
 public:
  explicit EventFrame(Events& events) : m_events(events) {}
  void RefreshFrame() override {
    QvTestFrame::RefreshFrame();
    m_events.push_back("refresh");
  }
  void RefreshGroupsWindow(int row) override { groupRows.push_back(row); }
  void ShowFloatingWindow(QvFloatingWindow which, int show) override {
    windows.push_back({which, show});
  }
  void ClearLog() override { m_events.push_back("clear_log"); }
  void ShowAbout() override { m_events.push_back("about"); }
  void ShowHelp() override { m_events.push_back("help"); }
  void LoadReferenceTexture() override { m_events.push_back("texture"); }
  // Only counts, so the frame object is still there for checks after quit has run.
  void DestroyFrame() override { ++destroyed; }
  std::vector<int> groupRows;
  std::vector<std::pair<QvFloatingWindow, int>> windows;
  int destroyed = 0;

 private:
  Events& m_events;
};

// Answers every dialog from what the test set, and writes down each one.
class ScriptedDialogs : public QvDialogAsker, public QvFileChooser {
 public:
  QvDialogAnswer AskTextEntry(QvFrameCore*, const std::string& caption, const std::string& message,
                              std::string& text) override {
    // The text is logged as it arrived, before an OK answer overwrites it, so asked shows the
    // default that the command offered.
    asked.push_back(caption + "|" + message + "|" + text);
    if (textAnswer == kQvDialogOk) text = entered;
    return textAnswer;
  }
  bool AskYesNoBox(const std::string& message, const std::string& caption) override {
    asked.push_back(caption + "|" + message);
    return yes;
  }
  bool AskOpenFile(const std::string& message, const std::string& wildcard,
                   std::string& path) override {
    asked.push_back(message + "|" + wildcard);
    // An empty path stands for a cancelled dialog, here and in AskFolder and ChooseFile, and
    // leaves the caller's path untouched.
    if (openFile.empty()) return false;
    path = openFile;
    return true;
  }
  bool AskFolder(QvFrameCore*, const std::string& message, std::string& path) override {
    asked.push_back(message);
    if (folder.empty()) return false;
    path = folder;
    return true;
  }
  bool ChooseFile(Mode, const std::string& title, const std::string&, const std::string&,
                  const std::string&, std::string& path) override {
    asked.push_back(title);
    if (chosenFile.empty()) return false;
    path = chosenFile;
    return true;
  }
  QvDialogAnswer textAnswer = kQvDialogCancel;
  std::string entered, openFile, folder, chosenFile;
  bool yes = false;
  std::vector<std::string> asked;
};

// A tool that counts its clean-ups.
class CleanedTool : public QvTool {
 public:
  void Cleanup() override { ++cleanups; }
  int cleanups = 0;
};

// Joins one scene, one frame and the scripted dialogs through the global main frame and dialog
// asker. Tests use Call for a callback alone and frame.ExecuteCommand for the way through the
// dispatcher.
class ViewFileCommandsTest : public ::testing::Test {
 protected:
  ViewFileCommandsTest() : scene(events), frame(events) {
    frame.SetScene(&scene);
    frame.RegisterCommands();
    frame.AddMenu("view_menu", "&View");
    SetMainFrame(&frame);
    QvSetDialogAsker(&dialogs);
    scene.m_fileChooser = &dialogs;
    frame.m_projectConfigPath = scene.dir.Path("qv_project.cfg");
    scene.m_historyPath = scene.dir.Path("qv_history.cfg");
  }
  ~ViewFileCommandsTest() override {
    // Both globals point at members of this object, so they are reset before those members are
    // destroyed.
    QvSetDialogAsker(nullptr);
    SetMainFrame(nullptr);
  }
  // The callback alone, without the dispatcher's redraws around it.
  Events Call(const std::string& name) {
    // Emptied first, so the returned copy holds just this command's events. The member keeps them
    // too, until the next Call.
    events.clear();
    QvCommand* command = frame.FindCommand(name);
    EXPECT_TRUE(command && command->m_hasCallback) << name;
    // EXPECT_TRUE does not leave the function, so a missing command still has to be tested for
    // before it is used.
    if (command) command->Execute(&frame);
    return events;
  }
  // The item is created on first use and later calls only change its check, which lets a test flip
  // the same item between runs.
  void AddCheckItem(const std::string& name, int state) {
    if (!frame.FindMenuItem(name))
      frame.AppendMenuItem("view_menu", name, name, name, kQvMenuCheck);
    frame.SetMenuItemCheck(name, state);
  }
  // Four edges of a square whose face is not derived yet.
  void AddSquareWithoutFace() {
    // The corners come out as (0,0), (1,0), (1,1) and (0,1), so the closed path 0 1 2 3 follows
    // the sides of the square and does not cross itself.
    for (int k = 0; k < 4; ++k)
      scene.AddVertexAt(static_cast<float>(k == 1 || k == 2), static_cast<float>(k >= 2), 0.0f);
    scene.AddPath({0, 1, 2, 3}, true);
    ASSERT_EQ(scene.m_numFaces, 0);
  }

  // Declared before scene and frame because both are built with a reference to it. Members are
  // destroyed in reverse order, so it also outlives them.
  Events events;
  EventScene scene;
  EventFrame frame;
  ScriptedDialogs dialogs;
};

// ---- view switches ---------------------------------------------------------------

struct SwitchCase {
  const char* command;
  int QvView::*setting;
  Events found;     // what the callback does with a check item
  Events notFound;  // and without one
  int faces;        // faces derived at the end: 0 never, 1 with an item, 2 always
};

TEST_F(ViewFileCommandsTest, EachSwitchCopiesItsStateAndDoesItsExtraWork) {
  // What a switch's step shows (the display rebuilt, the faces derived
  // first), then its frame, then the status bar and the main window.
  const Events redraw = {"render", "refresh"};
  const Events refresh = {"refresh"};
  const Events rebuild = {"rebuild", "render", "refresh"};
  const std::vector<SwitchCase> cases = {
      {"view_ref", &QvView::m_viewRef, redraw, redraw, 0},
      {"cull", &QvView::m_backfaceCulling, redraw, redraw, 0},
      {"symmetry", &QvView::m_symmetryOn, redraw, redraw, 0},
      {"use_vcolors", &QvView::m_useVertexColours, redraw, redraw, 0},
      {"tips", &QvView::m_showTips, redraw, redraw, 0},
      {"draftrender", &QvView::m_draftRender, redraw, redraw, 0},
      {"show_borders",
       &QvView::m_showBorders,
       {"rebuild", "render", "refresh"},
       {"rebuild", "render", "refresh"},
       0},
      {"lazy_mouse", &QvView::m_lazyMouse, redraw, redraw, 0},
      {"reject_inner", &QvView::m_rejectInner, rebuild, rebuild, 2},
      {"show_texture", &QvView::m_showTexture, redraw, redraw, 0},
      {"up_axis", &QvView::m_yUp, {"reload", "rebuild", "render", "refresh"}, redraw, 0},
      {"view_net", &QvView::m_viewNet, {"rebuild", "render", "refresh"}, refresh, 0},
      {"colorize_groups", &QvView::m_colorizeGroups, redraw, refresh, 0},
      {"view_mesh", &QvView::m_viewMesh, {"rebuild", "render", "status", "refresh"}, refresh, 1},
      {"export_groups", &QvView::m_exportGroups, refresh, refresh, 0},
      {"smooth_shade", &QvView::m_smoothShade, redraw, redraw, 0},
      {"show_normals", &QvView::m_showNormals, redraw, redraw, 0},
      {"show_grid", &QvView::m_showGrid, redraw, redraw, 0},
      {"see_through", &QvView::m_seeThrough, rebuild, rebuild, 0},
      {"refwire", &QvView::m_refWire, redraw, redraw, 0},
  };
  ASSERT_EQ(cases.size(), 20u);
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.command);
    // Each case needs a square without a face, and the case before may have derived one. Check
    // items from earlier cases stay in the menu, but they carry other command names.
    scene.ClearScene();
    AddSquareWithoutFace();
    // Without a button or an item the setting stays, whatever it is.
    const int before = scene.*c.setting;
    EXPECT_EQ(Call(c.command), c.notFound);
    EXPECT_EQ(scene.*c.setting, before);
    // Of the cases, only reject_inner, with faces 2, derives the face at this point. view_mesh,
    // with 1, does so once its item exists.
    EXPECT_EQ(scene.m_numFaces, c.faces == 2 ? 1 : 0);
    // With an item its state is copied, both ways.
    for (int state : {1 - before, before}) {
      // The opposite state comes first, so the copy has to change the setting, and the second run
      // puts it back. With before at 1 the item is set to 0 and then to 1.
      AddCheckItem(c.command, state);
      EXPECT_EQ(Call(c.command), c.found);
      EXPECT_EQ(scene.*c.setting, state);
    }
    EXPECT_EQ(scene.m_numFaces, c.faces != 0 ? 1 : 0);
  }
}

TEST_F(ViewFileCommandsTest, ASkinButtonGoesBeforeTheMenuItem) {
  QvTestSkinButton button("show_grid");
  frame.CheckList.push_back(&button);
  AddCheckItem("show_grid", 1);
  // Item and button disagree on purpose: the item says 1, the button says off, and the setting
  // must end at 0.
  button.checked = false;
  Call("show_grid");
  EXPECT_EQ(scene.m_showGrid, 0);
  // CheckList holds a raw pointer to the local button, which is destroyed before the frame, so it
  // is taken out here.
  frame.CheckList.clear();
}

TEST_F(ViewFileCommandsTest, FloatingWindowsFollowTheirChecks) {
  Call("view_log");  // no item: nothing shown or hidden
  EXPECT_TRUE(frame.windows.empty());
  AddCheckItem("view_log", 1);
  AddCheckItem("view_groups", 0);
  AddCheckItem("view_history", 1);
  EXPECT_EQ(Call("view_log"), Events{"refresh"});
  Call("view_groups");
  Call("view_history");
  // The windows are listed in call order, each with its item's state as the show flag, so the
  // groups window gets 0 and is hidden.
  const std::vector<std::pair<QvFloatingWindow, int>> expected = {
      {kQvLogWindow, 1}, {kQvGroupsWindow, 0}, {kQvHistoryWindow, 1}};
  EXPECT_EQ(frame.windows, expected);
  EXPECT_EQ(Call("clear_log"), Events{"clear_log"});
  EXPECT_EQ(Call("about"), Events{"about"});
  EXPECT_EQ(Call("help"), Events{"help"});
  EXPECT_EQ(Call("load_ref_texture"), Events({"texture", "refresh"}));
}

// ---- reference ---------------------------------------------------------------------

// The first corner of the box as loaded with the given up axis.
std::vector<float> FirstCorner(const QvScene& s) {
  // Vertex 1 sits in floats 3 to 5. Entries 0 to 2 are passed over because the model counts its
  // vertices from one.
  return {s.m_reference->vertices[3], s.m_reference->vertices[4], s.m_reference->vertices[5]};
}

TEST_F(ViewFileCommandsTest, LoadRefTakesTheUpAxisFromButtonElseItemElseTheView) {
  const std::string box = std::string(QV_SAMPLES_DIR) + "/box_ascii.ply";
  std::vector<float> corner[2];
  for (int yUp : {0, 1}) {
    // A separate scene loads the box with each axis directly, which gives the corners to expect
    // from the command.
    QvEditScene plain;
    ASSERT_EQ(plain.LoadReferenceMesh(box.c_str(), yUp), 1);
    corner[yUp] = FirstCorner(plain);
  }
  // If both corners were equal, the comparisons below would hold whichever axis had been used.
  ASSERT_NE(corner[0], corner[1]);
  dialogs.chosenFile = box;
  QvTestSkinButton button("up_axis");

  scene.m_yUp = 0;  // neither: the view's own setting
  Call("load_ref");
  EXPECT_EQ(FirstCorner(scene), corner[0]);
  AddCheckItem("up_axis", 1);  // the item
  Call("load_ref");
  EXPECT_EQ(FirstCorner(scene), corner[1]);
  frame.CheckList.push_back(&button);  // the button before the item
  button.checked = false;
  Call("load_ref");
  EXPECT_EQ(FirstCorner(scene), corner[0]);
  frame.CheckList.clear();
  EXPECT_EQ(frame.groupRows, std::vector<int>({0, 0, 0}));
}

// ---- saving and leaving ---------------------------------------------------------------

TEST_F(ViewFileCommandsTest, ACancelledSaveLeavesTheSceneUnsavedSoQuitAsks) {
  const std::string box = std::string(QV_SAMPLES_DIR) + "/box_ascii.ply";
  ASSERT_EQ(scene.LoadReferenceMesh(box.c_str(), 1), 1);
  scene.m_history.Start();
  frame.ExecuteCommand("delete");  // an edit: the current step is not saved
  ASSERT_FALSE(scene.m_history.IsCurrentSaved());

  for (const char* save : {"save_scene", "save_scene_as", "save_beta_scene"}) {
    SCOPED_TRACE(save);
    dialogs.chosenFile.clear();  // the file dialog cancelled
    frame.ExecuteCommand(save);
    EXPECT_FALSE(scene.m_history.IsCurrentSaved());
  }
  // The cancelled saves logged their dialog titles, so the list is emptied to leave just the
  // question that quit asks.
  dialogs.asked.clear();
  dialogs.yes = false;
  frame.ExecuteCommand("quit");
  EXPECT_EQ(dialogs.asked,
            std::vector<std::string>{"Qorvane|The scene is not saved, quit anyway?"});
  EXPECT_EQ(frame.destroyed, 0);

  // A save that wrote its file marks it saved: quitting asks nothing.
  dialogs.chosenFile = scene.dir.Path("scene.qvs");
  frame.ExecuteCommand("save_scene");
  EXPECT_TRUE(scene.m_history.IsCurrentSaved());
  dialogs.asked.clear();
  // The scripted answer is still no, so a question here would have kept the frame open and
  // destroyed would have stayed at 0.
  frame.ExecuteCommand("quit");
  EXPECT_TRUE(dialogs.asked.empty());
  EXPECT_EQ(frame.destroyed, 1);
}

TEST_F(ViewFileCommandsTest, AFailedWriteLeavesTheSceneUnsaved) {
  const std::string box = std::string(QV_SAMPLES_DIR) + "/box_ascii.ply";
  ASSERT_EQ(scene.LoadReferenceMesh(box.c_str(), 1), 1);
  scene.m_history.Start();
  frame.ExecuteCommand("delete");
  scene.m_hasSceneFile = 1;
  // The folders in this path are never created, so the file cannot be opened for writing although
  // the scene has a name.
  scene.m_sceneFile = scene.dir.Path("no/such/folder/scene.qvs");
  frame.ExecuteCommand("save_scene");
  EXPECT_FALSE(scene.m_history.IsCurrentSaved());
}

TEST_F(ViewFileCommandsTest, SavedScenesComeBackThroughLoadMergeAndTheTextForm) {
  const std::string box = std::string(QV_SAMPLES_DIR) + "/box_ascii.ply";
  ASSERT_EQ(scene.LoadReferenceMesh(box.c_str(), 1), 1);
  BuildQuadStrip(scene);
  const std::string path = scene.dir.Path("strip.qvs");
  dialogs.chosenFile = path;
  frame.ExecuteCommand("save_scene_as");
  ASSERT_EQ(scene.m_sceneFile, path);
  struct Case {
    const char* command;
    int vertices;  // after the command, starting from the strip
  };
  // The order counts: load_scene replaces the strip with its 6 saved vertices, then merge_scene
  // adds the same file to them, 6 + 6 = 12.
  for (const Case& c : {Case{"load_scene", 6}, Case{"merge_scene", 12}}) {
    SCOPED_TRACE(c.command);
    frame.groupRows.clear();
    frame.ExecuteCommand(c.command);
    EXPECT_EQ(scene.m_numVertices, c.vertices);
    EXPECT_EQ(frame.groupRows, std::vector<int>{0});
  }
  EXPECT_EQ(scene.m_recentFiles.back(), path);
  // The legacy text form: written to the named file, read back by its loader.
  frame.ExecuteCommand("save_beta_scene");
  // Clearing first makes sure that the vertices counted below come from the file. It was written
  // after the merge, so 12 come back and not 6.
  frame.ExecuteCommand("clear_scene");
  ASSERT_EQ(scene.m_numVertices, 0);
  frame.ExecuteCommand("load_beta_scene");
  EXPECT_EQ(scene.m_numVertices, 12);
}

// Adds two counting tools and starts the history, so nothing counts as unsaved until a test makes
// an edit. The counts 4 and 2 come back in the counters file after NE and NC.
class CloseTest : public ViewFileCommandsTest {
 protected:
  CloseTest() {
    frame.GetToolBox()->AddTool("One", &one);
    frame.GetToolBox()->AddTool("Two", &two);
    scene.m_history.Start();
    scene.m_startCount = 4;
    scene.m_crashCount = 2;
  }
  std::string Counters() { return ReadFileText(scene.m_countersPath); }
  CleanedTool one, two;
};

TEST_F(CloseTest, QuitWithASavedSceneCleansEachToolOnceAndWritesTheCounters) {
  WriteFileText(scene.m_countersPath, "old");
  frame.ExecuteCommand("quit");
  EXPECT_TRUE(dialogs.asked.empty());
  EXPECT_EQ(one.cleanups, 1);
  EXPECT_EQ(two.cleanups, 1);
  EXPECT_EQ(frame.GetToolBox()->GetToolCount(), 0);
  EXPECT_EQ(Counters(), "NE 4\nNC 2\nWS 0\n");
  EXPECT_EQ(frame.destroyed, 1);
}

// A refusal has to come before anything is torn down: PrepareClose returns 0 with both tools still
// registered and the old counters text in place, so the program can go on as before.
TEST_F(CloseTest, AnsweringNoLeavesToolsAndCountersAsTheyWere) {
  frame.ExecuteCommand("delete");
  WriteFileText(scene.m_countersPath, "old");
  dialogs.yes = false;
  EXPECT_EQ(frame.PrepareClose(1), 0);
  EXPECT_EQ(one.cleanups + two.cleanups, 0);
  EXPECT_EQ(frame.GetToolBox()->GetToolCount(), 2);
  EXPECT_EQ(Counters(), "old");
  // Yes goes on to the end; a close that may not ask never asks.
  dialogs.yes = true;
  EXPECT_EQ(frame.PrepareClose(1), 1);
  EXPECT_EQ(one.cleanups, 1);
  dialogs.asked.clear();
  // Nothing has been saved since the delete, so it is the argument 0 that keeps the question away.
  EXPECT_EQ(frame.PrepareClose(0), 1);
  EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(CloseTest, TheCountersSayWhetherANamedSceneWasOpen) {
  scene.m_sceneFile = scene.dir.Path("named.qvs");
  ASSERT_EQ(frame.PrepareClose(0), 1);
  EXPECT_EQ(Counters(), "NE 4\nNC 2\nWS 1\n");
  // An empty scene name turns WS back to 0, and the second close replaces the whole text written
  // by the first.
  scene.m_sceneFile.clear();
  ASSERT_EQ(frame.PrepareClose(0), 1);
  EXPECT_EQ(Counters(), "NE 4\nNC 2\nWS 0\n");
}

// ---- history and scene commands ---------------------------------------------------------

TEST_F(ViewFileCommandsTest, DeleteRecordsOneStep) {
  BuildQuadStrip(scene);
  scene.m_history.Start();
  scene.SetFaceSelected(0, 1);
  // Steps are numbered from zero, so the count before the delete is also the index of the step
  // that the delete adds.
  const int before = scene.m_history.Count();
  frame.ExecuteCommand("delete");
  EXPECT_EQ(scene.m_history.Count(), before + 1);
  EXPECT_EQ(scene.m_history.Name(before), "delete");
  EXPECT_EQ(scene.m_numFaces, 1);
  // Undo and redo move through it.
  frame.ExecuteCommand("undo");
  EXPECT_EQ(scene.m_numFaces, 2);
  frame.ExecuteCommand("redo");
  EXPECT_EQ(scene.m_numFaces, 1);
  frame.ExecuteCommand("clear_history");
  EXPECT_EQ(scene.m_history.Count(), 1);
}

TEST_F(ViewFileCommandsTest, HistoryCommandsWithoutAViewDoNothing) {
  BuildQuadStrip(scene);
  scene.m_history.Start();
  scene.SetFaceSelected(0, 1);
  frame.ExecuteCommand("delete");
  // The history commands act on the view of the frame that runs them.
  EventFrame alone(events);
  // SetScene is not called on this frame, so its commands have no view to act on, even though the
  // fixture's frame, still the main frame, has one.
  alone.RegisterCommands();
  for (const char* name : {"undo", "redo", "clear_history"}) {
    if (QvCommand* command = alone.FindCommand(name)) command->Execute(&alone);
  }
  // An undo that reached the scene would bring back the second face, and a cleared history would
  // count 1. The 2 is the step from Start plus the delete.
  EXPECT_EQ(scene.m_numFaces, 1);
  EXPECT_EQ(scene.m_history.Count(), 2);
}

TEST_F(ViewFileCommandsTest, SubdividingAndClearingRecordOneStepEach) {
  BuildQuadStrip(scene);
  scene.m_history.Start();
  for (const char* name : {"subdivide_all", "clear_scene"}) {
    SCOPED_TRACE(name);
    const int before = scene.m_history.Count();
    frame.ExecuteCommand(name);
    ASSERT_EQ(scene.m_history.Count(), before + 1);
    EXPECT_EQ(scene.m_history.Name(before), name);
  }
  EXPECT_EQ(scene.m_numVertices, 0);
}

// A reference with three groups: "world" without triangles, "body" and "head".
class RenameGroupTest : public ViewFileCommandsTest {
 protected:
  // The model is built by hand and given to the scene as a raw pointer, which the tests do not
  // delete. The answer OK and the name Skull are set up front, so a rename goes through unless a
  // test changes them.
  RenameGroupTest() {
    QvObjModel* model = new QvObjModel;
    for (const char* name : {"world", "body", "head"}) {
      QvObjGroup* g = QvObjModel::FindOrAddGroup(model, name);
      g->triangleCount = std::string(name) == "world" ? 0 : 2;
    }
    scene.m_reference = model;
    scene.m_referenceLoaded = 1;
    dialogs.textAnswer = kQvDialogOk;
    dialogs.entered = "Skull";
  }
  QvObjGroup* Group(const char* name) { return QvObjModel::FindGroup(scene.m_reference, name); }
};

TEST_F(RenameGroupTest, OneActiveGroupIsRenamedAndItsRowSelected) {
  Group("head")->active = 0;  // body alone is active: the second row
  Call("rename_group");
  EXPECT_EQ(dialogs.asked, std::vector<std::string>{"Rename Group|Group Name:|body"});
  EXPECT_EQ(Group("body"), nullptr);
  ASSERT_NE(Group("Skull"), nullptr);
  EXPECT_EQ(frame.groupRows, std::vector<int>{2});
  EXPECT_EQ(events, Events({"rebuild", "render", "refresh"}));
}

TEST_F(RenameGroupTest, NoneOrTwoActiveGroupsChangeNoName) {
  for (int headActive : {1, 0}) {
    Group("body")->active = headActive;  // two active, then none
    Group("head")->active = headActive;
    // With OK and a new name ready, a dialog would have renamed a group. The redraw events still
    // come when there is nothing to rename.
    EXPECT_EQ(Call("rename_group"), Events({"rebuild", "render", "refresh"}));
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_NE(Group("body"), nullptr);
    EXPECT_NE(Group("head"), nullptr);
  }
  // Cancelled: the name stays and no row is chosen.
  Group("head")->active = 1;
  dialogs.textAnswer = kQvDialogCancel;
  Call("rename_group");
  EXPECT_NE(Group("head"), nullptr);
  // This covers all three runs, since groupRows is not cleared between them.
  EXPECT_TRUE(frame.groupRows.empty());
}

// ---- help address ------------------------------------------------------------------------

TEST(HelpAddress, EncodesWhatAnAddressCannotHold) {
  EXPECT_EQ(QvFileAddress("/home/ann/.local/share/qorvane/Docs/index.htm"),
            "file:///home/ann/.local/share/qorvane/Docs/index.htm");
  // Slashes stay, while space, percent, hash and question mark become %20, %25, %23 and %3F. The
  // letter é takes two bytes in UTF-8, so it turns into two escapes, %C3%A9.
  EXPECT_EQ(QvFileAddress("/home/a b/100%#?/é"), "file:///home/a%20b/100%25%23%3F/%C3%A9");
}

// The setting is a list separated by colons, and only its first entry is used, so w3m is ignored
// in both cases that name it. A %s is replaced by the address, and without one the address is
// added as the last word. An empty or blank first entry gives no words.
TEST(HelpAddress, BrowserSettingsAreReadAsXdgOpenReadsThem) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(QvBrowserCommand("", "file:///x"), Words{});
  EXPECT_EQ(QvBrowserCommand("firefox", "file:///x"), Words({"firefox", "file:///x"}));
  EXPECT_EQ(QvBrowserCommand("/opt/b --new-tab %s:w3m", "file:///x"),
            Words({"/opt/b", "--new-tab", "file:///x"}));
  EXPECT_EQ(QvBrowserCommand("  :w3m", "file:///x"), Words{});
}

}  // namespace
