// The batch mirror-edge query against the one-edge scan it stands for.
#include <gtest/gtest.h>

#include "fixtures/QvEditFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "scene/QvEditStep.h"

namespace {

// A symmetric grid with strays near it, some nearly mirrored, a duplicate
// edge so that two midpoints tie, and some edges hidden.
void BuildRandomMirrorScene(QvEditScene& scene, QvTestRandom& rnd, unsigned seed) {
  BuildQuadGrid(scene, 6, 4);  // symmetric about x = 3
  for (int k = 0; k < 30; ++k) {
    // z first: the order of a call's arguments is the compiler's.
    const float z = rnd.Uniform(-0.1f, 0.1f), y = rnd.Uniform(-0.5f, 4.5f);
    scene.AddVertexAt(rnd.Uniform(-0.5f, 6.5f), y, z);
    const int v = scene.m_numVertices - 1;
    scene.AddEdge(v, static_cast<int>(rnd.Next() % v), 0);
  }
  AppendRawEdge(scene, 0, 1);
  scene.UpdateGeometry(0, 0);
  for (int e = 0; e < scene.m_numEdges; ++e)
    if (rnd.Next() % 5 == 0) scene.m_edges[e].visible = 0;
  scene.AddSymmetryPlane(3.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, "X", 1, 0);
  scene.ActivateSymPlaneByName("X");
  scene.m_symTolerance = seed % 3 == 0 ? 1 : seed % 3 == 1 ? 10 : 2000;
}

// Every edge's mirror through the batch, each checked against the scan;
// how many have one.
int ExpectBatchAgreesWithScan(QvEditScene& scene) {
  std::vector<int> all;
  for (int e = 0; e < scene.m_numEdges; ++e) all.push_back(e);
  const std::vector<int> batch = scene.FindMirrorEdges(all);
  int found = 0;
  for (int e = 0; e < scene.m_numEdges; ++e) {
    EXPECT_EQ(batch[e], scene.FindMirrorEdge(e)) << "edge " << e;
    found += batch[e] != -1 ? 1 : 0;
  }
  return found;
}

TEST(MirrorEdges, TheBatchFindsWhatTheScanFinds) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    QvEditScene scene;
    QvTestRandom rnd(seed);
    BuildRandomMirrorScene(scene, rnd, seed);
    EXPECT_GT(ExpectBatchAgreesWithScan(scene), 20);
  }
}

// The batch searches the scene's standing index: between two searches,
// vertices moved in an edit step, edges added, and a selection step that
// keeps the index.
TEST(MirrorEdges, TheBatchFollowsEditsBetweenSearches) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    QvEditScene scene;
    QvTestRandom rnd(seed);
    BuildRandomMirrorScene(scene, rnd, seed);
    ExpectBatchAgreesWithScan(scene);
    {
      QvEditStep step(scene, "move", 1);
      for (int k = 0; k < 6; ++k) {
        const int v = static_cast<int>(rnd.Next() % scene.m_numVertices);
        // Onto a mirror image now and then, so that new matches appear.
        const QvVertex m =
            scene.MirrorVertex(scene.m_vertices[rnd.Next() % scene.m_numVertices], -1);
        QvVertex& p = scene.m_vertices[v];
        p.x = k % 2 ? m.x : p.x + rnd.Uniform(-0.3f, 0.3f);
        p.y = k % 2 ? m.y : p.y;
        step.Moved(v);
      }
    }
    ExpectBatchAgreesWithScan(scene);
    {
      QvEditStep step(scene, "join", 1);
      const int b = static_cast<int>(rnd.Next() % scene.m_numVertices);
      scene.AddEdge(static_cast<int>(rnd.Next() % scene.m_numVertices), b, 0);
      step.Changed(kQvEditTopology);
    }
    ExpectBatchAgreesWithScan(scene);
    {
      QvEditStep step(scene, "select", 1);
      scene.SetEdgeSelected(0, 1);
      step.Changed(kQvEditSelection);
    }
    ExpectBatchAgreesWithScan(scene);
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
