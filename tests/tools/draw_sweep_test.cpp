#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tools/draw_fixture.h"

namespace {

// The tool over an open tube of radius 0.3 about the x axis.
class Tube : public DrawFixture {
 public:
  Tube() {
    QvTestScene& s = fx.scene;
    s.ReleaseReference();
    s.m_reference = MakeCylinder(0.3f, 1.0f, 64, 20);
    s.m_referenceLoaded = 1;
    s.m_octreeHalfWidth = 2.0f;
    s.EnsureReferenceOctree();
    SetInt("numpoints", 4);
    SetInt("sweepsteps", 8);
    SetInt("treshold", 500);  // steps of 0.05
  }
  // A sweep stroke along the top of the tube.
  void AddSweep(float x0, float x1) {
    AddStroke(Draw::kSweep, {{x0, 0.0f, 0.3f}, {x1, 0.0f, 0.3f}}, 12);
  }
};

class DrawSweepTest : public ::testing::Test {
 protected:
  Tube t;
  QvToolFixture& fx = t.fx;
  Draw* tool = t.tool;
};

TEST(DrawSweepTubeTest, ASweepAlongATubeBuildsRingsOfQuads) {
  struct Case {
    int symmetry;
    int vertices, edges, faces;
  };
  for (const Case& c : {Case{0, 32, 56, 24}, Case{1, 64, 112, 48}}) {
    SCOPED_TRACE(c.symmetry);
    Tube t;
    QvTestScene& s = t.fx.scene;
    if (c.symmetry) {
      s.AddDefaultSymPlanes();
      s.ActivateSymPlane(s.FindSymPlane("YZ"));
      s.m_symmetryOn = 1;
    }
    t.AddSweep(0.2f, 0.8f);
    t.tool->OnOptionChanged("evaluate");
    EXPECT_EQ(t.CountLogged("Walk finished\n"), 4);
    EXPECT_FALSE(t.Logged("Walk too long") || t.Logged("Walk tangled"));
    EXPECT_EQ(s.m_numVertices, c.vertices);
    EXPECT_EQ(s.m_numEdges, c.edges);
    EXPECT_EQ(s.m_numFaces, c.faces);
    // Every ring lies on the tube.
    for (int i = 0; i < s.m_numVertices; ++i) {
      const QvVertex& q = s.m_vertices[i];
      EXPECT_NEAR(std::sqrt(q.y * q.y + q.z * q.z), 0.3f, 0.01f) << i;
    }
    // The sweep stroke is never copied for the mirror.
    EXPECT_EQ(t.tool->m_strokes.GetCount(), 1);
  }
}

// A walk's first step, cast about the stroke's tangent, stays where it
// started: no way the walk went to judge a step back by, wherever round the
// tube the stroke lies and whichever way its normals face. Every step of
// every walk is taken on the wall, and every ring winds one way round.
// (A stroke whose normals face out from between two rows of the tube's
// corners finds no wall on its first cast and starts with a step round
// instead, so the outward ones lie on a row.)
TEST(DrawSweepTubeTest, WalksRoundATubeNeverStepBack) {
  constexpr float kPi = 3.14159265f;
  struct Case {
    float round;
    bool outward;
  };
  const Case cases[] = {{0.0f, false}, {1.2f, false},     {2.5f, false}, {kPi, false},
                        {4.4f, false}, {5.5f, false},     {0.0f, true},  {0.5f * kPi, true},
                        {kPi, true},   {1.5f * kPi, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.round) + (c.outward ? " outward" : " normals +z"));
    Tube t;
    const float y = 0.3f * std::cos(c.round), z = 0.3f * std::sin(c.round);
    const std::array<float, 3> normal =
        c.outward ? std::array<float, 3>{0.0f, std::cos(c.round), std::sin(c.round)}
                  : std::array<float, 3>{0.0f, 0.0f, 1.0f};
    t.AddStroke(Draw::kSweep, {{0.2f, y, z}, {0.8f, y, z}}, 12, normal);
    t.tool->OnOptionChanged("evaluate");
    EXPECT_EQ(t.CountLogged("Walk finished\n"), 4);
    EXPECT_FALSE(t.Logged("Alternate walk"));
    const QvTestScene& s = t.fx.scene;
    ASSERT_EQ(s.m_numVertices, 32);
    // Twice the area each ring's points enclose about the axis, signed.
    float turns[4] = {};
    for (int ring = 0; ring < 4; ++ring) {
      for (int k = 0; k < 8; ++k) {
        const QvVertex& p = s.m_vertices[8 * ring + k];
        const QvVertex& q = s.m_vertices[8 * ring + (k + 1) % 8];
        turns[ring] += p.y * q.z - p.z * q.y;
      }
      EXPECT_GT(std::fabs(turns[ring]), 0.4f) << "ring " << ring;
      EXPECT_GT(turns[ring] * turns[0], 0.0f) << "ring " << ring << " wound against the first";
    }
  }
}

