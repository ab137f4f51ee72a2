// Removal in a batch against removal one record at a time, on random meshes:
// the same records, indices and caches, whether the removals update the
// geometry as they go or not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/QvEditFixtures.h"
#include "fixtures/QvMeshFixtures.h"

namespace {

// A grid of quads with random diagonals, a few edges missing and a few
// stray edges, so that triangles, quads, borders and dangling ends all
// occur. Vertex and edge marks carry their first index.
void BuildRandomMesh(QvTestScene& scene, unsigned seed) {
  QvTestRandom random(seed);
  const int w = 7, h = 6;
  BuildQuadGrid(scene, w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (random.Next() % 3 == 0) scene.AddEdge(j * (w + 1) + i, (j + 1) * (w + 1) + i + 1, 0);
  for (int k = 0; k < 6; ++k) {
    const int e = static_cast<int>(random.Next() % static_cast<unsigned>(scene.m_numEdges));
    scene.DeleteEdge(e, 0);
  }
  const int extra = scene.AddVertexAt(3.3f, 2.2f, 0.5f);
  scene.AddEdge(extra, 10, 0);
  scene.UpdateGeometry(0, 0);
  for (int v = 0; v < scene.m_numVertices; ++v) scene.m_vertices[v].mark = v;
  for (int e = 0; e < scene.m_numEdges; ++e) scene.m_edges[e].mark = e;
}

// The record carrying a first index. A record removed inside a batch is an
// empty one, whose mark 0 names no one.
int VertexWithMark(const QvScene& s, int mark) {
  for (int v = 0; v < s.m_numVertices; ++v)
    if (s.m_vertices[v].mark == mark && !s.IsVertexRemoved(v)) return v;
  return -1;
}

int EdgeWithMark(const QvScene& s, int mark) {
  for (int e = 0; e < s.m_numEdges; ++e)
    if (s.m_edges[e].mark == mark && !s.IsEdgeRemoved(e)) return e;
  return -1;
}

void ExpectSameScene(const QvScene& a, const QvScene& b) {
  ASSERT_EQ(a.m_numVertices, b.m_numVertices);
  ASSERT_EQ(a.m_numEdges, b.m_numEdges);
  ASSERT_EQ(a.m_numFaces, b.m_numFaces);
  EXPECT_EQ(EdgeEnds(a), EdgeEnds(b));
  EXPECT_EQ(FaceCorners(a), FaceCorners(b));
  EXPECT_EQ(FaceSides(a), FaceSides(b));
  for (int v = 0; v < a.m_numVertices; ++v) {
    EXPECT_EQ(a.m_vertices[v].mark, b.m_vertices[v].mark) << v;
    EXPECT_EQ(a.m_vertices[v].edges, b.m_vertices[v].edges) << v;
    EXPECT_EQ(a.m_vertices[v].faces, b.m_vertices[v].faces) << v;
    EXPECT_EQ(a.m_vertices[v].dirty, b.m_vertices[v].dirty) << v;
  }
  for (int e = 0; e < a.m_numEdges; ++e) {
    EXPECT_EQ(a.m_edges[e].faces, b.m_edges[e].faces) << e;
    EXPECT_EQ(a.m_edges[e].mark, b.m_edges[e].mark) << e;
  }
  for (int f = 0; f < a.m_numFaces; ++f) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a.m_faces[f].normal[k], b.m_faces[f].normal[k]) << f;
    EXPECT_EQ(a.m_faces[f].v[3], b.m_faces[f].v[3]) << f;  // a triangle's copy of a corner
  }
  EXPECT_TRUE(a.TopologyCachesConsistent());
  EXPECT_TRUE(b.TopologyCachesConsistent());
}

// Picks a few distinct indices below n.
std::vector<int> Pick(QvTestRandom& random, int n, int count) {
  std::vector<int> out;
  while (static_cast<int>(out.size()) < count && static_cast<int>(out.size()) < n) {
    const int i = static_cast<int>(random.Next() % static_cast<unsigned>(n));
    if (std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
  }
  return out;
}

// Whole sets of edges or of vertices with their edges, against removing
// them one at a time from the highest index down.
TEST(BatchedRemoval, ListsMatchOneAtATime) {
  struct Case {
    const char* name;
    int count;
    bool edges;
  };
  for (const Case c : {Case{"edges", 9, true}, Case{"vertices", 7, false}}) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
      QvEditScene batched, single;
      BuildRandomMesh(batched, seed);
      BuildRandomMesh(single, seed);
      QvTestRandom random(seed + 100);
      std::vector<int> list =
          Pick(random, c.edges ? batched.m_numEdges : batched.m_numVertices, c.count);
      if (c.edges)
        batched.DeleteEdgeList(list, 1);
      else
        batched.DeleteVertexList(list, 1);
      std::sort(list.rbegin(), list.rend());
      for (int i : list) {
        if (c.edges)
          single.DeleteEdge(i, 0);
        else
          single.DeleteVertexWithEdges(i, 0);
      }
      single.UpdateGeometry(0, 0);
      ExpectSameScene(batched, single);
    }
  }
}

