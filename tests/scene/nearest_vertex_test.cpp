// The nearest-vertex queries: each filter (visible, not the vertex itself,
// not in a list, with a mark, selected, not joined by an edge, open: in at
// most two faces) against a plain scan of the vertex list, on a small scene
// with ties, hidden vertices and far ones; then the bounds and tie rules.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/QvFixtures.h"

namespace {

// A 3 x 2 grid of quads (grid point (i, j) is vertex 4 j + i) without its
// cell (2, 1) and with cell (1, 0) hidden, so that vertex 5 is in four
// faces, vertex 6 in three (one hidden), border points in one or two; and
// loose vertices: 12 (hidden) and 13 at the same distance from vertex 5, 14
// far (200 units), 15 out of every reach (400 units), 16 on top of vertex 0,
// 17 just above vertex 6. Some vertices are selected, some hidden, some
// marked.
class NearestVertexFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildQuadGrid(scene, 3, 2);
    ASSERT_EQ(scene.m_numFaces, 6);
    const int gone = scene.FaceWithCorners({6, 7, 11, 10}, true);
    ASSERT_GE(gone, 0);
    scene.DeleteFace(gone);
    const int hidden = scene.FaceWithCorners({1, 2, 6, 5}, true);
    ASSERT_GE(hidden, 0);
    scene.m_faces[hidden].visible = 0;
    scene.AddVertexAt(1.0f, 1.0f, 0.5f);    // 12
    scene.AddVertexAt(1.0f, 1.0f, -0.5f);   // 13
    scene.AddVertexAt(200.0f, 0.0f, 0.0f);  // 14
    scene.AddVertexAt(400.0f, 0.0f, 0.0f);  // 15
    scene.AddVertexAt(0.0f, 0.0f, 0.0f);    // 16
    scene.AddVertexAt(2.0f, 1.0f, 0.3f);    // 17
    for (int v : {1, 5, 7, 10, 13, 14, 16}) scene.SetVertexSelected(v, 1);
    for (int v : {2, 12, 9}) scene.m_vertices[v].visible = 0;
    for (int v : {3, 6, 11, 13}) scene.m_vertices[v].mark = 2;
  }

  // The plain scan: the lowest index among the strictly nearest qualifying
  // vertices within the bound, hidden vertices never qualifying.
  int Scan(const QvVertex& from, float bound, const std::function<bool(int)>& qualifies) const {
    int result = -1;
    for (int i = 0; i < scene.m_numVertices; ++i) {
      const QvVertex& v = scene.m_vertices[i];
      if (!v.visible || !qualifies(i)) continue;
      const float dx = v.x - from.x, dy = v.y - from.y, dz = v.z - from.z;
      const float d = dx * dx + dy * dy + dz * dz;
      if (d < bound) {
        bound = d;
        result = i;
      }
    }
    return result;
  }
  bool Joined(int a, int b) const {
    for (const QvEdge& e : scene.m_edges) {
      if ((e.v1 == a && e.v2 == b) || (e.v1 == b && e.v2 == a)) return true;
    }
    return false;
  }
  int FacesAround(int vertex) const {
    int count = 0;
    for (const QvFace& f : scene.m_faces) {
      for (int k = 0; k < f.numVerts; ++k) count += f.v[k] == vertex;
    }
    return count;
  }

  QvTestScene scene;
};

const int kList[] = {4, 16, 12};

}  // namespace

TEST_F(NearestVertexFixture, EveryVertexQueryAgreesWithAScan) {
  const float kBound = 100000.0f;
  struct Case {
    const char* filter;
    std::function<int(QvScene&, int)> query;
    std::function<bool(int from, int i)> qualifies;
  };
  const std::vector<Case> cases = {
      {"any other", [](QvScene& s, int v) { return s.NearestVertex(v); },
       [](int v, int i) { return i != v; }},
      {"not in list", [](QvScene& s, int v) { return s.NearestVertexNotInList(v, 3, kList); },
       [](int v, int i) { return i != v && i != 4 && i != 16 && i != 12; }},
      {"mark 2", [](QvScene& s, int v) { return s.NearestVertexWithMark(v, 2); },
       [this](int v, int i) { return i != v && scene.m_vertices[i].mark == 2; }},
      {"mark 0", [](QvScene& s, int v) { return s.NearestVertexWithMark(v, 0); },
       [this](int v, int i) { return i != v && scene.m_vertices[i].mark == 0; }},
      {"selected only", [](QvScene& s, int v) { return s.NearestSelectedVertex(v); },
       [this](int v, int i) { return i != v && scene.m_vertices[i].selected; }},
      {"selected, no edge", [](QvScene& s, int v) { return s.NearestSelectedUnconnectedVertex(v); },
       [this](int v, int i) { return i != v && scene.m_vertices[i].selected && !Joined(v, i); }},
      {"no edge", [](QvScene& s, int v) { return s.NearestUnconnectedVertex(v); },
       [this](int v, int i) { return i != v && !Joined(v, i); }},
      {"open (border), no edge",
       [](QvScene& s, int v) { return s.NearestOpenUnconnectedVertex(v); },
       [this](int v, int i) { return i != v && FacesAround(i) <= 2 && !Joined(v, i); }},
  };
  for (const Case& c : cases) {
    // Every vertex asks, hidden ones too: the asking vertex's own flag is
    // not looked at.
    for (int v = 0; v < scene.m_numVertices; ++v) {
      const int expected =
          Scan(scene.m_vertices[v], kBound, [&](int i) { return c.qualifies(v, i); });
      EXPECT_EQ(c.query(scene, v), expected) << c.filter << ", from vertex " << v;
    }
  }
}

