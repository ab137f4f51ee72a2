// SimpleEdit's marquees: the shapes on projected pixels, the modifier table,
// symmetric partners, the back-face rule, the replace clearing and its undo
// step, and the brush that changes an element once per stroke.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixtures/QvToolFixture.h"
#include "tools/SimpleEdit.h"
#include "view/QvDisplayData.h"

namespace {

// The unit quad a b c d (0.2 .. 0.6) at z = 0 seen from +z, a lone vertex e
// at (0.9, 0.9), every element type taking part.
class SimpleEditMarqueeTest : public ::testing::Test {
 protected:
  // The options have to exist before Adopt, Init and Activate, because Activate copies their
  // values into the tool's members. The mesh comes after that, and the recorded steps are cleared
  // last, so a test that counts undo steps starts from zero and doesn't see those of the setup.
  void SetUp() override {
    for (const char* c : {"backfaces", "soft", "symtrans", "transform", "negscale", "excludesym"})
      fx.options.AddCheck(c, false);
    for (const char* c : {"selverts", "seledges", "selfaces", "symselect"})
      fx.options.AddCheck(c, true);
    fx.options.AddSpin("softsize", 50, 1, 1000);
    fx.options.AddSpin("brushsize", 12, 1, 200);
    for (const char* r : {"selmode_rect", "selmode_circle", "selmode_lasso", "selmode_brush"})
      fx.options.AddRadio(r, "marquee", std::string(r) == "selmode_rect");
    edit = fx.Adopt(new SimpleEdit, "SimpleEdit");
    edit->Init();
    edit->Activate();
    a = s().AddVertexAt(0.2f, 0.2f, 0), b = s().AddVertexAt(0.6f, 0.2f, 0);
    c = s().AddVertexAt(0.6f, 0.6f, 0), d = s().AddVertexAt(0.2f, 0.6f, 0);
    s().AddPath({a, b, c, d}, true);
    e = s().AddVertexAt(0.9f, 0.9f, 0);
    Refresh();
    ab = s().FindEdge(a, b);
    s().recorder.steps.clear();
  }
  QvTestScene& s() { return fx.scene; }
  // Run after adding vertices or paths: UpdateGeometry makes the faces from the new edges, and
  // QvBuildDisplayData sets flags on the scene's elements as it goes. That effect on the scene is
  // what the tests need, so the display data itself is dropped.
  void Refresh() {
    s().UpdateGeometry(0, 0);
    QvDisplayData data;
    QvBuildDisplayData(s(), s().GetActiveGroup(), data);
  }
  // The pixel a marquee tests for a world point (truncated toward zero).
  void Pixel(float x, float y, int& px, int& py) {
    s().ProjectVertices(1);
    s().ProjectPoint(QvVertex(x, y, 0.0f), 1, px, py);
  }
  void VertexPixel(int v, int& px, int& py) {
    s().ProjectVertices(1);
    // The cast cuts the fraction off just as the marquee does, so 412.9 becomes 412. Rounding here
    // would put the expected pixel one off and break the border tests.
    px = static_cast<int>(s().m_vertices[v].screenX);
    py = static_cast<int>(s().m_vertices[v].screenY);
  }
  // A rectangle of window pixels with the vertex's pixel strictly inside.
  void RectAround(int v, int margin = 3) {
    int px, py;
    VertexPixel(v, px, py);
    // The rectangle test is strict, so a margin of 3 around pixel 100 gives 97 to 103 and catches
    // pixels 98 to 102.
    Rect(px - margin, py - margin, px + margin, py + margin);
  }
  // Writes the corners straight into the tool and runs the selection without mouse events. Shift
  // is handed over as the argument, while Ctrl is not, so a test sets keys.ctrl before calling
  // this. SelectRect may swap the corners it is given.
  void Rect(int x0, int y0, int x1, int y1) {
    edit->m_marqueeStartX = x0, edit->m_marqueeStartY = y0;
    edit->m_marqueeX = x1, edit->m_marqueeY = y1;
    edit->SelectRect(keys.shift ? 1 : 0);
  }
  // Empties all three kinds of selection first, so an edge or face left by an earlier case can't
  // leak into the next one. Select({}) therefore means nothing selected.
  void Select(std::vector<int> vertices) {
    s().ClearVertexSelection();
    s().ClearEdgeSelection();
    s().ClearFaceSelection();
    for (int v : vertices) s().SetVertexSelected(v, 1);
  }
  // The indices come out in ascending order, so the expected lists have to be written in that
  // order too.
  std::vector<int> SelectedVertices() {
    std::vector<int> out;
    for (int i = 0; i < s().m_numVertices; ++i)
      if (s().m_vertices[i].selected) out.push_back(i);
    return out;
  }
  // Mouse events at the pixel of world point (x, y).
  void Press(float x, float y) {
    int px, py;
    Pixel(x, y, px, py);
    // The tool is called directly here, so the scene's button state is set by hand before the
    // event. Release clears it before OnLMouseUp in the same way.
    s().m_buttonDown = 1;
    edit->OnLMouseDown(px, py);
  }
  void Move(float x, float y) {
    int px, py;
    Pixel(x, y, px, py);
    edit->OnMouseMove(px, py);
  }
  void Release(float x, float y) {
    int px, py;
    Pixel(x, y, px, py);
    s().m_buttonDown = 0;
    edit->OnLMouseUp(px, py);
  }

