// Sections traced across a tube seen side-on: the stabs a screen line makes,
// the chains, the walk round the silhouettes and the closed strokes handed
// to the stroke sketch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixtures/QvCylinderFixture.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvToolFixture.h"
#include "tools/DrawSection.h"
#include "tools/QvSketch.h"
#include "tools/draw_fixture.h"

namespace {

class DrawSectionTest : public ::testing::Test {
 protected:
  void SetUp() override { UseCylinder(0.0f, 0.0f, 0.5f); }
  void UseCylinder(float cx, float cz, float radius) {
    fx.scene.ReleaseReference();
    fx.scene.m_reference = QvMakeCylinder(cx, cz, radius, 0.9f, 64, 8);
    fx.scene.m_referenceLoaded = 1;
    fx.scene.m_octreeHalfWidth = 8.0f;
    section.m_view = &fx.scene;
    section.m_strokes = &strokes;
    section.m_threshold = 0.05f;
    section.m_log = [this](const std::string& text) { log += text; };
  }
  // Window pixel of a scene point, y measured upwards.
  void Pixel(float x, float y, float z, int& px, int& py) {
    int wx = 0, wy = 0;
    fx.scene.ProjectPoint(QvVertex(x, y, z), 0, wx, wy);
    px = wx;
    py = fx.scene.m_viewportHeight - wy;
  }
  // A horizontal line across the scene at height y from x0 to x1.
  void Trace(float x0, float x1, float y) {
    int ax, ay, bx, by;
    Pixel(x0, y, 0.0f, ax, ay);
    Pixel(x1, y, 0.0f, bx, by);
    section.TraceLine(ax, ay, bx, by);
  }

