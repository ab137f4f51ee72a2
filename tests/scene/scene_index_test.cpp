// The scene's spatial index against scans of every record in index order
// (strictly nearer replaces, so the lower index keeps a tie), on points of a
// coarse lattice where equal distances are common, with hidden and
// non-finite records, queries far outside the mesh, and the upkeep after
// vertices move or the scene is edited.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "fixtures/QvFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "geometry/QvGeom.h"
#include "scene/QvScene.h"

namespace {

float Key(float d2, QvIndexMetric metric) {
  return metric == QvIndexMetric::kDistance ? std::sqrt(d2) : d2;
}

int ScanVertex(const QvScene& s, const QvVertex& p, float bound, QvIndexMetric metric, int end,
               bool hiddenToo) {
  int best = -1;
  for (int i = 0; i < end; ++i) {
    const QvVertex& v = s.m_vertices[i];
    if (!v.visible && !hiddenToo) continue;
    const float k = Key(QvVertex::Distance2(p, v), metric);
    if (k < bound) bound = k, best = i;
  }
  return best;
}

int ScanEdge(const QvScene& s, const QvVertex& p, float bound, float* distance) {
  int best = -1;
  for (int e = 0; e < s.m_numEdges; ++e) {
    const QvEdge& edge = s.m_edges[e];
    if (!edge.visible) continue;
    float d = 0.0f;
    if (!QvGeom::PointSegmentDistance(p, s.m_vertices[edge.v1], s.m_vertices[edge.v2], &d, nullptr))
      continue;
    if (d < bound) bound = d, best = e;
  }
  *distance = bound;
  return best;
}

int ScanFace(const QvScene& s, const QvVertex& p, float bound, QvIndexMetric metric,
             bool hiddenToo) {
  int best = -1;
  for (int f = 0; f < s.m_numFaces; ++f) {
    const QvFace& face = s.m_faces[f];
    if (!face.visible && !hiddenToo) continue;
    const float k = Key(QvVertex::Distance2(p, QvVertex(face.cx, face.cy, face.cz)), metric);
    if (k < bound) bound = k, best = f;
  }
  return best;
}

// A random scene on a lattice of half units: vertices (every seventh
// hidden, one at NaN, one at infinity), edges between them (every fifth
// hidden, one long edge across everything, one of zero length) and faces
// whose centres sit on the lattice too.
void BuildLatticeScene(QvTestScene& scene, unsigned seed) {
  QvTestRandom random(seed);
  auto lattice = [&](int n) { return static_cast<float>(random.Next() % n) * 0.5f; };
  for (int i = 0; i < 400; ++i) scene.AddVertexAt(lattice(24), lattice(18), lattice(4));
  for (int i = 0; i < 400; i += 7) scene.m_vertices[i].visible = 0;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  scene.m_vertices[5].x = nan;
  scene.m_vertices[6].y = inf;
  scene.AddVertexAt(-60.0f, -40.0f, 0.0f);
  scene.AddVertexAt(70.0f, 50.0f, 1.0f);
  auto edge = [&](int a, int b, int visible) {
    QvEdge e;
    e.v1 = a, e.v2 = b, e.visible = visible;
    scene.m_edges.push_back(e);
    ++scene.m_numEdges;
  };
  edge(400, 401, 1);
  edge(9, 9, 1);
  for (int i = 0; i < 500; ++i) {
    const int a = static_cast<int>(random.Next() % 400), b = static_cast<int>(random.Next() % 400);
    edge(a, b, i % 5 != 0);
  }
  for (int i = 0; i < 300; ++i) {
    QvFace f;
    f.cx = lattice(24), f.cy = lattice(18), f.cz = lattice(4);
    f.visible = i % 6 != 0;
    scene.m_faces.push_back(f);
    ++scene.m_numFaces;
  }
  scene.m_faces[4].cz = nan;
}

std::vector<QvVertex> Queries(unsigned seed) {
  QvTestRandom random(seed + 100);
  std::vector<QvVertex> out;
  // On the lattice (ties), off it, outside the mesh, and far away.
  // Each coordinate drawn on its own, z first: the order of a call's
  // arguments is the compiler's.
  for (int i = 0; i < 150; ++i) {
    const float z = static_cast<float>(random.Next() % 6) * 0.25f;
    const float y = static_cast<float>(random.Next() % 24) * 0.25f - 1.0f;
    const float x = static_cast<float>(random.Next() % 30) * 0.25f - 1.0f;
    out.emplace_back(x, y, z);
  }
  for (int i = 0; i < 100; ++i) {
    const float z = random.Uniform(-5.0f, 5.0f), y = random.Uniform(-20.0f, 30.0f),
                x = random.Uniform(-20.0f, 30.0f);
    out.emplace_back(x, y, z);
  }
  out.emplace_back(9e7f, 9e7f, 9e7f);
  out.emplace_back(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
  return out;
}

struct NearestCase {
  const char* name;
  float bound;
  QvIndexMetric metric;
  bool hiddenToo;
};

const NearestCase kCases[] = {
    {"hover distances below 1000", 1000.0f, QvIndexMetric::kDistance, false},
    {"squared distances below 10000", 10000.0f, QvIndexMetric::kSquared, false},
    {"a small bound", 0.6f, QvIndexMetric::kDistance, false},
    {"a squared bound of zero finds nothing", 0.0f, QvIndexMetric::kSquared, false},
    {"hidden records too", 1000.0f, QvIndexMetric::kSquared, true},
};

TEST(SceneIndex, NearestVertexAndFaceAgreeWithTheScans) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    QvTestScene scene;
    BuildLatticeScene(scene, seed);
    QvSceneIndex& index = scene.SpatialIndex();
    for (const NearestCase& c : kCases)
      for (const QvVertex& p : Queries(seed)) {
        const auto all = [](int) { return true; };
        EXPECT_EQ(index.NearestVertex(p, c.bound, c.metric, scene.m_numVertices, all, c.hiddenToo),
                  ScanVertex(scene, p, c.bound, c.metric, scene.m_numVertices, c.hiddenToo))
            << c.name << " at " << p.x << " " << p.y << " " << p.z;
        EXPECT_EQ(index.NearestVertex(p, c.bound, c.metric, 200, all, c.hiddenToo),
                  ScanVertex(scene, p, c.bound, c.metric, 200, c.hiddenToo))
            << c.name << ", first 200";
        EXPECT_EQ(index.NearestFace(p, c.bound, c.metric, c.hiddenToo),
                  ScanFace(scene, p, c.bound, c.metric, c.hiddenToo))
            << c.name << " at " << p.x << " " << p.y << " " << p.z;
      }
  }
}

