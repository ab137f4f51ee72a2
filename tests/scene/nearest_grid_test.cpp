// The grids behind the nearest-vertex and nearest-edge searches against the
// linear scans they replace, on random points where equal distances are
// common, before and after vertices and edges move; and the same searches
// through the scene's spatial index, kept across edits that only join.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fixtures/QvEditFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "geometry/QvGeom.h"
#include "scene/QvEdgeGrid.h"
#include "scene/QvEditStep.h"
#include "scene/QvVertexGrid.h"

namespace {

// A point drawn in the box, z first (the order the tests' points were drawn
// in when they were one call's arguments, as GCC takes them).
QvVertex RandomPoint(QvTestRandom& random, float x0, float x1, float y0, float y1, float z0,
                     float z1) {
  const float z = random.Uniform(z0, z1), y = random.Uniform(y0, y1);
  return QvVertex(random.Uniform(x0, x1), y, z);
}

// Positions on a coarse lattice make equal distances common, so the lower
// index must win as in the linear scan.
TEST(VertexGrid, NearestAgreesWithTheLinearScans) {
  // A few queries scan; more build the grid. Both answer alike.
  for (int queries : {1, 1000})
    for (unsigned seed = 1; seed <= 6; ++seed) {
      QvEditScene scene;
      QvTestRandom random(seed);
      for (int i = 0; i < 300; ++i) {
        // z first: the order of a call's arguments is the compiler's.
        const float z = static_cast<float>(random.Next() % 3) * 0.5f;
        const float y = static_cast<float>(random.Next() % 9);
        scene.AddVertexAt(static_cast<float>(random.Next() % 12), y, z);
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
      for (int i = 0; i < 200; ++i) {
        const float z = static_cast<float>(random.Next() % 2);
        const float y = static_cast<float>(random.Next() % 10);
        scene.AddVertexAt(static_cast<float>(random.Next() % 10), y, z);
      }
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
        check(RandomPoint(random, -3.0f, 13.0f, -3.0f, 13.0f, -1.0f, 2.0f),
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

// A step that joins, recorded as a command's step is (not through
// AddHistoryStep, which takes every position anew).
void JoinStep(QvScene& scene, int a, int b) {
  QvEditStep step(scene, "join", 1);
  step.RecordWith([&scene](const std::string& name, int) { scene.m_history.AddEntry(name); },
                  [] { return true; });
  scene.AddEdge(a, b, 1);
  step.Changed(kQvEditJoins);
}

// A lattice of 30 x 24 points at heights 0 or 0.5 (ties common), in three
// groups, most neighbours joined by short edges, so that an edge re-joined
// far away is longer than any before; a few vertices selected.
void BuildLatticeEdges(QvEditScene& scene, QvTestRandom& random) {
  const int w = 30, h = 24;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int v = scene.AddVertexAt(static_cast<float>(i), static_cast<float>(j),
                                      static_cast<float>(random.Next() % 2) * 0.5f);
      scene.m_vertices[v].group = static_cast<int>(random.Next() % 3);
    }
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      if (i + 1 < w && random.Next() % 4 != 0) scene.AddEdge(j * w + i, j * w + i + 1, 0);
      if (j + 1 < h && random.Next() % 4 != 0) scene.AddEdge(j * w + i, (j + 1) * w + i, 0);
    }
  scene.UpdateGeometry(0, 0);
  for (int v = 0; v < scene.m_numVertices; v += 4) scene.SetVertexSelected(v, 1);
}

// After every step of a random session of edits (edges made and re-joined,
// faces erased and derived, vertices moved as a drag tells the index or
// written directly and recorded, groups hidden and shown, edges deleted,
// undo and redo) the searches that may go through the index answer as the
// scans do: the first after positions changed scans, the second goes
// through the index, and so does one with many searches to come.
TEST(SceneIndexSearches, AgreeWithTheScansAcrossARandomEditSession) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    QvEditScene scene;
    scene.m_history.Start();
    QvTestRandom random(seed);
    BuildLatticeEdges(scene, random);
    scene.AddHistoryStep("built", 1);
    auto anyVertex = [&] { return static_cast<int>(random.Next() % scene.m_numVertices); };
    int focus = 0;  // the vertex edited last
    auto check = [&](const char* what) {
      SCOPED_TRACE(what);
      for (int queries : {1, 1, 1000}) {
        QvEdgeGrid edges(scene, queries, true);
        QvVertexGrid vertices(scene, queries, true);
        // Near the middle of each edge at the vertex edited last, which
        // may lie far from both ends.
        for (int e : scene.EdgesAtVertex(focus)) {
          const QvVertex& u = scene.m_vertices[scene.m_edges[e].v1];
          const QvVertex& w = scene.m_vertices[scene.m_edges[e].v2];
          const QvVertex m((u.x + w.x) * 0.5f, (u.y + w.y) * 0.5f + 0.1f, (u.z + w.z) * 0.5f);
          EXPECT_EQ(edges.Nearest(m, 100.0f, [](int) { return true; }),
                    LinearNearestEdge(scene, m, -1));
        }
        for (int k = 0; k < 10; ++k) {
          const int v = anyVertex();
          const QvVertex& p = scene.m_vertices[v];
          EXPECT_EQ(edges.Nearest(p, 100.0f,
                                  [&](int e) {
                                    return scene.m_edges[e].v1 != v && scene.m_edges[e].v2 != v;
                                  }),
                    LinearNearestEdge(scene, p, v))
              << v;
          const QvVertex q = RandomPoint(random, -2.0f, 31.0f, -2.0f, 25.0f, -1.0f, 2.0f);
          EXPECT_EQ(edges.Nearest(q, 100.0f, [](int) { return true; }),
                    LinearNearestEdge(scene, q, -1));
          EXPECT_EQ(vertices.NearestUnconnected(v, false), scene.NearestUnconnectedVertex(v)) << v;
          EXPECT_EQ(vertices.NearestUnconnected(v, true), scene.NearestSelectedUnconnectedVertex(v))
              << v;
        }
      }
    };
    check("built");
    for (int step = 0; step < 30; ++step) {
      // Most edits stay near one vertex, so that the searches keep to
      // rings around the point; late in the session an edge is re-joined
      // across the mesh, longer than any before.
      const int a = focus = anyVertex();
      const int b = std::min(scene.m_numVertices - 1,
                             std::max(0, a + static_cast<int>(random.Next() % 5) - 2 +
                                             30 * (static_cast<int>(random.Next() % 3) - 1)));
      if (step == 25) {
        const int e = scene.m_numEdges / 2, last = scene.m_numVertices - 1;
        if (scene.m_edges[e].v1 != last && scene.FindEdge(scene.m_edges[e].v1, last) == -1)
          scene.MoveEdgeEnd(e, last);
        check("edge re-joined across the mesh");
      }
      switch (random.Next() % 8) {
        case 0:
          scene.AddEdge(a, b, static_cast<int>(random.Next() % 2));
          check("edge made");
          break;
        case 1:
          if (scene.m_numEdges > 0) {
            const int e = static_cast<int>(random.Next() % scene.m_numEdges);
            const int near = scene.m_edges[e].v1 + static_cast<int>(random.Next() % 3) - 1 + 30;
            if (near < scene.m_numVertices && scene.FindEdge(scene.m_edges[e].v1, near) == -1)
              scene.MoveEdgeEnd(e, near);
          }
          check("edge re-joined");
          break;
        case 2:
          scene.DeleteFacesAroundVertex(a);
          check("faces erased");
          scene.UpdateGeometry(0, 0);
          check("faces derived");
          break;
        case 3: {
          // A drag: told to the index as it goes.
          QvEditStep drag(scene);
          scene.m_vertices[a].x += static_cast<float>(random.Next() % 13) - 6.0f;
          drag.Moved(a);
          check("vertex dragged");
          break;
        }
        case 4:
          scene.m_vertices[a].y = scene.m_vertices[b].y;
          scene.AddHistoryStep("moved", 1);
          check("vertex written and recorded");
          break;
        case 5: {
          const int group = static_cast<int>(random.Next() % 3);
          for (int v = 0; v < scene.m_numVertices; ++v)
            if (scene.m_vertices[v].group == group)
              scene.m_vertices[v].visible = scene.m_vertices[v].visible ? 0 : 1;
          check("group hidden or shown");
          break;
        }
        case 6:
          if (scene.m_numEdges > 0)
            scene.DeleteEdge(static_cast<int>(random.Next() % scene.m_numEdges), 1);
          check("edge deleted");
          break;
        default:
          JoinStep(scene, a, b);
          check("joined in a step");
          scene.m_history.Undo();
          check("undone");
          scene.m_history.Redo();
          check("redone");
          break;
      }
    }
  }
}

// Joins leave the vertex tree standing; a step that may have moved
// vertices takes them anew.
TEST(SceneIndexSearches, JoinsKeepTheVertexTree) {
  QvEditScene scene;
  scene.m_history.Start();
  QvTestRandom random(3);
  BuildLatticeEdges(scene, random);
  QvSceneIndex& index = scene.SpatialIndex();
  auto search = [&] {
    QvVertexGrid grid(scene, 1000, true);
    EXPECT_EQ(grid.NearestUnconnected(7, false), scene.NearestUnconnectedVertex(7));
  };
  search();
  const int builds = index.VertexBuilds();
  scene.AddEdge(7, 40, 1);
  scene.MoveEdgeEnd(scene.FindEdge(7, 40), 41);
  scene.DeleteFacesAroundVertex(12);
  scene.UpdateGeometry(0, 0);
  JoinStep(scene, 3, 90);
  search();
  EXPECT_EQ(index.VertexBuilds(), builds);
  {
    QvEditStep step(scene, "records", 1);
    step.RecordWith([&scene](const std::string& name, int) { scene.m_history.AddEntry(name); },
                    [] { return true; });
    step.Changed(kQvEditRecords);
  }
  search();
  EXPECT_EQ(index.VertexBuilds(), builds + 1);
}

}  // namespace