  QvToolFixture fx;
  DrawSection section;
  QvSketch strokes;
  std::string log;
};

TEST_F(DrawSectionTest, OneStabPerPixelWithoutTheEndPixel) {
  struct Case {
    int x0, y0, x1, y1;
    size_t stabs;
    bool alongY;
  };
  const std::vector<Case> table = {
      {300, 300, 500, 300, 200, false},  // horizontal
      {500, 300, 300, 300, 200, false},  // right to left
      {300, 300, 340, 340, 40, true},    // |dx| = |dy|: along y
      {300, 340, 340, 300, 40, true},   {300, 300, 310, 360, 60, true},
  };
  for (const Case& c : table) {
    section.CreateStabs(c.x0, c.y0, c.x1, c.y1);
    ASSERT_EQ(section.m_stabs.size(), c.stabs) << c.x0 << " " << c.y0;
    for (size_t i = 1; i < c.stabs; ++i) {
      const DrawPatch& a = section.m_stabs[i - 1];
      const DrawPatch& b = section.m_stabs[i];
      if (c.alongY)
        EXPECT_EQ(std::abs(b.pixelY - a.pixelY), 1);
      else
        EXPECT_EQ(b.pixelX - a.pixelX, 1);
    }
  }
}

TEST_F(DrawSectionTest, RightToLeftGivesTheSameStabs) {
  int ax, ay, bx, by;
  Pixel(-0.8f, 0.1f, 0.0f, ax, ay);
  Pixel(0.8f, 0.1f, 0.0f, bx, by);
  section.CreateStabs(ax, ay, bx, by);
  const std::vector<DrawPatch> forward = section.m_stabs;
  section.CreateStabs(bx, by, ax, ay);
  ASSERT_EQ(section.m_stabs.size(), forward.size());
  int crossings = 0;
  for (size_t i = 0; i < forward.size(); ++i) {
    const DrawPatch& a = forward[i];
    const DrawPatch& b = section.m_stabs[i];
    EXPECT_EQ(a.pixelX, b.pixelX);
    EXPECT_EQ(a.pixelY, b.pixelY);
    ASSERT_EQ(a.Count(), b.Count());
    for (int k = 0; k < a.Count(); ++k) {
      EXPECT_FLOAT_EQ(a.position[k].x, b.position[k].x);
      EXPECT_FLOAT_EQ(a.position[k].z, b.position[k].z);
    }
    crossings += a.Count();
  }
  // Front and back of the tube under most pixels.
  EXPECT_GT(crossings, static_cast<int>(forward.size()));
}

TEST_F(DrawSectionTest, CrossingsRepeatedFromEarlierStabsAreDropped) {
  section.CreateStabs(300, 300, 500, 300);
  const size_t before = section.m_stabs.size();
  ASSERT_GT(before, 0u);
  DrawVec3 p =
      section.m_stabs[100].position.empty() ? DrawVec3() : section.m_stabs[100].position[0];
  ASSERT_FALSE(section.m_stabs[100].position.empty());
  EXPECT_TRUE(section.StabPointExists(p));
  p.x += 1e-4f;
  EXPECT_FALSE(section.StabPointExists(p));
}

TEST_F(DrawSectionTest, ALineMissingTheSurfaceMakesNoStroke) {
  Trace(-0.95f, -0.6f, 0.0f);
  EXPECT_NE(log.find("Minstabdist: 1000.000000\n"), std::string::npos);
  EXPECT_EQ(log.find("Walking..."), std::string::npos);
  EXPECT_EQ(strokes.GetCount(), 0);
  EXPECT_EQ(section.m_busy, 0);
}

TEST_F(DrawSectionTest, ALineAcrossTheTubeGivesOneClosedSectionStroke) {
  Trace(-0.9f, 0.9f, 0.1f);
  EXPECT_NE(log.find("Created 1 sketchlines"), std::string::npos) << log;
  ASSERT_EQ(strokes.GetCount(), 1);
  const QvSketchLine& stroke = *strokes.GetLine(0);
  EXPECT_EQ(DrawSection::GetLineMark(stroke), DrawSection::kSectionMark);
  EXPECT_EQ(stroke.lineValues[0], 0.0f);  // kind 0: a drawn stroke
  ASSERT_GT(stroke.GetCount(), 20);
  const QvSketchPoint& first = stroke.points.front();
  const QvSketchPoint& last = stroke.points.back();
  EXPECT_EQ(first.x, last.x);
  EXPECT_EQ(first.y, last.y);
  EXPECT_EQ(first.z, last.z);
  // Round the tube, in the section plane, red.
  for (const QvSketchPoint& p : stroke.points) {
    EXPECT_NEAR(std::hypot(p.x, p.z), 0.5f, 0.02f);
    EXPECT_EQ(p.r, 1.0f);
    EXPECT_EQ(p.g, 0.0f);
  }
  // The loop starts in front, facing the viewer.
  EXPECT_GT(first.z, 0.45f);
  EXPECT_LT(section.m_stabDistance, 0.05f);
  EXPECT_EQ(section.m_sections.GetCount(), 0);
  EXPECT_TRUE(section.m_stabs.empty());
  EXPECT_EQ(section.m_busy, 0);
}

TEST_F(DrawSectionTest, LaterSectionStrokesRunInTheSameSense) {
  Trace(-0.9f, 0.9f, 0.1f);
  Trace(0.9f, -0.9f, -0.2f);
  ASSERT_EQ(strokes.GetCount(), 2);
  const QvVertex a = strokes.GetLine(0)->GetDirection(0, 5);
  const QvVertex b = strokes.GetLine(1)->GetDirection(0, 5);
  EXPECT_GT(QvVertex::Dot(a, b), 0.0f);
}

TEST_F(DrawSectionTest, PiecesAreHandedOverWhenTheWalkRunsOut) {
  // A wide tube whose front is under the line only in its middle: the
  // walkers have far to go round it at one stab distance per pass.
  UseCylinder(0.0f, -4.0f, 4.0f);
  section.m_threshold = 0.02f;
  // Off the tube's ring of edges at y = 0, where every ray would cross two
  // triangles at one point and break the chains.
  Trace(-0.3f, 0.3f, 0.05f);
  EXPECT_EQ(section.m_walkPasses, DrawSection::kMaxWalkPasses);
  EXPECT_NE(log.find("Created "), std::string::npos);
  // The front and the back piece, each closed by its straight segment.
  ASSERT_EQ(strokes.GetCount(), 2);
  for (int i = 0; i < strokes.GetCount(); ++i) {
    const QvSketchLine& s = *strokes.GetLine(i);
    EXPECT_EQ(s.points.front().x, s.points.back().x);
    EXPECT_EQ(DrawSection::GetLineMark(s), DrawSection::kSectionMark);
  }
}

TEST_F(DrawSectionTest, WalkersStopNearEachOtherAndNearOtherLines) {
  section.m_stabDistance = 0.1f;
  section.m_walkers.resize(2);
  section.m_walkers[0].position = {0.0f, 0.0f, 0.0f};
  section.m_walkers[0].start = 0;
  section.m_walkers[1].position = {0.1f, 0.0f, 0.0f};
  section.m_walkers[1].finished = 1;
  section.m_walkers[1].start = 1;
  // Within one stab distance of another walker, finished or not.
  EXPECT_TRUE(section.WalkerCollides(0));
  section.m_walkers[1].position = {5.0f, 0.0f, 0.0f};
  EXPECT_FALSE(section.WalkerCollides(0));
  // A chain of three points passing 0.05 away: its first segment counts,
  // its last does not, and the walker's own chain never does.
  for (int line = 0; line < 2; ++line) {
    section.m_sections.AddLine(2, 3, nullptr);
    const float z = line == 0 ? 0.01f : 0.05f;
    section.m_sections.AddPoint(-1, 0, z, 0, 0, 1, 0, 0, 0, 0, nullptr);
    section.m_sections.AddPoint(1, 0, z, 0, 0, 1, 0, 0, 0, 0, nullptr);
    section.m_sections.AddPoint(3, 0, z, 0, 0, 1, 0, 0, 0, 0, nullptr);
  }
  EXPECT_TRUE(section.WalkerCollides(0));
  section.m_walkers[0].position = {2.0f, 0.0f, 0.0f};  // beside the last segments only
  EXPECT_FALSE(section.WalkerCollides(0));
}

// A ring seen edge-on, cut through its middle across its axis: the wall of
// its hole is seen from outside (through the hole) and faces into its own
// loop, so its section stays beside the outer one though it lies inside it.
TEST_F(DrawSectionTest, TheWallOfARingsHoleKeepsItsSectionInsideTheOuterOne) {
  fx.scene.ReleaseReference();
  fx.scene.m_reference = QvMakeTorus(64, 32, 0.5f, 0.15f);
  fx.scene.m_referenceLoaded = 1;
  fx.scene.m_rotX = 90.0;
  fx.scene.ResetView();
  Trace(-0.9f, 0.9f, 0.0f);
  // The strokes running round most of the hole's wall, and of the outer one
  // (the pieces by the silhouettes aside).
  int round[2] = {0, 0};
  for (int i = 0; i < strokes.GetCount(); ++i) {
    const QvSketchLine& stroke = *strokes.GetLine(i);
    int on[2] = {0, 0};
    for (const QvSketchPoint& p : stroke.points) {
      EXPECT_NEAR(p.z, 0.0f, 0.02f);
      const float radius = std::hypot(p.x, p.y);
      on[0] += std::fabs(radius - 0.35f) < 0.02f ? 1 : 0;
      on[1] += std::fabs(radius - 0.65f) < 0.02f ? 1 : 0;
    }
    for (int k = 0; k < 2; ++k) round[k] += on[k] > 30 && 10 * on[k] > 9 * stroke.GetCount();
  }
  EXPECT_EQ(round[0], 1) << log;
  EXPECT_EQ(round[1], 1) << log;
}

TEST_F(DrawSectionTest, OpenPiecesJoinOnlyWithinThreeStabDistances) {
  struct Case {
    float gap;
    int lines;
  };
  for (const Case& c : {Case{0.25f, 1}, Case{0.35f, 2}}) {
    section.m_sections.Clear();
    section.m_stabDistance = 0.1f;
    for (int piece = 0; piece < 2; ++piece) {
      section.m_sections.AddLine(2, 3, nullptr);
      const float x = piece == 0 ? 0.0f : 1.0f + c.gap;
      section.m_sections.AddPoint(x, 0, 0, 0, 0, 1, 0, 0, 0, 0, nullptr);
      section.m_sections.AddPoint(x + 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, nullptr);
      section.m_sections.AddPoint(x + 1.0f, 0, 0, 0, 0, 1, 0, 0, 0, 0, nullptr);
    }
    int partner = -1, kind = 0;
    const int found = section.FindSectionPartner(0, partner, kind);
    EXPECT_EQ(found, c.lines == 1 ? 1 : 0) << c.gap;
    if (found) {
      EXPECT_EQ(partner, 1);
      EXPECT_EQ(kind, 4);  // this last with its first
      section.JoinSections(0, partner, kind);
      EXPECT_EQ(section.m_sections.GetLine(0)->GetCount(), 6);
    }
  }
}

}  // namespace

