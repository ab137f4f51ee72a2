// Real pointer input on the 3D view, driven with xdotool under xvfb: a click
// on the reference reaches the tool with a point on the surface, an Alt drag
// turns the camera, the wheel zooms, and the groups window hides groups from
// the view. Every wait is bounded.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "display/QvDisplayInput.h"
#include "display/QvFreshFolder.h"
#include "display/QvRecordingCanvasHost.h"
#include "fixtures/QvRecordingTool.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvOctree.h"
#include "scene/QvGroupRows.h"
#include "tools/QvManipulator.h"
#include "tools/gui/QvManipulatorDraw.h"
#include "view/gui/QV3DHistoryFrame.h"
#include "view/gui/Qv3DGLCanvas.h"  // GLEW first
#include "view/gui/Qv3DGroupsFrame.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Records every call and, on a left press, asks the view for the surface
// under the pointer the way the vertex tools do.
class PickingTool : public QvRecordingTool {
 public:
  PickingTool(QvCallLog& log, Qv3DGLCanvas*& view) : QvRecordingTool(log), m_view(view) {}
  void OnLMouseDown(int x, int y) override {
    QvRecordingTool::OnLMouseDown(x, y);
    m_view->PickSurfaceUnderCursor(x, y);
    pressed = true;
    hitValid = m_view->m_brushHitValid;
    hit = m_view->m_brushHit;
  }
  void OnMouseMove(int x, int y) override {
    QvRecordingTool::OnMouseMove(x, y);
    if (m_view->m_navigating) ++navigatingMoves;
  }
  bool pressed = false;
  int hitValid = 0;
  QvVertex hit;
  int navigatingMoves = 0;

 private:
  Qv3DGLCanvas*& m_view;
};

class ViewInputTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    // Toolkit messages go to the output: a message box at exit would wait
    // for a click that never comes.
    delete wxLog::SetActiveTarget(new wxLogStderr());
    m_dir = QvFreshFolder(std::string("qv_view_input_") +
                          testing::UnitTest::GetInstance()->current_test_info()->name() + "_");
    ASSERT_FALSE(m_dir.empty());
    m_frame = new wxFrame(nullptr, wxID_ANY, "view input under test", wxPoint(0, 0));
    m_frame->SetClientSize(kWidth, kHeight);
    m_view = new Qv3DGLCanvas(m_frame, kQvViewWindowId, wxDefaultPosition, wxSize(kWidth, kHeight));
    m_view->m_logPath = m_dir + "/log.txt";
    m_view->m_historyPath = m_dir + "/qv_history.cfg";
    m_view->m_countersPath = m_dir + "/qv_dynamic.cfg";
    m_view->StartLog();
    m_recorder = std::make_unique<QvRecordingCanvasHost>(*m_view);
    m_view->m_host = m_recorder.get();
    m_frame->Show();
    m_frame->Raise();
    for (int i = 0; i < 50 && !m_view->InitGL(); ++i) QvLetEventsThrough();
    ASSERT_TRUE(m_view->GLReady());
    ASSERT_EQ(m_view->InitGLExtensions(), 0);
    QvWaitFor([this] { return m_view->m_viewportWidth == kWidth; }, 2000);
    m_extensions = {&m_extension};
    m_view->m_tool = &m_tool;
    m_view->m_extensions = &m_extensions;
  }
  void TearDown() override {
    QvXdo("keyup alt mouseup 1");
    if (m_view) {
      m_view->m_tool = nullptr;
      m_view->m_extensions = nullptr;
    }
    delete m_frame;
    QvLetEventsThrough();
  }

  void LoadReference(const char* file) {
    const std::string path = std::string(QV_SAMPLES_DIR) + "/" + file;
    // A file that is not there would stop the test at the view's modal
    // "Please locate it" message until the time-out: fail at once instead.
    ASSERT_TRUE(wxFileExists(path)) << "missing sample mesh " << path;
    ASSERT_EQ(m_view->LoadReferenceMesh(path.c_str(), 1), 1) << path;
    m_view->ResetView();
    m_view->Render();
    QvLetEventsThrough();
  }

  // The groups window beside the view, listing the reference's groups.
  Qv3DGroupsFrame* OpenGroupsWindow() {
    auto* groups = new Qv3DGroupsFrame(m_frame, 1101, "Group Manager", wxPoint(kWidth + 40, 0),
                                       wxSize(170, 290));
    groups->m_view = m_view;
    groups->RefreshGroups(0);
    groups->SetPosition(wxPoint(kWidth + 40, 0));
    groups->Show();
    QvLetEventsThrough();
    return groups;
  }

  // Screen position of a point of the view.
  std::string Screen(int x, int y) const {
    const wxPoint p = m_view->ClientToScreen(wxPoint(x, y));
    return std::to_string(p.x) + " " + std::to_string(p.y);
  }

  // A pixel near the middle of the view over the reference, found with the
  // pick itself; (-1, -1) when there is none.
  wxPoint PixelOnReference() {
    for (int r = 0; r < 100; r += 4)
      for (int dy = -r; dy <= r; dy += 4)
        for (int dx = -r; dx <= r; dx += 4) {
          const int x = kWidth / 2 + dx, y = kHeight / 2 + dy;
          m_view->PickSurfaceUnderCursor(x, y);
          if (m_view->m_brushHitValid) return wxPoint(x, y);
        }
    return wxPoint(-1, -1);
  }

  // The back buffer after a frame drawn without swapping.
  std::vector<unsigned char> Picture() {
    m_view->MakeCurrent();
    m_view->DrawScene();
    glFinish();
    std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
  }

  static int Differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int n = 0;
    for (size_t i = 0; i + 2 < a.size(); i += 3)
      if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
    return n;
  }

  bool Called(const std::string& call) const {
    for (const std::string& c : m_log.calls)
      if (c == call) return true;
    return false;
  }
  int CountStarting(const std::string& prefix) const {
    int n = 0;
    for (const std::string& c : m_log.calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }

  std::string m_dir;
  wxFrame* m_frame = nullptr;
  Qv3DGLCanvas* m_view = nullptr;
  std::unique_ptr<QvRecordingCanvasHost> m_recorder;
  QvCallLog m_log;
  PickingTool m_tool{m_log, m_view};
  QvRecordingExtension m_extension{m_log};
  std::vector<QvExtension*> m_extensions;
};

}  // namespace

