#include "tools/Tubes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fixtures/QvCylinderFixture.h"
#include "fixtures/QvToolFixture.h"
#include "scene/QvNotifyCodes.h"
#include "view/QvHotkey.h"

namespace {

// A tube of radius 0.3 along y at x = 0.4, seen side-on from +z, so that a
// horizontal stroke crosses it; the YZ plane mirrors it onto empty space.
class TubesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx.scene.ReleaseReference();
    fx.scene.m_reference = QvMakeCylinder(0.4f, 0.0f, 0.3f, 0.9f, 48, 12);
    fx.scene.m_referenceLoaded = 1;
    fx.scene.m_host = &fx.scene.recorder;
    tool = fx.Adopt(new Tubes, "Tubes");
    fx.options.AddSlider("tubes_divisions", 8, 3, 50);
    tool->Activate();
  }
  void Pixel(float x, float y, int& px, int& py) {
    fx.scene.ProjectPoint(QvVertex(x, y, 0.0f), 0, px, py);
  }
  // A left-button stroke between two scene points (in the plane z = 0, through the axis).
  void Stroke(float x0, float y0, float x1, float y1) {
    int ax = 0, ay = 0, bx = 0, by = 0;
    Pixel(x0, y0, ax, ay);
    Pixel(x1, y1, bx, by);
    tool->OnLMouseDown(ax, ay);
    tool->OnMouseMove(bx, by);
    tool->OnLMouseUp(bx, by);
  }
  // The usual stroke across the tube at height y, left to right.
  void Across(float y) { Stroke(0.0f, y, 0.8f, y); }
  void Build() {
    tool->OnRMouseDown(10, 10);
    tool->OnRMouseUp(10, 10);
  }
  const QvView& View() const { return fx.scene; }

  QvToolFixture fx;
  Tubes* tool = nullptr;
};

TEST_F(TubesTest, HorizontalStrokeIsSampledEveryTenPixelsFromItsLeftEnd) {
  struct Case {
    TubePixel start, end;
    std::vector<TubePixel> samples;
  };
  const std::vector<Case> table = {
      {{100, 300}, {135, 300}, {{100, 300}, {110, 300}, {120, 300}, {130, 300}}},
      {{135, 300}, {100, 300}, {{100, 300}, {110, 300}, {120, 300}, {130, 300}}},
      // Sampled along y when |dx| = |dy|; positions truncated toward zero.
      {{100, 300}, {125, 325}, {{100, 300}, {110, 310}, {120, 320}}},
      {{100, 300}, {107, 330}, {{100, 300}, {102, 310}, {104, 320}}},
  };
  for (const Case& c : table) {
    tool->m_strokeStart = c.start;
    tool->m_strokeEnd = c.end;
    tool->SampleStroke();
    ASSERT_EQ(tool->m_samples.size(), c.samples.size());
    for (size_t i = 0; i < c.samples.size(); ++i) {
      EXPECT_EQ(tool->m_samples[i].x, c.samples[i].x) << i;
      EXPECT_EQ(tool->m_samples[i].y, c.samples[i].y) << i;
    }
    EXPECT_EQ(tool->m_hits.size(), tool->m_samples.size());
  }
}

TEST_F(TubesTest, SectionCentreLiesOnTheAxisAndRadiusIsHalfTheStroke) {
  Across(0.0f);
  ASSERT_EQ(tool->m_sections.size(), 1u);
  const TubeSection& s = tool->m_sections[0];
  // Halfway between front and back: near the axis plane z = 0 (the view
  // rays are not quite parallel).
  EXPECT_NEAR(s.c.z, 0.0f, 0.01f);
  EXPECT_NEAR(s.c.x, 0.4f, 0.03f);
  EXPECT_NEAR(s.r, 0.4f, 0.01f);
  EXPECT_NEAR(s.d.z, 1.0f, 1e-4f);
  EXPECT_NE(fx.LogText().find("Valid section...\n"), std::string::npos);
  EXPECT_NE(fx.LogText().find("Radius: "), std::string::npos);
}

TEST_F(TubesTest, RightToLeftStrokeKeepsV1AtItsStart) {
  Stroke(0.8f, 0.0f, 0.0f, 0.0f);
  ASSERT_EQ(tool->m_sections.size(), 1u);
  const TubeSection& s = tool->m_sections[0];
  EXPECT_GT(s.v1.x, s.v2.x);
  EXPECT_NEAR(s.v1.x, 0.8f, 0.02f);
  EXPECT_GT(s.a.x, 0.99f);
  // The samples still run from the left end.
  EXPECT_LT(s.samples.front().x, s.samples.back().x);
}

