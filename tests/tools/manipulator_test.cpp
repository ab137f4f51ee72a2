// Manipulators without a window: constraining the mouse ray to a handle,
// turning two constrained points into a translation, the active and hover
// bookkeeping and name lookups, and the order in which handles are drawn and
// named for picking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/QvManipulator.h"

namespace {

// A plain aggregate, so the case tables can brace-initialise it and the tests can pass the
// addresses of its members as the three output pointers.
struct Vec {
  float x, y, z;
};

// The axis handle of the edge cases: origin 0, direction (0 1 0), length 1.
struct AxisHandle {
  AxisHandle() {
    auto* w = new MoveManipulatorWidget("moveY");
    w->SetDirection(0, 1, 0);
    m.AddWidget(w);
    // Handles are addressed by the order they were added, so the only one here is 0; it has to be
    // active because ComputeDrag writes nothing otherwise.
    m.SetActive(0);
  }
  Vec Constrain(Vec origin, Vec direction) {
    m.m_rayOrigin[0] = origin.x, m.m_rayOrigin[1] = origin.y, m.m_rayOrigin[2] = origin.z;
    m.m_rayDirection[0] = direction.x, m.m_rayDirection[1] = direction.y;
    m.m_rayDirection[2] = direction.z;
    // No test expects -9, so a call that leaves the output untouched shows up as a failure instead
    // of passing on a leftover zero.
    Vec out{-9, -9, -9};
    m.ComputeDrag(&out.x, &out.y, &out.z);
    return out;
  }
  Manipulator m;
};

void ExpectVec(const Vec& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
  EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST(Manipulator, AxisHandleClampsTheRayToItsSegment) {
  struct Case {
    Vec origin, direction;
    Vec expected;
  };
  const Case cases[] = {
      {{0, 0.5f, 5}, {0, 0, -1}, {0, 0.5f, 0}},    // across the handle
      {{0, 3, 5}, {0, 0, -1}, {0, 1, 0}},          // beyond its end
      {{0, -2, 5}, {0, 0, -1}, {0, 0, 0}},         // before its start
      {{0.2f, -3, 0}, {0, 1, 0}, {0, 0, 0}},       // parallel, starting below: the start
      {{0.2f, 0.5f, 0}, {0, 1, 0}, {0, 0.5f, 0}},  // parallel, from inside: its projection
  };
  // Each case gets a fresh handle, so no ray or frame carries over. In the second case the ray
  // crosses the handle's line at y = 3, which is clamped to the end at 1; in the fourth the start
  // projects to y = -3 and is clamped to 0.
  for (const Case& c : cases) {
    AxisHandle h;
    SCOPED_TRACE(c.origin.y);
    ExpectVec(h.Constrain(c.origin, c.direction), c.expected.x, c.expected.y, c.expected.z);
  }
}

TEST(Manipulator, ConstraintIgnoresTheDrawnSizeButFollowsTheFrame) {
  AxisHandle h;
  // A segment scaled by 0.03, or by the product 0.3, would cut the 0.9 below short, and one scaled
  // by 10 would let the last ray reach y = 4 instead of stopping at 1.
  h.m.m_scale = 0.03f;
  h.m.m_viewScale = 10.0f;
  ExpectVec(h.Constrain({0, 0.9f, 5}, {0, 0, -1}), 0, 0.9f, 0);
  // The segment now runs from (2, 0, 0) to (2, 1, 0), so both the hit point and the clamped end
  // must carry the frame's x.
  h.m.m_matrix.SetTranslation(2, 0, 0);
  ExpectVec(h.Constrain({2, 0.25f, 5}, {0, 0, -1}), 2, 0.25f, 0);
  ExpectVec(h.Constrain({2, 4, 5}, {0, 0, -1}), 2, 1, 0);
}

TEST(Manipulator, PlaneHandlesMeetTheRayInTheirPlaneAndKeepThePointWhenParallel) {
  Manipulator m;
  auto* plane = new PlanarMoveManipulatorWidget("plane");
  plane->SetDirection(0, 1, 0);  // the plane y = 1 once the frame is moved
  m.AddWidget(plane);
  m.AddWidget(new ScreenMoveManipulatorWidget("screen"));
  m.m_matrix.SetTranslation(0, 1, 0);
  m.m_rayOrigin[0] = 0, m.m_rayOrigin[1] = 5, m.m_rayOrigin[2] = 0;
  // The ray drops 4 units to reach y = 1 at 0.8 per unit of length, so it travels 5 and moves 5 *
  // 0.6 = 3 along x.
  m.m_rayDirection[0] = 0.6f, m.m_rayDirection[1] = -0.8f, m.m_rayDirection[2] = 0;
  m.SetActive(0);
  Vec out{0, 0, 0};
  m.ComputeDrag(&out.x, &out.y, &out.z);
  ExpectVec(out, 3, 1, 0);

  // The screen plane faces the ray and passes through the handle.
  m.SetActive(1);
  // Looking down -z, the plane through the handle at (0, 1, 0) is z = 0, and the ray meets it
  // straight ahead at (4, 1, 0).
  m.m_rayOrigin[0] = 4, m.m_rayOrigin[1] = 1, m.m_rayOrigin[2] = 9;
  m.m_rayDirection[0] = 0, m.m_rayDirection[1] = 0, m.m_rayDirection[2] = -1;
  m.ComputeDrag(&out.x, &out.y, &out.z);
  ExpectVec(out, 4, 1, 0);

  // A ray along the plane defines no point: the caller's point stays.
  m.SetActive(0);
  m.m_rayDirection[0] = 1, m.m_rayDirection[1] = 0, m.m_rayDirection[2] = 0;
  out = {7, 8, 9};
  m.ComputeDrag(&out.x, &out.y, &out.z);
  ExpectVec(out, 7, 8, 9);
}

TEST(Manipulator, DragIsTheTranslationBetweenThePointsAndMovesTheFrame) {
  AxisHandle h;
  // A quarter turn about z: the handle's own y now points along world -x. The drag below still has
  // to come out along world y, since it is just the difference of the two points.
  h.m.m_matrix.SetXAxis(0, 1, 0);
  h.m.m_matrix.SetYAxis(-1, 0, 0);
  const Matrix4 before = h.m.m_matrix;
  const float from[3] = {1, 2, 3}, to[3] = {1, 5, 3};
  // Starts as all zeros, so the ones on the diagonal checked below must have been written by
  // DragActive.
  Matrix4 t(0);
  h.m.DragActive(from, to, &t);
  // The translation sits in elements 12 to 14; here only y changes, by 5 - 2 = 3.
  const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 3, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(t.m[i], expected[i]) << i;

  // The translation is applied in world axes: taken in the turned frame it would end at (-3, 0, 0)
  // instead of (0, 3, 0). The first twelve elements, which hold the axes, must not change.
  h.m.ApplyTransform(t);
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(h.m.m_matrix.m[i], before.m[i]) << i;
  EXPECT_FLOAT_EQ(h.m.m_matrix.m[12], 0.0f);
  EXPECT_FLOAT_EQ(h.m.m_matrix.m[13], 3.0f);
  EXPECT_FLOAT_EQ(h.m.m_matrix.m[14], 0.0f);
}

TEST(Manipulator, NothingIsWrittenWithoutAnActiveHandle) {
  AxisHandle h;
  h.m.SetActive(-1);
  Vec out{7, 8, 9};
  h.m.ComputeDrag(&out.x, &out.y, &out.z);
  ExpectVec(out, 7, 8, 9);
  Matrix4 t(0);
  const float from[3] = {0, 0, 0}, to[3] = {1, 1, 1};
  h.m.DragActive(from, to, &t);
  for (float e : t.m) EXPECT_EQ(e, 0.0f);
}

struct ThreeHandles {
  ThreeHandles() {
    for (const char* name : {"Pos", "Warp", "moveZ"}) m.AddWidget(new MoveManipulatorWidget(name));
  }
  // Takes a pointer to member so that one helper can read the visible, active or hover flag of
  // every handle, in the order they were added.
  std::vector<int> Flags(int ManipulatorWidget::*flag) const {
    std::vector<int> r;
    for (const ManipulatorWidget* w : m.m_widgets) r.push_back(w->*flag);
    return r;
  }
  Manipulator m;
};

TEST(Manipulator, NamesAreExactAndCaseSensitive) {
  ThreeHandles h;
  EXPECT_EQ(h.m.FindByName("Warp"), 1);
  EXPECT_EQ(h.m.FindByName("warp"), -1);
  EXPECT_EQ(h.m.FindByName("War"), -1);
  EXPECT_EQ(h.m.GetByName("nothing"), nullptr);
  // An unknown name reads as 0, the same as a hidden handle, and hiding an unknown name must leave
  // the others visible.
  EXPECT_EQ(h.m.IsVisibleByName("nothing"), 0);
  h.m.SetVisibleByName("nothing", 0);
  EXPECT_EQ(h.Flags(&ManipulatorWidget::m_visible), (std::vector<int>{1, 1, 1}));

  h.m.ActivateByName("moveZ");
  EXPECT_EQ(h.m.GetActive(), 2);
  h.m.ActivateByName("MOVEZ");  // differs in case only: nothing stays active
  EXPECT_EQ(h.m.AnyActive(), 0);
  EXPECT_EQ(h.Flags(&ManipulatorWidget::m_active), (std::vector<int>{0, 0, 0}));
}

TEST(Manipulator, HoverAndActiveAreSingleAndMinusOneClears) {
  ThreeHandles h;
  h.m.SetHover(0);
  h.m.SetHover(1);
  EXPECT_EQ(h.Flags(&ManipulatorWidget::m_hover), (std::vector<int>{0, 1, 0}));
  h.m.SetHover(-1);
  EXPECT_EQ(h.Flags(&ManipulatorWidget::m_hover), (std::vector<int>{0, 0, 0}));
  h.m.SetActive(0);
  h.m.SetActive(1);
  EXPECT_EQ(h.Flags(&ManipulatorWidget::m_active), (std::vector<int>{0, 1, 0}));
  h.m.SetActive(-1);
  EXPECT_EQ(h.m.GetActive(), -1);
  // Flags set directly: the first active one is reported.
  h.m.m_widgets[2]->m_active = 1;
  h.m.m_widgets[1]->m_active = 1;
  EXPECT_EQ(h.m.GetActive(), 1);
}

TEST(Manipulator, HoverColourWinsOverActive) {
  MoveManipulatorWidget w("w");
  w.m_colour[0] = 0.5f;
  EXPECT_FLOAT_EQ(w.CurrentColour()[0], 0.5f);
  w.m_active = 1;
  EXPECT_EQ(w.CurrentColour(), w.m_activeColour);
  // The active flag is still set here, so this checks the priority between the two and not just
  // the hover colour alone.
  w.m_hover = 1;
  EXPECT_EQ(w.CurrentColour(), w.m_hoverColour);
}

TEST(Manipulator, ToLocalDirectionUsesTheTransposedRotation) {
  Manipulator m;
  m.m_matrix.SetXAxis(0, 1, 0);
  m.m_matrix.SetYAxis(-1, 0, 0);
  m.m_matrix.SetTranslation(5, 5, 5);
  Vec out{};
  // With no matrix given, the manipulator's own frame is used. Multiplying by the rotation
  // untransposed would give (-1, 0, 0), and the translation of 5 must not enter because this is a
  // direction.
  m.ToLocalDirection(0, 1, 0, &out.x, &out.y, &out.z, 0, nullptr);  // world y is the frame's x
  ExpectVec(out, 1, 0, 0);
  Matrix4 identity;
  // A matrix passed in replaces the frame, so the identity returns the direction unchanged.
  m.ToLocalDirection(0, 1, 0, &out.x, &out.y, &out.z, 0, &identity);
  ExpectVec(out, 0, 1, 0);
}

// Writes every painter call into one list, so a test can check the order across matrix, name and
// draw calls without a window.
class RecordingPainter : public QvManipulatorPainter {
 public:
  void PushMatrix() override { calls.push_back("push"); }
  void PopMatrix() override { calls.push_back("pop"); }
  void LoadName(int name) override { calls.push_back("name " + std::to_string(name)); }
  void DrawWidget(ManipulatorWidget& w, bool colour) override {
    calls.push_back(w.m_name + (colour ? " colour" : " plain"));
  }
  std::vector<std::string> calls;
};

TEST(Manipulator, DrawsVisibleHandlesInOrderAndNamesEachForPicking) {
  RecordingPainter painter;
  // The painter is shared by all manipulators and this one lives on the stack, so it is unset
  // below before it goes out of scope.
  Manipulator::SetPainter(&painter);
  ThreeHandles h;
  h.m.SetVisibleByName("Warp", 0);
  EXPECT_EQ(h.m.IsVisibleByName("Warp"), 0);
  h.m.Draw();
  h.m.DrawForPicking();
  Manipulator::SetPainter(nullptr);
  // Drawing skips the hidden handle altogether, but picking still loads its name 1 without drawing
  // it, so moveZ keeps name 2 and a picked name equals the handle's index.
  EXPECT_EQ(painter.calls,
            (std::vector<std::string>{"push", "Pos colour", "moveZ colour", "pop", "name 0",
                                      "Pos plain", "name 1", "name 2", "moveZ plain"}));
  h.m.Draw();  // without a painter nothing is drawn
  // Still the four calls from drawing and the five from picking.
  EXPECT_EQ(painter.calls.size(), 9u);
}

}  // namespace