TEST_F(ViewInputTest, ClickOnTheBunnyReachesTheToolWithASurfacePoint) {
  ASSERT_NO_FATAL_FAILURE(LoadReference("bunny.obj"));
  const wxPoint target = PixelOnReference();
  ASSERT_GE(target.x, 0) << "no pixel of the view shows the bunny";
  ASSERT_TRUE(QvXdo("mousemove " + Screen(target.x, target.y) + " click 1"));
  ASSERT_TRUE(QvWaitFor([this] { return m_tool.pressed && CountStarting("ext LUp") > 0; }));
  const std::string where = std::to_string(target.x) + " " + std::to_string(target.y);
  EXPECT_TRUE(Called("tool LDown " + where));
  EXPECT_TRUE(Called("ext LDown " + where));
  EXPECT_TRUE(Called("tool LUp " + where));
  ASSERT_EQ(m_tool.hitValid, 1);
  // The point lies on the reference surface.
  const float p[3] = {m_tool.hit.x, m_tool.hit.y, m_tool.hit.z};
  ASSERT_NE(m_view->m_octree, nullptr);
  const QvNearestPoint nearest = m_view->m_octree->NearestPoint(p, 1.0);
  ASSERT_GE(nearest.triangle, 0);
  EXPECT_LT(nearest.distance2, 1e-6);
}

