// The mirror commands through the dispatcher on meshes symmetric about the
// active plane: the partners they find, what they copy, move and delete,
// the one step each records, and the grid searches against plain scans.
#include <gtest/gtest.h>

#include "app/commands/QvCommandFixture.h"
#include "fixtures/QvMeshFixtures.h"
#include "scene/QvEditStep.h"

namespace {

int Pick(QvTestRandom& r, int lo, int hi) {
  return lo + static_cast<int>(r.Next() % static_cast<unsigned>(hi - lo + 1));
}

class MirrorCommandTest : public CommandTest {
 protected:
  // The only plane: x = c, active.
  void PlaneAtX(float c) {
    scene.ClearSymmetryPlanes();
    scene.AddSymmetryPlane(c, 0, 0, 1, 0, 0, "X", 1, 0);
    scene.ActivateSymPlane(0);
  }
  void ExpectOneStep(const std::string& name) {
    EXPECT_EQ(Run(name), std::vector<std::string>{name});
    EXPECT_TRUE(scene.TopologyCachesConsistent()) << name;
  }
  // The quad strip 0..5 (x = 0, 1, 2) is symmetric about x = 1: 0<->2,
  // 3<->5, and 1 and 4 on the plane.
  void SymmetricStrip() {
    BuildQuadStrip(scene);
    PlaneAtX(1.0f);
  }
};

TEST_F(MirrorCommandTest, SelectMirrorPicksThePartners) {
  struct Case {
    const char* command;
    std::vector<int> selected, expected;
  } const cases[] = {
      {"select_mirror", {}, {}},
      {"select_mirror", {0}, {2}},
      {"select_mirroradd", {0}, {0, 2}},
      {"select_mirror", {1}, {1}},  // on the plane: its own partner
      {"select_mirror", {0, 5}, {2, 3}},
      {"select_mirroradd", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    scene.ClearScene();
    SymmetricStrip();
    SelectVerts(c.selected);
    ExpectOneStep(c.command);
    EXPECT_EQ(SelVerts(), c.expected);
  }
}

TEST_F(MirrorCommandTest, FarVertexHasNoPartner) {
  SymmetricStrip();
  const int far = scene.AddVertexAt(-200.0f, 0.0f, 0.0f);
  SelectVerts({far});
  ExpectOneStep("select_mirror");
  EXPECT_TRUE(SelVerts().empty());
  const QvVertex before = scene.m_vertices[2];
  SelectVerts({far});
  ExpectOneStep("adjust_mirror");
  EXPECT_EQ(scene.m_vertices[2].x, before.x);
  SelectVerts({far});
  ExpectOneStep("delete_mirror");
  EXPECT_EQ(scene.m_numVertices, 7);
}

TEST_F(MirrorCommandTest, AdjustMirrorMovesThePartnerOntoTheImage) {
  SymmetricStrip();
  scene.m_vertices[2].x = 2.05f;  // within the tolerance's 0.1
  scene.m_vertices[1].x = 1.02f;  // on the plane, near enough to be its own partner
  SelectVerts({0, 1});
  ExpectOneStep("adjust_mirror");
  EXPECT_FLOAT_EQ(scene.m_vertices[2].x, 2.0f);
  EXPECT_FLOAT_EQ(scene.m_vertices[2].y, 0.0f);
  // Vertex 1 is its own partner: it goes to its own image, 0.98.
  EXPECT_NEAR(scene.m_vertices[1].x, 0.98f, 1e-6);
  EXPECT_EQ(SelVerts(), (std::vector<int>{0, 1}));
}

TEST_F(MirrorCommandTest, ZeroToleranceFindsNoPartner) {
  SymmetricStrip();
  scene.m_symTolerance = 0;
  scene.m_vertices[2].x = 2.01f;
  SelectVerts({0});
  ExpectOneStep("adjust_mirror");
  EXPECT_FLOAT_EQ(scene.m_vertices[2].x, 2.01f);
  SelectVerts({0});
  ExpectOneStep("delete_mirror");
  EXPECT_EQ(scene.m_numVertices, 6);
}

TEST_F(MirrorCommandTest, DeleteMirrorRemovesPartnersOnceAndKeepsTheCentreLine) {
  SymmetricStrip();
  const int near = scene.AddVertexAt(0.0f, 0.001f, 0.0f);  // shares 0's partner 2
  SelectVerts({0, near, 1, 4});
  // Marks a tool holds across the command are left alone.
  scene.m_vertices[0].mark = 3;
  scene.m_vertices[1].mark = 7;
  ExpectOneStep("delete_mirror");
  // Only 2 goes: 1 and 4 lie on the plane and stay; 5 mirrors the
  // unselected 3.
  EXPECT_EQ(scene.m_numVertices, 6);
  EXPECT_EQ(scene.m_vertices[0].mark, 3);
  EXPECT_EQ(scene.m_vertices[1].mark, 7);
  int right = 0;
  for (int v = 0; v < scene.m_numVertices; ++v)
    if (scene.m_vertices[v].x > 1.5f) {
      ++right;
      EXPECT_FLOAT_EQ(scene.m_vertices[v].y, 1.0f);
    }
  EXPECT_EQ(right, 1);
}

TEST_F(MirrorCommandTest, MirrorCopiesAClosedShell) {
  BuildCube(scene);
  for (int v = 0; v < 8; ++v) scene.m_vertices[v].x += 2.0f;
  PlaneAtX(0.0f);
  SelectVerts({3});
  ExpectOneStep("mirror_x");
  EXPECT_EQ(scene.m_numVertices, 16);
  EXPECT_EQ(scene.m_numEdges, 24);
  EXPECT_EQ(scene.m_numFaces, 12);
  EXPECT_EQ(SelVerts(), (std::vector<int>{8, 9, 10, 11, 12, 13, 14, 15}));
  for (int v = 8; v < 16; ++v) {
    EXPECT_FLOAT_EQ(scene.m_vertices[v].x, -scene.m_vertices[v - 8].x);
    EXPECT_EQ(scene.m_vertices[v].mark, -5);
  }
}

TEST_F(MirrorCommandTest, MirrorJoinsAShellTouchingThePlane) {
  BuildQuadStrip(scene);
  PlaneAtX(0.0f);  // 0 and 3 lie on the plane
  SelectVerts({4});
  ExpectOneStep("mirror_x");
  EXPECT_EQ(scene.m_numVertices, 10);
  EXPECT_EQ(scene.m_numEdges, 13);
  EXPECT_EQ(scene.m_numFaces, 4);
  EXPECT_EQ(SelVerts().size(), 4u);
  for (int v : SelVerts()) EXPECT_LT(scene.m_vertices[v].x, 0.0f);
}

TEST_F(MirrorCommandTest, ZeroXMovesOntoThePlane) {
  BuildQuadStrip(scene);
  PlaneAtX(0.5f);
  SelectEdges({{2, 5}});
  ExpectOneStep("zero_x");
  for (int v : {2, 5}) EXPECT_FLOAT_EQ(scene.m_vertices[v].x, 0.5f);
  EXPECT_FLOAT_EQ(scene.m_vertices[5].y, 1.0f);
  EXPECT_FLOAT_EQ(scene.m_vertices[2].z, 0.0f);
}

TEST_F(MirrorCommandTest, WithoutAPlaneNothingChanges) {
  for (const char* command : {"select_mirror", "select_mirroradd", "mirror_x", "zero_x",
                              "adjust_mirror", "delete_mirror"}) {
    SCOPED_TRACE(command);
    scene.ClearScene();
    BuildQuadStrip(scene);
    scene.ActivateSymPlane(-1);
    SelectVerts({0});
    NewLog();
    EXPECT_TRUE(Run(command).empty());
    EXPECT_EQ(scene.m_numVertices, 6);
    EXPECT_FLOAT_EQ(scene.m_vertices[0].x, 0.0f);
    EXPECT_EQ(SelVerts(), std::vector<int>{0});
    const std::string log = NewLog();
    EXPECT_EQ(log.find("No active symmetry plane\n"), log.rfind("No active symmetry plane"));
    EXPECT_NE(log.find("No active symmetry plane\n"), std::string::npos) << log;
  }
}

// The partner of each selected vertex as the plain scan finds it: every
// vertex a candidate, the strictly nearest below the bound, lower index on
// ties.
int ScanPartner(QvScene& s, int v, float bound) {
  const QvVertex m = s.MirrorVertex(s.m_vertices[v], -1);
  int best = -1;
  float bestD = bound;
  for (int j = 0; j < s.m_numVertices; ++j) {
    const float d = QvVertex::Distance2(m, s.m_vertices[j]);
    if (d < bestD) {
      bestD = d;
      best = j;
    }
  }
  return best;
}

std::vector<int> ScanPartners(QvScene& s, float bound) {
  std::vector<int> out;
  for (int v = 0; v < s.m_numVertices; ++v)
    if (s.m_vertices[v].selected) out.push_back(ScanPartner(s, v, bound));
  return out;
}

// Points on a coarse lattice, so that ties happen, some hidden, and a few
// selected ones far out whose images have no vertex near them.
void RandomCloud(QvTestScene& scene, unsigned seed) {
  QvTestRandom random(seed);
  for (int i = 0; i < 400; ++i) {
    const int v = scene.AddVertexAt(static_cast<float>(Pick(random, -6, 6)) * 0.5f,
                                    static_cast<float>(Pick(random, -6, 6)) * 0.5f,
                                    static_cast<float>(Pick(random, 0, 3)) * 0.01f);
    scene.m_vertices[v].visible = Pick(random, 0, 5) != 0;
    scene.SetVertexSelected(v, Pick(random, 0, 3) == 0);
  }
  for (int i = 0; i < 3; ++i) {
    const int v = scene.AddVertexAt(8.0f + static_cast<float>(i), 0.5f, 0.0f);
    scene.SetVertexSelected(v, 1);
  }
}

TEST_F(MirrorCommandTest, GridPartnersAgreeWithTheScan) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    scene.ClearScene();
    PlaneAtX(0.0f);
    RandomCloud(scene, seed);
    QvTestRandom random(seed + 100);
    // Again after vertices moved in an edit step, which the spatial index
    // the search reads hears of, and with the selection kept.
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      if (round == 1) {
        QvEditStep step(scene, "move", 1);
        for (int k = 0; k < 40; ++k) {
          const int v = Pick(random, 0, scene.m_numVertices - 1);
          scene.m_vertices[v].x = static_cast<float>(Pick(random, -6, 6)) * 0.5f;
          step.Moved(v);
        }
      }
      std::vector<int> expected(static_cast<size_t>(scene.m_numVertices), 0);
      for (int p : ScanPartners(scene, 10000.0f))
        if (p >= 0) expected[p] = 1;
      ExpectOneStep("select_mirror");
      for (int v = 0; v < scene.m_numVertices; ++v)
        ASSERT_EQ(scene.m_vertices[v].selected, expected[v]) << v;
    }
  }
}