TEST_F(TubesTest, RefusedStrokesAddNoSection) {
  int px = 0, py = 0;
  Pixel(0.4f, 0.0f, px, py);
  tool->OnLMouseDown(px, py);
  tool->OnLMouseUp(px, py);
  EXPECT_NE(fx.LogText().find("Overlapping points...\n"), std::string::npos);
  // Beside the tube, on no surface.
  Stroke(-0.9f, 0.0f, -0.5f, 0.0f);
  EXPECT_NE(fx.LogText().find("Section failed...\n"), std::string::npos);
  EXPECT_TRUE(tool->m_sections.empty());
}

// The angles of the ring's vertices around the section's centre, seen along
// the side b: the rays run from the circle to the centre, so a cast keeps
// the angle of the point it started from.
std::vector<float> RingAngles(const QvView& view, const TubeSection& s, int first, int count) {
  std::vector<float> angles;
  for (int i = first; i < first + count; ++i) {
    const QvVertex& p = view.m_vertices[i];
    const QvVertex q(p.x - s.c.x, p.y - s.c.y, p.z - s.c.z);
    float deg = std::atan2(QvVertex::Dot(q, s.d), QvVertex::Dot(q, s.a)) * 57.29578f;
    if (deg < -0.5f) deg += 360.0f;
    angles.push_back(deg);
  }
  return angles;
}

TEST_F(TubesTest, SevenDivisionsStepBy51DegreesAndCloseOverA54DegreeGap) {
  fx.options.SetInt("tubes_divisions", 7);
  Across(0.0f);
  ASSERT_EQ(tool->m_sections.size(), 1u);
  const TubeSection s = tool->m_sections[0];
  Build();
  ASSERT_EQ(View().m_numVertices, 7);
  EXPECT_EQ(View().m_numEdges, 7);
  const std::vector<float> angles = RingAngles(View(), s, 0, 7);
  for (int k = 0; k < 7; ++k) EXPECT_NEAR(angles[k], 51.0f * k, 0.05f) << k;
  // Every vertex landed on the tube.
  for (int k = 0; k < 7; ++k) {
    const QvVertex& p = View().m_vertices[k];
    EXPECT_NEAR(std::hypot(p.x - 0.4f, p.z), 0.3f, 0.005f) << k;
  }
  EXPECT_GE(View().FindEdge(6, 0), 0);
}

TEST_F(TubesTest, TwoSectionsMakeEightQuadsAndSymmetryDoublesThem) {
  struct Case {
    int symmetry;
    int vertices, edges, faces;
  };
  for (const Case& c : {Case{0, 16, 24, 8}, Case{1, 32, 48, 16}}) {
    SCOPED_TRACE(c.symmetry);
    fx.scene.ClearScene();
    fx.scene.recorder.steps.clear();
    fx.scene.AddDefaultSymPlanes();
    fx.scene.ActivateSymPlane(fx.scene.FindSymPlane("YZ"));
    fx.scene.m_symmetryOn = c.symmetry;
    fx.options.SetInt("tubes_divisions", 8);
    Across(-0.3f);
    Across(0.3f);
    ASSERT_EQ(tool->m_sections.size(), 2u);
    Build();
    EXPECT_EQ(View().m_numVertices, c.vertices);
    EXPECT_EQ(View().m_numEdges, c.edges);
    EXPECT_EQ(View().m_numFaces, c.faces);
    for (int f = 0; f < View().m_numFaces; ++f) EXPECT_EQ(fx.scene.Corners(f).size(), 4u);
    ASSERT_EQ(fx.scene.recorder.steps.size(), 1u);
    EXPECT_EQ(fx.scene.recorder.steps[0], "tubes");
    EXPECT_EQ(fx.scene.recorder.modified[0], 1);
    EXPECT_TRUE(tool->m_sections.empty());
    if (c.symmetry) {
      // Ring and mirrored vertices alternate; the mirror lies across x = 0.
      EXPECT_NEAR(View().m_vertices[1].x, -View().m_vertices[0].x, 1e-4f);
      EXPECT_NEAR(View().m_vertices[1].nx, -View().m_vertices[0].nx, 1e-4f);
    }
  }
}

TEST_F(TubesTest, RightReleaseWithoutSectionsRecordsNothing) {
  Build();
  EXPECT_EQ(View().m_numVertices, 0);
  EXPECT_TRUE(fx.scene.recorder.steps.empty());
}

TEST_F(TubesTest, TooFewDivisionsAreRefused) {
  fx.options.AddSlider("tubes_divisions", 2, 0, 50);
  Across(0.0f);
  Build();
  EXPECT_EQ(View().m_numVertices, 0);
  EXPECT_TRUE(fx.scene.recorder.steps.empty());
  EXPECT_NE(fx.LogText().find("Tubes need at least 3 divisions\n"), std::string::npos);
}