TEST_F(ViewInputTest, AltDragTurnsTheCamera) {
  ASSERT_NO_FATAL_FAILURE(LoadReference("bunny.obj"));
  const std::vector<unsigned char> before = Picture();
  const double rotY = m_view->m_rotY, rotX = m_view->m_rotX;
  const int cx = kWidth / 2, cy = kHeight / 2;
  // Each step is sent once the view has taken the last one in: on a busy
  // machine motions sent together may reach it merged, or after the release.
  ASSERT_TRUE(QvXdo("mousemove " + Screen(cx, cy) + " keydown alt mousedown 1"));
  ASSERT_TRUE(QvWaitFor([this] { return CountStarting("tool LDown") > 0; }, 20000));
  for (int step = 1; step <= 6; ++step) {
    const int moves = m_tool.navigatingMoves;
    ASSERT_TRUE(QvXdo("mousemove " + Screen(cx + 20 * step, cy + 5 * step)));
    ASSERT_TRUE(QvWaitFor([this, moves] { return m_tool.navigatingMoves > moves; }, 20000));
  }
  ASSERT_TRUE(QvXdo("mouseup 1 keyup alt"));
  ASSERT_TRUE(QvWaitFor([this] { return CountStarting("tool LUp") > 0; }, 20000));
  EXPECT_NEAR(m_view->m_rotY - rotY, 0.01 * 120, 0.05);
  EXPECT_NEAR(m_view->m_rotX - rotX, 0.01 * 30, 0.05);
  // The tool heard the drag, and knew it moved the camera.
  EXPECT_GT(m_tool.navigatingMoves, 0);
  const std::vector<unsigned char> after = Picture();
  EXPECT_GT(Differing(before, after), 50);
}

TEST_F(ViewInputTest, WheelZoomsAndReachesOnlyTheTool) {
  ASSERT_NO_FATAL_FAILURE(LoadReference("bunny.obj"));
  ASSERT_TRUE(QvXdo("mousemove " + Screen(100, 80)));
  ASSERT_TRUE(QvWaitFor([this] { return CountStarting("tool Move") > 0; }));
  const double distance = m_view->m_distance;
  const int extensionMoves = CountStarting("ext Move");
  const std::vector<unsigned char> before = Picture();
  ASSERT_TRUE(QvXdo("click 4"));  // wheel up: towards the scene
  ASSERT_TRUE(QvWaitFor([this, distance] { return m_view->m_distance != distance; }));
  EXPECT_GT(m_view->m_distance, distance);
  EXPECT_EQ(CountStarting("ext Move"), extensionMoves);
  EXPECT_GT(Differing(before, Picture()), 50);
}

TEST_F(ViewInputTest, GroupsWindowHidesGroupsFromTheView) {
  ASSERT_NO_FATAL_FAILURE(LoadReference("head_collar_box.obj"));
  Qv3DGroupsFrame* groups = OpenGroupsWindow();
  const std::vector<QvObjGroup*> rows = QvGroupsWithRows(m_view->m_reference);
  ASSERT_GE(rows.size(), 2u);
  ASSERT_EQ(groups->m_list->GetCount(), rows.size() + 1);
  const std::vector<unsigned char> before = Picture();

  // The row of the last group, found on the list itself.
  const int row = static_cast<int>(rows.size());
  wxPoint inRow(-1, -1);
  const wxSize size = groups->m_list->GetClientSize();
  for (int y = 1; y < size.y && inRow.y < 0; ++y)
    if (groups->m_list->HitTest(wxPoint(size.x / 2, y)) == row) inRow = wxPoint(size.x / 2, y + 3);
  ASSERT_GE(inRow.y, 0) << "row " << row << " is not on the screen";
  const wxPoint screen = groups->m_list->ClientToScreen(inRow);
  // A double click shows that group alone.
  ASSERT_TRUE(QvXdo("mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y) +
                    " click --repeat 2 --delay 80 1"));
  ASSERT_TRUE(QvWaitFor([&rows] { return rows[0]->visible == 0; }));
  for (size_t k = 0; k + 1 < rows.size(); ++k) EXPECT_EQ(rows[k]->visible, 0) << rows[k]->name;
  EXPECT_EQ(rows.back()->visible, 1);
  EXPECT_EQ(m_recorder->codes.back() == NOTIFY_GROUPS_CHANGED ||
                std::find(m_recorder->codes.begin(), m_recorder->codes.end(),
                          NOTIFY_GROUPS_CHANGED) != m_recorder->codes.end(),
            true);
  // The hidden groups are no longer drawn, nor picked.
  const std::vector<unsigned char> after = Picture();
  EXPECT_GT(Differing(before, after), 100);
  for (int y = 0; y < kHeight; y += 6)
    for (int x = 0; x < kWidth; x += 6) {
      m_view->PickSurfaceUnderCursor(x, y);
      if (!m_view->m_brushHitValid) continue;
      const float p[3] = {m_view->m_brushHit.x, m_view->m_brushHit.y, m_view->m_brushHit.z};
      const QvNearestPoint n = m_view->m_octree->NearestPoint(p, 1.0);
      if (n.triangle < 0) continue;
      const int ordinal = m_view->m_reference->triangles[n.triangle].groupOrdinal;
      ASSERT_EQ(ordinal, row - 1) << "picked a hidden group at " << x << "," << y;
    }
}