TEST_F(MirrorCommandTest, AdjustAgreesWithTheScanOnTheMeshAsLeft) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    scene.ClearScene();
    PlaneAtX(0.1f);
    scene.m_symTolerance = 300;  // partners within about 0.55
    RandomCloud(scene, seed);
    // With the spatial index current (as after a pointer move) or not.
    if (seed % 2)
      scene.SpatialIndex().NearestVertex(QvVertex(0, 0, 0), 1.0f, QvIndexMetric::kSquared);
    // The plain version on a copy of the positions.
    std::vector<QvVertex> expected(scene.m_vertices.begin(), scene.m_vertices.end());
    const float bound = scene.GetTolerance();
    for (int v = 0; v < scene.m_numVertices; ++v) {
      if (!scene.m_vertices[v].selected) continue;
      const QvVertex m = scene.MirrorVertex(expected[v], -1);
      int best = -1;
      float bestD = bound;
      for (int j = 0; j < scene.m_numVertices; ++j) {
        const float d = QvVertex::Distance2(m, expected[j]);
        if (d < bestD) {
          bestD = d;
          best = j;
        }
      }
      if (best < 0) continue;
      expected[best].x = m.x;
      expected[best].y = m.y;
      expected[best].z = m.z;
    }
    ExpectOneStep("adjust_mirror");
    for (int v = 0; v < scene.m_numVertices; ++v) {
      ASSERT_EQ(scene.m_vertices[v].x, expected[v].x) << v;
      ASSERT_EQ(scene.m_vertices[v].y, expected[v].y) << v;
    }
  }
}