  QvToolFixture fx;
  SimpleEdit* edit = nullptr;
  // Refers into fx and so is declared after it. Setting keys.shift or keys.ctrl changes what the
  // host reports as held until the test sets it back.
  QvHeldKeys& keys = fx.host.keys;
  int a = -1, b = -1, c = -1, d = -1, e = -1, ab = -1;
};

TEST_F(SimpleEditMarqueeTest, RectangleBorderIsOutsideAndCornersAreOrdered) {
  int px, py;
  VertexPixel(a, px, py);
  Rect(px, py - 5, px + 5, py + 5);  // a on the left border
  EXPECT_TRUE(SelectedVertices().empty());
  // With a at pixel (100, 200) the corners go in as (105, 205) and (99, 195). SelectRect orders
  // them and writes them back, so the start becomes (99, 195) and the end (105, 205), and 99 < 100
  // < 105 puts a inside. In the call before, the left side was 100 itself, and 100 < 100 fails.
  Rect(px + 5, py + 5, px - 1, py - 5);  // reversed corners, a just inside
  EXPECT_EQ(SelectedVertices(), std::vector<int>{a});
  EXPECT_EQ(edit->m_marqueeStartX, px - 1);
  EXPECT_EQ(edit->m_marqueeStartY, py - 5);
  EXPECT_EQ(edit->m_marqueeX, px + 5);
  EXPECT_EQ(edit->m_marqueeY, py + 5);
}

TEST_F(SimpleEditMarqueeTest, CircleTakesAVertexAtTheRadiusButNotAnEdgeEnd) {
  int bx, by, ax, ay;
  VertexPixel(b, bx, by);
  VertexPixel(a, ax, ay);
  edit->m_marqueeStartX = bx, edit->m_marqueeStartY = by;
  edit->m_marqueeX = ax, edit->m_marqueeY = ay;  // the radius reaches a exactly
  // The start point is the centre and the current point sets the radius, here exactly the distance
  // from b to a. A vertex at that distance still counts, but an edge needs both ends strictly
  // nearer, so a is selected while ab is not, although its other end is the centre.
  edit->SelectCircle(0);
  EXPECT_EQ(s().m_vertices[a].selected, 1);
  EXPECT_EQ(s().m_vertices[b].selected, 1);
  EXPECT_EQ(s().m_edges[ab].selected, 0);
}

TEST_F(SimpleEditMarqueeTest, LassoNeedsSixPoints) {
  int px, py;
  VertexPixel(a, px, py);
  // Lasso points count y upward from the bottom of the viewport, while window pixels count
  // downward. In a viewport 600 high, pixel row 200 is stored as 400, hence the h - y in each
  // AddPoint.
  const int h = s().m_viewportHeight;
  edit->m_lasso.AddLine(2.0f, 3, nullptr);
  const int ring[6][2] = {{-6, -6}, {6, -6}, {8, 0}, {6, 6}, {-6, 6}, {-8, 0}};
  for (int i = 0; i < 5; ++i)
    edit->m_lasso.AddPoint(static_cast<float>(px + ring[i][0]),
                           static_cast<float>(h - (py + ring[i][1])), 0, 0, 0, 1, 1, 1, 1, 0,
                           nullptr);
  // The first five points, closed back to the first, already surround a: the closing side runs
  // down x = -6. So it is the number of points that makes the lasso refuse here, not its shape.
  EXPECT_FALSE(edit->PointInLasso(px, py));
  edit->SelectLasso(0);
  EXPECT_TRUE(SelectedVertices().empty());
  edit->m_lasso.AddPoint(static_cast<float>(px + ring[5][0]),
                         static_cast<float>(h - (py + ring[5][1])), 0, 0, 0, 1, 1, 1, 1, 0,
                         nullptr);
  EXPECT_TRUE(edit->PointInLasso(px, py));
  EXPECT_FALSE(edit->PointInLasso(px + 20, py));
  edit->SelectLasso(0);
  EXPECT_EQ(SelectedVertices(), std::vector<int>{a});
}

TEST_F(SimpleEditMarqueeTest, BackFacingElementsAreLeftAlone) {
  int px, py;
  VertexPixel(a, px, py);
  QvVertex ray;
  // The viewing ray through a's own pixel. The last case builds its normal from it: (ray.y,
  // -ray.x, 0) gives ray.x * ray.y - ray.y * ray.x, which is 0.
  s().PixelRayDirection(px, py, ray);
  struct Case {
    const char* name;
    float nx, ny, nz;
    bool backfaces;
    int selected;
  };
  const Case cases[] = {
      {"facing the viewer", 0, 0, 1, false, 1},
      {"facing away", 0, 0, -1, false, 0},
      {"facing away, back faces allowed", 0, 0, -1, true, 1},
      {"product exactly 0 faces the viewer", ray.y, -ray.x, 0, false, 1},
  };
  for (const Case& k : cases) {
    Select({});
    QvVertex& v = s().m_vertices[a];
    v.nx = k.nx, v.ny = k.ny, v.nz = k.nz;
    // Checks that the edge-on case really has a product of exactly 0. A tiny rounding remainder of
    // either sign would turn it into a plain front or back case and prove nothing about the limit.
    ASSERT_FALSE(k.nz == 0 && QvVertex::Dot(ray, QvVertex(k.nx, k.ny, k.nz)) != 0.0f) << k.name;
    edit->m_backfaces = k.backfaces;
    RectAround(a);
    EXPECT_EQ(s().m_vertices[a].selected, k.selected) << k.name;
  }
  // A selected back-facing vertex is not cleared by a plain marquee either.
  edit->m_backfaces = false;
  s().m_vertices[a].nz = -1, s().m_vertices[a].nx = s().m_vertices[a].ny = 0;
  Select({a});
  RectAround(e);
  EXPECT_EQ(SelectedVertices(), (std::vector<int>{a, e}));
}

TEST_F(SimpleEditMarqueeTest, AnEdgeNeedsBothEndsFacing) {
  int ax, ay, bx, by;
  VertexPixel(a, ax, ay);
  VertexPixel(b, bx, by);
  // Turns only b away while the rectangle covers both ends. The edge then fails through b alone;
  // once b faces the viewer again, the same rectangle takes it.
  s().m_vertices[b].nz = -1;
  Rect(ax - 3, ay - 3, bx + 3, by + 3);
  EXPECT_EQ(s().m_vertices[a].selected, 1);
  EXPECT_EQ(s().m_vertices[b].selected, 0);
  EXPECT_EQ(s().m_edges[ab].selected, 0);
  s().m_vertices[b].nz = 1;
  Rect(ax - 3, ay - 3, bx + 3, by + 3);
  EXPECT_EQ(s().m_edges[ab].selected, 1);
}

TEST_F(SimpleEditMarqueeTest, ModifierTable) {
  struct Case {
    const char* name;
    bool before, shift, ctrl;
    int after;
  };
  const Case cases[] = {
      {"plain selects", false, false, false, 1},   {"shift toggles on", false, true, false, 1},
      {"shift toggles off", true, true, false, 0}, {"shift+ctrl keeps", true, true, true, 1},
      {"shift+ctrl adds", false, true, true, 1},   {"ctrl deselects", true, false, true, 0},
  };
  for (const Case& k : cases) {
    // The lone vertex e starts out selected in every case and lies outside the rectangle, so each
    // row also shows whether the marquee cleared its surroundings.
    Select(k.before ? std::vector<int>{a, e} : std::vector<int>{e});
    keys.shift = k.shift, keys.ctrl = k.ctrl;
    RectAround(a);
    EXPECT_EQ(s().m_vertices[a].selected, k.after) << k.name;
    // Only the plain marquee clears what lies outside.
    EXPECT_EQ(s().m_vertices[e].selected, k.shift || k.ctrl ? 1 : 0) << k.name;
  }
}

TEST_F(SimpleEditMarqueeTest, PartnersAreSelectedButNeverDeselected) {
  // A plane through the origin with its normal along x, so the partner of a at (0.2, 0.2) is the
  // new vertex at (-0.2, 0.2). That lies far outside the rectangle around a and can only be
  // selected as a partner.
  s().AddSymmetryPlane(0, 0, 0, 1, 0, 0, "x", 1, 0);
  s().ActivateSymPlaneByName("x");
  s().m_symmetryOn = 1;
  const int ma = s().AddVertexAt(-0.2f, 0.2f, 0);
  Refresh();
  RectAround(a);
  EXPECT_EQ(SelectedVertices(), (std::vector<int>{a, ma}));
  keys.ctrl = true;
  // With Ctrl the marquee takes a out of the selection but does not pass this on to the partner,
  // which leaves ma selected by itself.
  RectAround(a);
  EXPECT_EQ(SelectedVertices(), std::vector<int>{ma});
  keys.ctrl = false;
  edit->m_symSelect = false;
  Select({});
  RectAround(a);
  EXPECT_EQ(SelectedVertices(), std::vector<int>{a});
}

TEST_F(SimpleEditMarqueeTest, FacesAreLeftAloneWhileTheMeshIsHidden) {
  ASSERT_EQ(s().m_numFaces, 1);
  int px, py;
  VertexPixel(c, px, py);
  s().SetFaceSelected(0, 1);
  s().m_viewMesh = 0;
  // Covers the whole window, so nothing is missed for lying outside. The vertices react as usual,
  // and the face keeps its state as long as m_viewMesh is 0; the same rectangle with Ctrl
  // deselects it once the mesh is shown.
  Rect(0, 0, s().m_viewportWidth, s().m_viewportHeight);
  EXPECT_EQ(s().m_faces[0].selected, 1);
  EXPECT_EQ(s().m_vertices[a].selected, 1);
  s().m_viewMesh = 1;
  keys.ctrl = true;
  Rect(0, 0, s().m_viewportWidth, s().m_viewportHeight);
  EXPECT_EQ(s().m_faces[0].selected, 0);
}

TEST_F(SimpleEditMarqueeTest, OnlyACatchRecordsAStep) {
  Select({a, b});
  int px, py;
  Pixel(-0.7f, -0.7f, px, py);
  // Deselecting a and b alone brings no undo step. The step hangs on an element being caught, as
  // the rectangle around a then shows.
  Rect(px - 3, py - 3, px + 3, py + 3);  // nothing inside; the clearing deselects
  EXPECT_TRUE(SelectedVertices().empty());
  EXPECT_TRUE(s().recorder.steps.empty());
  RectAround(a);
  ASSERT_EQ(s().recorder.steps.size(), 1u);
  EXPECT_EQ(s().recorder.steps[0], "change selection");
}

TEST_F(SimpleEditMarqueeTest, DragAndReleaseRunTheMarqueeOfTheMode) {
  Press(0.1f, 0.1f);
  // The first motion after the press turns the marquee on. The rectangle from (0.1, 0.1) to (0.4,
  // 0.3) holds a at (0.2, 0.2), while b at x = 0.6 and d at y = 0.6 stay outside.
  Move(0.4f, 0.3f);
  EXPECT_TRUE(edit->m_marqueeActive);
  Release(0.4f, 0.3f);
  EXPECT_FALSE(edit->m_marqueeActive);
  EXPECT_EQ(SelectedVertices(), std::vector<int>{a});
  EXPECT_EQ(s().recorder.steps.back(), "change selection");
  // The lasso's motions make its line; the release clears it.
  edit->SetBool("selmode_lasso", true);
  Press(0.1f, 0.1f);
  const float path[6][2] = {{0.3f, 0.1f}, {0.75f, 0.1f}, {0.75f, 0.3f},
                            {0.5f, 0.3f}, {0.1f, 0.3f},  {0.1f, 0.15f}};
  // Each motion adds one point and the press adds none, so six motions give exactly the six points
  // a lasso needs. The outline spans 0.1 to 0.75 by 0.1 to 0.3, around a and b but below c and d.
  for (const auto& p : path) Move(p[0], p[1]);
  EXPECT_EQ(edit->m_lasso.GetCurrentLine()->points.size(), 6u);
  Release(0.1f, 0.15f);
  EXPECT_EQ(SelectedVertices(), (std::vector<int>{a, b}));
  EXPECT_EQ(edit->m_lasso.GetCount(), 0);
}

TEST_F(SimpleEditMarqueeTest, BrushChangesAnElementOncePerStroke) {
  edit->SetBool("selmode_brush", true);
  keys.shift = true;
  Press(-0.7f, -0.7f);
  for (int pass = 0; pass < 3; ++pass) {
    Move(0.2f, 0.2f);   // over a
    Move(-0.5f, 0.2f);  // away
  }
  // m_brushHit tells of the latest motion only, so the undo step can't be decided from it: here it
  // is 0 although the stroke selected a.
  EXPECT_EQ(edit->m_brushHit, 0);  // the last motion found nothing
  Release(-0.5f, 0.2f);
  EXPECT_EQ(SelectedVertices(), std::vector<int>{a});
  // The step follows what the stroke changed, not its last motion.
  ASSERT_EQ(s().recorder.steps.size(), 1u);
  EXPECT_EQ(s().recorder.steps[0], "brush selection");
  // A stroke that changes nothing records nothing.
  keys.ctrl = true;  // Shift+Ctrl: adds, and a is already selected
  s().recorder.steps.clear();
  Press(-0.7f, 0.7f);
  Move(0.2f, 0.2f);
  Release(0.2f, 0.2f);
  EXPECT_EQ(SelectedVertices(), std::vector<int>{a});
  EXPECT_TRUE(s().recorder.steps.empty());
}

TEST_F(SimpleEditMarqueeTest, BrushPressOffTheReferenceRecordsItsDeselection) {
  edit->SetBool("selmode_brush", true);
  Select({a});
  Press(5.0f, 5.0f);  // off the reference: no pick, a plain press deselects
  Release(5.0f, 5.0f);
  EXPECT_TRUE(SelectedVertices().empty());
  ASSERT_FALSE(s().recorder.steps.empty());
  // The press records its deselection under its own name, separate from the "brush selection" step
  // of a stroke.
  EXPECT_EQ(s().recorder.steps[0], "deselect all");
}

}  // namespace