// A click on a row's box (which also selects the row) shows or hides that
// group, and "ALL"'s box all of them; "ALL" is ticked while all are shown.
TEST_F(ViewInputTest, GroupsWindowBoxesShowAndHideTheirGroups) {
  ASSERT_NO_FATAL_FAILURE(LoadReference("head_collar_box.obj"));
  Qv3DGroupsFrame* groups = OpenGroupsWindow();
  wxCheckListBox* list = groups->m_list;
  const std::vector<QvObjGroup*> rows = QvGroupsWithRows(m_view->m_reference);
  ASSERT_GE(rows.size(), 2u);
  ASSERT_TRUE(list->IsChecked(0));
  // The box of a row: at the list's left, at a height the list puts in it.
  const auto clickBox = [list](int row) {
    const wxSize size = list->GetClientSize();
    int y = -1;
    for (int at = 1; at < size.y && y < 0; ++at)
      if (list->HitTest(wxPoint(size.x / 2, at)) == row) y = at + 6;
    ASSERT_GE(y, 0) << "row " << row << " is not on the screen";
    const wxPoint screen = list->ClientToScreen(wxPoint(12, y));
    ASSERT_TRUE(QvXdo("mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y) +
                      " click 1"));
  };
  const auto shown = [&rows] {
    std::vector<int> v;
    for (QvObjGroup* g : rows) v.push_back(g->visible);
    return v;
  };
  const auto ticks = [list] {
    std::vector<int> v;
    for (unsigned k = 0; k < list->GetCount(); ++k) v.push_back(list->IsChecked(k) ? 1 : 0);
    return v;
  };
  const std::vector<int> all(rows.size(), 1), none(rows.size(), 0);
  std::vector<int> lastHidden = all;
  lastHidden.back() = 0;
  std::vector<int> ticksLastHidden(rows.size() + 1, 1);
  ticksLastHidden.front() = 0;
  ticksLastHidden.back() = 0;

  const int last = static_cast<int>(rows.size());
  struct Step {
    const char* what;
    int row;
    std::vector<int> shownAfter, ticksAfter;
  };
  std::vector<int> allTicks(rows.size() + 1, 1), noTicks(rows.size() + 1, 0);
  const std::vector<Step> steps = {
      {"untick the last group", last, lastHidden, ticksLastHidden},
      {"tick it again", last, all, allTicks},
      {"untick ALL", 0, none, noTicks},
      {"tick ALL", 0, all, allTicks},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Apart by more than the double-click time: two clicks on one box
    // would be a double click, which solos.
    QvWaitFor([] { return false; }, 700);
    ASSERT_NO_FATAL_FAILURE(clickBox(step.row));
    QvWaitFor([&] { return shown() == step.shownAfter && ticks() == step.ticksAfter; }, 3000);
    // Whatever the click sends after its first event is taken in too.
    QvWaitFor([] { return false; }, 300);
    EXPECT_EQ(shown(), step.shownAfter);
    EXPECT_EQ(ticks(), step.ticksAfter);
  }
}