TEST_F(NearestVertexFixture, PointQueriesAgreeWithAScan) {
  const QvVertex points[] = {QvVertex(0.0f, 0.0f, 0.0f),   QvVertex(1.0f, 1.0f, 0.0f),
                             QvVertex(2.4f, 1.6f, 0.2f),   QvVertex(99.0f, 0.0f, 0.0f),
                             QvVertex(150.0f, 0.0f, 0.0f), QvVertex(450.0f, 0.0f, 0.0f),
                             QvVertex(1.0f, 1.0f, 0.6f)};
  for (const QvVertex& p : points) {
    const std::string at = std::to_string(p.x) + ", " + std::to_string(p.y);
    // From a point the vertex at distance 0 counts; the bound is 100 units.
    EXPECT_EQ(scene.NearestVertexFromPoint(p), Scan(p, 10000.0f, [](int) { return true; })) << at;
    EXPECT_EQ(scene.NearestVertexExcluding(p.x, p.y, p.z, 3, kList),
              Scan(p, 100000.0f, [](int i) { return i != 4 && i != 16 && i != 12; }))
        << at;
    EXPECT_EQ(scene.NearestVertexExcluding(p.x, p.y, p.z, 0, nullptr),
              Scan(p, 100000.0f, [](int) { return true; }))
        << at;
  }
  // A spot check of the scan itself: the nearest to the origin is vertex 0,
  // and vertex 16 on top of it only once 0 is excluded.
  EXPECT_EQ(scene.NearestVertexFromPoint(QvVertex(0.0f, 0.0f, 0.0f)), 0);
  const int zero[] = {0};
  EXPECT_EQ(scene.NearestVertexExcluding(0.0f, 0.0f, 0.0f, 1, zero), 16);
}

TEST_F(NearestVertexFixture, FiltersThatDecide) {
  // Vertex 5's nearest other vertex is 13 at 0.5 (12, as near, is hidden),
  // before 1, 4, 6 and 9 at 1; 13 is not joined to it either.
  EXPECT_EQ(scene.NearestVertex(5), 13);
  EXPECT_EQ(scene.NearestUnconnectedVertex(5), 13);
  // From 13 the nearest, 5, is in four faces and not open; of the four at
  // the next distance 1 is the lowest and in two faces.
  EXPECT_EQ(scene.NearestVertex(13), 5);
  EXPECT_EQ(scene.NearestOpenUnconnectedVertex(13), 1);
  // Above vertex 6, which is in three faces counting the hidden one: not
  // open; 2 and 5 as near are hidden and in four faces, so 7 it is.
  EXPECT_EQ(FacesAround(6), 3);
  EXPECT_EQ(scene.NearestVertex(17), 6);
  EXPECT_EQ(scene.NearestOpenUnconnectedVertex(17), 7);
  // Selected, and not joined: from 4 the selected 5 is joined, 16 is not.
  EXPECT_EQ(scene.NearestSelectedVertex(4), 5);
  EXPECT_EQ(scene.NearestSelectedUnconnectedVertex(4), 16);
}

TEST(NearestVertex, BoundsTiesAndEmptyScenes) {
  QvTestScene scene;
  EXPECT_EQ(scene.NearestVertexFromPoint(QvVertex(0, 0, 0)), -1);
  const int a = scene.AddVertexAt(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(scene.NearestVertex(a), -1);  // alone
  const int b = scene.AddVertexAt(317.0f, 0.0f, 0.0f);
  EXPECT_EQ(scene.NearestVertex(a), -1);  // beyond sqrt(100000)
  scene.m_vertices[b].x = 316.0f;
  EXPECT_EQ(scene.NearestVertex(a), b);
  EXPECT_EQ(scene.NearestVertexFromPoint(QvVertex(-101.0f, 0.0f, 0.0f)), -1);
  EXPECT_EQ(scene.NearestVertexFromPoint(QvVertex(-99.0f, 0.0f, 0.0f)), a);
  // Two at the same distance: the lower index.
  const int c = scene.AddVertexAt(-1.0f, 0.0f, 0.0f);
  const int d = scene.AddVertexAt(1.0f, 0.0f, 0.0f);
  EXPECT_EQ(scene.NearestVertex(a), c);
  scene.m_vertices[c].visible = 0;
  EXPECT_EQ(scene.NearestVertex(a), d);
  const int all[] = {a, b, c, d};
  EXPECT_EQ(scene.NearestVertexNotInList(a, 4, all), -1);
}
