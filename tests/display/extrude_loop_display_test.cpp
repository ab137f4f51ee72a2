// Extrude and the edge-loop insertion in a real 3D view, driven with xdotool
// under xvfb, on a strip of three quads lying on a flat reference: a drag of
// Extrude's "moveY" handle adds one quad, a Ctrl double click in SimpleEdit
// selects an edge ring, and a Shift + Ctrl middle drag splits each quad of
// the ring in two. Each result is read back from the next backup file.
#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "app/QvFrameCore.h"
#include "app/commands/QvSelectionCommands.h"
#include "display/QvDisplayInput.h"
#include "display/QvFreshFolder.h"
#include "display/QvRecordingCanvasHost.h"
#include "tools/Extrude.h"
#include "tools/SimpleEdit.h"
#include "tools/gui/QvManipulatorDraw.h"
#include "tools/gui/QvToolDisplay.h"
#include "view/gui/Qv3DGLCanvas.h"  // GLEW first

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Element counts of a scene file.
struct Counts {
  int vertices = 0, edges = 0, faces = 0;
};

Counts CountElements(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  auto count = [&s](const std::string& tag) {
    int n = 0;
    for (size_t at = s.find(tag); at != std::string::npos; at = s.find(tag, at + 1)) ++n;
    return n;
  };
  return {count("<vertex "), count("<edge "), count("<face ")};
}

// The frame's headless half as the tools' host, with the window work a live
// view needs: the keyboard's modifier state, the view's manipulator pick and
// the ring and loop commands run straight on the view.
class LiveCore : public QvFrameCore {
 public:
  QvHeldKeys HeldModifierKeys() const override {
    QvHeldKeys keys;
    keys.alt = wxGetKeyState(WXK_ALT);
    keys.shift = wxGetKeyState(WXK_SHIFT);
    keys.ctrl = wxGetKeyState(WXK_CONTROL);
    return keys;
  }
  int PickManipulatorWith(const std::function<void()>& drawForPicking, int x, int y,
                          int size) override {
    return m_view ? m_view->PickManipulatorWith(drawForPicking, x, y, size) : -1;
  }
  int ExecuteCommand(std::string name) override {
    if (name == "select_ring") cmd_select_ring(this);
    if (name == "select_loop") cmd_select_loop(this);
    return 1;
  }
  Qv3DGLCanvas* m_view = nullptr;
};

class ExtrudeLoopDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    delete wxLog::SetActiveTarget(new wxLogStderr());
    m_dir = QvFreshFolder(std::string("qv_extrude_loop_") +
                          testing::UnitTest::GetInstance()->current_test_info()->name() + "_");
    ASSERT_FALSE(m_dir.empty());
    m_frame = new wxFrame(nullptr, wxID_ANY, "extrude under test", wxPoint(0, 0));
    m_frame->SetClientSize(kWidth, kHeight);
    m_view = new Qv3DGLCanvas(m_frame, kQvViewWindowId, wxDefaultPosition, wxSize(kWidth, kHeight));
    m_view->m_logPath = m_dir + "/log.txt";
    m_view->m_historyPath = m_dir + "/qv_history.cfg";
    m_view->m_countersPath = m_dir + "/qv_dynamic.cfg";
    m_view->StartLog();
    m_host = std::make_unique<QvRecordingCanvasHost>(*m_view);
    m_view->m_host = m_host.get();
    m_frame->Show();
    m_frame->Raise();
    for (int i = 0; i < 50 && !m_view->InitGL(); ++i) QvLetEventsThrough();
    ASSERT_TRUE(m_view->GLReady());
    ASSERT_EQ(m_view->InitGLExtensions(), 0);
    QvWaitFor([this] { return m_view->m_viewportWidth == kWidth; }, 2000);
    Manipulator::SetPainter(&QvManipulatorGLPainter());
    ASSERT_NO_FATAL_FAILURE(LoadFlatReference());
    BuildStrip();
    // The frame core runs the ring and loop commands on the view; the steps
    // still come here.
    m_core.SetScene(m_view);
    m_core.m_view = m_view;
    m_api = m_core.CreateHostFacade();
    m_view->m_host = m_host.get();
  }
  void TearDown() override {
    QvXdo("keyup ctrl keyup shift mouseup 1 mouseup 2");
    if (m_view) m_view->m_tool = nullptr;
    m_core.SetScene(nullptr);
    delete m_frame;
    QvLetEventsThrough();
  }

  // A flat square facing the camera, a little larger than the view shows.
  void LoadFlatReference() {
    const std::string path = m_dir + "/flat.obj";
    std::ofstream(path) << "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                           "vn 0 0 1\nf 1//1 2//1 3//1\nf 1//1 3//1 4//1\n";
    ASSERT_EQ(m_view->LoadReferenceMesh(path.c_str(), 1), 1);
    m_view->m_rotX = 0;
    m_view->m_rotY = 0;
    m_view->ResetView();
    m_view->Render();
    QvLetEventsThrough();
  }

  // Three quads in a row across the middle of the view, their corners
  // picked on the surface: top row t0..t3, bottom row b0..b3.
  void BuildStrip() {
    for (int row = 0; row < 2; ++row) {
      for (int i = 0; i < 4; ++i) {
        m_view->PickSurfaceUnderCursor(110 + 60 * i, row == 0 ? 120 : 180);
        ASSERT_TRUE(m_view->m_brushHitValid);
        m_view->AddVertexAtPick(0);
        (row == 0 ? m_top : m_bottom)[i] = m_view->m_numVertices - 1;
      }
    }
    for (int i = 0; i < 3; ++i) {
      m_view->AddEdge(m_top[i], m_top[i + 1], 0);
      m_view->AddEdge(m_bottom[i], m_bottom[i + 1], 0);
    }
    for (int i = 0; i < 4; ++i) m_view->AddEdge(m_bottom[i], m_top[i], 0);
    m_view->UpdateGeometry(0, 0);
    m_view->RebuildDisplayData();
    ASSERT_EQ(m_view->m_numFaces, 3);
    m_view->m_sceneFile = m_dir + "/strip.qvs";
  }

  // Writes the backup now, as the next idle event would, and counts it.
  Counts NextBackup() {
    m_view->m_modified = 1;
    m_view->QvScene::OnIdle();
    m_view->WaitForBackup();
    return CountElements(m_view->BackupFileName());
  }

  std::string Screen(int x, int y) const {
    const wxPoint p = m_view->ClientToScreen(wxPoint(x, y));
    return std::to_string(p.x) + " " + std::to_string(p.y);
  }
  wxPoint Pixel(const QvVertex& p) {
    int x = 0, y = 0;
    m_view->ProjectPoint(p, 0, x, y);
    return wxPoint(x, y);
  }
  QvVertex Lerp(int a, int b, float t) const {
    const QvVertex& p = m_view->m_vertices[static_cast<size_t>(a)];
    const QvVertex& q = m_view->m_vertices[static_cast<size_t>(b)];
    return QvVertex(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z));
  }
  void Shot(const std::string& name) {
    m_view->Render();
    QvLetEventsThrough();
    (void)std::system(
        ("timeout 30 import -window root " + m_dir + "/" + name + " 2>/dev/null").c_str());
  }

  std::string m_dir;
  wxFrame* m_frame = nullptr;
  Qv3DGLCanvas* m_view = nullptr;
  // Records the steps (the scene marks itself modified for the backup).
  std::unique_ptr<QvRecordingCanvasHost> m_host;
  LiveCore m_core;
  QvAPI* m_api = nullptr;
  int m_top[4] = {}, m_bottom[4] = {};
};

TEST_F(ExtrudeLoopDisplayTest, DraggingMoveYAddsOneQuad) {
  Extrude tool;
  tool.Create(m_api, "Extrude");
  QvInstallToolDisplay(tool);
  tool.Init();
  tool.Activate();
  m_view->m_tool = &tool;
  const Counts before = NextBackup();
  ASSERT_EQ(before.faces, 3);

  // Click the middle top edge: the manipulator appears on it.
  const wxPoint mid = Pixel(Lerp(m_top[1], m_top[2], 0.5f));
  ASSERT_TRUE(QvXdo("mousemove " + Screen(mid.x, mid.y) + " sleep 0.2 click 1"));
  ASSERT_TRUE(QvWaitFor([&tool] { return tool.m_shown == 1; }));
  ASSERT_TRUE(m_view->m_edges[static_cast<size_t>(tool.m_referenceEdge)].selected);
  Shot("extrude_selected.png");

  // The handles take their drawn size from the camera at the next move.
  ASSERT_TRUE(QvXdo("mousemove " + Screen(mid.x, mid.y - 3)));
  ASSERT_TRUE(QvWaitFor([&tool] { return tool.m_manipulator->m_viewScale > 1.0f; }));
  Shot("extrude_handles.png");
  // Grab "moveY" near its tip, clear of "moveZ", which points at the eye,
  // and pull it outward.
  float origin[3], side[3];
  tool.m_manipulator->m_matrix.GetTranslation(origin);
  tool.m_manipulator->m_matrix.GetYAxis(side);
  const float drawn = tool.m_manipulator->m_scale * tool.m_manipulator->m_viewScale;
  const QvVertex grab(origin[0] + side[0] * drawn * 0.85f, origin[1] + side[1] * drawn * 0.85f,
                      origin[2] + side[2] * drawn * 0.85f);
  const wxPoint g = Pixel(grab);
  std::string drag = "mousemove " + Screen(g.x, g.y) + " sleep 0.3 mousedown 1 sleep 0.2";
  for (int step = 1; step <= 6; ++step)
    drag += " mousemove " + Screen(g.x, g.y - 6 * step) + " sleep 0.05";
  drag += " mouseup 1";
  const size_t steps = m_host->steps.size();
  QvXdoWhileRunning(drag);
  ASSERT_TRUE(QvWaitFor([this, steps] { return m_host->steps.size() > steps; }));
  EXPECT_EQ(m_host->steps.back(), "extrude");
  Shot("extrude_dragged.png");
  const Counts after = NextBackup();
  EXPECT_EQ(after.faces - before.faces, 1);
  EXPECT_EQ(after.vertices - before.vertices, 2);
  EXPECT_EQ(after.edges - before.edges, 3);
}

