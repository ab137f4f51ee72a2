// The Brush and the Bridge in the real program window, driven with xdotool
// as a user would: one frame built as the program builds it, a flat square
// as the reference seen from straight above, and small meshes laid on it
// through the view's own surface pick. The relax hotkey and a left drag
// across a quad patch move its vertices with one "brush" step; a right drag
// of 300 pixels sets the panel's size to its maximum; the faces hotkey and a
// click in the gap between two strips add one quad; an edges-mode drag
// along a gap zips it; on a sphere with symmetry on, a faces-mode drag along
// the gap between two bent rows makes one quad a slot and its mirror.
// Screenshots are left in the build folder.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "app/gui/QorvaneFrmApp.h"
#include "app/gui/Qv3DFrame.h"
#include "display/QvDisplayInput.h"
#include "tools/Bridge.h"
#include "tools/Brush.h"
#include "tools/QvToolBox.h"
#include "tools/SimpleEdit.h"
#include "view/gui/Qv3DGLCanvas.h"

namespace fs = std::filesystem;

namespace {

void LetEventsThrough(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool HaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

std::string g_scratch;  // this run's own folder

// Runs xdotool in the background while this thread takes in the events, for
// at most `milliseconds`, or until the gesture has finished. What the events
// do may come later still: the caller waits for it.
void Gesture(const std::string& args, int milliseconds) {
  const std::string done = g_scratch + "/gesture_done";
  std::remove(done.c_str());
  const std::string command =
      "(timeout 20 xdotool " + args + " >/dev/null 2>&1; touch " + done + ") &";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end && !fs::exists(done)) LetEventsThrough(20);
  LetEventsThrough(300);
  std::remove(done.c_str());
}

class BrushBridgeDisplayTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/qv_brush_bridge_XXXXXX";
    s_scratch = mkdtemp(pattern);
    g_scratch = s_scratch;
    fs::create_directories(s_scratch + "/home");
    setenv("HOME", (s_scratch + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (s_scratch + "/data").c_str(), 1);
    QorvaneFrmApp::SetSourceDataFolder(QV_SOURCE_DIR "/Data");
    s_frame = new Qv3DFrame(nullptr, 1, kQvMainFrameId, "Qorvane", wxPoint(0, 0), wxSize(1000, 800),
                            wxDEFAULT_FRAME_STYLE);
    ASSERT_FALSE(s_frame->StartupFailed());
    s_frame->Show();
    ASSERT_TRUE(s_frame->StartGL());
    LetEventsThrough(500);
    // A flat square of 20 x 20 cells in the plane z = 0.
    const std::string obj = s_scratch + "/plane.obj";
    std::ofstream out(obj);
    const int n = 20;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        out << "v " << (-1.0 + 2.0 * i / n) << " " << (-1.0 + 2.0 * j / n) << " 0\n";
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const int a = j * (n + 1) + i + 1;
        out << "f " << a << " " << a + 1 << " " << a + n + 2 << " " << a + n + 1 << "\n";
      }
    out.close();
    ASSERT_EQ(s_frame->GetCanvas()->LoadReferenceMesh(obj.c_str(), 1), 1);
    s_plane = obj;
  }
  static void TearDownTestSuite() {
    if (s_frame) s_frame->Destroy();
    LetEventsThrough(300);
    s_frame = nullptr;
    std::error_code ec;
    fs::remove_all(s_scratch, ec);
  }

  void SetUp() override {
    if (!HaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    view = s_frame->GetCanvas();
    view->ClearScene();
    view->ResetView();
    view->m_rotX = 0.0;
    view->m_rotY = 0.0;
    view->Render();
    LetEventsThrough(300);
    cx = view->m_viewportWidth / 2;
    cy = view->m_viewportHeight / 2;
  }

  // Places a vertex at the surface under the pixel; -1 when it misses.
  int VertexAt(int x, int y) {
    view->PickSurfaceUnderCursor(x, y);
    if (!view->m_brushHitValid) return -1;
    view->AddVertexAtPick(0);
    return view->m_numVertices - 1;
  }
  // A rows x columns patch of vertices `step` pixels apart from (x0, y0),
  // joined into quads; indices by row.
  std::vector<int> Patch(int x0, int y0, int columns, int rows, int step) {
    std::vector<int> at;
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < columns; ++i) at.push_back(VertexAt(x0 + i * step, y0 + j * step));
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < columns; ++i) {
        if (i + 1 < columns) view->AddEdge(at[j * columns + i], at[j * columns + i + 1], 0);
        if (j + 1 < rows) view->AddEdge(at[j * columns + i], at[(j + 1) * columns + i], 0);
      }
    return at;
  }
  void Finish() {
    view->UpdateGeometry(0, 0);
    view->UpdateDisplay(2);
    view->Render();
    LetEventsThrough(200);
  }
  template <class T>
  T* Activate(const char* name) {
    s_frame->SetActiveTool(name);
    LetEventsThrough(500);
    return dynamic_cast<T*>(view->m_tool);
  }
  std::string Screen(int x, int y) const {
    const wxPoint p = view->ClientToScreen(wxPoint(x, y));
    return std::to_string(p.x) + " " + std::to_string(p.y);
  }
  // A key press on the view, focused first.
  void Key(const char* key) {
    view->SetFocus();
    LetEventsThrough(200);
    Gesture("mousemove " + Screen(5, 5) + " key " + key, 3000);
  }
  // A drag with a button along the points, a pause after each.
  void Drag(int button, const std::vector<std::pair<int, int>>& points) {
    std::string args = "mousemove " + Screen(points[0].first, points[0].second) + " sleep 0.2 " +
                       "mousedown " + std::to_string(button) + " sleep 0.2 ";
    for (size_t k = 1; k < points.size(); ++k)
      args += "mousemove " + Screen(points[k].first, points[k].second) + " sleep 0.05 ";
    args += "sleep 0.2 mouseup " + std::to_string(button);
    Gesture(args, 15000);
  }
  // Writes the backup of the scene now (as the idle handler would once the
  // scene is marked modified) and returns its text.
  std::string Backup() {
    if (view->m_modified.load() == 0) view->m_modified.store(1);
    view->QvScene::OnIdle();
    view->WaitForBackup();
    std::ifstream in(view->BackupFileName());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> StepsSince(int count) const {
    std::vector<std::string> names;
    for (int e = count; e < view->m_history.Count(); ++e) names.push_back(view->m_history.Name(e));
    return names;
  }
  void Shot(const std::string& name) {
    view->Render();
    LetEventsThrough(300);
    const std::string png = std::string(QV_BINARY_DIR) + "/" + name + ".png";
    EXPECT_EQ(std::system(("timeout 30 import -window root " + png).c_str()), 0);
  }

  static std::string s_scratch;
  static std::string s_plane;  // the flat square every test but one works on
  static Qv3DFrame* s_frame;
  Qv3DGLCanvas* view = nullptr;
  int cx = 0, cy = 0;
};