TEST(SceneIndex, NearestVertexFilterTakesTheNearestAccepted) {
  QvTestScene scene;
  BuildLatticeScene(scene, 9);
  for (int i = 0; i < scene.m_numVertices; i += 3) scene.SetVertexSelected(i, 1);
  for (const QvVertex& p : Queries(9)) {
    int expected = -1;
    float bound = 10000.0f;
    for (int i = 0; i < scene.m_numVertices; ++i) {
      const QvVertex& v = scene.m_vertices[i];
      if (!v.visible || !v.selected) continue;
      const float d = QvVertex::Distance2(p, v);
      if (d < bound) bound = d, expected = i;
    }
    EXPECT_EQ(scene.SpatialIndex().NearestVertex(
                  p, 10000.0f, QvIndexMetric::kSquared, scene.m_numVertices,
                  [&](int i) { return scene.m_vertices[i].selected != 0; }),
              expected);
  }
}

TEST(SceneIndex, NearestEdgeAgreesWithTheScan) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    QvTestScene scene;
    BuildLatticeScene(scene, seed);
    for (float bound : {1000.0f, 0.3f})
      for (const QvVertex& p : Queries(seed)) {
        float got = 1000.0f, want = 0.0f;
        const int expected = ScanEdge(scene, p, bound, &want);
        EXPECT_EQ(scene.SpatialIndex().NearestEdge(p, bound, &got), expected)
            << p.x << " " << p.y << " " << p.z;
        if (expected != -1) {
          EXPECT_EQ(got, want);
        }
      }
    // On the vertices themselves: edges ending there tie at distance 0.
    for (int v = 0; v < scene.m_numVertices; v += 5) {
      float got = 0.0f, want = 0.0f;
      EXPECT_EQ(scene.SpatialIndex().NearestEdge(scene.m_vertices[v], 1000.0f, &got),
                ScanEdge(scene, scene.m_vertices[v], 1000.0f, &want))
          << v;
    }
  }
}

