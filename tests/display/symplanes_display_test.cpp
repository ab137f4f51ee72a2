// The "Symmetry Options" window in the real program window with the bunny as
// the reference, driven with xdotool as a user would: the Mesh menu's
// "Symmetry Options..." opens it (no undo step), "Duplicate" lists an
// editable "YZ_copy", a left drag on the bunny with "Create warp" ticked
// places a warp with one "Add Warp" step, and "Done" closes the window and
// gives the current tool its mouse back. Screenshots are left in the build
// folder.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/listbox.h>
#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/gui/QorvaneFrmApp.h"
#include "app/gui/Qv3DFrame.h"
#include "display/QvDisplayInput.h"
#include "display/QvFreshFolder.h"
#include "extensions/SymPlanes.h"
#include "extensions/gui/QvExtFrame.h"
#include "view/gui/Qv3DGLCanvas.h"

namespace fs = std::filesystem;

namespace {

const char* const kLogFile = "qorvane_log.txt";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SymPlanesDisplayTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_scratch = QvFreshFolder("qv_symplanes_");
    ASSERT_FALSE(s_scratch.empty());
    fs::create_directories(s_scratch + "/home");
    setenv("HOME", (s_scratch + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (s_scratch + "/data").c_str(), 1);
    QorvaneFrmApp::SetSourceDataFolder(QV_SOURCE_DIR "/Data");
    s_frame = new Qv3DFrame(nullptr, 1, kQvMainFrameId, "Qorvane", wxPoint(0, 0), wxSize(1200, 900),
                            wxDEFAULT_FRAME_STYLE);
    ASSERT_FALSE(s_frame->StartupFailed());
    s_frame->Show();
    ASSERT_TRUE(s_frame->StartGL());
    QvWaitFor([] { return false; }, 500);
    ASSERT_EQ(s_frame->GetCanvas()->LoadReferenceMesh(QV_SAMPLES_DIR "/bunny.obj", 1), 1);
    QvWaitFor([] { return false; }, 300);
  }
  static void TearDownTestSuite() {
    if (s_frame) s_frame->Destroy();
    QvWaitFor([] { return false; }, 300);
    s_frame = nullptr;
    std::error_code ec;
    fs::remove_all(s_scratch, ec);
  }

  void SetUp() override {
    if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    view = s_frame->GetCanvas();
    for (QvExtension* extension : s_frame->GetExtensions())
      if (auto* found = dynamic_cast<SymPlanes*>(extension)) symPlanes = found;
    ASSERT_NE(symPlanes, nullptr) << "start-up made no SymPlanes";
    window = dynamic_cast<QvExtFrame*>(symPlanes->m_frame);
    ASSERT_NE(window, nullptr) << "SymPlanes has no window";
  }

  static std::string At(const wxPoint& p) {
    return std::to_string(p.x) + " " + std::to_string(p.y);
  }
  // A click on the window's control of that name, at its middle.
  void ClickControl(const char* name) {
    wxWindow* control = wxWindow::FindWindowByName(name, window);
    ASSERT_NE(control, nullptr) << name;
    const wxRect box = control->GetScreenRect();
    const wxPoint middle(box.x + box.width / 2, box.y + box.height / 2);
    QvXdo("mousemove " + At(middle) + " sleep 0.2 click 1");
  }
  // Points of the view where the pointer finds the bunny: the first hit
  // along a row through the middle, and one 30 pixels further on.
  bool BunnyRow(wxPoint& from, wxPoint& to) {
    const int y = view->m_viewportHeight / 2;
    for (int x = view->m_viewportWidth / 4; x < view->m_viewportWidth * 3 / 4; x += 4) {
      view->PickSurfaceUnderCursor(x, y);
      if (!view->m_brushHitValid) continue;
      view->PickSurfaceUnderCursor(x + 30, y);
      if (!view->m_brushHitValid) continue;
      from = wxPoint(x, y), to = wxPoint(x + 30, y);
      return true;
    }
    return false;
  }
  void Screenshot(const char* name) {
    const std::string path = std::string(QV_BINARY_DIR "/symplanes_") + name + ".png";
    (void)std::system(("timeout 30 import -window root " + path + " 2>/dev/null").c_str());
  }

  static std::string s_scratch;
  static Qv3DFrame* s_frame;
  Qv3DGLCanvas* view = nullptr;
  SymPlanes* symPlanes = nullptr;
  QvExtFrame* window = nullptr;
};

std::string SymPlanesDisplayTest::s_scratch;
Qv3DFrame* SymPlanesDisplayTest::s_frame = nullptr;