namespace {

// A 10 x 10 quad grid over -0.9 .. 0.9, mirrored across x = 0, and the
// marquees checked element by element against the single-element answers
// (PointInLasso, FindMirrorElement).
class SimpleEditMarqueeGridTest : public SimpleEditMarqueeTest {
 protected:
  void SetUp() override {
    SimpleEditMarqueeTest::SetUp();
    // Drops the quad of the base class, so a to e and ab still hold old numbers that now mean
    // other elements or none. Tests on the grid must not use them.
    s().ClearScene();
    BuildQuadGrid(s(), 10, 10);
    for (int i = 0; i < s().m_numVertices; ++i) {
      QvVertex& v = s().m_vertices[i];
      // Grid coordinates run from 0 to 10, so 0 becomes -0.9, 5 becomes 0 and 10 becomes 0.9. The
      // face centres are stored separately and need the same mapping, or they would stay where the
      // unscaled grid had them.
      v.x = v.x * 0.18f - 0.9f, v.y = v.y * 0.18f - 0.9f;
    }
    for (int i = 0; i < s().m_numFaces; ++i) {
      QvFace& f = s().m_faces[i];
      f.cx = f.cx * 0.18f - 0.9f, f.cy = f.cy * 0.18f - 0.9f;
    }
    s().TouchGeometry();  // positions written directly
    QvDisplayData data;
    QvBuildDisplayData(s(), s().GetActiveGroup(), data);
    s().AddSymmetryPlane(0, 0, 0, 1, 0, 0, "x", 1, 0);
    s().ActivateSymPlaneByName("x");
  }
};

TEST_F(SimpleEditMarqueeGridTest, LassoAgreesWithThePointTest) {
  // A jagged star around the middle, with horizontal and vertical sides.
  int cx, cy;
  Pixel(0.1f, 0.05f, cx, cy);
  const int h = s().m_viewportHeight;
  edit->m_lasso.AddLine(2.0f, 3, nullptr);
  for (int k = 0; k < 24; ++k) {
    // Even corners reach out and odd ones stay in: the radii start 200, 107, 234, 90. Corners are
    // rounded to whole pixels, as the tested positions are, so vertices can fall exactly on a
    // corner or side.
    const float r = (k % 2 ? 90.0f : 200.0f) + (k % 3) * 17.0f;
    const float a = k * 6.2831853f / 24.0f;
    const float x = std::round(cx + r * std::cos(a)), y = std::round(cy + r * std::sin(a));
    edit->m_lasso.AddPoint(x, static_cast<float>(h) - y, 0, 0, 0, 1, 1, 1, 1, 0, nullptr);
    // An extra corner 40 pixels to the right in the same row makes a side that is exactly
    // horizontal.
    if (k == 5)
      edit->m_lasso.AddPoint(x + 40, static_cast<float>(h) - y, 0, 0, 0, 1, 1, 1, 1, 0, nullptr);
  }
  edit->m_selEdges = edit->m_selFaces = false;
  edit->SelectLasso(0);
  int inside = 0;
  for (int i = 0; i < s().m_numVertices; ++i) {
    const QvVertex& v = s().m_vertices[i];
    const bool expected =
        edit->PointInLasso(static_cast<int>(v.screenX), static_cast<int>(v.screenY));
    EXPECT_EQ(v.selected, expected ? 1 : 0) << i;
    inside += expected;
  }
  // Of the 121 vertices more than 5 must be inside and more than 5 outside, so a lasso that takes
  // everything or nothing can't pass.
  EXPECT_GT(inside, 5);
  EXPECT_LT(inside, s().m_numVertices - 5);
}

TEST_F(SimpleEditMarqueeGridTest, PartnersAgreeWithTheMirrorSearch) {
  s().m_symmetryOn = 1;
  int x0, y0, x1, y1;
  Pixel(0.7f, 0.4f, x1, y1);
  Pixel(0.15f, -0.5f, x0, y0);
  // The rectangle lies wholly on the right of the plane, so partners are outside it. It holds the
  // columns x = 0.18, 0.36 and 0.54 and five rows from -0.36 to 0.36, which makes 15 vertices. The
  // lambda below reads the corners from the tool and relies on SelectRect having ordered them.
  Rect(x0, y0, x1, y1);
  auto in = [&](float sx, float sy) {
    const int x = static_cast<int>(sx), y = static_cast<int>(sy);
    return edit->m_marqueeStartX < x && x < edit->m_marqueeX && edit->m_marqueeStartY < y &&
           y < edit->m_marqueeY;
  };
  // What the marquee must select: the elements inside and their partners.
  auto expect = [&](int type, int count, auto inside, auto selected) {
    std::vector<int> want(static_cast<size_t>(count), 0);
    int caught = 0;
    for (int i = 0; i < count; ++i) {
      if (!inside(i)) continue;
      ++caught;
      want[i] = 1;
      // A result of -1 means no partner, which includes an element that is its own mirror image.
      // Since every element is compared afterwards, one selected without reason fails just like
      // one left out.
      const int m = edit->FindMirrorElement(i, type);
      if (m >= 0) want[m] = 1;
    }
    EXPECT_GT(caught, 4) << type;
    for (int i = 0; i < count; ++i) EXPECT_EQ(selected(i), want[i]) << type << " " << i;
  };
  const QvVertex* v = s().m_vertices.data();
  expect(
      1, s().m_numVertices, [&](int i) { return in(v[i].screenX, v[i].screenY); },
      [&](int i) { return v[i].selected; });
  expect(
      2, s().m_numEdges,
      [&](int i) {
        const QvEdge& e = s().m_edges[i];
        // An edge is inside only when both ends are, so those crossing the border of the rectangle
        // are expected to stay unselected.
        return in(v[e.v1].screenX, v[e.v1].screenY) && in(v[e.v2].screenX, v[e.v2].screenY);
      },
      [&](int i) { return s().m_edges[i].selected; });
  expect(
      3, s().m_numFaces, [&](int i) { return in(s().m_faces[i].screenX, s().m_faces[i].screenY); },
      [&](int i) { return s().m_faces[i].selected; });
}

TEST_F(SimpleEditMarqueeGridTest, SymmetricBrushChangesAPairOncePerStroke) {
  // A vertex on each side of the plane, both under the brush: Shift toggles
  // each once, however often the stroke passes.
  s().m_symmetryOn = 1;
  edit->SetBool("selmode_brush", true);
  edit->m_selEdges = edit->m_selFaces = false;
  fx.options.SetInt("brushsize", 60);
  keys.shift = true;
  // Vertices are numbered row by row, 11 to a row: row 5 is y = 5 * 0.18 - 0.9 = 0, and columns 4
  // and 6 give the indices 59 and 61.
  const int left = 5 * 11 + 4, right = 5 * 11 + 6;  // x = -0.18 and 0.18 at y = 0
  Press(-0.95f, -0.95f);
  for (int pass = 0; pass < 3; ++pass) {
    // Both vertices are under the brush here and each is the other's partner, so a single motion
    // can reach each of them twice. If 61 went on as the partner of 59 and was then toggled for
    // itself, it would end up off.
    Move(0.0f, 0.0f);
    Move(-0.8f, -0.8f);
  }
  Release(-0.8f, -0.8f);
  EXPECT_EQ(s().m_vertices[left].selected, 1);
  EXPECT_EQ(s().m_vertices[right].selected, 1);
}

}  // namespace
