// The grids behind the nearest-vertex and nearest-edge searches against the
// linear scans they replace, on random points where equal distances are
// common, before and after vertices and edges move.
#include <gtest/gtest.h>

#include "fixtures/QvEditFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "geometry/QvGeom.h"
#include "scene/QvEdgeGrid.h"
#include "scene/QvVertexGrid.h"

namespace {

// Positions on a coarse lattice make equal distances common, so the lower
// index must win as in the linear scan.
TEST(VertexGrid, NearestAgreesWithTheLinearScans) {
  // A few queries scan; more build the grid. Both answer alike.
  for (int queries : {1, 1000})
    for (unsigned seed = 1; seed <= 6; ++seed) {
      QvEditScene scene;
      QvTestRandom random(seed);
      for (int i = 0; i < 300; ++i) {
        scene.AddVertexAt(static_cast<float>(random.Next() % 12),
                          static_cast<float>(random.Next() % 9),
                          static_cast<float>(random.Next() % 3) * 0.5f);
      }
      for (int i = 0; i < 200; ++i) {
        const int a = static_cast<int>(random.Next() % 300),
                  b = static_cast<int>(random.Next() % 300);
        if (a != b) scene.AddEdge(a, b, 0);
      }
      scene.UpdateGeometry(0, 0);
      scene.m_vertices[7].visible = 0;
      for (int v = 0; v < 300; v += 3) scene.SetVertexSelected(v, 1);
      QvVertexGrid grid(scene, queries);
      for (int v = 0; v < 300; ++v) {
        const int unconnected = grid.Nearest(scene.m_vertices[v], 100000.0f, [&](int i) {
          return i != v && scene.FindEdge(v, i) == -1;
        });
        EXPECT_EQ(unconnected, scene.NearestUnconnectedVertex(v)) << v;
        const int selected = grid.Nearest(scene.m_vertices[v], 100000.0f, [&](int i) {
          return i != v && scene.m_vertices[i].selected && scene.FindEdge(v, i) == -1;
        });
        EXPECT_EQ(selected, scene.NearestSelectedUnconnectedVertex(v)) << v;
      }
      // Moved and removed vertices answer from where they are now.
      for (int v = 0; v < 300; v += 7) {
        scene.m_vertices[v].x += 20.0f;
        grid.Moved(v);
      }
      for (int v = 1; v < 300; v += 11) {
        scene.m_vertices[v].visible = 0;
        grid.Remove(v);
      }
      for (int v = 0; v < 300; v += 5) {
        const int got = grid.Nearest(scene.m_vertices[v], 100000.0f,
                                     [&](int i) { return i != v && scene.FindEdge(v, i) == -1; });
        EXPECT_EQ(got, scene.NearestUnconnectedVertex(v)) << v;
      }
    }
}

// The scan of every edge the grab uses: strictly nearer wins, so the lower
// index keeps a tie.
int LinearNearestEdge(const QvScene& s, const QvVertex& p, int skip) {
  int best = -1;
  float bestD = 100.0f;
  for (int e = 0; e < s.m_numEdges; ++e) {
    const QvEdge& edge = s.m_edges[e];
    if (edge.v1 == skip || edge.v2 == skip) continue;
    float d = 0.0f;
    if (QvGeom::PointSegmentDistance(p, s.m_vertices[edge.v1], s.m_vertices[edge.v2], &d,
                                     nullptr) &&
        d < bestD) {
      bestD = d;
      best = e;
    }
  }
  return best;
}

TEST(EdgeGrid, NearestAgreesWithTheLinearScan) {
  // A few queries scan; more build the grid. Both answer alike.
  for (int queries : {1, 1000})
    for (unsigned seed = 1; seed <= 6; ++seed) {
      QvEditScene scene;
      QvTestRandom random(seed);
      for (int i = 0; i < 200; ++i)
        scene.AddVertexAt(static_cast<float>(random.Next() % 10),
                          static_cast<float>(random.Next() % 10),
                          static_cast<float>(random.Next() % 2));
      // One long edge across everything as well.
      scene.AddVertexAt(-50.0f, -40.0f, 0.0f);
      scene.AddVertexAt(60.0f, 45.0f, 1.0f);
      scene.AddEdge(200, 201, 0);
      for (int i = 0; i < 300; ++i) {
        const int a = static_cast<int>(random.Next() % 200),
                  b = static_cast<int>(random.Next() % 200);
        if (a != b) scene.AddEdge(a, b, 0);
      }
      QvEdgeGrid grid(scene, queries);
      auto check = [&](const QvVertex& p, int skip) {
        const int got = grid.Nearest(p, 100.0f, [&](int e) {
          return scene.m_edges[e].v1 != skip && scene.m_edges[e].v2 != skip;
        });
        EXPECT_EQ(got, LinearNearestEdge(scene, p, skip)) << p.x << " " << p.y << " " << p.z;
      };
      for (int v = 0; v < 200; ++v) check(scene.m_vertices[v], v);
      for (int k = 0; k < 200; ++k)
        check(QvVertex(random.Uniform(-3.0f, 13.0f), random.Uniform(-3.0f, 13.0f),
                       random.Uniform(-1.0f, 2.0f)),
              -1);
      // Edges that change ends, and a new one, are still found.
      for (int e = 1; e < scene.m_numEdges; e += 9) {
        scene.MoveEdgeEnd(e, static_cast<int>(random.Next() % 200));
        grid.Changed(e);
      }
      scene.AddEdge(3, 150, 0);
      grid.Changed(scene.FindEdge(3, 150));
      for (int v = 0; v < 200; v += 3) check(scene.m_vertices[v], v);
    }
}

}  // namespace