TEST_F(SymPlanesDisplayTest, TheMeshMenuOpensTheWindowAndWarpsArePlacedWithTheMouse) {
  const int steps = view->m_history.Count();
  // ---- Mesh > Symmetry Options... (the third item from the bottom) ----
  s_frame->Raise();
  view->SetFocus();
  QvWaitFor([] { return false; }, 200);
  QvXdoWhileRunning("mousemove " + At(view->ClientToScreen(wxPoint(10, 10))) +
                    " sleep 0.2 key alt+m sleep 0.6 key Up sleep 0.1 key Up sleep 0.1 key Up" +
                    " sleep 0.1 key Return");
  ASSERT_TRUE(QvWaitFor([this] { return window->IsWindowShown(); }, 10000))
      << "the Mesh menu did not open the window";
  EXPECT_EQ(window->GetTitle(), "Symmetry Options");
  EXPECT_EQ(view->m_toolInputOff, 1);
  EXPECT_EQ(view->m_usePlaneShading, 1);
  QvWaitFor([] { return false; }, 500);
  EXPECT_EQ(view->m_history.Count(), steps) << "opening the window added an undo step";
  // Out of the way of the bunny, as a user would put it.
  window->MoveWindow(20, 60);
  window->Raise();
  QvWaitFor([] { return false; }, 500);
  Screenshot("open");

  // ---- Duplicate ----
  auto* planes = dynamic_cast<wxListBox*>(wxWindow::FindWindowByName("planeslist", window));
  ASSERT_NE(planes, nullptr);
  const unsigned listed = planes->GetCount();
  ClickControl("duplicate");
  ASSERT_TRUE(QvWaitFor([&] { return planes->GetCount() == listed + 1; }))
      << "Duplicate listed no new plane";
  EXPECT_EQ(planes->GetString(listed), "YZ_copy");
  EXPECT_EQ(planes->GetSelection(), static_cast<int>(listed));
  wxWindow* posx = wxWindow::FindWindowByName("posx", window);
  ASSERT_NE(posx, nullptr);
  EXPECT_TRUE(posx->IsEnabled());
  ASSERT_EQ(view->m_history.Count(), steps + 1);
  EXPECT_EQ(view->m_history.Name(steps), "Symmetry Options");

  // ---- Create warp, then a drag on the bunny ----
  ClickControl("warp_create");
  ASSERT_TRUE(QvWaitFor([this] { return symPlanes->m_creatingWarp == 1; }))
      << "the check box did not switch warp creation on";
  wxPoint from, to;
  ASSERT_TRUE(BunnyRow(from, to)) << "the pointer finds no bunny across the view";
  const size_t logged = ReadAll(kLogFile).size();
  // Each step of a drag goes once the view has taken the last one in: a
  // loaded machine may hand the program a whole gesture at once.
  // A motion is taken in once the extension has picked the reference
  // anew; the press and the release once its button state follows.
  const auto moveTo = [&](const wxPoint& point) {
    const QvVertexView before = symPlanes->m_lastPick;
    QvXdoWhileRunning("mousemove " + At(view->ClientToScreen(point)));
    QvWaitFor([&] {
      const QvVertexView& now = symPlanes->m_lastPick;
      return now.x != before.x || now.y != before.y || now.z != before.z || now.mark != before.mark;
    });
  };
  const auto button = [&](const char* action, int down) {
    QvXdoWhileRunning(std::string(action) + " 1");
    QvWaitFor([&] { return symPlanes->m_leftDown == down; });
  };
  const int plane = view->GetActiveSymPlane();
  QvXdo("mousemove " + At(view->ClientToScreen(from)));
  QvWaitFor([] { return false; }, 300);
  button("mousedown", 1);
  moveTo((from + to) / 2);
  moveTo(to);
  button("mouseup", 0);
  ASSERT_TRUE(QvWaitFor([&] { return view->m_history.Count() == steps + 2; }))
      << "the drag recorded no step";
  EXPECT_EQ(view->m_history.Name(steps + 1), "Add Warp");
  EXPECT_NE(
      ReadAll(kLogFile).substr(logged).find("Creating a symmetry warp (YZ_copy_warp0) on the "),
      std::string::npos);
  ASSERT_EQ(view->GetActiveSymPlane(), plane);
  ASSERT_EQ(view->m_symPlanes[plane].warps.size(), 1u);
  EXPECT_GT(view->m_symPlanes[plane].warps[0].radius, 0.05f) << "the drag did not size the warp";
  EXPECT_EQ(symPlanes->m_creatingWarp, 0);
  EXPECT_FALSE(window->GetBool("warp_create"));
  EXPECT_TRUE(window->GetBool("warp_enabled")) << "the new warp's box is not ticked";
  QvWaitFor([] { return false; }, 300);
  Screenshot("warp");

  // ---- the centre handle dragged along the bunny: the warp follows, no step ----
  const QvSymWarp placed = view->m_symPlanes[plane].warps[0];
  const wxPoint away(to.x, to.y - 20);
  view->PickSurfaceUnderCursor(away.x, away.y);
  ASSERT_TRUE(view->m_brushHitValid) << "no bunny above the drag's end";
  QvXdo("mousemove " + At(view->ClientToScreen(from)));
  QvWaitFor([] { return false; }, 300);
  button("mousedown", 1);
  moveTo((from + away) / 2);
  moveTo(away);
  button("mouseup", 0);
  ASSERT_TRUE(QvWaitFor(
      [&] { return view->m_symPlanes[plane].warps[0].centre[1] != placed.centre[1]; }, 10000))
      << "the centre handle did not follow the drag";
  QvWaitFor([] { return false; }, 500);
  const QvSymWarp& moved = view->m_symPlanes[plane].warps[0];
  float mirror[3];
  view->GetWarpPosition(mirror, plane, 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(moved.target[k], mirror[k], 1e-5f);
  EXPECT_EQ(moved.radius, placed.radius);
  EXPECT_EQ(view->m_history.Count(), steps + 2) << "a handle drag recorded a step";
  Screenshot("moved");

  // ---- Done ----
  // Without a window manager nothing keeps the window above the main frame
  // the drag went to: brought up again, as the user would.
  window->Raise();
  QvWaitFor([] { return false; }, 300);
  Screenshot("warp_window");
  ClickControl("done");
  ASSERT_TRUE(QvWaitFor([this] { return !window->IsWindowShown(); })) << "Done left the window up";
  EXPECT_EQ(view->m_toolInputOff, 0);
  EXPECT_EQ(view->m_usePlaneShading, 0);
  EXPECT_EQ(view->m_history.Count(), steps + 2);
  view->Render();
  QvWaitFor([] { return false; }, 300);
  Screenshot("done");
}

}  // namespace