TEST(SceneIndex, AnEdgeCountsUpToItsEndsOnly) {
  // A lone edge far from a lattice scene, and queries whose feet fall at
  // its ends, just inside them and just past them.
  QvTestScene scene;
  BuildLatticeScene(scene, 2);
  const int a = scene.AddVertexAt(0.0f, 100.0f, 0.0f), b = scene.AddVertexAt(10.0f, 100.0f, 0.0f);
  QvEdge lone;
  lone.v1 = a, lone.v2 = b, lone.visible = 1;
  scene.m_edges.push_back(lone);
  const int edge = scene.m_numEdges++;
  const struct {
    float x, y;
    bool found;
  } cases[] = {{9.9f, 103.0f, true}, {10.0f, 105.0f, true},   {10.1f, 101.0f, false},
               {0.0f, 96.0f, true},  {-0.05f, 100.5f, false}, {0.02f, 130.0f, true},
               {5.0f, 100.0f, true}, {9.999f, 160.0f, true}};
  for (const auto& c : cases) {
    const QvVertex p(c.x, c.y, 0.0f);
    float got = 0.0f, want = 0.0f;
    const int expected = ScanEdge(scene, p, 1000.0f, &want);
    EXPECT_EQ(expected == edge, c.found) << c.x << " " << c.y;
    EXPECT_EQ(scene.SpatialIndex().NearestEdge(p, 1000.0f, &got), expected) << c.x << " " << c.y;
  }
}

// Edges by their midpoints: hidden ones count, the bound is strict, the
// lower index keeps a tie, and a long edge passing close by loses to a
// short one whose midpoint is nearer.
TEST(SceneIndex, NearestEdgeMidpointTakesTheNearestMidpoint) {
  QvTestScene scene;
  auto edge = [&](float x1, float y1, float x2, float y2, int visible) {
    const int a = scene.AddVertexAt(x1, y1, 0.0f), b = scene.AddVertexAt(x2, y2, 0.0f);
    QvEdge e;
    e.v1 = a, e.v2 = b, e.visible = visible;
    scene.m_edges.push_back(e);
    return scene.m_numEdges++;
  };
  const int longEdge = edge(-50.0f, 0.1f, 50.0f, 0.1f, 1);  // midpoint (0, 0.1)
  const int hidden = edge(4.0f, 1.0f, 6.0f, 1.0f, 0);       // midpoint (5, 1)
  const int first = edge(9.0f, 0.0f, 11.0f, 0.0f, 1);       // midpoint (10, 0)
  edge(11.0f, 0.0f, 9.0f, 0.0f, 1);                         // the same midpoint as `first`
  const struct {
    float x, y, bound;
    int expected;
  } cases[] = {
      {5.0f, 1.0f, 1.0f, hidden},    {5.0f, 1.5f, 0.25f, -1},  // 0.5 away: 0.25 squared, not below
      {5.0f, 1.5f, 0.2501f, hidden}, {10.0f, 0.5f, 1.0f, first},  // tied with the next edge
      {0.0f, 0.0f, 1.0f, longEdge},  {30.0f, 0.1f, 100.0f, -1},
      {30.0f, 0.1f, 1000.0f, first},  // the long edge's segment is at 0, its midpoint 30 away
  };
  for (const auto& c : cases) {
    const float p[3] = {c.x, c.y, 0.0f};
    EXPECT_EQ(scene.SpatialIndex().NearestEdgeMidpoint(p, c.bound), c.expected)
        << c.x << " " << c.y << " " << c.bound;
  }
}

