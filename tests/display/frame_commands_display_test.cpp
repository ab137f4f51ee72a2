// The main frame's commands on a real display, in one frame built as the
// program builds it (fresh home and data folder): unticking "View Ref"
// hides the reference, "quit" on an unsaved scene asks and No keeps the
// program, "help" hands the page's address to the browser, and the about
// window hides on a click. The answers and clicks go through xdotool.
//
// The commands run as the menu delivers them (the frame's menu handler for
// an item id, or the dispatcher by name): the toolkit menu bar is not built
// here.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <thread>

#include "api/QvAPI.h"
#include "app/QvMenuModel.h"
#include "app/gui/LogFrame.h"
#include "app/gui/QorvaneFrmApp.h"
#include "app/gui/Qv3DFrame.h"
#include "display/QvDisplayInput.h"
#include "display/QvFacadeGrid.h"
#include "tools/QvToolBox.h"
#include "view/gui/Qv3DGLCanvas.h"
#include "widgets/QvSplash.h"

namespace fs = std::filesystem;

namespace {

void LetEventsThrough(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

class FrameCommandsDisplayTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/qv_frame_commands_XXXXXX";
    s_scratch = mkdtemp(pattern);
    fs::create_directories(s_scratch + "/home");
    setenv("HOME", (s_scratch + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (s_scratch + "/data").c_str(), 1);
    // The stand-in browser writes down what it was asked to open.
    const std::string browser = s_scratch + "/browser.sh";
    std::ofstream(browser) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << s_scratch
                           << "/browser.txt\n";
    fs::permissions(browser, fs::perms::owner_all);
    setenv("BROWSER", browser.c_str(), 1);

    QorvaneFrmApp::SetSourceDataFolder(QV_SOURCE_DIR "/Data");
    s_frame = new Qv3DFrame(nullptr, 1, kQvMainFrameId, "Qorvane", wxDefaultPosition, wxDefaultSize,
                            wxDEFAULT_FRAME_STYLE);
    ASSERT_FALSE(s_frame->StartupFailed());
    s_frame->Show();
    ASSERT_TRUE(s_frame->StartGL());
    LetEventsThrough(500);
  }
  static void TearDownTestSuite() {
    if (s_frame) s_frame->Destroy();
    LetEventsThrough(300);
    s_frame = nullptr;
    std::error_code ec;
    fs::remove_all(s_scratch, ec);
  }

  // Whether the view shows the reference, on screenshots taken until it
  // does as expected (it is painted some time after the change) or ten
  // seconds have passed: the last screenshot's answer.
  bool ReferenceShown(const std::string& name, bool expected) {
    // The floating windows step aside for the pictures: their panels over
    // the view would read as a drawn reference.
    std::vector<wxWindow*> floating;
    for (wxWindow* w : wxTopLevelWindows)
      if (w != s_frame && w->IsShown()) floating.push_back(w);
    for (wxWindow* w : floating) w->Hide();
    const bool shown = ReferenceShownInShots(name, expected);
    for (wxWindow* w : floating) w->Show();
    return shown;
  }
  bool ReferenceShownInShots(const std::string& name, bool expected) {
    bool shown = !expected;
    for (int attempt = 0; attempt < 20 && shown != expected; ++attempt) {
      LetEventsThrough(attempt == 0 ? 200 : 500);
      const int result = CheckShot(name);
      if (result < 0) {
        ADD_FAILURE() << "no screenshot " << name;
        return !expected;
      }
      shown = result == 0;
    }
    return shown;
  }
  // A screenshot of the screen, checked for a drawn reference: 0 when the
  // view shows one.
  int CheckShot(const std::string& name) {
    const std::string png = std::string(QV_BINARY_DIR) + "/" + name + ".png";
    const std::string ppm = s_scratch + "/" + name + ".ppm";
    if (Shell("timeout 30 import -window root " + png + " && timeout 30 convert " + png + " " +
              ppm) != 0)
      return -1;
    return Shell("python3 " QV_SOURCE_DIR "/tests/display/check_reference_shot.py " + ppm +
                 " > /dev/null 2>&1");
  }

  // Answers the question titled "Qorvane" with a key once it shows, from
  // outside, while the question holds this thread; writes "asked" to the file.
  static void AnswerInBackground(const std::string& key, const std::string& file) {
    Shell(
        "(for i in $(seq 1 60); do"
        "  id=$(xdotool search --onlyvisible --pid " +
        std::to_string(getpid()) +
        " --name '^Qorvane$' 2>/dev/null | head -n 1);"
        "  if [ -n \"$id\" ]; then xdotool windowfocus --sync $id; sleep 0.3; xdotool key " +
        key + "; echo asked > " + file + "; exit 0; fi; sleep 0.25; done) &");
  }

  // "quit" queues the close for after the command: the question comes from
  // the event queue.
  static void WaitForAnswer(const std::string& answered) {
    for (int i = 0; i < 400 && ReadAll(answered).empty(); ++i) LetEventsThrough(50);
  }

  static std::string s_scratch;
  static Qv3DFrame* s_frame;
};

std::string FrameCommandsDisplayTest::s_scratch;
Qv3DFrame* FrameCommandsDisplayTest::s_frame = nullptr;

TEST_F(FrameCommandsDisplayTest, UntickingViewRefHidesTheReference) {
  Qv3DGLCanvas* view = s_frame->GetCanvas();
  ASSERT_EQ(view->LoadReferenceMesh(QV_SOURCE_DIR "/Data/Samples/bunny.obj", 1), 1);
  s_frame->AddMenu("view_menu", "&View");
  QvMenuItem* item =
      s_frame->AppendMenuItem("view_menu", "view_ref", "View Ref", "null", kQvMenuCheck);
  ASSERT_NE(item, nullptr);
  s_frame->SetMenuItemCheck("view_ref", 1);
  ASSERT_TRUE(ReferenceShown("view_ref_on", true)) << "the reference is not drawn to begin with";

  s_frame->OnMenuRange(item->m_id, false);  // the item unticked
  EXPECT_EQ(view->m_viewRef, 0);
  EXPECT_FALSE(ReferenceShown("view_ref_off", false)) << "the reference is still drawn";

  s_frame->OnMenuRange(item->m_id, true);
  EXPECT_EQ(view->m_viewRef, 1);
  EXPECT_TRUE(ReferenceShown("view_ref_on_again", true));
}

TEST_F(FrameCommandsDisplayTest, HelpHandsThePageToTheBrowser) {
  const std::string page = s_scratch + "/data/qorvane/Docs/index.htm";
  ASSERT_TRUE(fs::exists(page)) << "the help page was not provided";
  s_frame->ExecuteCommand("help");
  const std::string recorded = s_scratch + "/browser.txt";
  for (int i = 0; i < 400 && ReadAll(recorded).empty(); ++i) LetEventsThrough(50);
  EXPECT_EQ(ReadAll(recorded), "file://" + page + "\n");
}

TEST_F(FrameCommandsDisplayTest, TheAboutWindowHidesOnAClick) {
  QvSplash* about = s_frame->GetAboutWindow();
  ASSERT_NE(about, nullptr);
  s_frame->ExecuteCommand("about");
  LetEventsThrough(500);
  ASSERT_TRUE(about->IsShown());
  const wxRect place = about->GetScreenRect();
  // The pointer comes from elsewhere onto the window, as a hand would.
  Shell("xdotool mousemove 5 5 sleep 0.2 mousemove " + std::to_string(place.x + place.width / 2) +
        " " + std::to_string(place.y + place.height / 2) + " sleep 0.2 click 1");
  for (int i = 0; i < 200 && about->IsShown(); ++i) LetEventsThrough(50);
  EXPECT_FALSE(about->IsShown());
  s_frame->ExecuteCommand("about");  // and it comes back
  LetEventsThrough(200);
  EXPECT_TRUE(about->IsShown());
  about->Hide();
}

TEST_F(FrameCommandsDisplayTest, TheLogWindowComesBackWhereItStood) {
  LogFrame* log = s_frame->GetLogWindow();
  s_frame->AddMenu("window_menu", "&Window");
  QvMenuItem* item =
      s_frame->AppendMenuItem("window_menu", "view_log", "Log", "null", kQvMenuCheck);
  ASSERT_NE(item, nullptr);
  s_frame->OnMenuRange(item->m_id, true);
  LetEventsThrough(200);
  ASSERT_TRUE(log->IsShown());
  // Where the user drags it, within the screen and clear of the status bar.
  log->Move(300, 300);
  LetEventsThrough(200);
  const wxPoint before = log->GetPosition();
  ASSERT_EQ(before, wxPoint(300, 300));
  s_frame->OnMenuRange(item->m_id, false);
  LetEventsThrough(200);
  EXPECT_FALSE(log->IsShown());
  s_frame->OnMenuRange(item->m_id, true);
  LetEventsThrough(200);
  EXPECT_TRUE(log->IsShown());
  EXPECT_EQ(log->GetPosition(), before);
  // The status bar below it stays clear.
  const int statusTop = s_frame->ClientToScreen(wxPoint(0, s_frame->GetClientSize().y)).y;
  EXPECT_LE(log->GetPosition().y + log->GetSize().y, statusTop);
}

// The statistics field of the status bar follows every kind of edit: the
// facade's (a tool's or an extension's), commands, undo and redo, a reload.
TEST_F(FrameCommandsDisplayTest, TheStatusBarCountsFollowEveryEdit) {
  Qv3DGLCanvas* view = s_frame->GetCanvas();
  wxStatusBar* bar = s_frame->GetStatusBar();
  ASSERT_NE(bar, nullptr);
  const auto shows = [bar](const std::string& counts) {
    const bool found = QvWaitFor([bar, &counts] {
      return bar->GetStatusText(1).ToStdString().find(counts) != std::string::npos;
    });
    return found ? testing::AssertionSuccess()
                 : testing::AssertionFailure() << bar->GetStatusText(1).ToStdString();
  };
  ASSERT_EQ(view->LoadReferenceMesh(QV_SOURCE_DIR "/Data/Samples/bunny.obj", 1), 1);
  view->ClearScene();
  view->Render();
  EXPECT_TRUE(shows(" 0 faces(0 triangles), 0 edges, 0 verts"));

  // A 3 x 3 grid of quads through the facade.
  QvAddFacadeGrid(*s_frame->m_api);
  s_frame->m_api->Redraw();
  EXPECT_TRUE(shows(" 9 faces(18 triangles), 24 edges, 16 verts"));
  view->AddHistoryStep("grid", 1);

  struct Step {
    const char* command;
    const char* counts;
  } const steps[] = {
      {"subdivide_all", " 36 faces(72 triangles), 84 edges, 49 verts"},
      {"undo", " 9 faces(18 triangles), 24 edges, 16 verts"},
      {"redo", " 36 faces(72 triangles), 84 edges, 49 verts"},
      {"select_allverts", " 36 faces(72 triangles), 84 edges, 49 verts"},
      {"delete", " 0 faces(0 triangles), 0 edges, 0 verts"},
      {"undo", " 36 faces(72 triangles), 84 edges, 49 verts"},
  };
  for (const Step& step : steps) {
    s_frame->ExecuteCommand(step.command);
    EXPECT_TRUE(shows(step.counts)) << step.command;
  }
  // The reference loaded again keeps the scene, and shows it.
  ASSERT_EQ(view->LoadReferenceMesh(QV_SOURCE_DIR "/Data/Samples/bunny.obj", 1), 1);
  EXPECT_TRUE(shows(" 36 faces(72 triangles), 84 edges, 49 verts"));
  view->ClearScene();
  view->Render();
  EXPECT_TRUE(shows(" 0 faces(0 triangles), 0 edges, 0 verts"));
}

// The quit tests come last: the question runs a modal loop of its own.
TEST_F(FrameCommandsDisplayTest, QuitOnAnUnsavedSceneAsksAndNoKeepsTheProgram) {
  Qv3DGLCanvas* view = s_frame->GetCanvas();
  view->m_history.AddEntry("an edit");
  ASSERT_FALSE(view->m_history.IsCurrentSaved());
  const int tools = s_frame->GetToolBox()->GetToolCount();
  const std::string counters = ReadAll(s_scratch + "/data/qorvane/qv_dynamic.cfg");
  const std::string answered = s_scratch + "/answered.txt";
  AnswerInBackground("alt+n", answered);
  s_frame->ExecuteCommand("quit");
  WaitForAnswer(answered);
  EXPECT_EQ(ReadAll(answered), "asked\n") << "no question was shown";
  LetEventsThrough(300);
  EXPECT_TRUE(s_frame->IsShown());
  EXPECT_FALSE(s_frame->IsBeingDeleted());
  EXPECT_EQ(s_frame->GetToolBox()->GetToolCount(), tools);
  EXPECT_EQ(ReadAll(s_scratch + "/data/qorvane/qv_dynamic.cfg"), counters);
}

// Last, as it ends the frame the tests share.
TEST_F(FrameCommandsDisplayTest, QuitAnsweredYesClosesTheFrameAndWritesTheCounters) {
  Qv3DGLCanvas* view = s_frame->GetCanvas();
  view->m_history.AddEntry("another edit");
  // The shipped "qv_dynamic.cfg" ran at start-up and counted this start.
  const std::string startCounts = "NE " + std::to_string(view->m_startCount) + "\nNC " +
                                  std::to_string(view->m_crashCount) + "\n";
  const std::string counters = s_scratch + "/data/qorvane/qv_dynamic.cfg";
  fs::remove(counters);
  const std::string answered = s_scratch + "/answered_yes.txt";
  AnswerInBackground("alt+y", answered);
  wxWindow* frame = s_frame;
  s_frame->ExecuteCommand("quit");
  auto frameAlive = [frame] {
    for (wxWindow* w : wxTopLevelWindows)
      if (w == frame) return true;
    return false;
  };
  for (int i = 0; i < 400 && frameAlive(); ++i) LetEventsThrough(50);
  EXPECT_EQ(ReadAll(answered), "asked\n") << "no question was shown";
  ASSERT_FALSE(frameAlive()) << "the frame is still there";
  s_frame = nullptr;
  // Written by the close; the view's destruction rewrites it after that with
  // its own "WS" line.
  EXPECT_EQ(ReadAll(counters).substr(0, startCounts.size()), startCounts);
}

}  // namespace
