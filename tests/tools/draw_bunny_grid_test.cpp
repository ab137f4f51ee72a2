// Grids of strokes drawn with the Draw tool across the bunny as the program
// shows it. Strokes pressed and released off the model trace sections round
// the body; the sections of a grid cross each other on the front and on the
// back and close into a cage of quads. With only the lowest stroke pressed
// beside the outline, or with every stroke drawn on the model, the grid is
// one patch over the front.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/DrawSection.h"
#include "tools/draw_fixture.h"
#include "view/QvCamera.h"

namespace {

// The 3D view of the program's window at 1366 x 768.
constexpr int kViewWidth = 1276, kViewHeight = 650;

struct View {
  const char* name;
  double rotX, rotY;
};
const View kOpeningView{"opening view", 15.0, -45.0};
const View kFrontView{"front view", 0.0, 0.0};

// The Draw tool on the bunny as the program opens it: the reference read and
// fitted into the unit box, the view reset at the start-up field of view (20
// degrees) and then widened to the configuration's (35), the wheel turned at
// the configuration's zoom speed (6), the panel at its defaults (8 points,
// Snap 200, Merge 100).
class BunnyDraw : public DrawFixture {
 public:
  BunnyDraw(const View& view, int notches) {
    QvTestScene& s = fx.scene;
    s.ReleaseReference();
    s.m_octreeHalfWidth = 1.1f;
    loaded = s.LoadReferenceMesh((std::string(QV_SAMPLES_DIR) + "/bunny.obj").c_str(), 1) == 1;
    s.m_viewportWidth = kViewWidth;
    s.m_viewportHeight = kViewHeight;
    s.m_rotX = view.rotX;
    s.m_rotY = view.rotY;
    s.m_fov = 20.0f;
    s.ResetView();
    s.m_fov = 35.0f;
    s.m_zoomSpeed = 6.0f;
    QvCamera camera = s.Camera();
    camera.Wheel(120 * notches, s.m_zoomSpeed);
    s.SetCamera(camera);
    SetInt("numpoints", 8);
    SetInt("treshold", 200);
    SetInt("mergetreshold", 100);
    for (const char* name : {"numpoints", "treshold", "mergetreshold"}) tool->OnOptionChanged(name);
  }

  bool OnModel(int x, int y) {
    fx.scene.PickSurfaceUnderCursor(x, y);
    return fx.scene.m_brushHitValid != 0;
  }
  // How often the ray through window pixel (x, y) meets the surface.
  int SurfaceCrossings(int x, int y) {
    DrawSection trace;
    trace.m_view = &fx.scene;
    trace.CreateStabs(x, kViewHeight - y, x + 1, kViewHeight - y);
    return trace.m_stabs.empty() ? 0 : trace.m_stabs.front().Count();
  }
  // A left drag between window pixels, a pointer move every 5 pixels.
  void DragPixels(int x0, int y0, int x1, int y1) {
    const int steps = std::max(1, (std::abs(x1 - x0) + std::abs(y1 - y0)) / 5);
    fx.scene.m_buttonDown = 1;
    tool->OnLMouseDown(x0, y0);
    for (int k = 1; k <= steps; ++k)
      tool->OnMouseMove(x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps);
    fx.scene.m_buttonDown = 0;
    tool->OnLMouseUp(x1, y1);
  }