TEST(SceneIndex, AnswersFollowMovesAndEdits) {
  QvTestScene scene;
  BuildLatticeScene(scene, 3);
  QvSceneIndex& index = scene.SpatialIndex();
  const QvVertex p(4.0f, 3.0f, 0.5f);
  const auto all = [](int) { return true; };
  ASSERT_NE(index.NearestVertex(p, 1000.0f, QvIndexMetric::kDistance), -1);
  const int builds = index.VertexBuilds();

  // A drag that tells the index: the moved vertex answers from its new
  // place without a rebuild, and its old place no longer answers.
  const int old = index.NearestVertex(p, 1000.0f, QvIndexMetric::kDistance);
  QvVertex& far = scene.m_vertices[17];
  far.x = p.x, far.y = p.y, far.z = p.z;
  index.VertexMoved(17);
  scene.m_vertices[old].x += 40.0f;
  index.VertexMoved(old);
  EXPECT_EQ(index.NearestVertex(p, 1000.0f, QvIndexMetric::kDistance), 17);
  EXPECT_EQ(index.NearestVertex(p, 1000.0f, QvIndexMetric::kDistance, scene.m_numVertices, all),
            ScanVertex(scene, p, 1000.0f, QvIndexMetric::kDistance, scene.m_numVertices, false));
  EXPECT_EQ(index.VertexBuilds(), builds);
  std::vector<int> near;
  index.VerticesInSphere(scene.m_vertices[old], 0.01f, near);
  EXPECT_EQ(near, std::vector<int>{old});

  // Edits through the scene rebuild: a new vertex, a history step after a
  // direct move.
  scene.AddVertexAt(100.0f, 100.0f, 100.0f);
  EXPECT_EQ(index.NearestVertex(QvVertex(100.0f, 100.0f, 99.0f), 1000.0f, QvIndexMetric::kDistance),
            scene.m_numVertices - 1);
  scene.m_vertices[scene.m_numVertices - 1].x = -100.0f;
  scene.TouchGeometry();
  EXPECT_EQ(index.NearestVertex(QvVertex(100.0f, 100.0f, 99.0f), 1000.0f, QvIndexMetric::kSquared),
            ScanVertex(scene, QvVertex(100.0f, 100.0f, 99.0f), 1000.0f, QvIndexMetric::kSquared,
                       scene.m_numVertices, false));
  // Edges follow their moved ends.
  scene.m_vertices[scene.m_edges[30].v1].z += 7.0f;
  index.VertexMoved(scene.m_edges[30].v1);
  for (const QvVertex& q : Queries(4)) {
    float got = 0.0f, want = 0.0f;
    EXPECT_EQ(index.NearestEdge(q, 1000.0f, &got), ScanEdge(scene, q, 1000.0f, &want));
  }
  // Flags are read live.
  scene.m_vertices[17].visible = 0;
  EXPECT_NE(index.NearestVertex(p, 1000.0f, QvIndexMetric::kDistance), 17);
}

TEST(SceneIndex, RangeQueriesAgreeWithTheScans) {
  QvTestScene scene;
  BuildLatticeScene(scene, 5);
  QvSceneIndex& index = scene.SpatialIndex();
  const struct {
    QvVertex c;
    float r;
  } spheres[] = {{QvVertex(3.0f, 2.0f, 0.5f), 1.0f},
                 {QvVertex(0.0f, 0.0f, 0.0f), 0.0f},
                 {QvVertex(-30.0f, 5.0f, 0.0f), 2.0f},
                 {QvVertex(5.0f, 4.0f, 1.0f), 50.0f}};
  for (const auto& s : spheres)
    for (bool hiddenToo : {false, true}) {
      std::vector<int> got, want;
      index.VerticesInSphere(s.c, s.r, got, hiddenToo);
      for (int v = 0; v < scene.m_numVertices; ++v) {
        const QvVertex& q = scene.m_vertices[v];
        if ((q.visible || hiddenToo) && QvVertex::Distance2(s.c, q) <= s.r * s.r) want.push_back(v);
      }
      EXPECT_EQ(got, want) << s.c.x << " r " << s.r;
    }
  const float lo[3] = {1.0f, 1.5f, 0.0f}, hi[3] = {4.0f, 2.5f, 0.5f};
  std::vector<int> got, want;
  index.VerticesInBox(lo, hi, got);
  for (int v = 0; v < scene.m_numVertices; ++v) {
    const QvVertex& q = scene.m_vertices[v];
    if (q.visible && q.x >= lo[0] && q.x <= hi[0] && q.y >= lo[1] && q.y <= hi[1] && q.z >= lo[2] &&
        q.z <= hi[2])
      want.push_back(v);
  }
  EXPECT_FALSE(want.empty());
  EXPECT_EQ(got, want);
}