TEST_F(TubesTest, DivisionHotkeysStayWithinThreeAndFifty) {
  struct Case {
    const char* hotkey;
    int before, after;
  };
  const std::vector<Case> table = {
      {"divinc", 8, 9}, {"divinc", 50, 50}, {"divdec", 8, 7}, {"divdec", 3, 3}};
  for (const Case& c : table) {
    fx.options.SetInt("tubes_divisions", c.before);
    EXPECT_EQ(tool->OnHotkeyDown(c.hotkey), 1);
    EXPECT_EQ(fx.options.controls["tubes_divisions"].value, c.after) << c.hotkey << c.before;
  }
  // A held key's repeats do not step again.
  fx.options.SetInt("tubes_divisions", 8);
  tool->FindHotkey("divinc")->m_repeat = 1;
  EXPECT_EQ(tool->OnHotkeyDown("divinc"), 1);
  EXPECT_EQ(fx.options.controls["tubes_divisions"].value, 8);
}

TEST_F(TubesTest, UndoResetAndReferenceLoadDropSections) {
  Across(-0.3f);
  Across(0.3f);
  ASSERT_EQ(tool->m_sections.size(), 2u);
  tool->OnHotkeyDown("divundo");
  ASSERT_EQ(tool->m_sections.size(), 1u);
  EXPECT_NEAR(tool->m_sections[0].c.y, -0.3f, 0.02f);
  tool->OnOptionChanged("tubes_undo");
  EXPECT_TRUE(tool->m_sections.empty());
  Across(0.0f);
  tool->OnOptionChanged("tubes_reset");
  EXPECT_TRUE(tool->m_sections.empty());
  Across(0.0f);
  tool->OnHotkeyDown("reset");
  EXPECT_TRUE(tool->m_sections.empty());
  Across(0.0f);
  tool->OnNotify(NOTIFY_REFERENCE_LOADED);
  EXPECT_TRUE(tool->m_sections.empty());
  EXPECT_EQ(tool->m_strokeState, 0);
}

// Four fingers of radius 0.07 side by side along y, 1.5 finger widths
// between their axes, seen turned about y (45 degrees at the opening view)
// and tilted 15 degrees about x: each finger's neighbour to the left lies
// behind it, the one to the right in front.
class TubesFingersTest : public TubesTest {
 protected:
  static constexpr float kRadius = 0.07f;
  static constexpr float kSpacing = 0.21f;
  static constexpr int kDivisions = 8;

  void SetUp() override {
    TubesTest::SetUp();
    fx.scene.ReleaseReference();
    fx.scene.m_reference = QvMakeFingers(4, kRadius, kSpacing, 0.9f, 48, 8);
    fx.scene.m_referenceLoaded = 1;
    fx.options.SetInt("tubes_divisions", kDivisions);
    tool->Activate();
  }
  static float AxisX(int finger) { return (static_cast<float>(finger) - 1.5f) * kSpacing; }
  // Turns the view and reads which finger each pixel of the row through the
  // middle of `finger` shows (-1 for none).
  void Look(double turn, int finger) {
    fx.scene.m_rotX = 15.0;
    fx.scene.m_rotY = -turn;
    fx.scene.ResetView();
    int x = 0;
    Pixel(AxisX(finger), 0.0f, x, row);
    shown.clear();
    for (int px = 0; px < fx.scene.m_viewportWidth; ++px) {
      fx.scene.PickSurfaceUnderCursor(px, row);
      shown.push_back(fx.scene.m_brushHitValid
                          ? static_cast<int>(std::lround(fx.scene.m_brushHit.x / kSpacing + 1.5f))
                          : -1);
    }
  }
  // The first and last pixel of the row showing the finger.
  int First(int finger) const {
    return static_cast<int>(std::find(shown.begin(), shown.end(), finger) - shown.begin());
  }
  int Last(int finger) const {
    return static_cast<int>(shown.rend() - std::find(shown.rbegin(), shown.rend(), finger)) - 1;
  }
  // A stroke along the row; its section. Whether a sample shows another
  // finger than `finger` goes to onNeighbour.
  TubeSection StrokeOnRow(int x0, int x1, int finger, bool& onNeighbour) {
    fx.scene.ClearScene();
    tool->OnLMouseDown(x0, row);
    tool->OnMouseMove(x1, row);
    tool->OnLMouseUp(x1, row);
    onNeighbour = false;
    if (tool->m_sections.size() != 1u) {
      ADD_FAILURE() << "no section";
      return TubeSection();
    }
    const TubeSection s = tool->m_sections[0];
    for (const TubePixel& p : s.samples) {
      const int at = shown[static_cast<size_t>(p.x)];
      EXPECT_NE(at, -1) << p.x;
      onNeighbour = onNeighbour || at != finger;
    }
    return s;
  }
  // Builds the section's ring and checks that it goes round the finger:
  // its centre inside, every vertex on its surface, no two together, in
  // order round its axis.
  void ExpectRingRound(int finger, const TubeSection& s) {
    // The centre lies within the finger, near its axis.
    EXPECT_LT(std::hypot(s.c.x - AxisX(finger), s.c.z), 0.5f * kRadius);
    Build();
    ASSERT_EQ(View().m_numVertices, kDivisions);
    std::vector<float> angles;
    for (int k = 0; k < kDivisions; ++k) {
      const QvVertex& p = View().m_vertices[k];
      EXPECT_NEAR(std::hypot(p.x - AxisX(finger), p.z), kRadius, 0.002f) << k;
      for (int j = 0; j < k; ++j)
        EXPECT_GT(std::sqrt(QvVertex::Distance2(p, View().m_vertices[j])), 0.02f) << j << " " << k;
      // Each in its own eighth seen in the section's frame: vertex 0 on the
      // side of the stroke's start, a quarter round toward the viewer.
      const QvVertex q(p.x - AxisX(finger), 0.0f, p.z);
      float deg = std::atan2(QvVertex::Dot(q, s.d), QvVertex::Dot(q, s.a)) * 57.29578f;
      if (deg < -22.5f) deg += 360.0f;
      EXPECT_NEAR(deg, 45.0f * k, 22.5f) << k;
      angles.push_back(deg);
    }
    // All the way round, about evenly.
    std::sort(angles.begin(), angles.end());
    angles.push_back(angles.front() + 360.0f);
    for (int k = 0; k < kDivisions; ++k) EXPECT_LT(angles[k + 1] - angles[k], 65.0f) << k;
  }