std::string BrushBridgeDisplayTest::s_scratch;
std::string BrushBridgeDisplayTest::s_plane;
Qv3DFrame* BrushBridgeDisplayTest::s_frame = nullptr;

TEST_F(BrushBridgeDisplayTest, RelaxDragAcrossAPatchMovesItsVerticesWithOneStep) {
  const std::vector<int> patch = Patch(cx - 60, cy - 60, 5, 5, 30);
  for (int v : patch) ASSERT_GE(v, 0);
  // The middle vertex out of line, for the relax to pull back.
  view->m_vertices[patch[12]].x +=
      0.5f * (view->m_vertices[patch[13]].x - view->m_vertices[patch[12]].x);
  Finish();
  Brush* brush = Activate<Brush>("Brush");
  ASSERT_NE(brush, nullptr);
  Key("r");
  EXPECT_TRUE(QvWaitFor([brush] { return brush->m_mode == 2; })) << brush->m_mode;
  const float before = view->m_vertices[patch[12]].x;
  const int steps = view->m_history.Count();
  const std::string backupBefore = Backup();
  std::vector<std::pair<int, int>> path;
  for (int x = cx - 80; x <= cx + 80; x += 10) path.emplace_back(x, cy);
  Drag(1, path);
  // The step comes with the release.
  EXPECT_TRUE(QvWaitFor([this, steps] { return view->m_history.Count() > steps; }));
  EXPECT_LT(std::fabs(view->m_vertices[patch[12]].x - view->m_vertices[patch[7]].x),
            std::fabs(before - view->m_vertices[patch[7]].x));
  EXPECT_EQ(StepsSince(steps), std::vector<std::string>({"brush"}));
  // The step marked the scene modified: the next backup holds the stroke.
  const std::string backupAfter = Backup();
  EXPECT_FALSE(backupAfter.empty());
  EXPECT_NE(backupAfter, backupBefore);
  // The circles where the pointer rests.
  Gesture("mousemove " + Screen(cx, cy), 2000);
  Shot("brush_relax");
}

