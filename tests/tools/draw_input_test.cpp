/*
 * Feeds mouse, key and option events to the Draw tool and checks the strokes, log lines and state
 * fields they leave. Most tests work in scene coordinates through the fixture's Press, Move,
 * Release and Drag, while others turn a point into window pixels and call the tool's handlers
 * directly. Modifier keys and options are set before the event that should see them, and checks
 * between press and release look at state the release has yet to settle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/draw_fixture.h"

namespace {

class DrawInputTest : public ::testing::Test, public DrawFixture {
 protected:
  const QvSketchLine* Stroke(int i) const { return tool->m_strokes.GetLine(i); }
  int Strokes() const { return tool->m_strokes.GetCount(); }
};

TEST_F(DrawInputTest, AClickWithoutADragLeavesNoStroke) {
  Press(0.0f, 0.0f);
  EXPECT_EQ(Strokes(), 1);
  Release(0.0f, 0.0f);
  EXPECT_EQ(Strokes(), 0);
  EXPECT_TRUE(Logged("Start line 0\n"));
  EXPECT_TRUE(Logged("Cleanup line 0 from 1 lines\n"));
}

TEST_F(DrawInputTest, EachModeStartsItsKindOfStroke) {
  struct Case {
    const char* radio;
    int kind;
    const char* log;
    int points;  // a loft press adds no point of its own
  };
  for (const Case& c : {Case{"draw", Draw::kLine, "Start line 0\n", 5},
                        Case{"sweep", Draw::kSweep, "Start sweep line 0\n", 5},
                        Case{"loft", Draw::kLoft, "Start loft line 0\n", 4}}) {
    SCOPED_TRACE(c.radio);
    // A fresh tool per case keeps the radio choice and stroke 0 of one case out of the next; the
    // tool of the test class stays idle here.
    DrawFixture f;
    f.SetBool(c.radio, true);
    f.Drag(-0.5f, 0.0f, 0.5f, 0.0f, 4);
    ASSERT_EQ(f.tool->m_strokes.GetCount(), 1);
    EXPECT_EQ(f.tool->KindOf(0), c.kind);
    EXPECT_EQ(f.tool->m_strokes.GetLine(0)->GetCount(), c.points);
    EXPECT_TRUE(f.Logged(c.log));
  }
}

TEST_F(DrawInputTest, CtrlContinuesTheStrokeFromItsNearerEnd) {
  Drag(-0.5f, 0.0f, 0.5f, 0.0f, 4);
  ASSERT_EQ(Stroke(0)->GetCount(), 5);
  // Ctrl over the first point marks it; the press continues from there.
  keys.ctrl = 1;
  Move(-0.52f, 0.0f);
  EXPECT_EQ(tool->m_extendTarget, 1);
  // End 1 stands for the stroke's first point; the merge test below has 2 for the last.
  EXPECT_EQ(tool->m_targetEnd, 1);
  Press(-0.55f, 0.0f);
  EXPECT_TRUE(Logged("Extend line 0\n"));
  Move(-0.6f, 0.0f);
  Release(-0.6f, 0.0f);
  ASSERT_EQ(Strokes(), 1);
  // Five points from the drag plus two from the continuation. The stroke now begins at 0.5, so it
  // was turned round to grow at its back.
  ASSERT_EQ(Stroke(0)->GetCount(), 7);
  EXPECT_NEAR(Stroke(0)->points.front().x, 0.5f, 0.01f);
  EXPECT_NEAR(Stroke(0)->points.back().x, -0.6f, 0.01f);
}

TEST_F(DrawInputTest, CtrlReleaseMergesTheOtherStroke) {
  Drag(-0.5f, 0.5f, 0.5f, 0.5f, 4);    // stroke 0
  Drag(-0.5f, -0.5f, 0.3f, -0.5f, 4);  // stroke 1, current
  // Continue stroke 1 and drag toward stroke 0's last point.
  keys.ctrl = 1;
  Press(0.35f, -0.5f);
  Move(0.5f, 0.0f);
  Move(0.5f, 0.45f);
  EXPECT_EQ(tool->m_mergeTarget, 1);
  EXPECT_EQ(tool->m_targetEnd, 2);
  Release(0.5f, 0.45f);
  EXPECT_TRUE(Logged("Merge line 1 with line 0\n"));
  ASSERT_EQ(Strokes(), 1);
  // Stroke 0 was appended from its last point to its first.
  EXPECT_NEAR(Stroke(0)->points.front().x, -0.5f, 0.01f);
  // Both original strokes begin at x = -0.5, so y = 0.5 in the next check shows that this end came
  // from stroke 0.
  EXPECT_NEAR(Stroke(0)->points.back().x, -0.5f, 0.01f);
  EXPECT_NEAR(Stroke(0)->points.back().y, 0.5f, 0.01f);
}

TEST_F(DrawInputTest, ShiftReleaseEndsOnTheNearestVertex) {
  fx.scene.AddVertexAt(0.7f, 0.3f, 0.0f);
  Press(-0.5f, 0.0f);
  Move(0.0f, 0.0f);
  Move(0.5f, 0.0f);
  keys.shift = 1;
  Release(0.5f, 0.0f);
  ASSERT_EQ(Strokes(), 1);
  const QvSketchPoint& last = Stroke(0)->points.back();
  // The vertex is about 0.36 from the release point. The tolerance is tighter than the 0.01 used
  // for mouse positions because the vertex's own coordinates are expected, not those of a pixel.
  EXPECT_NEAR(last.x, 0.7f, 1e-5);
  EXPECT_NEAR(last.y, 0.3f, 1e-5);
}

TEST_F(DrawInputTest, TheEraserTakesOneEndPointPerEvent) {
  Drag(-0.5f, 0.0f, 0.5f, 0.0f, 9);
  // Ten points over a length of 1 lie about 0.111 apart. The events at 0.5, 0.4 and 0.3 take the
  // points at 0.5, 0.389 and 0.278; the new end at 0.167 is then out of reach from 0.0.
  ASSERT_EQ(Stroke(0)->GetCount(), 10);
  SetBool("eraser", true);
  SetInt("erasersize", 300);  // 0.1
  Press(0.5f, 0.0f);
  EXPECT_EQ(Stroke(0)->GetCount(), 9);
  Move(0.4f, 0.0f);
  Move(0.3f, 0.0f);
  EXPECT_EQ(Stroke(0)->GetCount(), 7);
  // Out of reach of both ends nothing goes.
  Move(0.0f, 0.0f);
  EXPECT_EQ(Stroke(0)->GetCount(), 7);
  Release(0.0f, 0.0f);
}

TEST_F(DrawInputTest, EraseOnlyActiveSparesTheOtherStrokes) {
  Drag(-0.5f, 0.5f, 0.5f, 0.5f, 4);
  Drag(-0.5f, 0.0f, 0.5f, 0.0f, 4);  // current
  tool->m_eraserRadius = 0.1f;
  SetBool("eraseonlyactive", true);
  // Right on stroke 0's last point, yet nothing goes, since stroke 1 is the current one.
  tool->EraseAt(0.5f, 0.5f, 0.0f);
  EXPECT_EQ(Stroke(0)->GetCount(), 5);
  tool->EraseAt(0.5f, 0.0f, 0.0f);
  EXPECT_EQ(Stroke(1)->GetCount(), 4);
  SetBool("eraseonlyactive", false);
  tool->EraseAt(0.5f, 0.5f, 0.0f);
  EXPECT_EQ(Stroke(0)->GetCount(), 4);
}

TEST_F(DrawInputTest, TheSizeHotkeyDragsTheEraserSize) {
  int px, py;
  Pixel(0.0f, 0.0f, px, py);
  tool->OnMouseMove(px, py);
  EXPECT_EQ(tool->OnHotkeyDown("brushsize"), 1);
  tool->OnMouseMove(px + 30, py);
  // A size of 100 plus 30 pixels to the right gives 130, and the radius is that size over 3000,
  // about 0.0433.
  EXPECT_NEAR(tool->m_eraserRadius, 130.0f / 3000.0f, 1e-6);
  EXPECT_EQ(fx.options.controls["erasersize"].value, 100);  // stored on release
  EXPECT_EQ(tool->OnHotkeyUp("brushsize"), 1);
  EXPECT_EQ(fx.options.controls["erasersize"].value, 130);
}

TEST_F(DrawInputTest, ASectionEndsWithItsRelease) {
  // The corner of the window misses the square.
  fx.scene.m_buttonDown = 1;
  tool->OnLMouseDown(2, 2);
  EXPECT_TRUE(Logged("Drawing start section...\n"));
  EXPECT_EQ(tool->m_sectionStarted, 1);
  EXPECT_EQ(tool->m_sectionDrag, 1);
  tool->OnMouseMove(40, 40);
  EXPECT_EQ(tool->m_sectionEnd[0], 40);
  // Section points count y upwards from the bottom of the 600 pixel window, so mouse y 40 becomes
  // 560.
  EXPECT_EQ(tool->m_sectionEnd[1], 600 - 40);
  fx.scene.m_buttonDown = 0;
  tool->OnLMouseUp(40, 40);
  EXPECT_TRUE(Logged("Valid start line...\n"));
  EXPECT_EQ(tool->m_sectionStarted, 0);
  EXPECT_EQ(tool->m_sectionDrag, 0);
  // Shift snapping while drawing works again afterwards.
  fx.scene.AddVertexAt(0.7f, 0.3f, 0.0f);
  Press(-0.5f, 0.0f);
  keys.shift = 1;
  Move(0.5f, 0.0f);
  EXPECT_EQ(tool->m_snap, 1);
  Release(0.5f, 0.0f);
}

TEST_F(DrawInputTest, RightPressSelectsTheNearestStroke) {
  Drag(-0.5f, 0.5f, 0.5f, 0.5f, 4);
  Drag(-0.5f, -0.5f, 0.5f, -0.5f, 4);
  int px, py;
  // The point is 0.05 from stroke 0 and 0.95 from stroke 1, which was drawn last, so distance
  // decides and not recency.
  Pixel(0.0f, 0.45f, px, py);
  tool->OnRMouseDown(px, py);
  EXPECT_TRUE(Logged("Select line 0\n"));
  EXPECT_EQ(tool->m_strokes.FindSelected(), 0);
  tool->OnRMouseUp(px, py);
  EXPECT_EQ(tool->m_buttonState, 0);
}

TEST_F(DrawInputTest, OptionsAndButtons) {
  SetInt("treshold", 2500);
  EXPECT_TRUE(Logged("Treshold=0.250000\n"));
  SetInt("numpoints", 7);
  EXPECT_TRUE(Logged("Numpoints is 7\n"));
  Drag(-0.5f, 0.0f, 0.5f, 0.0f, 4);
  ASSERT_EQ(tool->m_preview.GetCount(), 1);
  // The preview is resampled to numpoints, so it has 7 points where the drawn stroke has 5.
  EXPECT_EQ(tool->m_preview.GetLine(0)->GetCount(), 7);
  // Toggling a line twice brings it back; a sweep stays a sweep.
  tool->OnOptionChanged("toggleloft");
  EXPECT_EQ(tool->KindOf(0), Draw::kLoft);
  tool->OnOptionChanged("toggleloft");
  EXPECT_EQ(tool->KindOf(0), Draw::kLine);
  tool->SetKind(0, Draw::kSweep);
  tool->OnOptionChanged("toggleloft");
  EXPECT_EQ(tool->KindOf(0), Draw::kSweep);
  tool->OnOptionChanged("clearall");
  EXPECT_EQ(Strokes(), 0);
  EXPECT_EQ(tool->m_preview.GetCount(), 0);
}

TEST_F(DrawInputTest, HotkeysActOnceAndCountStepsOnKeyUp) {
  EXPECT_EQ(tool->OnHotkeyDown("drawloft"), 1);
  EXPECT_EQ(tool->m_mode, Draw::kModeLoft);
  // Stands for a held key: with the repeat flag set, the key down is refused and the mode stays
  // loft.
  tool->FindHotkey("drawline")->m_repeat = 1;
  EXPECT_EQ(tool->OnHotkeyDown("drawline"), 0);
  EXPECT_EQ(tool->m_mode, Draw::kModeLoft);
  EXPECT_EQ(tool->OnHotkeyDown("increasepoints"), 0);
  EXPECT_EQ(tool->OnHotkeyUp("increasepoints"), 1);
  EXPECT_EQ(tool->m_numPoints, 6);
  EXPECT_EQ(tool->OnHotkeyUp("evaluate"), 0);
}

}  // namespace