// Deleting, dissolving and welding with geometry updates in between, in a
// random order: the batch sees every record where one-at-a-time removal
// has moved it, and makes the same faces in the same order.
// The batch's compaction either in one pass or cut into spans of a few
// records each, compacted at once on the pool.
TEST(BatchedRemoval, EditsWithUpdatesMatchOneAtATime) {
  for (unsigned run = 0; run < 128; ++run) {
    const unsigned seed = 1 + run % 64;
    QvEditScene batched, single;
    if (run >= 64) batched.m_compactionSpan = 1 + static_cast<int>(seed % 7);
    BuildRandomMesh(batched, seed);
    BuildRandomMesh(single, seed);
    QvTestRandom random(seed + 300);
    struct Edit {
      int kind;  // 0 delete edge, 1 dissolve, 2 weld
      int a, b;  // first marks
    };
    std::vector<Edit> edits;
    for (int k = 0; k < 10; ++k) {
      const int kind = static_cast<int>(random.Next() % 3);
      const int n = kind == 0 ? batched.m_numEdges : batched.m_numVertices;
      edits.push_back({kind, static_cast<int>(random.Next() % static_cast<unsigned>(n)),
                       static_cast<int>(random.Next() % static_cast<unsigned>(n))});
    }
    auto apply = [](QvScene& s, const Edit& edit) {
      if (edit.kind == 0) {
        const int e = EdgeWithMark(s, edit.a);
        if (e != -1) s.DeleteEdge(e, 1);
      } else if (edit.kind == 1) {
        const int v = VertexWithMark(s, edit.a);
        if (v != -1) s.DissolveVertex(v, 1);
      } else {
        const int from = VertexWithMark(s, edit.a), to = VertexWithMark(s, edit.b);
        if (from != -1 && to != -1 && from != to) s.WeldVertex(from, to, 1);
      }
    };
    batched.BeginRemovalBatch();
    for (const Edit& edit : edits) apply(batched, edit);
    batched.EndRemovalBatch();
    for (const Edit& edit : edits) apply(single, edit);
    SCOPED_TRACE("seed " + std::to_string(seed) + " span " +
                 std::to_string(batched.m_compactionSpan));
    ExpectSameScene(batched, single);
  }
}

// The face walk never takes its first step to vertex 0. A batch that has
// removed vertex 0 keeps it as an empty record; the vertex that takes its
// number at the end is the one the walk must not step to first, so a
// triangle rebuilt beside it runs as after a removal one at a time.
TEST(BatchedRemoval, WalkSkipsAsFirstStepTheVertexThatBecomesVertexZero) {
  for (bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "batched" : "one at a time");
    QvEditScene scene;
    scene.AddVertexAt(5.0f, 5.0f, 0.0f);  // lone, removed first
    scene.AddVertexAt(0.0f, 0.0f, 0.0f);  // b, then vertex 0
    scene.AddVertexAt(1.0f, 0.0f, 0.0f);  // c
    scene.AddVertexAt(0.0f, 1.0f, 0.0f);  // d
    scene.AddPath({1, 2, 3}, true);
    scene.UpdateGeometry(0, 0);
    if (batch) scene.BeginRemovalBatch();
    scene.DeleteVertexWithEdges(0, 1);
    // Adding c-d again takes the triangle away; the walk from c makes it anew.
    const int c = batch ? 2 : 1, d = c + 1;
    scene.AddEdge(c, d, 1);
    if (batch) scene.EndRemovalBatch();
    // From c the walk goes to d first, and reaches b last.
    EXPECT_EQ(FaceCorners(scene), (std::vector<std::vector<int>>{{1, 2, 0}}));
    EXPECT_TRUE(scene.TopologyCachesConsistent());
  }
}

// Duplicate removal keeps the highest copy of every pair of ends, inside a
// batch as outside, on random soups of edges with copies and self-joins.
TEST(BatchedRemoval, DuplicateEdgesGoAsThePairwiseRuleSays) {
#ifdef QV_TOPOLOGY_CHECKS
  // Raw self-loops yield faces with a repeated corner, which the checked
  // build's consistency assertion after the update rightly calls corrupt.
  GTEST_SKIP() << "builds scenes no edit can make";
#endif
  for (unsigned seed = 1; seed <= 20; ++seed) {
    for (bool batched : {false, true}) {
      QvEditScene scene;
      // Odd seeds sweep in spans of a few records.
      if (seed % 2) scene.m_compactionSpan = 1 + static_cast<int>(seed % 3);
      QvTestRandom random(seed);
      for (int i = 0; i < 6; ++i) scene.AddVertexAt(static_cast<float>(i), 0.0f, 0.0f);
      const int count = 1 + static_cast<int>(random.Next() % 14);
      for (int k = 0; k < count; ++k) {
        // The second end first: the order of a call's arguments is the
        // compiler's.
        const int b = static_cast<int>(random.Next() % 6);
        AppendRawEdge(scene, static_cast<int>(random.Next() % 6), b);
      }
      scene.UpdateGeometry(0, 0);
      const std::vector<std::pair<int, int>> before = EdgeEnds(scene);
      std::vector<std::pair<int, int>> expect;
      for (size_t e = 0; e < before.size(); ++e) {
        auto [a, b] = before[e];
        bool gone = a == b && before.size() >= 2;
        for (size_t f = e + 1; f < before.size() && !gone; ++f)
          gone = a != b && std::minmax(a, b) == std::minmax(before[f].first, before[f].second);
        if (!gone) expect.push_back(before[e]);
      }
      if (batched) scene.BeginRemovalBatch();
      scene.RemoveDuplicateEdges(1);
      if (batched) scene.EndRemovalBatch();
      SCOPED_TRACE(std::to_string(seed) + (batched ? " batched" : ""));
      EXPECT_EQ(EdgeEnds(scene), expect);
      EXPECT_TRUE(scene.TopologyCachesConsistent());
    }
  }
}