TEST_F(BrushBridgeDisplayTest, RightDragOf300PixelsSetsTheSizeToItsMaximum) {
  Patch(cx - 30, cy - 30, 3, 3, 30);
  Finish();
  Brush* brush = Activate<Brush>("Brush");
  ASSERT_NE(brush, nullptr);
  brush->SetInt("brush_size", 100);
  std::vector<std::pair<int, int>> path;
  for (int dx = 0; dx <= 300; dx += 30) path.emplace_back(cx - 150 + dx, cy);
  Drag(3, path);
  QvWaitFor([brush] { return brush->GetInt("brush_size") == 250; });
  EXPECT_EQ(brush->GetInt("brush_size"), 250);
}

TEST_F(BrushBridgeDisplayTest, FacesClickInTheGapAddsOneQuadAndEdgesDragZipsTheGap) {
  // Two strips one quad high, 50 pixels apart, vertices 30 pixels apart.
  Patch(cx - 60, cy - 70, 5, 2, 30);
  Patch(cx - 60, cy + 10, 5, 2, 30);
  Finish();
  Bridge* bridge = Activate<Bridge>("Bridge");
  ASSERT_NE(bridge, nullptr);
  Key("f");
  EXPECT_TRUE(QvWaitFor([bridge] { return bridge->m_mode == 2; })) << bridge->m_mode;
  const int faces = view->m_numFaces;
  int steps = view->m_history.Count();
  // Preview, then the click, in the middle of the gap.
  const int gapY = cy - 15;
  Gesture("mousemove " + Screen(cx + 15, gapY) + " sleep 0.3 click 1", 4000);
  EXPECT_TRUE(QvWaitFor([this, steps] { return view->m_history.Count() > steps; }));
  EXPECT_EQ(view->m_numFaces, faces + 1);
  EXPECT_EQ(StepsSince(steps), std::vector<std::string>({"bridge"}));
  Shot("bridge_faces");

  Key("e");
  EXPECT_TRUE(QvWaitFor([bridge] { return bridge->m_mode == 1; })) << bridge->m_mode;
  const int edges = view->m_numEdges;
  steps = view->m_history.Count();
  std::vector<std::pair<int, int>> path;
  for (int x = cx - 75; x <= cx + 75; x += 5) path.emplace_back(x, gapY);
  Drag(1, path);
  EXPECT_TRUE(QvWaitFor([this, steps] { return view->m_history.Count() > steps; }));
  // Five pairs across the gap, two of them joined already by the quad.
  EXPECT_EQ(view->m_numEdges, edges + 3);
  EXPECT_EQ(StepsSince(steps), std::vector<std::string>({"bridge"}));
  Shot("bridge_zip");
}

