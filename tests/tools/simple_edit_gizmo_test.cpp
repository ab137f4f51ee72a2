// SimpleEdit's transform gizmo: where it sits and when it exists, which
// handle lies under the pointer, what pass 5 draws, and what dragging each
// kind of handle does to the selection, under the view's default camera.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/QvToolFixture.h"
#include "scene/QvHistory.h"
#include "tools/SimpleEdit.h"
#include "tools/SimpleEditGizmo.h"

namespace {

// A plain float triple that serves for world positions, for offsets along the view's axes and for
// screen offsets, whose z stays 0.
struct Vec {
  float x, y, z;
};

// Puts a SimpleEdit tool on the test scene and drives it with pointer events given as pixel
// offsets from m_cx, m_cy. Centre() has to run after the selection is made and before Press(),
// since until then those two are 0 and the offsets count from the window's lower left corner.
class SimpleEditGizmoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* c : {"selverts", "seledges", "selfaces", "backfaces", "soft", "symselect",
                          "symtrans", "transform", "negscale", "excludesym"})
      fx.options.AddCheck(c, false);
    for (const char* c : {"selverts", "seledges", "selfaces", "transform"})
      fx.options.SetBool(c, true);
    fx.options.AddSpin("softsize", 50, 1, 1000);
    fx.options.AddSpin("brushsize", 30, 1, 200);
    fx.options.AddSpin("symtresh", 10, 0, 1000);
    for (const char* r : {"selmode_rect", "selmode_circle", "selmode_lasso", "selmode_brush"})
      fx.options.AddRadio(r, "marquee", std::string(r) == "selmode_rect");
    edit = fx.Adopt(new SimpleEdit, "SimpleEdit");
    edit->Init();
    // The view's own camera: turned 15 degrees down and 45 to the side.
    s().m_rotX = 15.0;
    // With the camera turned, the view's right axis has a world z part, so scaling along it lifts
    // points off the z = 0 surface. The tests that check the drop back onto the surface depend on
    // this.
    s().m_rotY = -45.0;
    edit->Activate();
  }
  QvTestScene& s() { return fx.scene; }
  int H() { return s().m_viewportHeight; }
  void Refresh() { s().UpdateGeometry(0, 0); }
  QvVertex& V(int i) { return s().m_vertices[static_cast<size_t>(i)]; }
  Vec P(int i) { return {V(i).x, V(i).y, V(i).z}; }
  void SelectVertices(std::initializer_list<int> vs) {
    for (int v : vs) s().SetVertexSelected(v, 1);
  }

  // Pointer events at GL window points (y up), offsets from the gizmo centre.
  void Press(float dx, float dy) {
    // The button state changes before the handler is called, here and in Release(), so the handler
    // meets the state that goes with its event.
    s().m_buttonDown = 1;
    edit->OnLMouseDown(Tx(dx), Ty(dy));
  }
  // Leaves m_buttonDown as it is, so the same call is a hover before Press() and a drag after it.
  void Move(float dx, float dy) { edit->OnMouseMove(Tx(dx), Ty(dy)); }
  void Release(float dx, float dy) {
    s().m_buttonDown = 0;
    edit->OnLMouseUp(Tx(dx), Ty(dy));
  }
  // Pointer positions are whole pixels. A test that needs the exact offset or angle has to work it
  // out again from Tx() and Ty(), not from the dx and dy it asked for.
  int Tx(float dx) { return static_cast<int>(std::lround(m_cx + dx)); }
  // The handlers take y from the top of the window. With a height of 600 and m_cy at 300, an
  // offset of 79 upwards becomes 600 - 379 = 221.
  int Ty(float dy) { return H() - static_cast<int>(std::lround(m_cy + dy)); }
  // Stores the centre as it is now. During a move drag m_gizmoX and m_gizmoY travel with the
  // pointer while m_cx and m_cy stay, so later offsets still count from the place of the press.
  void Centre() {
    edit->UpdateGizmoCentre();
    m_cx = static_cast<float>(edit->m_gizmoX);
    m_cy = static_cast<float>(edit->m_gizmoY);
  }
  // Codes as the tests below pin them down: 0 none, 1 free move, 2 horizontal move, 3 vertical
  // move, 4 scale in the view plane, 5 scale h, 6 scale v, 7 scale of each edge about its own
  // middle, 8 rotate.
  int HandleAt(float dx, float dy) {
    edit->HitTestGizmo(Tx(dx), Ty(dy));
    return edit->m_gizmoHandle;
  }

  // The view frame's right, up and forward axes, from the camera itself.
  void Axes(Vec& r, Vec& u, Vec& f) {
    float mv[16];
    s().Camera().ModelviewMatrix(mv);
    // Unit length keeps a scale in the matrix out of the lengths that InView() returns.
    auto unit = [](Vec v) {
      const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      return Vec{v.x / l, v.y / l, v.z / l};
    };
    // The matrix is stored by columns, so the elements 0, 4 and 8 form its first row, which is the
    // view's right axis in world coordinates; 1, 5 and 9 give the up axis.
    r = unit({mv[0], mv[4], mv[8]});
    u = unit({mv[1], mv[5], mv[9]});
    // This is up cross right, which points into the screen: right (1, 0, 0) and up (0, 1, 0) give
    // (0, 0, -1).
    f = unit({u.y * r.z - u.z * r.y, u.z * r.x - u.x * r.z, u.x * r.y - u.y * r.x});
  }
  // A point's offset from c along the view's right, up and forward axes.
  Vec InView(const Vec& p, const Vec& c) {
    // The axes are read from the camera at each call, so two results can be compared only while
    // the camera stands still. The lengths are world units, not pixels.
    Vec r, u, f;
    Axes(r, u, f);
    const Vec d{p.x - c.x, p.y - c.y, p.z - c.z};
    auto dot = [&d](const Vec& a) { return d.x * a.x + d.y * a.y + d.z * a.z; };
    return {dot(r), dot(u), dot(f)};
  }
  // Returns a copy, so a value saved before a drag stays as the old centre after the gizmo has
  // moved.
  Vec W() { return {edit->m_gizmoCentre[0], edit->m_gizmoCentre[1], edit->m_gizmoCentre[2]}; }

  QvToolFixture fx;
  SimpleEdit* edit = nullptr;
  float m_cx = 0.0f, m_cy = 0.0f;
};

