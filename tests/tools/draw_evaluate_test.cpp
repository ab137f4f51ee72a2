#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tools/draw_fixture.h"

namespace {

using Corners = std::vector<std::array<float, 3>>;

// Points 0.1 apart from x = -0.75 to 0.75 at height y (or reversed), so that
// a crossing at x = 0 falls inside a segment.
Corners Horizontal(float y, bool reversed = false) {
  return reversed ? Corners{{0.75f, y, 0.0f}, {-0.75f, y, 0.0f}}
                  : Corners{{-0.75f, y, 0.0f}, {0.75f, y, 0.0f}};
}
Corners Vertical(float x) { return {{x, -0.75f, 0.0f}, {x, 0.75f, 0.0f}}; }

class DrawEvaluateTest : public ::testing::Test, public DrawFixture {
 protected:
  int Vertices() const { return fx.scene.m_numVertices; }
  int Edges() const { return fx.scene.m_numEdges; }
  int Faces() const { return fx.scene.m_numFaces; }
  bool HasEdge(int a, int b) const { return fx.scene.FindEdge(a, b) != -1; }
  const QvVertex& Vertex(int i) const { return fx.scene.m_vertices[i]; }
  const std::vector<std::string>& Steps() const { return fx.scene.recorder.steps; }
};

TEST_F(DrawEvaluateTest, LoftAcrossThreeLinesMakesAGridOfQuads) {
  for (float y : {-0.5f, 0.0f, 0.5f}) AddStroke(Draw::kLine, Horizontal(y), 15);
  AddStroke(Draw::kLoft, Vertical(0.0f), 15);
  tool->OnOptionChanged("evaluate");
  EXPECT_EQ(Vertices(), 15);
  EXPECT_EQ(Edges(), 22);
  EXPECT_EQ(Faces(), 8);
  // The crossed rows are not chained again by the later stages.
  EXPECT_EQ(CountLogged("Start Loft Patch\n"), 1);
  ASSERT_EQ(Steps(), std::vector<std::string>{"draw"});
  EXPECT_EQ(fx.scene.recorder.modified.back(), 1);
}

TEST_F(DrawEvaluateTest, RungsJoinSamplesCountedFromEachStrokesStart) {
  struct Case {
    bool autoinvert;
    float middleStartX;  // where the middle row's first vertex lies
  };
  for (const Case& c : {Case{false, 0.75f}, Case{true, -0.75f}}) {
    SCOPED_TRACE(c.autoinvert);
    DrawFixture f;
    f.SetBool("autoinvert", c.autoinvert);
    f.AddStroke(Draw::kLine, Horizontal(-0.5f), 15);
    f.AddStroke(Draw::kLine, Horizontal(0.0f, true), 15);
    f.AddStroke(Draw::kLine, Horizontal(0.5f), 15);
    f.AddStroke(Draw::kLoft, Vertical(0.0f), 15);
    f.tool->OnOptionChanged("evaluate");
    const QvView& s = f.fx.scene;
    ASSERT_EQ(s.m_numVertices, 15);
    EXPECT_NEAR(s.m_vertices[0].x, -0.75f, 1e-4);
    EXPECT_NEAR(s.m_vertices[5].x, c.middleStartX, 1e-4);
    for (int k = 0; k < 5; ++k) {
      EXPECT_NE(s.FindEdge(k, 5 + k), -1);
      EXPECT_NE(s.FindEdge(5 + k, 10 + k), -1);
    }
  }
}

TEST_F(DrawEvaluateTest, LinesCrossedOnlyByAnEarlierLoftAreNotChainedAgain) {
  AddStroke(Draw::kLine, Horizontal(-0.5f), 15);
  AddStroke(Draw::kLine, Horizontal(0.0f), 15);
  AddStroke(Draw::kLine, Horizontal(0.5f), 15);
  // Two loft strokes: the second crosses only the upper two lines.
  AddStroke(Draw::kLoft, {{-0.4f, -0.75f, 0.0f}, {-0.4f, 0.75f, 0.0f}}, 15);
  AddStroke(Draw::kLoft, {{0.4f, -0.25f, 0.0f}, {0.4f, 0.75f, 0.0f}}, 10);
  tool->OnOptionChanged("evaluate");
  // Every line stroke counts as crossed, the lowest one too although the
  // last loft misses it; the second patch's rows weld onto the first's.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tool->LineValue(i, Draw::kValueCrossed), 1) << i;
  EXPECT_EQ(tool->m_intersectionPoints.GetCount(), 0);
  EXPECT_EQ(Vertices(), 15);
  EXPECT_EQ(Edges(), 22);
}

TEST_F(DrawEvaluateTest, CrossingLinesWeldIntoOneVertex) {
  struct Case {
    bool forceends;
    int vertices, edges;
  };
  for (const Case& c : {Case{false, 1, 0}, Case{true, 5, 4}}) {
    SCOPED_TRACE(c.forceends);
    DrawFixture f;
    f.SetBool("forceends", c.forceends);
    f.AddStroke(Draw::kLine, Horizontal(0.0f), 15);
    f.AddStroke(Draw::kLine, Vertical(0.0f), 15);
    f.tool->OnOptionChanged("evaluate");
    EXPECT_EQ(f.fx.scene.m_numVertices, c.vertices);
    EXPECT_EQ(f.fx.scene.m_numEdges, c.edges);
    const int centre = f.fx.scene.NearestVertexToPoint(QvVertex(0, 0, 0));
    ASSERT_GE(centre, 0);
    EXPECT_NEAR(std::sqrt(QvVertex::Distance2(f.fx.scene.m_vertices[centre], QvVertex(0, 0, 0))),
                0.0f, 1e-4);
  }
}

// Three strokes across and three up, `spacing` apart, centred near the
// origin, as a hand draws them: `segments` segments a stroke (a quick stroke
// has few pointer positions, a slow one many), a small wobble sideways, on a
// plane or on a sphere (radius `radius`, top at the origin) whose surface
// points and normals they take while their segments cut below it.
struct Grid {
  float spacing;
  int segments;
  float radius;  // 0 for the plane
  float Height(float x, float y) const {
    return radius > 0.0f ? std::sqrt(radius * radius - x * x - y * y) - radius : 0.0f;
  }
  float CentreX() const { return 0.031f * spacing; }
  float CentreY() const { return -0.047f * spacing; }
  // How far below the surface a point lies.
  float Depth(const QvVertex& v) const {
    if (radius <= 0.0f) return std::fabs(v.z);
    return radius - std::sqrt(v.x * v.x + v.y * v.y + (v.z + radius) * (v.z + radius));
  }
  void Draw(DrawFixture& f) const {
    for (int across = 0; across < 2; ++across)
      for (int row = -1; row <= 1; ++row) {
        const float values[10] = {static_cast<float>(Draw::kLine)};
        f.tool->m_strokes.AddLine(1.5f, 3, values);
        for (int k = 0; k <= segments; ++k) {
          const float along = spacing * (-1.6f + 3.2f * static_cast<float>(k) / segments);
          const float wobble = 0.004f * spacing * std::sin(1.7f * k + row);
          const float side = spacing * static_cast<float>(row) + wobble;
          const float x = CentreX() + (across ? along : side);
          const float y = CentreY() + (across ? side : along);
          const float z = Height(x, y);
          const float r = radius > 0.0f ? radius : 1.0f;
          const float n[3] = {radius > 0.0f ? x / r : 0.0f, radius > 0.0f ? y / r : 0.0f,
                              radius > 0.0f ? (z + radius) / r : 1.0f};
          f.tool->m_strokes.AddPoint(x, y, z, n[0], n[1], n[2], 1, 1, 1, 0, nullptr);
        }
      }
  }
};

TEST(DrawCrossingTest, ThreeByThreeCrossingLinesMakeNineVerticesAtTheirCrossings) {
  struct Case {
    Grid grid;
    float reach;  // Snap and Merge, as fractions of the spacing
  };
  std::vector<Case> cases;
  for (float spacing : {0.4f, 0.04f})
    for (float reach : {0.05f, 0.15f, 0.3f}) {
      for (int segments : {1, 5, 40, 150}) cases.push_back({{spacing, segments, 0.0f}, reach});
      for (float radius : {2.0f, 7.5f})
        for (int segments : {4, 40, 150})
          cases.push_back({{spacing, segments, radius * spacing}, reach});
    }
  for (const Case& c : cases) {
    const Grid& g = c.grid;
    SCOPED_TRACE("spacing " + std::to_string(g.spacing) + ", " + std::to_string(g.segments) +
                 " segments, radius " + std::to_string(g.radius) + ", reach " +
                 std::to_string(c.reach));
    DrawFixture f;
    const int panel = static_cast<int>(std::lround(c.reach * g.spacing * 10000.0f));
    f.SetInt("treshold", panel);
    f.SetInt("mergetreshold", panel);
    g.Draw(f);
    f.tool->OnOptionChanged("evaluate");
    // The deepest a segment of the strokes cuts below the sphere.
    float sag = 0.0f;
    for (int i = 0; i < f.tool->m_strokes.GetCount(); ++i) {
      const QvSketchLine& line = *f.tool->m_strokes.GetLine(i);
      for (int k = 1; k < line.GetCount(); ++k) {
        const QvSketchPoint &a = line.points[k - 1], &b = line.points[k];
        const QvVertex middle(0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.5f * (a.z + b.z));
        sag = std::max(sag, g.Depth(middle));
      }
    }
    const QvTestScene& s = f.fx.scene;
    EXPECT_EQ(s.m_numVertices, 9);
    EXPECT_EQ(s.m_numEdges, 12);
    EXPECT_EQ(s.m_numFaces, 4);
    for (int i = -1; i <= 1; ++i)
      for (int j = -1; j <= 1; ++j) {
        const float x = g.CentreX() + g.spacing * i, y = g.CentreY() + g.spacing * j;
        const QvVertex crossing(x, y, g.Height(x, y));
        const int nearest = s.NearestVertexToPoint(crossing);
        ASSERT_GE(nearest, 0);
        // At the crossing seen from above, and no deeper below the surface
        // than the strokes' segments cut.
        const QvVertex& v = s.m_vertices[nearest];
        EXPECT_LT(std::hypot(v.x - x, v.y - y), 0.02f * g.spacing) << i << " " << j;
        EXPECT_LE(g.Depth(v), sag + 1e-4f * g.spacing) << i << " " << j;
        EXPECT_GE(g.Depth(v), -1e-4f * g.spacing) << i << " " << j;
      }
  }
}

TEST_F(DrawEvaluateTest, AStrokeEndingAtAnotherJoinsItAtOneVertex) {
  // A stroke up to the horizontal one, with the panel's Snap (0.02) and
  // Merge (0.01): ending short of it by more than Merge, on it, or just past
  // it. Its forced end welds onto the junction.
  for (float end : {-0.015f, 0.0f, 0.008f}) {
    SCOPED_TRACE(end);
    DrawFixture f;
    f.SetInt("treshold", 200);
    f.SetInt("mergetreshold", 100);
    f.SetBool("forceends", true);
    f.AddStroke(Draw::kLine, Horizontal(0.0f), 15);
    f.AddStroke(Draw::kLine, {{0.13f, -0.6f, 0.0f}, {0.13f, end, 0.0f}}, 12);
    f.tool->OnOptionChanged("evaluate");
    const QvTestScene& s = f.fx.scene;
    EXPECT_EQ(s.m_numVertices, 4);
    EXPECT_EQ(s.m_numEdges, 3);
    const int junction = s.NearestVertexToPoint(QvVertex(0.13f, 0.0f, 0.0f));
    ASSERT_GE(junction, 0);
    EXPECT_LT(std::sqrt(QvVertex::Distance2(s.m_vertices[junction], QvVertex(0.13f, 0, 0))), 0.01f);
    for (const QvVertex& other :
         {QvVertex(-0.75f, 0, 0), QvVertex(0.75f, 0, 0), QvVertex(0.13f, -0.6f, 0)})
      EXPECT_NE(s.FindEdge(junction, s.NearestVertexToPoint(other)), -1);
  }
}

TEST_F(DrawEvaluateTest, ForceEndsWithOneCrossingChainsFirstCrossingLast) {
  SetBool("forceends", true);
  AddStroke(Draw::kLine, Horizontal(0.0f), 15);
  // A short stroke that crosses it but whose own crossing is its only one.
  AddStroke(Draw::kLine, {{0.0f, -0.05f, 0.0f}, {0.0f, 0.05f, 0.0f}}, 1);
  tool->Evaluate(1);
  const QvSketch& points = tool->m_intersectionPoints;
  ASSERT_EQ(points.GetCount(), 2);
  EXPECT_EQ(points.GetLine(0)->GetCount(), 3);
  EXPECT_NEAR(points.GetLine(0)->points[0].x, -0.75f, 1e-5);
  EXPECT_NEAR(points.GetLine(0)->points[1].x, 0.0f, 1e-5);
  EXPECT_NEAR(points.GetLine(0)->points[2].x, 0.75f, 1e-5);
}

TEST_F(DrawEvaluateTest, AnUncrossedLineBecomesNumpointsVertices) {
  AddStroke(Draw::kLine, Horizontal(0.0f), 15);
  tool->OnOptionChanged("evaluate");
  EXPECT_EQ(Vertices(), 5);
  EXPECT_EQ(Edges(), 4);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(Vertex(k).x, -0.75f + 0.375f * k, 1e-4);
}

TEST_F(DrawEvaluateTest, ANewVertexNearAnOldOneReplacesIt) {
  const int old = fx.scene.AddVertexAt(-0.75f, 0.0f, 0.0f);
  const int partner = fx.scene.AddVertexAt(-0.75f, 0.5f, 0.0f);
  fx.scene.AddEdge(old, partner, 1);
  // Within mergetreshold / 10 (0.001) of the old vertex.
  AddStroke(Draw::kLine, {{-0.75f, 0.0005f, 0.0f}, {0.75f, 0.0005f, 0.0f}}, 15);
  tool->OnOptionChanged("evaluate");
  ASSERT_EQ(Vertices(), 6);
  // The old vertex went; the new one kept its place and took its edge.
  const int first = fx.scene.NearestVertexToPoint(QvVertex(-0.75f, 0.0f, 0.0f));
  EXPECT_NEAR(Vertex(first).y, 0.0005f, 1e-6);
  EXPECT_NE(fx.scene.FindEdge(first, fx.scene.NearestVertexToPoint(QvVertex(-0.75f, 0.5f, 0))), -1);
  EXPECT_EQ(Edges(), 5);
}

TEST_F(DrawEvaluateTest, UndoStepsOnlyForEvaluationsThatBuild) {
  tool->OnOptionChanged("evaluate");  // no strokes
  EXPECT_TRUE(Steps().empty());
  AddStroke(Draw::kLine, Horizontal(0.0f), 15);
  tool->OnOptionChanged("preview");
  EXPECT_TRUE(Steps().empty());
  EXPECT_EQ(Vertices(), 0);
  tool->OnOptionChanged("evaluate");
  EXPECT_EQ(Steps(), std::vector<std::string>{"draw"});
}

TEST_F(DrawEvaluateTest, PreviewShowsCrossingsWithoutBuilding) {
  AddStroke(Draw::kLine, Horizontal(0.0f), 15);
  AddStroke(Draw::kLine, Vertical(0.0f), 15);
  tool->OnOptionChanged("preview");
  EXPECT_EQ(Vertices(), 0);
  ASSERT_EQ(tool->m_intersectionPoints.GetCount(), 2);
  EXPECT_EQ(tool->m_intersectionPoints.GetLine(0)->GetCount(), 1);
  EXPECT_EQ(tool->m_intersectionPoints.GetLine(0)->points[0].r, 1.0f);
}

TEST_F(DrawEvaluateTest, TooFewPointsBuildNothing) {
  AddStroke(Draw::kLine, Horizontal(0.0f), 15);
  AddStroke(Draw::kLine, Horizontal(0.5f), 15);
  AddStroke(Draw::kLoft, Vertical(0.0f), 15);
  for (int n : {0, 1}) {
    tool->m_numPoints = n;
    tool->Evaluate(1);
    EXPECT_EQ(Vertices(), 0);
    for (int i = 0; i < tool->m_preview.GetCount(); ++i)
      EXPECT_EQ(tool->m_preview.GetLine(i)->GetCount(), 0);
  }
}

TEST_F(DrawEvaluateTest, SymmetryMirrorsStrokesForTheRunOnly) {
  fx.scene.AddDefaultSymPlanes();
  fx.scene.ActivateSymPlane(fx.scene.FindSymPlane("YZ"));
  fx.scene.m_symmetryOn = 1;
  AddStroke(Draw::kLine, {{0.2f, -0.5f, 0.0f}, {0.2f, 0.5f, 0.0f}}, 10);
  tool->OnOptionChanged("evaluate");
  EXPECT_EQ(Vertices(), 10);
  EXPECT_EQ(Edges(), 8);
  EXPECT_EQ(tool->m_strokes.GetCount(), 1);
  EXPECT_NEAR(Vertex(5).x, -0.2f, 1e-5);
}

TEST_F(DrawEvaluateTest, MirroredStrokeNormalsAreDirections) {
  // A plane off the origin: mirroring a normal as a point would add twice
  // the plane's offset to it.
  fx.scene.AddSymmetryPlane(0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, "off", 1, 0);
  fx.scene.ActivateSymPlane(fx.scene.FindSymPlane("off"));
  fx.scene.m_symmetryOn = 1;
  AddStroke(Draw::kLine, {{0.7f, -0.5f, 0.0f}, {0.7f, 0.5f, 0.0f}}, 10);
  tool->OnOptionChanged("evaluate");
  ASSERT_EQ(Vertices(), 10);
  EXPECT_NEAR(Vertex(5).x, 0.3f, 1e-5);
  EXPECT_NEAR(Vertex(5).nx, 0.0f, 1e-5);
  EXPECT_NEAR(Vertex(5).nz, 1.0f, 1e-5);
}

}  // namespace