  int row = 0;
  std::vector<int> shown;
};

// At the opening view the second finger's neighbours touch its outline on
// the screen, so a stroke a little longer than the finger is wide samples
// them without a miss between.
TEST_F(TubesFingersTest, RingGoesRoundTheFingerDrawnAcrossWhereverTheStrokeEnds) {
  const int finger = 1, left = 0, right = 2;
  Look(45.0, finger);
  const int first = First(finger), last = Last(finger);
  const int width = last - first + 1;
  ASSERT_GT(width, 20);
  ASSERT_LT(first - Last(left), 10);
  ASSERT_LT(First(right) - last, 10);
  // The first sample at or beyond `at` of a stroke pressed at `from`.
  auto sampleFrom = [](int from, int at) { return from + (at - from + 9) / 10 * 10; };
  struct Case {
    const char* name;
    int start, end;
    bool onNeighbour;  // some sample shows a neighbour
  };
  const std::vector<Case> table = {
      {"from outline to outline", first, last + 1, false},
      {"pressed on the neighbour behind", Last(left), last + 1, true},
      {"released on the neighbour in front", first, sampleFrom(first, First(right)) + 1, true},
      {"dragged leftwards from the neighbour in front", First(right) + 2, Last(left) - 1, true},
      {"shorter than the finger", first + width / 5, last - width / 2, false},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    bool onNeighbour = false;
    const TubeSection s = StrokeOnRow(c.start, c.end, finger, onNeighbour);
    ASSERT_EQ(onNeighbour, c.onNeighbour);
    ExpectRingRound(finger, s);
  }
}

// Turned further, the last finger hides most of the others behind it: the
// view rays through it pass on into them, and its far side is not the
// farthest surface under the stroke.
TEST_F(TubesFingersTest, RingGoesRoundTheFingerInFrontOfOthers) {
  const int finger = 3;
  Look(75.0, finger);
  const int first = First(finger), last = Last(finger);
  ASSERT_GT(last - first, 20);
  bool onNeighbour = true;
  const TubeSection s = StrokeOnRow(first, last + 1, finger, onNeighbour);
  ASSERT_FALSE(onNeighbour);
  int behind = 0;
  for (const TubePixel& p : s.samples) {
    fx.scene.PickFarSurfaceUnderCursor(p.x, row);
    ASSERT_TRUE(fx.scene.m_brushHitValid);
    behind += std::lround(fx.scene.m_brushHit.x / kSpacing + 1.5f) != finger;
  }
  // All but the last sample, at the finger's right outline.
  ASSERT_GE(behind, static_cast<int>(s.samples.size()) - 1);
  ExpectRingRound(finger, s);
}

TEST_F(TubesTest, NoStrokeWithAltHeldOrWithoutReference) {
  fx.host.keys.alt = 1;
  Across(0.0f);
  EXPECT_TRUE(tool->m_sections.empty());
  fx.host.keys.alt = 0;
  fx.scene.m_referenceLoaded = 0;
  Across(0.0f);
  EXPECT_TRUE(tool->m_sections.empty());
  EXPECT_EQ(tool->m_buttonState, 0);
}

}  // namespace