// The program may take a click in only after the user has let go of Shift:
// the tool still gets the keys as they were at the click. Here the whole
// Shift click happens before this thread takes in any event.
TEST_F(BrushBridgeDisplayTest, AShiftClickTakenInAfterShiftWasLetGoAddsToTheSelection) {
  const std::vector<int> quad = Patch(cx - 60, cy - 60, 2, 2, 120);
  for (int v : quad) ASSERT_GE(v, 0);
  Finish();
  SimpleEdit* edit = Activate<SimpleEdit>("SimpleEdit");
  ASSERT_NE(edit, nullptr);
  edit->m_selVerts = false;
  edit->m_selEdges = true;
  const int top = view->FindEdge(quad[0], quad[1]);
  const int left = view->FindEdge(quad[0], quad[2]);
  const int right = view->FindEdge(quad[1], quad[3]);
  ASSERT_GE(top, 0);
  ASSERT_GE(left, 0);
  ASSERT_GE(right, 0);
  auto selected = [this](int e) { return view->m_edges[static_cast<size_t>(e)].selected != 0; };
  // The middles of the top and the left edge.
  Gesture("mousemove " + Screen(cx, cy - 60) + " sleep 0.2 click 1", 3000);
  ASSERT_TRUE(QvWaitFor([&] { return selected(top); }));
  ASSERT_TRUE(QvXdo("mousemove " + Screen(cx - 60, cy) + " keydown shift click 1 keyup shift"));
  EXPECT_TRUE(QvWaitFor([&] { return selected(left); }));
  EXPECT_TRUE(selected(top)) << "the Shift click replaced the selection";
  EXPECT_FALSE(selected(right));
}