// The selection deleted by the scene, against the walk that renumbers after
// every removal: faces, then edges (each updating the geometry), then
// vertices dissolved, each walk re-examining the index it removed. Random
// selections of every kind, some records hidden and in other groups; the
// same records, selection lists, codes and log either way.
void DeleteSelectionOneAtATime(QvScene& s) {
  std::vector<int> faces;
  for (int f = 0; f < s.m_numFaces; ++f)
    if (s.m_faces[f].selected) faces.push_back(f);
  s.DeleteFaces(faces);
  for (int e = 0; e < s.m_numEdges;) {
    if (s.m_edges[e].selected)
      s.DeleteEdge(e, 1);
    else
      ++e;
  }
  for (int v = 0; v < s.m_numVertices;) {
    if (s.m_vertices[v].selected)
      s.DissolveVertex(v, 1);
    else
      ++v;
  }
  s.BroadcastNotify(NOTIFY_SELECTION_DELETED);
  s.BroadcastNotify(NOTIFY_TOPOLOGY_CHANGED);
}

TEST(BatchedRemoval, DeletedSelectionMatchesOneAtATime) {
  for (unsigned run = 0; run < 96; ++run) {
    const unsigned seed = 1 + run % 48;
    QvEditScene batched, single;
    if (run >= 48) batched.m_compactionSpan = 1 + static_cast<int>(seed % 5);
    for (QvEditScene* s : {&batched, &single}) {
      BuildRandomMesh(*s, seed);
      QvTestRandom random(seed + 500);
      const unsigned every = 3 + seed % 5;  // sparse to dense selections
      for (int v = 0; v < s->m_numVertices; ++v) {
        if (random.Next() % 9 == 0) s->m_vertices[v].visible = 0;
        if (random.Next() % 7 == 0) s->m_vertices[v].group = 2;
        if (random.Next() % every == 0) s->SelectVertex(v);
      }
      for (int e = 0; e < s->m_numEdges; ++e) {
        if (random.Next() % 7 == 0) s->m_edges[e].group = 2;
        if (random.Next() % (every + 2) == 0) s->SetEdgeSelected(e, 1);
      }
      for (int f = 0; f < s->m_numFaces; ++f) {
        if (random.Next() % 8 == 0) s->m_faces[f].visible = 0;
        if (random.Next() % every == 0) s->SetFaceSelected(f, 1);
      }
      s->recorder.codes.clear();
      s->NewLogText();
    }
    batched.DeleteSelected();
    DeleteSelectionOneAtATime(single);
    SCOPED_TRACE("seed " + std::to_string(seed) + " span " +
                 std::to_string(batched.m_compactionSpan));
    ExpectSameScene(batched, single);
    EXPECT_EQ(batched.recorder.codes, single.recorder.codes);
    EXPECT_EQ(batched.NewLogText(), single.NewLogText());
    EXPECT_EQ(batched.SelectedVertices(), single.SelectedVertices());
    EXPECT_EQ(batched.SelectedEdges(), single.SelectedEdges());
    EXPECT_EQ(batched.SelectedFaces(), single.SelectedFaces());
    for (int v = 0; v < batched.m_numVertices && v < single.m_numVertices; ++v) {
      EXPECT_EQ(batched.m_vertices[v].visible, single.m_vertices[v].visible) << v;
      EXPECT_EQ(batched.m_vertices[v].group, single.m_vertices[v].group) << v;
      EXPECT_EQ(batched.m_vertices[v].x, single.m_vertices[v].x) << v;
    }
    for (int f = 0; f < batched.m_numFaces && f < single.m_numFaces; ++f) {
      EXPECT_EQ(batched.m_faces[f].visible, single.m_faces[f].visible) << f;
      EXPECT_EQ(batched.m_faces[f].group, single.m_faces[f].group) << f;
      EXPECT_EQ(batched.m_faces[f].selected, single.m_faces[f].selected) << f;
    }
  }
}

}  // namespace