  bool loaded = false;
};

enum Strokes { kAllOff, kLowestOff, kAllOn };
const char* const kStrokeNames[] = {"every stroke off the model",
                                    "the lowest stroke pressed beside the outline",
                                    "every stroke on the model"};

// Where a grid stands in each view and zoom: its middle pixel. The grids
// span 120 pixels over the body, below the ears and above the feet.
struct Placement {
  const View* view;
  int notches;
  int x, y;
};
const Placement kPlacements[] = {
    {&kOpeningView, 0, 640, 410},
    {&kOpeningView, 3, 645, 405},
    {&kFrontView, 0, 650, 380},
    {&kFrontView, 3, 650, 380},
};
constexpr int kSpan = 100;
const int kShifts[][2] = {{-20, -20}, {-20, 0},  {-20, 20}, {0, -20}, {0, 0},
                          {0, 20},    {20, -20}, {20, 0},   {20, 20}};

// One end of a grid line drawn from off the model: from pixel (x, y) on the
// grid's edge outwards by (dx, dy) to the first pixel that shows no surface,
// then up to four pixels further while they show none either.
void OffEnd(BunnyDraw& d, int& x, int& y, int dx, int dy) {
  while (d.OnModel(x, y)) x += dx, y += dy;
  for (int k = 0; k < 4 && !d.OnModel(x + dx, y + dy); ++k) x += dx, y += dy;
}

// Draws the n x n grid: rows top to bottom, then columns left to right, `first` the
// top left crossing, `step` pixels apart. Lines drawn on the model start and end 10
// pixels beyond the outer crossings; lines from off the model reach beyond the outline.
void DrawGrid(BunnyDraw& d, Strokes strokes, int n, int left, int top, int step) {
  const int right = left + (n - 1) * step, bottom = top + (n - 1) * step;
  for (int i = 0; i < n; ++i) {
    int x0 = left, x1 = right;
    const int y = top + i * step;
    const bool off = strokes == kAllOff || (strokes == kLowestOff && i == n - 1);
    if (off) {
      int y0 = y, y1 = y;
      OffEnd(d, x0, y0, -1, 0);
      OffEnd(d, x1, y1, 1, 0);
    } else {
      x0 -= 10, x1 += 10;
      ASSERT_TRUE(d.OnModel(x0, y) && d.OnModel(x1, y)) << "row " << i;
    }
    d.DragPixels(x0, y, x1, y);
  }
  for (int j = 0; j < n; ++j) {
    int y0 = top, y1 = bottom;
    const int x = left + j * step;
    if (strokes == kAllOff) {
      int x0 = x, x1 = x;
      OffEnd(d, x0, y0, 0, -1);
      OffEnd(d, x1, y1, 0, 1);
    } else {
      y0 -= 10, y1 += 10;
      ASSERT_TRUE(d.OnModel(x, y0) && d.OnModel(x, y1)) << "column " << j;
    }
    d.DragPixels(x, y0, x, y1);
  }
}

struct Counts {
  int vertices = 0, edges = 0, faces = 0, quads = 0;
  int edgesNotInTwoFaces = 0;
};

Counts Count(QvTestScene& s) {
  Counts c;
  std::map<std::pair<int, int>, int> facesAt;
  for (int f = 0; f < s.m_numFaces; ++f) {
    if (s.IsFaceRemoved(f)) continue;
    const QvFace& face = s.m_faces[f];
    ++c.faces;
    if (face.numVerts == 4) ++c.quads;
    for (int k = 0; k < face.numVerts; ++k) {
      const int a = face.v[k], b = face.v[(k + 1) % face.numVerts];
      ++facesAt[{std::min(a, b), std::max(a, b)}];
    }
  }
  for (int v = 0; v < s.m_numVertices; ++v)
    if (!s.IsVertexRemoved(v)) ++c.vertices;
  for (int e = 0; e < s.m_numEdges; ++e) {
    if (s.IsEdgeRemoved(e)) continue;
    ++c.edges;
    const QvEdge& edge = s.m_edges[e];
    const auto at = facesAt.find({std::min(edge.v1, edge.v2), std::max(edge.v1, edge.v2)});
    if (at == facesAt.end() || at->second != 2) ++c.edgesNotInTwoFaces;
  }
  return c;
}

// Every grid of the sweep: n x n for n = 3 and 4, at every placement and
// shift, drawn as `strokes` says and evaluated.
void SweepGrids(Strokes strokes) {
  for (const Placement& at : kPlacements)
    for (int n : {3, 4})
      for (const auto& shift : kShifts) {
        SCOPED_TRACE(std::string(kStrokeNames[strokes]) + ", " + std::to_string(n) + " x " +
                     std::to_string(n) + ", " + at.view->name + " " + std::to_string(at.notches) +
                     " notches in, shifted " + std::to_string(shift[0]) + ", " +
                     std::to_string(shift[1]));
        BunnyDraw d(*at.view, at.notches);
        ASSERT_TRUE(d.loaded);
        const int step = kSpan / (n - 1);
        const int left = at.x + shift[0] - kSpan / 2, top = at.y + shift[1] - kSpan / 2;
        if (strokes == kAllOff) {
          // Each crossing of the grid is where two sections meet, once on
          // the front and once on the back.
          for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
              ASSERT_EQ(d.SurfaceCrossings(left + j * step, top + i * step), 2) << i << " " << j;
        }
        DrawGrid(d, strokes, n, left, top, step);
        if (::testing::Test::HasFatalFailure()) return;
        // Each line made one stroke: a section round the body where it was
        // pressed off the model.
        ASSERT_EQ(d.tool->m_strokes.GetCount(), 2 * n);
        int sections = 0;
        for (int i = 0; i < 2 * n; ++i) sections += d.tool->m_strokes.GetLine(i)->IsClosed();
        EXPECT_EQ(sections, strokes == kAllOff ? 2 * n : (strokes == kLowestOff ? 1 : 0));
        d.tool->OnOptionChanged("evaluate");
        const Counts c = Count(d.fx.scene);
        if (strokes == kAllOff) {
          // A closed cage of quads: a vertex where each row crosses each
          // column on the front and on the back.
          EXPECT_EQ(c.vertices, 2 * n * n);
          EXPECT_EQ(c.quads, c.faces);
          EXPECT_EQ(c.edgesNotInTwoFaces, 0);
          EXPECT_EQ(c.vertices - c.edges + c.faces, 2);
        } else {
          // One patch over the front: nothing joined round the back.
          EXPECT_EQ(c.vertices, n * n);
          EXPECT_EQ(c.edges, 2 * n * (n - 1));
          EXPECT_EQ(c.faces, (n - 1) * (n - 1));
          EXPECT_EQ(c.quads, c.faces);
        }
      }
}

TEST(DrawBunnyGrid, SectionsPressedOffTheModelCloseIntoACage) { SweepGrids(kAllOff); }

TEST(DrawBunnyGrid, ASectionAcrossStrokesOnTheFrontStaysOpenRoundTheBack) {
  SweepGrids(kLowestOff);
}

TEST(DrawBunnyGrid, StrokesOnTheModelMakeOnePatch) { SweepGrids(kAllOn); }

}  // namespace