TEST_F(ExtrudeLoopDisplayTest, RingByDoubleClickThenLoopByMiddleDrag) {
  SimpleEdit edit;
  edit.Create(m_api, "SimpleEdit");
  QvInstallToolDisplay(edit);
  edit.Init();
  edit.Activate();
  edit.m_selEdges = true;
  m_view->m_tool = &edit;
  const Counts before = NextBackup();

  // Ctrl + double click beside the middle of an upright edge: its ring.
  const QvVertex middle = Lerp(m_bottom[1], m_top[1], 0.5f);
  const wxPoint d = Pixel(middle);
  // The tool asks for the keys while it handles the events: Ctrl stays
  // down until it has.
  ASSERT_TRUE(QvXdo("mousemove " + Screen(d.x + 4, d.y) + " sleep 0.2 keydown ctrl"));
  ASSERT_TRUE(QvXdo("click --repeat 2 --delay 80 1"));
  auto selected = [this] {
    int n = 0;
    for (int e = 0; e < m_view->m_numEdges; ++e)
      n += m_view->m_edges[static_cast<size_t>(e)].selected;
    return n;
  };
  ASSERT_TRUE(QvWaitFor([&selected] { return selected() == 4; })) << selected();
  ASSERT_TRUE(QvXdo("keyup ctrl"));
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(
        m_view->m_edges[static_cast<size_t>(m_view->FindEdge(m_bottom[i], m_top[i]))].selected);
  Shot("loop_ring.png");

  // Shift + Ctrl + middle drag from near the lower end of that edge; the
  // release waits until the preview has been looked at (the file `seen`
  // says so, half a minute at most), and the keys stay down until the tool
  // has taken the release in.
  const wxPoint start = Pixel(Lerp(m_bottom[1], m_top[1], 0.15f));
  const wxPoint end = Pixel(Lerp(m_bottom[1], m_top[1], 0.3f));
  std::string drag = "mousemove " + Screen(start.x, start.y) +
                     " sleep 0.3 keydown shift keydown ctrl mousedown 2 sleep 0.2";
  for (int step = 1; step <= 4; ++step)
    drag += " mousemove " + Screen(start.x, start.y + (end.y - start.y) * step / 4) + " sleep 0.05";
  const std::string seen = m_dir + "/preview_seen";
  const size_t steps = m_host->steps.size();
  (void)std::system(("(timeout 10 xdotool " + drag +
                     " >/dev/null 2>&1; for i in $(seq 600); do [ -e " + seen +
                     " ] && break; sleep 0.05; done; timeout 10 xdotool mouseup 2 >/dev/null "
                     "2>&1) &")
                        .c_str());
  ASSERT_TRUE(QvWaitFor([&edit] { return edit.m_seedEdge >= 0 && edit.m_slideT > 0.25f; }));
  Shot("loop_preview.png");
  std::ofstream(seen) << "seen\n";
  ASSERT_TRUE(QvWaitFor([this, steps] { return m_host->steps.size() > steps; }));
  ASSERT_TRUE(QvXdo("keyup ctrl keyup shift"));
  EXPECT_EQ(m_host->steps.back(), "simpleedit connect faces");
  Shot("loop_split.png");
  const Counts after = NextBackup();
  EXPECT_EQ(after.faces - before.faces, 3);  // each quad of the ring in two
  EXPECT_EQ(after.vertices - before.vertices, 4);
  EXPECT_EQ(after.edges - before.edges, 4 + 3);
}

}  // namespace