namespace {

// A tube seen side on as the reference, and a drag across it at y = 0.1
// pressed beside it: a section round the tube, begun where it faces the
// viewer in the middle.
void DragSectionAcrossTube(DrawFixture& d) {
  d.fx.scene.ReleaseReference();
  d.fx.scene.m_reference = QvMakeCylinder(0.0f, 0.0f, 0.5f, 0.9f, 64, 8);
  d.fx.scene.m_referenceLoaded = 1;
  d.SetInt("treshold", 500);
  d.Drag(-0.9f, 0.1f, 0.9f, 0.1f, 8);
}

// The Draw tool hands a section drag that starts beside the tube to the
// trace, and the section stroke evaluates like a drawn one.
TEST(DrawSectionInDraw, ADragAcrossTheTubeBecomesALoopOfVertices) {
  DrawFixture d;
  DragSectionAcrossTube(d);
  EXPECT_TRUE(d.Logged("Created 1 sketchlines (cleared 0 before)\n")) << d.fx.LogText();
  ASSERT_EQ(d.tool->m_strokes.GetCount(), 1);
  EXPECT_EQ(DrawSection::GetLineMark(*d.tool->m_strokes.GetLine(0)), DrawSection::kSectionMark);
  EXPECT_EQ(d.tool->m_busy, 0);
  d.tool->Evaluate(1);
  EXPECT_GT(d.fx.scene.m_numVertices, 3);
  for (int i = 0; i < d.fx.scene.m_numVertices; ++i) {
    const QvVertex& v = d.fx.scene.m_vertices[i];
    EXPECT_NEAR(std::hypot(v.x, v.z), 0.5f, 0.03f);
  }
}

// Appends a point with its normal to the current stroke.
void AddSurfacePoint(Draw& tool, float x, float y, float z, float nx, float ny, float nz) {
  tool.m_strokes.AddPoint(x, y, z, nx, ny, nz, 1, 1, 1, 0, nullptr);
}

TEST(DrawSectionInDraw, ASectionAsTheLowestRowOfAGridClosesIt) {
  // Strokes on the tube's front, four along it and three round it, and as
  // the lowest row the section, begun between the second and the third
  // stroke along the tube.
  DrawFixture d;
  DragSectionAcrossTube(d);
  ASSERT_EQ(d.tool->m_strokes.GetCount(), 1);
  const QvSketchLine& section = *d.tool->m_strokes.GetLine(0);
  ASSERT_EQ(section.points.front().x, section.points.back().x);
  EXPECT_LT(std::fabs(section.points.front().x), 0.1f);
  EXPECT_GT(section.points.front().z, 0.45f);
  const float xs[] = {-0.3f, -0.1f, 0.1f, 0.3f};
  auto onTube = [](float x) { return std::sqrt(0.25f - x * x); };
  for (float x : xs) {
    const float values[10] = {static_cast<float>(Draw::kLine)};
    d.tool->m_strokes.AddLine(1.5f, 3, values);
    for (int k = 0; k <= 20; ++k)
      AddSurfacePoint(*d.tool, x, -0.05f + 0.04f * static_cast<float>(k), onTube(x), 2.0f * x, 0,
                      2.0f * onTube(x));
  }
  for (float y : {0.3f, 0.45f, 0.6f}) {
    const float values[10] = {static_cast<float>(Draw::kLine)};
    d.tool->m_strokes.AddLine(1.5f, 3, values);
    for (int k = 0; k <= 40; ++k) {
      const float x = -0.4f + 0.02f * static_cast<float>(k);
      AddSurfacePoint(*d.tool, x, y, onTube(x), 2.0f * x, 0, 2.0f * onTube(x));
    }
  }
  d.tool->Evaluate(1);
  const QvTestScene& s = d.fx.scene;
  EXPECT_EQ(s.m_numVertices, 16);
  EXPECT_EQ(s.m_numEdges, 24);
  EXPECT_EQ(s.m_numFaces, 9);
}

}  // namespace