// The default tolerance suits results computed from exact factors. Moves that pass through a
// centre rounded to whole pixels need a wider one.
void ExpectVec(const Vec& v, float x, float y, float z, float tolerance = 1e-4f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// ---- centre and presence ----------------------------------------------------------------

TEST_F(SimpleEditGizmoTest, CentreCountsSharedPositionsOncePerElement) {
  const int a = s().AddVertexAt(-0.4f, 0, 0), b = s().AddVertexAt(0.4f, 0, 0);
  const int c = s().AddVertexAt(0.4f, 0.4f, 0), d = s().AddVertexAt(-0.4f, 0.4f, 0);
  s().AddPath({a, b, c, d}, true);
  Refresh();
  ASSERT_EQ(s().m_numFaces, 1);
  // The count is the number of positions that enter the mean, not the number of selected elements;
  // 0 means that there is no gizmo.
  struct Case {
    const char* name;
    std::vector<int> vertices, edges;
    bool face;
    int count;
    Vec centre;
  };
  const int ab = s().FindEdge(a, b), bc = s().FindEdge(b, c);
  // For the two edges the positions are a, b, b, c: x is (-0.4 + 0.4 + 0.4 + 0.4) / 4 = 0.2 and y
  // is 0.4 / 4 = 0.1. With the quad and its corner a, a enters twice: x is -0.4 / 5 = -0.08 and y
  // is 0.8 / 5 = 0.16.
  const Case cases[] = {
      {"a single vertex shows no gizmo", {a}, {}, false, 0, {0, 0, 0}},
      {"two vertices", {a, c}, {}, false, 2, {0, 0.2f, 0}},
      {"one edge: its middle", {}, {ab}, false, 2, {0, 0, 0}},
      {"two edges share b, which counts twice", {}, {ab, bc}, false, 4, {0.2f, 0.1f, 0}},
      {"a selected end counts once", {b}, {ab}, false, 2, {0, 0, 0}},
      {"one quad: the mean of its corners", {}, {}, true, 4, {0, 0.2f, 0}},
      {"selected corners count again", {a}, {}, true, 5, {-0.08f, 0.16f, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    s().ClearVertexSelection();
    s().ClearEdgeSelection();
    for (int v : k.vertices) s().SetVertexSelected(v, 1);
    for (int e : k.edges) s().SetEdgeSelected(e, 1);
    // The face flag is written in each round, to 0 as well as to 1, because the two clear calls
    // above deal with vertices and edges.
    s().SetFaceSelected(0, k.face ? 1 : 0);
    edit->UpdateGizmoCentre();
    EXPECT_EQ(edit->m_gizmoCount, k.count);
    EXPECT_EQ(edit->GizmoShown(), k.count != 0);
    // Without a gizmo the centre has no meaning, so the one given in the case is not compared.
    if (k.count) ExpectVec(W(), k.centre.x, k.centre.y, k.centre.z);
  }
}

TEST_F(SimpleEditGizmoTest, CentreSitsOnTheProjectedSelectionCentreWithYUp) {
  SelectVertices({s().AddVertexAt(-0.2f, 0.1f, 0), s().AddVertexAt(0.3f, 0.1f, 0)});
  edit->UpdateGizmoCentre();
  int x = 0, y = 0;
  s().ProjectPoint(QvVertex(0.05f, 0.1f, 0.0f), 0, x, y);
  EXPECT_EQ(edit->m_gizmoX, x);
  // ProjectPoint counts y from the top, the gizmo from the bottom.
  EXPECT_EQ(edit->m_gizmoY, H() - y);
}

// A pointer move keeps the centre it had while nothing changed; every way a
// change is recorded or shown makes the next move walk the selection again.
TEST_F(SimpleEditGizmoTest, PointerMoveFollowsEveryReportedChangeOfSelectionOrPositions) {
  const int a = s().AddVertexAt(-0.4f, 0, 0), b = s().AddVertexAt(0.4f, 0, 0);
  const int c = s().AddVertexAt(0.2f, 0.4f, 0);
  Refresh();
  struct Case {
    const char* name;
    std::function<void()> change;
    int count;
    Vec centre;
  };
  // The cases build on each other, so their order matters. After the second one b and c are
  // selected; raising b to y = 0.2 then gives (0.2 + 0.4) / 2 = 0.3, and the later cases start
  // from that.
  const Case cases[] = {
      {"a history step after a selection change",
       [&] {
         s().SetVertexSelected(c, 1);
         s().AddHistoryStep("change selection", 0);
       },
       3,
       {0.2f / 3.0f, 0.4f / 3.0f, 0}},
      {"a display update after a deselection",
       [&] {
         s().SetVertexSelected(a, 0);
         s().UpdateDisplay(2);
       },
       2,
       {0.3f, 0.2f, 0}},
      {"a position update shown",
       [&] {
         // A direct write to the vertex tells the tool nothing; the UpdateDisplay call after it is
         // what reports the change.
         V(b).y = 0.2f;
         s().UpdateDisplay(1);
       },
       2,
       {0.3f, 0.3f, 0}},
      {"a geometry revision",
       [&] {
         V(c).x = 0.0f;
         s().TouchGeometry();
       },
       2,
       {0.2f, 0.3f, 0}},
      {"a new vertex",
       [&] { s().SelectVertex(s().AddVertexAt(0.1f, 0.1f, 0)); },
       3,
       {0.5f / 3.0f, 0.7f / 3.0f, 0}},
  };
  SelectVertices({a, b});
  // Centre() has not been called, so this points at the window's lower left corner, away from the
  // gizmo. The move is made for the centre it computes, which the first case then has to replace.
  Move(0, 0);
  ASSERT_EQ(edit->m_gizmoCount, 2);
  ExpectVec(W(), 0, 0, 0);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    k.change();
    Move(3, 2);
    EXPECT_EQ(edit->m_gizmoCount, k.count);
    ExpectVec(W(), k.centre.x, k.centre.y, k.centre.z);
  }
}

// ---- hit test ---------------------------------------------------------------------------

class GizmoHitTest : public SimpleEditGizmoTest {
 protected:
  // The base SetUp creates the tool and has to run first. Two vertices are selected because a
  // single one shows no gizmo.
  void SetUp() override {
    SimpleEditGizmoTest::SetUp();
    SelectVertices({s().AddVertexAt(-0.2f, 0, 0), s().AddVertexAt(0.2f, 0, 0)});
    Centre();
  }
};

TEST_F(GizmoHitTest, RegionsAtSize400) {
  ASSERT_EQ(edit->m_gizmoSize, 400);
  struct Case {
    float dx, dy;
    int handle;
  };
  // Rings 13.33, 26.67 and 40; arrow tips at 121.79, squares at 79.29, all
  // with radius 15.
  const Case cases[] = {
      {0, 0, 1},  {13, 0, 1},  {0, -13, 1}, {14, 0, 4},  {-26, 0, 4},  {27, 0, 8},  {0, -39, 8},
      {41, 0, 0}, {122, 0, 2}, {108, 0, 2}, {136, 0, 2}, {138, 0, 0},  {0, 122, 3}, {79, 0, 5},
      {93, 0, 5}, {0, 79, 6},  {79, 79, 7}, {89, 89, 7}, {-122, 0, 0}, {0, -79, 0}, {60, 60, 0},
  };
  // Some cases lie just inside or outside an edge: 136 is 14.21 from the arrow tip at 121.79 and
  // hits, 138 is 16.21 away and misses; (89, 89) is 13.73 from the middle of its square. The
  // handles lie to the right and above, so the same distances to the left and below give 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    EXPECT_EQ(HandleAt(c.dx, c.dy), c.handle);
  }
}

TEST_F(GizmoHitTest, ExactRingDistancesBelongToNoHandle) {
  // At this size the two inner rings fall on whole pixels, so a pointer can stand exactly on them;
  // at 400 they lie between pixels. Both sides of each comparison are strict.
  edit->m_gizmoSize = 300;  // rings at 10, 20 and 30 pixels
  EXPECT_EQ(HandleAt(9, 0), 1);
  EXPECT_EQ(HandleAt(10, 0), 0);
  EXPECT_EQ(HandleAt(0, -20), 0);
  EXPECT_EQ(HandleAt(21, 0), 8);
}

TEST_F(GizmoHitTest, EverythingScalesWithTheSize) {
  for (int size : {200, 1000}) {
    edit->m_gizmoSize = size;
    // At size 200 the factor is 0.5, so the arrow is tried at 60.9, rounded to 61 pixels; at 1000
    // it is 2.5 and the pointer goes to 304. The hit radius leaves room for the rounding.
    const float k = size / 400.0f;
    EXPECT_EQ(HandleAt(121.79f * k, 0), 2) << size;
    EXPECT_EQ(HandleAt(0, 79.29f * k), 6) << size;
    EXPECT_EQ(HandleAt(30 * k, 0), 8) << size;
    const QvGizmoDrawing d = QvBuildGizmoDrawing(*edit);
    // Shape 0 is the horizontal arm and its second point the far end, 114.29 pixels from the
    // centre at size 400.
    EXPECT_NEAR(d.shapes[0].x[1] - m_cx, size / 3.5f, 1e-3f);
    EXPECT_NEAR(d.labelX - m_cx, 40.0f * k, 1e-3f);
  }
}

TEST_F(GizmoHitTest, OffWhenTransformIsOffOrInBrushModeOrWithoutASelection) {
  // Shows that the pointer is on a handle to begin with, so the zeros that follow come from the
  // changed settings and not from a missed position.
  EXPECT_EQ(HandleAt(0, 0), 1);
  edit->m_transform = false;
  EXPECT_EQ(HandleAt(0, 0), 0);
  EXPECT_TRUE(QvBuildGizmoDrawing(*edit).shapes.empty());
  edit->m_transform = true;

  // A handle hovered before brush mode starts is forgotten at the next test.
  EXPECT_EQ(HandleAt(0, 0), 1);
  edit->m_marqueeMode = 4;
  EXPECT_EQ(HandleAt(0, 0), 0);
  EXPECT_FALSE(edit->GizmoShown());
  EXPECT_TRUE(QvBuildGizmoDrawing(*edit).shapes.empty());
  edit->m_marqueeMode = 1;

  s().ClearVertexSelection();
  // One selected vertex is left, which brings the gizmo's count to 0 when the centre is computed
  // again.
  s().SetVertexSelected(0, 1);
  edit->UpdateGizmoCentre();
  EXPECT_EQ(HandleAt(0, 0), 0);
}

TEST_F(GizmoHitTest, HandleKeepsItsCodeThroughADrag) {
  // The drag state is set by hand. (300, 300) is far from all the handles, so a new hit test there
  // would give 0 instead of 5.
  edit->m_gizmoDrag = true;
  edit->m_gizmoHandle = 5;
  EXPECT_EQ(HandleAt(300, 300), 5);
}

// ---- drawing ----------------------------------------------------------------------------

TEST_F(GizmoHitTest, DrawingPutsSquaresAndArrowheadsOnTheHandlePoints) {
  // The hover has to come before the drawing is built, because the yellow colour and the label
  // follow the handle it stores.
  EXPECT_EQ(HandleAt(79, 0), 5);
  const QvGizmoDrawing d = QvBuildGizmoDrawing(*edit);
  ASSERT_EQ(d.shapes.size(), 10u);
  // The mean of the corners is the middle of a square, but not the middle between base and tip of
  // an arrowhead, which is why the arrowhead is measured from single points below.
  auto middle = [&](const QvGizmoShape& sh) {
    float x = 0, y = 0;
    for (int i = 0; i < sh.count; ++i) x += sh.x[i], y += sh.y[i];
    return Vec{x / sh.count - m_cx, y / sh.count - m_cy, 0};
  };
  // Shapes in drawing order: arms, rings 1 4 8, arrowheads 2 3, squares 7 5 6.
  const int handles[10] = {0, 0, 1, 4, 8, 2, 3, 7, 5, 6};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(d.shapes[static_cast<size_t>(i)].handle, handles[i]);
  EXPECT_NEAR(d.shapes[3].radius, 26.667f, 1e-3f);
  ExpectVec(middle(d.shapes[7]), 79.29f, 79.29f, 0, 0.01f);
  ExpectVec(middle(d.shapes[8]), 79.29f, 0, 0, 0.01f);
  ExpectVec(middle(d.shapes[9]), 0, 79.29f, 0, 0.01f);
  // The arrowhead's base lies on the arm end, its middle (base to tip) on P2.
  EXPECT_NEAR(d.shapes[5].x[1] - m_cx, 114.29f, 0.01f);
  // Point 0 is the tip, at 129.29, and point 1 lies on the base, at 114.29; halfway between them
  // is the 121.79 that the hit test uses.
  EXPECT_NEAR((d.shapes[5].x[0] + d.shapes[5].x[1]) / 2 - m_cx, 121.79f, 0.01f);
  // The hovered square is yellow, the others keep their colour.
  EXPECT_FLOAT_EQ(d.shapes[8].colour[2], 0.0f);
  EXPECT_FLOAT_EQ(d.shapes[9].colour[1], 1.0f);
  // Blue tells the two squares apart: 0 for the hovered one, 0.1 for the other.
  EXPECT_FLOAT_EQ(d.shapes[9].colour[2], 0.1f);
  EXPECT_EQ(d.label, "scale h");
  // The label's y counts from the top, so subtracting 40 places it above the centre, level with
  // the top of the outer ring.
  EXPECT_NEAR(d.labelY, H() - m_cy - 40.0f, 1e-3f);
}

TEST_F(SimpleEditGizmoTest, SizeHotkeysStepByTenWithinBounds) {
  QvHotkey* grow = edit->FindHotkey("manipsize+");
  QvHotkey* shrink = edit->FindHotkey("manipsize-");
  ASSERT_TRUE(grow && shrink);
  // The codes 600 and 601 just have to differ and match the HandleKeyDown calls below.
  grow->SetKey(600, 0, 0, 0);
  shrink->SetKey(601, 0, 0, 0);
  edit->HandleKeyDown(600, 0, 0, 0);
  EXPECT_EQ(edit->m_gizmoSize, 410);
  // From 410, a hundred steps of ten would lead to 1410, and a hundred back from 1000 would lead
  // to 0, so both loops run well into the bounds.
  for (int i = 0; i < 100; ++i) edit->HandleKeyDown(600, 0, 0, 0);
  EXPECT_EQ(edit->m_gizmoSize, 1000);
  for (int i = 0; i < 100; ++i) edit->HandleKeyDown(601, 0, 0, 0);
  EXPECT_EQ(edit->m_gizmoSize, 200);
}

// ---- drags ------------------------------------------------------------------------------

class GizmoDragTest : public SimpleEditGizmoTest {
 protected:
  void SetUp() override {
    SimpleEditGizmoTest::SetUp();
    a = s().AddVertexAt(-0.3f, 0.2f, 0);
    b = s().AddVertexAt(0.25f, -0.15f, 0);
    c = s().AddVertexAt(0.6f, 0.6f, 0);  // never selected
    SelectVertices({a, b});
    Centre();
    // The world centre before the drag, which is the fixed point of the scale and rotate tests.
    start = W();
    // Drops the steps recorded so far, so that a test can compare the whole list with what its own
    // drag adds.
    s().recorder.steps.clear();
  }
  int a = -1, b = -1, c = -1;
  Vec start{};
};

TEST_F(GizmoDragTest, ScaleHDoublesTheExtentAlongTheViewsRightAxisOnly) {
  const Vec qa = InView(P(a), start), qb = InView(P(b), start);
  Press(79, 0);
  ASSERT_EQ(edit->m_gizmoHandle, 5);
  // The factor is the pointer's distance from the centre over its distance at the press: 158 / 79
  // = 2.
  Move(158, 0);
  EXPECT_FLOAT_EQ(edit->m_armX, 2.0f);
  EXPECT_FLOAT_EQ(edit->m_armY, 1.0f);
  ExpectVec(InView(P(a), start), 2 * qa.x, qa.y, qa.z);
  ExpectVec(InView(P(b), start), 2 * qb.x, qb.y, qb.z);
  ExpectVec(P(c), 0.6f, 0.6f, 0);
  // Steps start again from the press: going back to 118 pixels gives 118 / 79.
  Move(118, 0);
  // About 1.49. Had the step been applied to the points already doubled, they would stand at about
  // 2.99 times their first offset.
  const float k = static_cast<float>(Tx(118) - edit->m_gizmoX) / (Tx(79) - edit->m_gizmoX);
  ExpectVec(InView(P(a), start), k * qa.x, qa.y, qa.z);
}

TEST_F(GizmoDragTest, ScaleVScalesAlongTheViewsUpAxisOnly) {
  const Vec qa = InView(P(a), start);
  Press(0, 79);
  ASSERT_EQ(edit->m_gizmoHandle, 6);
  // 237 / 79 = 3.
  Move(0, 237);
  ExpectVec(InView(P(a), start), qa.x, 3 * qa.y, qa.z);
}

TEST_F(GizmoDragTest, ScaleReachesZeroAHundredPixelsLeftAndTurnsOverOnlyWithNegscale) {
  const Vec qa = InView(P(a), start);
  Press(20, 0);
  ASSERT_EQ(edit->m_gizmoHandle, 4);
  // This handle measures x from a point 100 pixels left of the centre, so the factor here is (-100
  // + 100) / (20 + 100) = 0. Depth along the view direction is not scaled, so z keeps its value.
  Move(-100, 0);
  ExpectVec(InView(P(a), start), 0, 0, qa.z);
  Move(-220, 0);  // -1 clamped to 0
  ExpectVec(InView(P(a), start), 0, 0, qa.z);
  Release(-220, 0);

  edit->m_negScale = true;
  // The release has moved the vertices, so the centre and the offsets are taken afresh before the
  // next press.
  Centre();
  const Vec w = W(), q = InView(P(a), w);
  Press(20, 0);
  Move(-220, 0);  // (-220 + 100) / (20 + 100) = -1
  ExpectVec(InView(P(a), w), -q.x, -q.y, q.z);
}

TEST_F(GizmoDragTest, MoveKeepsTheCentreUnderTheGizmoAndMovesAllByOneVector) {
  const Vec pa = P(a), pb = P(b);
  Press(3, 2);
  ASSERT_EQ(edit->m_gizmoHandle, 1);
  // The pointer travels 40 right and 30 down. The grip of (3, 2) beside the centre is kept, so the
  // centre goes to (40, -30) and not to the pointer.
  Move(43, -28);
  EXPECT_EQ(edit->m_gizmoX, Tx(40));
  EXPECT_EQ(edit->m_gizmoY, static_cast<int>(std::lround(m_cy - 30)));
  int x = 0, y = 0;
  s().ProjectPoint(QvVertex(W().x, W().y, W().z), 0, x, y);
  EXPECT_NEAR(x, edit->m_gizmoX, 1);
  EXPECT_NEAR(H() - y, edit->m_gizmoY, 1);
  const Vec t{W().x - start.x, W().y - start.y, W().z - start.z};
  // Without this check a drag that moved nothing would pass the comparisons that follow, since t
  // would be zero.
  EXPECT_GT(std::fabs(t.x) + std::fabs(t.y) + std::fabs(t.z), 0.05f);
  ExpectVec(P(a), pa.x + t.x, pa.y + t.y, pa.z + t.z);
  ExpectVec(P(b), pb.x + t.x, pb.y + t.y, pb.z + t.z);
  // In the plane facing the viewer.
  EXPECT_NEAR(InView(W(), start).z, 0.0f, 1e-4f);
}

TEST_F(GizmoDragTest, ConstrainedMovesIgnoreTheOtherScreenAxis) {
  const Vec pa = P(a);
  Press(122, 0);
  ASSERT_EQ(edit->m_gizmoHandle, 2);
  Move(122, -40);  // vertical only
  EXPECT_EQ(edit->m_gizmoY, static_cast<int>(std::lround(m_cy)));
  // Only the rounding of the centre to whole pixels remains (a pixel is
  // about 0.0025 here; 40 pixels would be 0.1).
  ExpectVec(P(a), pa.x, pa.y, pa.z, 4e-3f);
  Release(122, -40);

  Centre();
  // Read after the release, which may have shifted the vertices when it put them back on the
  // surface.
  const Vec pb = P(b);
  Press(0, 122);
  ASSERT_EQ(edit->m_gizmoHandle, 3);
  Move(-40, 122);  // horizontal only
  ExpectVec(P(b), pb.x, pb.y, pb.z, 4e-3f);
  // The pointer is still 40 pixels to the left, so the 40 pixels upwards must show in the view's
  // up axis while the right axis stays within the rounding.
  Move(-40, 162);
  EXPECT_GT(InView(P(b), pb).y, 0.05f);
  EXPECT_NEAR(InView(P(b), pb).x, 0.0f, 4e-3f);
}

TEST_F(GizmoDragTest, RotateFollowsThePointerAngleThroughAFullTurn) {
  const Vec qa = InView(P(a), start);
  // Between the middle ring at 26.67 and the outer one at 40, which is the rotate handle.
  const float r = 33.0f;
  Press(r, 0);
  ASSERT_EQ(edit->m_gizmoHandle, 8);
  for (int step = 1; step <= 24; ++step) {  // 15 degrees a step, one and a half turns
    const float deg = 15.0f * step;
    const float rad = deg * 3.14159265f / 180.0f;
    Move(r * std::cos(rad), r * std::sin(rad));
    // The exact angle of the pixel the pointer reached.
    const float px = static_cast<float>(Tx(r * std::cos(rad)) - edit->m_gizmoX);
    const float py = static_cast<float>(H() - Ty(r * std::sin(rad)) - edit->m_gizmoY);
    // Rounding to whole pixels can turn a pointer at radius 33 by about a degree, far more than
    // the tolerance allows, so the expected angle comes from the pixel itself. The press was at
    // angle 0, so this is the whole turn.
    const float turned = std::atan2(py, px);
    const Vec q = InView(P(a), start);
    SCOPED_TRACE(deg);
    EXPECT_NEAR(q.x, qa.x * std::cos(turned) - qa.y * std::sin(turned), 1e-4f);
    EXPECT_NEAR(q.y, qa.x * std::sin(turned) + qa.y * std::cos(turned), 1e-4f);
    EXPECT_NEAR(q.z, qa.z, 1e-4f);
  }
}

TEST_F(GizmoDragTest, ReleaseDropsOntoTheSurfaceAndRecordsOneStep) {
  Press(79, 0);
  Release(79, 0);  // no motion: nothing
  EXPECT_TRUE(s().recorder.steps.empty());
  EXPECT_FALSE(edit->m_gizmoDrag);

  Centre();
  Press(79, 0);
  Move(158, 0);
  // Makes sure that the vertices have left the surface; otherwise the checks for z = 0 after the
  // release would prove nothing.
  EXPECT_GT(std::fabs(P(a).z), 1e-3f);  // scaled off the plane of the surface
  Release(158, 0);
  EXPECT_EQ(s().recorder.steps, std::vector<std::string>{"multiple transform"});
  EXPECT_NEAR(P(a).z, 0.0f, 1e-4f);
  EXPECT_NEAR(P(b).z, 0.0f, 1e-4f);
  EXPECT_FALSE(edit->m_gizmoDrag);
  EXPECT_FALSE(edit->m_transformed);
}

// Ctrl+Z (or Ctrl+Y) pressed while the mouse still holds a scale handle:
// the scene the drag started from is gone, and the rest of the drag must not
// bring its vertices back.
TEST_F(GizmoDragTest, UndoOrRedoInTheMiddleOfADragLeavesTheRestoredSceneAlone) {
  // Holds the scene with a, b and c. The second record, taken once d and its edge exist, holds the
  // larger one, and each case restores one before the press and the other during the drag.
  Qv3DHistory three(&s(), "three vertices");
  const int d = s().AddVertexAt(0.5f, -0.5f, 0);
  s().AddEdge(c, d, 0);
  s().UpdateGeometry(0, 0);
  Qv3DHistory four(&s(), "four vertices and an edge");
  struct Case {
    const char* name;
    Qv3DHistory* before;  // the scene at the press
    Qv3DHistory* after;   // what the key restores half way
    int vertices, edges;
  };
  const Case cases[] = {{"undo", &four, &three, 3, 0}, {"redo", &three, &four, 4, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    k.before->Restore();
    SelectVertices({a, b});
    Centre();
    Press(79, 0);
    ASSERT_EQ(edit->m_gizmoHandle, 5);
    // The drag has to have moved the vertices once before the restore, so that it is under way
    // with positions of its own.
    Move(120, 0);
    k.after->Restore();
    Move(158, 0);
    Release(158, 0);
    EXPECT_EQ(s().m_numVertices, k.vertices);
    EXPECT_EQ(s().m_numEdges, k.edges);
    EXPECT_TRUE(s().TopologyCachesConsistent());
    // After the undo there are no edges, so a vertex that still listed edge 0 would fail here.
    for (int v = 0; v < s().m_numVertices; ++v)
      for (int e : V(v).edges) EXPECT_LT(e, s().m_numEdges) << "vertex " << v;
    EXPECT_FALSE(edit->m_gizmoDrag);
  }
}

// Another tool chosen by its key while the button still holds a handle: the
// transform so far is kept as its own undo step, as a release would keep it.
TEST_F(GizmoDragTest, LeavingTheToolInTheMiddleOfADragRecordsTheTransform) {
  Press(79, 0);
  Move(158, 0);
  EXPECT_GT(std::fabs(P(a).z), 1e-3f);
  edit->Deactivate();
  EXPECT_EQ(s().recorder.steps, std::vector<std::string>{"multiple transform"});
  EXPECT_FALSE(edit->m_gizmoDrag);
  EXPECT_NEAR(P(a).z, 0.0f, 1e-4f);  // dropped onto the surface
  // Back in the tool, the gizmo follows the selection again.
  edit->Activate();
  Move(250, 250);  // away from every handle
  const int x = edit->m_gizmoX;
  // Adds c to a and b, which stay selected, so the mean moves to the right and m_gizmoX has to
  // change.
  SelectVertices({c});
  Move(252, 250);
  EXPECT_NE(edit->m_gizmoX, x);
}

TEST_F(GizmoDragTest, AltReleaseStillEndsTheDrag) {
  QvHeldKeys& keys = fx.host.keys;
  Press(79, 0);
  Move(100, 0);
  // Alt goes down between the move and the release, so the release sees a modifier that the press
  // did not have.
  keys.alt = true;
  Release(100, 0);
  EXPECT_FALSE(edit->m_gizmoDrag);
  EXPECT_EQ(s().recorder.steps, std::vector<std::string>{"multiple transform"});
}

TEST_F(GizmoDragTest, ScaleLocalScalesASharedEndOnceAboutTheFirstEdgesMiddle) {
  s().ClearVertexSelection();
  s().AddPath({a, b, c}, false);
  Refresh();
  const int ab = s().FindEdge(a, b), bc = s().FindEdge(b, c);
  // The expected values below scale the edges in index order, so the order is checked first.
  ASSERT_LT(ab, bc);
  s().SetEdgeSelected(ab, 1);
  s().SetEdgeSelected(bc, 1);
  const Vec pa = P(a), pb = P(b), pc = P(c);
  Centre();
  Press(79, 79);
  ASSERT_EQ(edit->m_gizmoHandle, 7);
  // The factor is 279 / 179, about 1.559. It takes b's x from 0.25 to 0.404; the second middle
  // then lies at 0.502 and c goes from 0.6 to 0.655.
  Move(179, 79);  // the factor is measured along x: (179 + 100) / (79 + 100)
  const float k = edit->m_armX;
  EXPECT_NEAR(k, (179.0f + 100) / (79 + 100), 1e-5f);
  const Vec m1{(pa.x + pb.x) / 2, (pa.y + pb.y) / 2, 0};
  ExpectVec(P(a), m1.x + k * (pa.x - m1.x), m1.y + k * (pa.y - m1.y), 0);
  const Vec nb{m1.x + k * (pb.x - m1.x), m1.y + k * (pb.y - m1.y), 0};
  ExpectVec(P(b), nb.x, nb.y, 0);
  // b went with the first edge and is not scaled again; the second edge
  // scales c about its middle as it stands then.
  const Vec m2{(nb.x + pc.x) / 2, (nb.y + pc.y) / 2, 0};
  ExpectVec(P(c), m2.x + k * (pc.x - m2.x), m2.y + k * (pc.y - m2.y), 0);
}

TEST_F(GizmoDragTest, ScaleLocalLeavesVerticesAndFacesAlone) {
  const Vec pa = P(a);
  // Two vertices and no edge are selected, so this handle finds nothing to scale, and the release
  // has no change to record.
  Press(79, 79);
  ASSERT_EQ(edit->m_gizmoHandle, 7);
  Move(179, 79);
  ExpectVec(P(a), pa.x, pa.y, pa.z);
  Release(179, 79);
  EXPECT_TRUE(s().recorder.steps.empty());
}

TEST_F(GizmoDragTest, SymmetricPartnersFollowAsMirrorImages) {
  // The plane passes through the origin with its normal along x, so a mirror image has the
  // opposite x and the same y and z.
  s().AddSymmetryPlane(0, 0, 0, 1, 0, 0, "x", 1, 0);
  s().ActivateSymPlaneByName("x");
  s().m_symmetryOn = 1;
  edit->m_symTrans = true;
  s().ClearVertexSelection();
  const int m = s().AddVertexAt(0.3f, 0.2f, 0, 0.6f, 0.0f, 0.8f);  // a's mirror
  V(a).nx = -0.6f, V(a).nz = 0.8f;
  // The mirror vertex is left out of the selection, so it can move only as a's partner.
  SelectVertices({a, c});
  Centre();
  Press(79, 0);
  Move(140, 0);
  const Vec pa = P(a);
  ExpectVec(P(m), -pa.x, pa.y, pa.z);
  // Normals are mirrored as directions.
  EXPECT_NEAR(V(m).nx, 0.6f, 1e-5f);
  EXPECT_NEAR(V(m).nz, 0.8f, 1e-5f);
  Release(140, 0);
  ExpectVec(P(m), -P(a).x, P(a).y, P(a).z, 1e-5f);
}

TEST_F(GizmoDragTest, BrushPressAfterAHoveredHandleStillDeselects) {
  EXPECT_EQ(HandleAt(0, 0), 1);
  fx.options.SetBool("selmode_brush", true);
  edit->OnOptionChanged("selmode_brush");
  ASSERT_EQ(edit->m_marqueeMode, 4);
  // Handle 1 was under the pointer before the mode changed. If its code were still in force, this
  // press would start a move instead of clearing the selection.
  Press(200, 200);  // empty surface
  EXPECT_FALSE(edit->m_gizmoDrag);
  EXPECT_EQ(V(a).selected, 0);
  EXPECT_EQ(V(b).selected, 0);
}

TEST_F(GizmoDragTest, SoftVerticesTurnByTheirWeightWithoutAJumpAtAngleZero) {
  edit->m_soft = true;
  // A press just below the horizontal (about 358 degrees) and one exactly on it.
  for (float pressY : {-1.0f, 0.0f}) {
    SCOPED_TRACE(pressY);
    Centre();
    const Vec w = W();
    const Vec qc = InView(P(c), w), qa = InView(P(a), w);
    edit->softcount = s().m_numVertices;
    // One entry per vertex, with -1 for a vertex that follows none. Here c follows a with weight
    // 0.5, set by hand so that the expected turn is known.
    edit->softanchor.assign(static_cast<size_t>(s().m_numVertices), -1);
    edit->softweight.assign(static_cast<size_t>(s().m_numVertices), -1.0f);
    edit->softanchor[static_cast<size_t>(c)] = a;
    edit->softweight[static_cast<size_t>(c)] = 0.5f;
    const float r = 33.0f;
    Press(r, pressY);
    ASSERT_EQ(edit->m_gizmoHandle, 8);
    const float start = std::atan2(static_cast<float>(H() - Ty(pressY) - edit->m_gizmoY),
                                   static_cast<float>(Tx(r) - edit->m_gizmoX));
    float previous = start, swept = 0.0f;
    for (int step = 1; step <= 30; ++step) {  // 15 degrees a step, past a turn and a quarter
      const float rad = (15.0f * step) * 3.14159265f / 180.0f;
      Move(r * std::cos(rad), r * std::sin(rad));
      const float now = std::atan2(static_cast<float>(H() - Ty(r * std::sin(rad)) - edit->m_gizmoY),
                                   static_cast<float>(Tx(r * std::cos(rad)) - edit->m_gizmoX));
      float d = now - previous;
      // Brings the difference back within half a turn: a step of 15 degrees across the seam reads
      // as -345 and becomes 15 again. The sum must not wrap, because half of it is used: after a
      // full turn c stands at 180 degrees, where a wrapped angle would put it back at 0.
      if (d > 3.14159265f) d -= 2 * 3.14159265f;
      if (d < -3.14159265f) d += 2 * 3.14159265f;
      swept += d;
      previous = now;
      SCOPED_TRACE(step);
      const float soft = 0.5f * swept;
      const Vec q = InView(P(c), w);
      EXPECT_NEAR(q.x, qc.x * std::cos(soft) - qc.y * std::sin(soft), 2e-4f);
      EXPECT_NEAR(q.y, qc.x * std::sin(soft) + qc.y * std::cos(soft), 2e-4f);
      // The selected vertex turns by the full angle, c by half of it.
      const Vec p = InView(P(a), w);
      EXPECT_NEAR(p.x, qa.x * std::cos(swept) - qa.y * std::sin(swept), 2e-4f);
    }
    Release(r, 0);
    edit->m_gizmoHandle = 0;
  }
}

TEST_F(GizmoDragTest, SoftVerticesFollowASingleVertexDragByTheirWeight) {
  s().ClearVertexSelection();
  edit->m_soft = true;
  int px = 0, py = 0;
  // ProjectPoint already counts y from the top, as the handlers do, so the result goes in without
  // Ty().
  s().ProjectPoint(V(a), 0, px, py);
  s().m_buttonDown = 1;
  edit->OnLMouseDown(px, py);
  // The selection was cleared above, so it is the press itself that selects a.
  ASSERT_EQ(V(a).selected, 1);
  const Vec pa = P(a), pc = P(c);
  edit->softcount = s().m_numVertices;
  edit->softanchor.assign(static_cast<size_t>(s().m_numVertices), -1);
  edit->softweight.assign(static_cast<size_t>(s().m_numVertices), -1.0f);
  edit->softanchor[static_cast<size_t>(c)] = a;
  edit->softweight[static_cast<size_t>(c)] = 0.5f;
  // The target lies 0.2 to the right of a and 0.1 above it, so c should move by about half of
  // that.
  s().ProjectPoint(QvVertex(-0.1f, 0.3f, 0.0f), 0, px, py);
  edit->OnMouseMove(px, py);
  const Vec moved{P(a).x - pa.x, P(a).y - pa.y, P(a).z - pa.z};
  EXPECT_GT(std::fabs(moved.x), 0.1f);
  ExpectVec(P(c), pc.x + 0.5f * moved.x, pc.y + 0.5f * moved.y, pc.z + 0.5f * moved.z);
  s().m_buttonDown = 0;
  edit->OnLMouseUp(px, py);
  EXPECT_EQ(s().recorder.steps.back(), "vertex move");
  EXPECT_NEAR(P(c).z, 0.0f, 1e-4f);  // on the surface
}

TEST(SimpleEditFrames, InvertFrameUndoesARigidFrame) {
  Matrix4 m;
  // The axis has unit length (0.36 + 0.64 = 1), so the matrix is a pure rotation and its inverse
  // is its transpose.
  m.SetRotation(30.0f, 0.0f, 0.6f, 0.8f);
  m.SetTranslation(1, -2, 3);
  const Matrix4 inv = SimpleEdit::InvertFrame(m);
  EXPECT_FLOAT_EQ(inv.m[1], m.m[4]);
  EXPECT_FLOAT_EQ(inv.m[3], 0.0f);
  EXPECT_FLOAT_EQ(inv.m[15], 1.0f);
  const float p[3] = {0.5f, 0.25f, -1.0f};
  float q[3], back[3];
  // Sending a point there and back also covers the translation, which the comparison of single
  // elements above does not.
  m.TransformPoint(q, p);
  inv.TransformPoint(back, q);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], p[k], 1e-5f);
}

}  // namespace