// The partners deleted against the plain scans: each selected vertex's
// partner within the tolerance goes, unless it is the vertex itself or lies
// within the tolerance of its own image and is its own partner. A wide
// tolerance and a plane through the cloud make many of both.
TEST_F(MirrorCommandTest, DeleteAgreesWithTheScan) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    scene.ClearScene();
    PlaneAtX(seed % 2 ? 0.1f : 0.0f);
    scene.m_symTolerance = seed % 4 < 2 ? 300 : 40;
    RandomCloud(scene, seed);
    if (seed % 3 == 0)
      scene.SpatialIndex().NearestVertex(QvVertex(0, 0, 0), 1.0f, QvIndexMetric::kSquared);
    const float bound = scene.GetTolerance();
    auto scanPartner = [&](int v) { return ScanPartner(scene, v, bound); };
    std::vector<char> doomed(static_cast<size_t>(scene.m_numVertices), 0);
    for (int v = 0; v < scene.m_numVertices; ++v) {
      if (!scene.m_vertices[v].selected) continue;
      const int p = scanPartner(v);
      if (p < 0 || p == v) continue;
      const QvVertex image = scene.MirrorVertex(scene.m_vertices[p], -1);
      if (QvVertex::Distance2(image, scene.m_vertices[p]) < bound && scanPartner(p) == p) continue;
      doomed[p] = 1;
    }
    std::vector<std::pair<float, float>> kept;
    for (int v = 0; v < scene.m_numVertices; ++v)
      if (!doomed[v]) kept.emplace_back(scene.m_vertices[v].x, scene.m_vertices[v].y);
    ExpectOneStep("delete_mirror");
    ASSERT_EQ(scene.m_numVertices, static_cast<int>(kept.size()));
    for (int v = 0; v < scene.m_numVertices; ++v) {
      EXPECT_EQ(scene.m_vertices[v].x, kept[v].first) << v;
      EXPECT_EQ(scene.m_vertices[v].y, kept[v].second) << v;
    }
  }
}

}  // namespace