TEST(SceneIndex, EdgesAndFacesThroughTheirVertices) {
  QvTestScene scene;
  BuildQuadGrid(scene, 3, 3);
  std::vector<int> edges, faces;
  const std::vector<int> corner = {0}, middle = {5, 6, 5};
  scene.SpatialIndex().EdgesAtVertices(corner, edges);
  scene.SpatialIndex().FacesAtVertices(middle, faces);
  std::vector<int> wantEdges, wantFaces;
  for (int e = 0; e < scene.m_numEdges; ++e)
    if (scene.m_edges[e].v1 == 0 || scene.m_edges[e].v2 == 0) wantEdges.push_back(e);
  for (int f = 0; f < scene.m_numFaces; ++f)
    for (int k = 0; k < scene.m_faces[f].numVerts; ++k)
      if (scene.m_faces[f].v[k] == 5 || scene.m_faces[f].v[k] == 6) {
        wantFaces.push_back(f);
        break;
      }
  EXPECT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges, wantEdges);
  EXPECT_EQ(faces, wantFaces);
}

}  // namespace

// The view recomputes face centres while drawing: that drops the face tree
// and keeps the vertex tree, so a brush that reports its moves is not made
// to rebuild the vertex tree after every redraw.
TEST(SceneIndex, MovedFaceCentresRebuildOnlyTheFaceTree) {
  QvTestScene scene;
  BuildLatticeScene(scene, 3);
  QvSceneIndex& index = scene.SpatialIndex();
  const QvVertex p(4.0f, 3.0f, 0.5f);
  ASSERT_NE(index.NearestVertex(p, 1000.0f, QvIndexMetric::kDistance), -1);
  ASSERT_NE(index.NearestFace(p, 1000.0f, QvIndexMetric::kDistance), -1);
  const int builds = index.VertexBuilds();
  QvFace& face = scene.m_faces[scene.m_numFaces - 1];
  face.cx = p.x, face.cy = p.y, face.cz = p.z;
  index.FaceCentresMoved();
  EXPECT_EQ(index.NearestFace(p, 1000.0f, QvIndexMetric::kDistance), scene.m_numFaces - 1);
  index.NearestVertex(p, 1000.0f, QvIndexMetric::kDistance);
  EXPECT_EQ(index.VertexBuilds(), builds);
}

namespace {

// Every query kind against its scan at the given points.
void ExpectAgreementWithScans(QvTestScene& scene, const std::vector<QvVertex>& queries) {
  QvSceneIndex& index = scene.SpatialIndex();
  const auto all = [](int) { return true; };
  for (const QvVertex& p : queries) {
    SCOPED_TRACE(testing::Message() << "at " << p.x << " " << p.y << " " << p.z);
    for (const NearestCase& c : kCases) {
      EXPECT_EQ(index.NearestVertex(p, c.bound, c.metric, scene.m_numVertices, all, c.hiddenToo),
                ScanVertex(scene, p, c.bound, c.metric, scene.m_numVertices, c.hiddenToo))
          << c.name;
      EXPECT_EQ(index.NearestFace(p, c.bound, c.metric, c.hiddenToo),
                ScanFace(scene, p, c.bound, c.metric, c.hiddenToo))
          << c.name;
    }
    float got = 0.0f, want = 0.0f;
    EXPECT_EQ(index.NearestEdge(p, 1000.0f, &got), ScanEdge(scene, p, 1000.0f, &want));
    std::vector<int> near, expected;
    index.VerticesInSphere(p, 0.75f, near);
    for (int v = 0; v < scene.m_numVertices; ++v)
      if (scene.m_vertices[v].visible &&
          QvVertex::Distance2(p, scene.m_vertices[v]) <= 0.75f * 0.75f)
        expected.push_back(v);
    EXPECT_EQ(near, expected);
  }
}

// Vertices from a maker, with edges between neighbours in index order and
// faces on every third vertex.
void BuildScene(QvTestScene& scene, int count, const std::function<QvVertex(int)>& at) {
  for (int i = 0; i < count; ++i) {
    const QvVertex p = at(i);
    scene.AddVertexAt(p.x, p.y, p.z);
  }
  for (int i = 0; i + 1 < count; ++i) {
    QvEdge e;
    e.v1 = i, e.v2 = i + 1, e.visible = i % 9 != 0;
    scene.m_edges.push_back(e);
    ++scene.m_numEdges;
  }
  for (int i = 0; i < count; i += 3) {
    const QvVertex& v = scene.m_vertices[i];
    QvFace f;
    f.cx = v.x, f.cy = v.y + 0.25f, f.cz = v.z;
    f.visible = 1;
    scene.m_faces.push_back(f);
    ++scene.m_numFaces;
  }
}

}  // namespace