TEST_F(BrushBridgeDisplayTest, FacesDragAlongBentRowsOnASphereWithSymmetryMakesOneQuadASlot) {
  // A sphere of 48 x 24 facets about the origin, seen from the front; the
  // flat square comes back whatever happens here.
  const std::string obj = s_scratch + "/sphere.obj";
  {
    std::ofstream out(obj);
    const int around = 48, down = 24;
    for (int j = 0; j <= down; ++j)
      for (int i = 0; i < around; ++i) {
        const double t = M_PI * j / down, p = 2 * M_PI * i / around;
        out << "v " << std::sin(t) * std::cos(p) << " " << std::cos(t) << " "
            << std::sin(t) * std::sin(p) << "\n";
      }
    for (int j = 0; j < down; ++j)
      for (int i = 0; i < around; ++i) {
        const int a = j * around + i + 1, b = j * around + (i + 1) % around + 1;
        out << "f " << a << " " << b << " " << b + around << " " << a + around << "\n";
      }
  }
  struct PlaneBack {
    Qv3DGLCanvas* view;
    ~PlaneBack() {
      view->m_symmetryOn = 0;
      view->ClearScene();
      view->LoadReferenceMesh(s_plane.c_str(), 1);
    }
  } back{view};
  ASSERT_EQ(view->LoadReferenceMesh(obj.c_str(), 1), 1);
  view->ResetView();
  view->m_rotX = 0.0;
  view->m_rotY = 0.0;
  view->Render();
  LetEventsThrough(300);
  const int plane = view->FindSymPlane("YZ");
  ASSERT_GE(plane, 0);
  view->ActivateSymPlane(plane);
  // The sphere's radius on the screen: the last pixel right of the middle
  // the surface pick hits.
  int radius = 0;
  for (int x = cx; x < view->m_viewportWidth; x += 2) {
    view->PickSurfaceUnderCursor(x, cy);
    if (!view->m_brushHitValid) break;
    radius = x - cx;
  }
  ASSERT_GT(radius, 100) << "the sphere is too small on the screen";
  // Two rows of five right of the plane, bending up towards the sphere's
  // rim, the gap between them a little wider than their spacing; each row
  // and its mirror image across x = 0 joined into chains.
  const int count = 5;
  const double spacing = 0.09 * radius, gap = 0.11 * radius;
  std::vector<int> a, b, ma, mb;
  auto place = [this](int x, int y, std::vector<int>& row, std::vector<int>& mirrored) {
    view->PickSurfaceUnderCursor(x, y);
    ASSERT_TRUE(view->m_brushHitValid) << x << "," << y;
    view->AddVertexAtPick(0);
    const QvVertex v = view->m_vertices[static_cast<size_t>(view->m_numVertices - 1)];
    row.push_back(view->m_numVertices - 1);
    QvVertex image(-v.x, v.y, v.z);
    image.nx = -v.nx, image.ny = v.ny, image.nz = v.nz;
    view->m_mirrorBrushHit = image;
    view->AddVertexAtMirrorPick(0);
    mirrored.push_back(view->m_numVertices - 1);
  };
  for (int i = 0; i < count; ++i) {
    const double t = (i - 0.5 * (count - 1)) / (count - 1);
    const int x = cx + static_cast<int>(0.2 * radius + i * spacing);
    const int y = cy + static_cast<int>(0.25 * radius * t * t);
    place(x, y + static_cast<int>(0.5 * gap), a, ma);
    place(x + static_cast<int>(0.1 * spacing), y - static_cast<int>(0.5 * gap), b, mb);
  }
  for (const std::vector<int>* row : {&a, &b, &ma, &mb})
    for (int i = 0; i + 1 < count; ++i) view->AddEdge((*row)[i], (*row)[i + 1], 0);
  Finish();
  view->m_symmetryOn = 1;
  Bridge* bridge = Activate<Bridge>("Bridge");
  ASSERT_NE(bridge, nullptr);
  Key("f");
  ASSERT_TRUE(QvWaitFor([bridge] { return bridge->m_mode == 2; })) << bridge->m_mode;
  const int steps = view->m_history.Count();

  // The drag: along the middles of the rungs, from a little before the
  // first to a little past the last, two pixels a motion.
  std::vector<std::pair<int, int>> rungs;
  for (int i = 0; i < count; ++i) {
    const QvVertex& p = view->m_vertices[static_cast<size_t>(a[i])];
    const QvVertex& q = view->m_vertices[static_cast<size_t>(b[i])];
    int x = 0, y = 0;
    view->ProjectPoint(QvVertex((p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2), 0, x, y);
    rungs.emplace_back(x, y);
  }
  const auto beyond = [](std::pair<int, int> end, std::pair<int, int> next) {
    return std::make_pair(end.first + (end.first - next.first) * 3 / 10,
                          end.second + (end.second - next.second) * 3 / 10);
  };
  rungs.insert(rungs.begin(), beyond(rungs[0], rungs[1]));
  rungs.push_back(beyond(rungs[count], rungs[count - 1]));
  std::vector<std::pair<int, int>> path;
  for (size_t k = 0; k + 1 < rungs.size(); ++k) {
    const auto [x0, y0] = rungs[k];
    const auto [x1, y1] = rungs[k + 1];
    const int n = std::max(1, std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 2);
    for (int s = 0; s < n; ++s) path.emplace_back(x0 + (x1 - x0) * s / n, y0 + (y1 - y0) * s / n);
  }
  path.push_back(rungs.back());
  Drag(1, path);
  EXPECT_TRUE(QvWaitFor([this, steps] { return view->m_history.Count() > steps; }));
  Shot("bridge_sphere_drag");

  // One quad a slot, two corners from each row, and the same mirrored.
  std::set<std::vector<int>> expected, made;
  for (const auto& [p, q] : {std::make_pair(&a, &b), std::make_pair(&ma, &mb)})
    for (int i = 0; i + 1 < count; ++i) {
      std::vector<int> c{(*p)[i], (*p)[i + 1], (*q)[i + 1], (*q)[i]};
      std::sort(c.begin(), c.end());
      expected.insert(c);
    }
  for (int f = 0; f < view->m_numFaces; ++f) {
    const QvFace& face = view->m_faces[static_cast<size_t>(f)];
    EXPECT_EQ(face.numVerts, 4) << "face " << f;
    std::vector<int> c(face.v, face.v + face.numVerts);
    std::sort(c.begin(), c.end());
    made.insert(c);
  }
  EXPECT_EQ(made, expected);
  for (int e = 0; e < view->m_numEdges; ++e)
    EXPECT_LE(view->m_edges[static_cast<size_t>(e)].faces.size(), 2u) << "edge " << e;
  EXPECT_EQ(StepsSince(steps), std::vector<std::string>({"bridge"}));
}

}  // namespace