TEST_F(ViewInputTest, WithoutAPenThePressureStaysAtOne) {
  m_view->InitTablet();
  EXPECT_EQ(m_view->m_tablet.m_tabletName, "NONE");
  EXPECT_EQ(m_view->m_tablet.m_tabletOn, 0);
  EXPECT_EQ(m_view->m_pressure, 1.0f);
  std::FILE* f = std::fopen(m_view->m_logPath.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string log;
  char buf[512];
  while (std::fgets(buf, sizeof buf, f)) log += buf;
  std::fclose(f);
  EXPECT_NE(log.find("No tablet found\n"), std::string::npos);
  // A press on the view keeps it at one.
  ASSERT_TRUE(QvXdo("mousemove " + Screen(50, 50) + " click 1"));
  ASSERT_TRUE(QvWaitFor([this] { return CountStarting("tool LUp") > 0; }));
  EXPECT_EQ(m_view->m_pressure, 1.0f);
}

TEST_F(ViewInputTest, HistoryWindowListsTheStepsAndFollowsUndo) {
  auto* history = new QV3DHistoryFrame(m_view, m_frame, 1102, "History", wxPoint(kWidth + 40, 0),
                                       wxSize(170, 290));
  ASSERT_EQ(history->m_list->GetCount(), 1u);
  EXPECT_EQ(history->m_list->GetString(0), "START");
  EXPECT_EQ(history->m_list->GetSelection(), 0);
  EXPECT_EQ(history->IsCurrentSaved(), 1);
  EXPECT_EQ(m_view->m_symPlanes.size(), 6u);
  history->AddEntry("one");
  history->AddEntry("two");
  ASSERT_EQ(history->m_list->GetCount(), 3u);
  EXPECT_EQ(history->m_list->GetSelection(), 2);
  EXPECT_EQ(history->IsCurrentSaved(), 0);
  history->Undo();
  EXPECT_EQ(history->m_list->GetSelection(), 1);
  history->AddEntry("three");  // drops "two"
  ASSERT_EQ(history->m_list->GetCount(), 3u);
  EXPECT_EQ(history->m_list->GetString(2), "three");
  // The close box hides the window (with no main frame to tell) and keeps
  // it for the next show.
  history->Show();
  QvLetEventsThrough();
  history->Close();
  QvLetEventsThrough();
  EXPECT_FALSE(history->IsShown());
  EXPECT_EQ(history->m_list->GetCount(), 3u);
}

// Two square handles straight ahead of the eye, the second nearer.
struct TwoHandles {
  void DrawForPicking() {
    const float depth[2] = {-0.5f, 0.5f};
    for (int h = 0; h < 2; ++h) {
      glLoadName(static_cast<GLuint>(h));
      glBegin(GL_QUADS);
      glVertex3f(-0.2f, -0.2f, depth[h]);
      glVertex3f(0.2f, -0.2f, depth[h]);
      glVertex3f(0.2f, 0.2f, depth[h]);
      glVertex3f(-0.2f, 0.2f, depth[h]);
      glEnd();
    }
  }
};

TEST_F(ViewInputTest, ManipulatorPickReturnsTheNearerHandle) {
  m_view->m_rotX = 0;
  m_view->m_rotY = 0;
  m_view->ResetView();  // the eye on +z: handle 1 is nearer
  TwoHandles handles;
  EXPECT_EQ(m_view->PickManipulator(handles, kWidth / 2, kHeight / 2, 8), 1);
  EXPECT_EQ(m_view->PickManipulator(handles, 5, 5, 8), -1);
  m_view->m_rotY = 180;  // from behind, handle 0 is nearer
  EXPECT_EQ(m_view->PickManipulator(handles, kWidth / 2, kHeight / 2, 8), 0);
}

TEST_F(ViewInputTest, ManipulatorHandlesArePickedByIndexUntilHidden) {
  m_view->m_rotX = 0;
  m_view->m_rotY = 0;
  m_view->ResetView();
  Manipulator::SetPainter(&QvManipulatorGLPainter());
  Manipulator handles;
  handles.m_scale = 0.2f;
  auto* disc = new WarpMoveManipulatorWidget("Pos");
  handles.AddWidget(disc);
  auto* axis = new MoveManipulatorWidget("moveY");
  axis->SetOrigin(0, 2, 0);  // scaled: from (0, 0.4, 0) to (0, 0.6, 0)
  axis->SetDirection(0, 1, 0);
  handles.AddWidget(axis);
  int ax = 0, ay = 0;
  m_view->ProjectPoint(QvVertex(0.0f, 0.5f, 0.0f), 0, ax, ay);

  EXPECT_EQ(m_view->PickManipulator(handles, kWidth / 2, kHeight / 2, 20), 0);
  const unsigned list = disc->m_displayList;
  EXPECT_NE(list, 0u);
  EXPECT_EQ(m_view->PickManipulator(handles, ax, ay, 20), 1);
  EXPECT_EQ(disc->m_displayList, list);  // made once
  EXPECT_EQ(m_view->PickManipulator(handles, 5, 5, 20), -1);
  handles.SetVisibleAll(0);
  EXPECT_EQ(m_view->PickManipulator(handles, kWidth / 2, kHeight / 2, 20), -1);
  Manipulator::SetPainter(nullptr);
}