TEST_F(DrawSweepTest, PreviewWalksWithoutBuilding) {
  t.AddSweep(-0.3f, 0.3f);
  tool->OnOptionChanged("preview");
  EXPECT_EQ(t.CountLogged("Walk finished\n"), 4);
  EXPECT_EQ(fx.scene.m_numVertices, 0);
  EXPECT_EQ(tool->m_walkers.size(), 4u);
}

TEST_F(DrawSweepTest, TooFewSweepStepsBuildNothing) {
  t.AddSweep(-0.3f, 0.3f);
  for (int steps : {0, 1}) {
    fx.options.controls["sweepsteps"].value = steps;
    tool->Evaluate(1);
    EXPECT_TRUE(tool->m_walkers.empty());
    EXPECT_EQ(fx.scene.m_numVertices, 0);
  }
}

TEST_F(DrawSweepTest, AWalkThatNeverEndsIsCutAndDropped) {
  t.AddSweep(-0.3f, 0.3f);
  tool->m_maxWalkPasses = 5;
  tool->OnOptionChanged("evaluate");
  EXPECT_TRUE(t.Logged("Walk stopped after 5 passes\n"));
  EXPECT_TRUE(tool->m_walkers.empty());
  EXPECT_EQ(fx.scene.m_numVertices, 0);
}

// Walkers with hand-made paths: the end tests alone.
TEST_F(DrawSweepTest, WalkEndTests) {
  auto walker = [](int group, const std::vector<std::array<float, 3>>& path) {
    DrawWalker w;
    w.group = group;
    w.valid = 1;
    for (const auto& p : path) {
      DrawPoint q;
      q.x = p[0], q.y = p[1], q.z = p[2];
      w.path.push_back(q);
    }
    return w;
  };
  auto line = [](int n, float step) {
    std::vector<std::array<float, 3>> path;
    for (int i = 0; i < n; ++i) path.push_back({step * i, 0.0f, 0.0f});
    return path;
  };
  struct Case {
    const char* name;
    std::vector<std::array<float, 3>> path;
    int neighbourLength;
    int finished, valid;
    const char* log;
  };
  // Stalls: the last point is within treshold / 3 of the one nine before.
  std::vector<std::array<float, 3>> stalled = line(6, 0.05f);
  for (int i = 0; i < 10; ++i) stalled.push_back({0.3f + 0.001f * i, 0.0f, 0.0f});
  std::vector<std::array<float, 3>> closed = line(15, 0.05f);
  closed.back() = {0.01f, 0.0f, 0.0f};
  const std::vector<Case> table = {
      {"short", line(14, 0.05f), 14, 0, 1, ""},
      {"walking", line(15, 0.05f), 15, 0, 1, ""},
      {"closed", closed, 15, 1, 1, "Walk finished\n"},
      {"tangled", stalled, 16, 1, 0, "Walk tangled\n"},
      {"too long", line(31, 0.05f), 15, 1, 0, "Walk too long\n"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    fx.log.clear();
    tool->m_walkers = {walker(0, c.path), walker(0, line(c.neighbourLength, 0.05f)),
                       walker(1, line(100, 0.05f))};
    EXPECT_EQ(tool->CheckWalkEnd(0), c.finished);
    EXPECT_EQ(tool->m_walkers[0].valid, c.valid);
    EXPECT_EQ(fx.LogText(), c.log);
  }
}

}  // namespace
