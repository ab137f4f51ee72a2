// The batch mirror-edge query against the one-edge scan it stands for.
#include <gtest/gtest.h>

#include "fixtures/QvEditFixtures.h"
#include "fixtures/QvMeshFixtures.h"

namespace {

TEST(MirrorEdges, TheBatchFindsWhatTheScanFinds) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    QvEditScene scene;
    QvTestRandom rnd(seed);
    BuildQuadGrid(scene, 6, 4);  // symmetric about x = 3
    // Strays near the grid, some of them nearly mirrored, and a duplicate
    // edge so that two midpoints tie.
    for (int k = 0; k < 30; ++k) {
      scene.AddVertexAt(rnd.Uniform(-0.5f, 6.5f), rnd.Uniform(-0.5f, 4.5f),
                        rnd.Uniform(-0.1f, 0.1f));
      const int v = scene.m_numVertices - 1;
      scene.AddEdge(v, static_cast<int>(rnd.Next() % v), 0);
    }
    AppendRawEdge(scene, 0, 1);
    scene.UpdateGeometry(0, 0);
    scene.AddSymmetryPlane(3.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, "X", 1, 0);
    scene.ActivateSymPlaneByName("X");
    scene.m_symTolerance = seed % 3 == 0 ? 1 : seed % 3 == 1 ? 10 : 2000;
    std::vector<int> all;
    for (int e = 0; e < scene.m_numEdges; ++e) all.push_back(e);
    const std::vector<int> batch = scene.FindMirrorEdges(all);
    int found = 0;
    for (int e = 0; e < scene.m_numEdges; ++e) {
      ASSERT_EQ(batch[e], scene.FindMirrorEdge(e)) << "edge " << e;
      found += batch[e] != -1 ? 1 : 0;
    }
    EXPECT_GT(found, 20);
  }
}

TEST(MirrorEdges, NoActivePlaneOrNoToleranceFindsNothing) {
  QvEditScene scene;
  BuildQuadGrid(scene, 2, 1);
  EXPECT_EQ(scene.FindMirrorEdges({0, 1}), (std::vector<int>{-1, -1}));
  scene.AddSymmetryPlane(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, "X", 1, 0);
  scene.ActivateSymPlaneByName("X");
  scene.m_symTolerance = 0;
  EXPECT_EQ(scene.FindMirrorEdges({0}), std::vector<int>{-1});
  EXPECT_EQ(scene.FindMirrorEdge(0), -1);
}

}  // namespace