// Shapes that make deep or lopsided trees: many records at one point, a
// long thin line, a dense cluster with far outliers.
TEST(SceneIndex, AnswersAgreeWithTheScansOnLopsidedScenes) {
  const struct {
    const char* name;
    int count;
    std::function<QvVertex(int)> at;
  } shapes[] = {
      {"most vertices at one point", 3000,
       [](int i) { return i % 50 ? QvVertex(1.0f, 1.0f, 1.0f) : QvVertex(0.5f * i, 1.0f, 0.0f); }},
      {"a long thin line", 2000, [](int i) { return QvVertex(0.5f * i, 0.001f * (i % 3), 0.0f); }},
      {"a dense cluster and far outliers", 2000,
       [](int i) {
         if (i % 400 == 0) return QvVertex(1e4f * (i / 400 % 2 ? 1.0f : -1.0f), 5e3f, 1e3f);
         return QvVertex(0.01f * (i % 13), 0.01f * (i % 7), 0.01f * (i % 5));
       }},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    QvTestScene scene;
    BuildScene(scene, shape.count, shape.at);
    std::vector<QvVertex> queries = Queries(11);
    for (int v = 0; v < shape.count; v += 97) queries.push_back(scene.m_vertices[v]);
    queries.emplace_back(1e4f, 5e3f, 999.0f);
    ExpectAgreementWithScans(scene, queries);
  }
}

// A stroke that moves more vertices than the index lists apart: their new
// places are taken into the vertex tree without a new one, and every
// answer still agrees with the scans, through several strokes.
TEST(SceneIndex, ManyMovedVerticesAreTakenIntoTheTree) {
  QvTestScene scene;
  BuildLatticeScene(scene, 6);
  QvSceneIndex& index = scene.SpatialIndex();
  ASSERT_NE(index.NearestVertex(QvVertex(1, 1, 1), 1000.0f, QvIndexMetric::kDistance), -1);
  const int builds = index.VertexBuilds();
  QvTestRandom random(6);
  for (int stroke = 0; stroke < 3; ++stroke) {
    SCOPED_TRACE(stroke);
    for (int k = 0; k < 150; ++k) {
      const int v = static_cast<int>(random.Next() % 400);
      if (v == 5 || v == 6) continue;  // the ones not finite stay so
      QvVertex& p = scene.m_vertices[v];
      p.x += random.Uniform(-3.0f, 3.0f), p.y += random.Uniform(-3.0f, 3.0f);
      index.VertexMoved(v);
    }
    ExpectAgreementWithScans(scene, Queries(6 + stroke));
  }
  EXPECT_EQ(index.VertexBuilds(), builds);
  // One that was not finite at the build and is now: a new tree.
  scene.m_vertices[5].x = 2.0f;
  index.VertexMoved(5);
  for (int v = 0; v < 400; ++v) index.VertexMoved(v);
  EXPECT_EQ(index.NearestVertex(scene.m_vertices[5], 1e-3f, QvIndexMetric::kDistance), 5);
  ExpectAgreementWithScans(scene, Queries(20));
}
