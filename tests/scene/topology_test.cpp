// Faces derived from edge cycles, the primitive edits around them and the
// codes they send.
#include <gtest/gtest.h>

#include <random>

#include "fixtures/QvFixtures.h"
#include "scene/topology_reference.h"

namespace {

// One row of the table: the scene to build and the faces it must yield. The order of the edges is
// part of the input, because they are numbered as listed and the walk takes them in index order.
// Faces are compared in array order too, so a row fixes which cycles are filled and in what order
// they are found.
struct CycleCase {
  const char* name;
  // Vertex positions on the plane z = 0, all with normal +z.
  std::vector<std::pair<float, float>> points;
  std::vector<std::pair<int, int>> edges;
  // Expected faces, corners in creation order (after orientation).
  std::vector<std::vector<int>> faces;
};

class EdgeCycles : public ::testing::TestWithParam<CycleCase> {};

// Builds the whole graph first and updates once, so the faces come from the finished graph. In the
// quad with one diagonal, edge 4 joins 0 and 2, and the result is triangles 0-1-2 and 2-3-0
// without the outer ring 0-1-2-3. With the second diagonal 1-3 the four three-edge cycles come
// out, although they overlap.
TEST_P(EdgeCycles, DeriveExpectedFacesInOrder) {
  const CycleCase& c = GetParam();
  QvTestScene scene;
  for (auto [x, y] : c.points) scene.AddVertexAt(x, y, 0.0f);
  for (auto [a, b] : c.edges) scene.AddEdge(a, b, 0);
  scene.UpdateGeometry(0, 0);
  ASSERT_EQ(scene.m_numFaces, static_cast<int>(c.faces.size()));
  for (size_t f = 0; f < c.faces.size(); ++f) {
    EXPECT_EQ(scene.Corners(static_cast<int>(f)), c.faces[f]) << "face " << f;
    // Every face is turned to the picks' surface normal (+z).
    EXPECT_GT(scene.m_faces[f].normal[2], 0.99f) << "face " << f;
  }
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

// Corner orders follow the walk: from the lowest dirty vertex along edges in
// index order, never stepping first to vertex 0, and reversed when the
// normal points against the surface normals.
INSTANTIATE_TEST_SUITE_P(
    Table, EdgeCycles,
    ::testing::Values(
        CycleCase{"triangle", {{0, 0}, {1, 0}, {0, 1}}, {{0, 1}, {1, 2}, {2, 0}}, {{0, 1, 2}}},
        CycleCase{"quad", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}},
                  {{0, 1, 2, 3}}},
        CycleCase{"quad with one diagonal",
                  {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                  {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}},
                  {{0, 1, 2}, {2, 3, 0}}},
        CycleCase{"quad with both diagonals",
                  {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                  {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3}},
                  {{0, 1, 2}, {0, 1, 3}, {2, 3, 0}, {1, 2, 3}}},
        CycleCase{"two quads sharing an edge",
                  {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}},
                  {{0, 1}, {1, 2}, {0, 3}, {1, 4}, {2, 5}, {3, 4}, {4, 5}},
                  {{0, 1, 4, 3}, {1, 2, 5, 4}}},
        CycleCase{"open path makes nothing",
                  {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                  {{0, 1}, {1, 2}, {2, 3}},
                  {}},
        CycleCase{"pentagon makes nothing",
                  {{0, 0}, {1, 0}, {1.5f, 1}, {0.5f, 2}, {-0.5f, 1}},
                  {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}},
                  {}}),
    [](const ::testing::TestParamInfo<CycleCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so "quad with
      // one diagonal" turns into quad_with_one_diagonal. The cast keeps isalnum defined where char
      // is signed and the value negative.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// The same square as the table's quad, which walks 0, 1, 2, 3 and has a normal of +z. With the
// vertices' normals at -z the derived normal would point against them, so the order is turned
// round to 3, 2, 1, 0 and the normal follows.
TEST(Topology, ReversedPickNormalsReverseTheWinding) {
  QvTestScene scene;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})
    scene.AddVertexAt(x, y, 0.0f, 0.0f, 0.0f, -1.0f);
  scene.AddPath({0, 1, 2, 3}, true);
  scene.UpdateGeometry(0, 0);
  ASSERT_EQ(scene.m_numFaces, 1);
  EXPECT_EQ(scene.Corners(0), (std::vector<int>{3, 2, 1, 0}));
  EXPECT_LT(scene.m_faces[0].normal[2], -0.99f);
}

// A derived face must be linked both ways with its edges: e[k] names the edge and that edge's list
// names the face. The centre is the mean of the corners, here (0 + 2 + 2 + 0) / 4 = 1 on both
// axes.
TEST(Topology, NewFacesCarryEdgesCentreAndDefaults) {
  QvTestScene scene;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {2, 0}, {2, 2}, {0, 2}})
    scene.AddVertexAt(x, y, 0.0f);
  scene.AddPath({0, 1, 2, 3}, true);
  scene.UpdateGeometry(0, 0);
  const QvFace& f = scene.m_faces[0];
  EXPECT_FLOAT_EQ(f.cx, 1.0f);
  EXPECT_FLOAT_EQ(f.cy, 1.0f);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(f.uv[k], -1);
    EXPECT_NE(f.e[k], -1);
    EXPECT_EQ(scene.IsEdgeOfFace(f.e[k], 0), 1);
    EXPECT_EQ(scene.m_edges[f.e[k]].faces, std::vector<int>{0});
  }
  EXPECT_EQ(f.selected, 0);
  EXPECT_EQ(f.visible, 1);
  EXPECT_EQ(f.v[4], -1);
}

TEST(Topology, ReaddingTriangleEdgesRemovesAndRemakesTheFace) {
  QvTestScene scene;
  scene.AddVertexAt(0, 0, 0);
  scene.AddVertexAt(1, 0, 0);
  scene.AddVertexAt(0, 1, 0);
  scene.AddPath({0, 1, 2}, true);
  scene.UpdateGeometry(0, 0);
  ASSERT_EQ(scene.m_numFaces, 1);
  // Edge 0-1 exists, so the edge count stays at 3, yet the call still removes the face at its
  // ends. Without an update the triangle is missing until UpdateGeometry derives it again.
  scene.AddEdge(0, 1, 0);
  EXPECT_EQ(scene.m_numFaces, 0);
  EXPECT_EQ(scene.m_numEdges, 3);
  scene.UpdateGeometry(0, 0);
  EXPECT_EQ(scene.m_numFaces, 1);
}

TEST(Topology, CycleAroundAnExistingFaceAddsNoDuplicate) {
  QvTestScene scene;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})
    scene.AddVertexAt(x, y, 0.0f);
  scene.AddFace(4, 0, 1, 2, 3, 0);  // a face made without edges
  EXPECT_EQ(scene.m_faces[0].e[0], -1);
  scene.AddPath({0, 1, 2, 3}, true);  // removes it: its corners are touched
  scene.UpdateGeometry(0, 0);
  EXPECT_EQ(scene.m_numFaces, 1);
  // Marking a vertex dirty again walks the same cycle and finds the quad.
  scene.MarkVertexDirty(2);
  scene.UpdateGeometry(0, 0);
  EXPECT_EQ(scene.m_numFaces, 1);
}

TEST(Topology, DeletingAnEdgeInsideAQuadBringsTheQuadBack) {
  // A quad split by a diagonal; removing the diagonal's faces and the edge
  // itself from the records (as the delete operations do) leaves a clean
  // 4-cycle that the update fills with one quad.
  QvTestScene scene;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})
    scene.AddVertexAt(x, y, 0.0f);
  scene.AddPath({0, 1, 2, 3}, true);
  scene.AddEdge(0, 2, 0);
  scene.UpdateGeometry(0, 0);
  ASSERT_EQ(scene.m_numFaces, 2);
  scene.DeleteFacesAroundVertex(0);
  scene.DeleteFacesAroundVertex(2);
  EXPECT_EQ(scene.m_numFaces, 0);
  // Drop the diagonal, edge 4, by hand.
  scene.m_edges.pop_back();
  // The count is kept beside the vector and has to follow it by hand here. The diagonal is the
  // last edge, so no higher index needs renumbering; just the lists of its ends 0 and 2 still name
  // it.
  --scene.m_numEdges;
  for (int v : {0, 2}) scene.RemoveFromList(scene.m_vertices[v].edges, 4);
  // The records were changed directly, past the scene's own edit methods, so its caches must be
  // dropped before the update reads them.
  scene.InvalidateTopologyCaches();
  scene.UpdateGeometry(0, 0);
  ASSERT_EQ(scene.m_numFaces, 1);
  EXPECT_EQ(scene.m_faces[0].numVerts, 4);
}

TEST(Topology, InnerFacesAreRejectedOnlyWhenSwitchedOn) {
  // Three triangles fanned around one edge, closed by a fourth face on the
  // outer rim: every side of the inner triangle shared by three faces.
  for (int reject : {1, 0}) {
    QvTestScene scene;
    scene.m_rejectInner = reject;
    // Tetrahedron plus the centre triangle's sides each shared three times:
    // a triangular prism-like fan. Vertices of a double tetrahedron.
    scene.AddVertexAt(0, 0, 0);
    scene.AddVertexAt(1, 0, 0);
    scene.AddVertexAt(0, 1, 0);
    scene.AddVertexAt(0.3f, 0.3f, 1.0f);
    scene.AddVertexAt(0.3f, 0.3f, -1.0f);
    scene.AddPath({0, 1, 2}, true);
    // Each apex joined to the three base vertices gives three side faces, six in all. Side 0-1 is
    // then shared by 0-1-2, 0-1-3 and 0-1-4, while an edge such as 0-3 has just two faces. So the
    // base is the one triangle with three faces on every side: 7 faces with it, 6 without.
    for (int apex : {3, 4})
      for (int b : {0, 1, 2}) scene.AddEdge(apex, b, 0);
    scene.UpdateGeometry(0, 0);
    // Base triangle 0-1-2 has every side shared by itself and two apex faces.
    const int base = scene.FindTriangle(0, 1, 2);
    if (reject) {
      EXPECT_EQ(base, -1);
      EXPECT_EQ(scene.m_numFaces, 6);
    } else {
      EXPECT_NE(base, -1);
      EXPECT_EQ(scene.m_numFaces, 7);
    }
    EXPECT_TRUE(scene.TopologyCachesConsistent());
  }
}

// Two vertices and no edges, faces or UVs exist, so each call names something out of range. The
// first three ask for an update and still send no code, as they are turned down before it. The
// expected text covers the first five calls in order.
TEST(Topology, InvalidArgumentsAreLoggedAndChangeNothing) {
  QvTestScene scene;
  scene.AddVertexAt(0, 0, 0);
  scene.AddVertexAt(1, 0, 0);
  scene.recorder.codes.clear();
  scene.AddEdge(0, 2, 1);
  scene.AddEdge(-1, 0, 1);
  scene.AddFace(3, 0, 1, 5, 0, 1);
  scene.DeleteFace(0);
  scene.DeleteUV(0);
  scene.DeleteFacesAroundVertex(7);
  EXPECT_TRUE(scene.recorder.codes.empty());
  EXPECT_EQ(scene.m_numEdges, 0);
  EXPECT_EQ(scene.m_numFaces, 0);
  EXPECT_NE(scene.LogText().find("Invalid edge, aborting...\nInvalid edge, aborting...\n"
                                 "Invalid face to add, aborting...\n"
                                 "Invalid face to delete, aborting...\nInvalid uv, aborting...\n"),
            std::string::npos);
}

TEST(Topology, QueriesAnswerNoForRecordsOutOfRange) {
  QvTestScene scene;
  BuildQuadGrid(scene, 1, 1);  // one quad, four edges
  ASSERT_EQ(scene.m_numFaces, 1);
  ASSERT_EQ(scene.m_numEdges, 4);
  // The field no is the answer for a record that does not exist: -1 from the two queries that give
  // an index, 0 from the others. A lambda without captures converts to a plain function pointer,
  // so queries with different argument orders fit one table.
  struct Case {
    const char* query;
    int (*answer)(QvScene&, int);
    int no;
  };
  const Case cases[] = {
      {"EdgeOtherVertex", [](QvScene& s, int r) { return s.EdgeOtherVertex(0, r); }, -1},
      {"EdgeHasVertex", [](QvScene& s, int r) { return s.EdgeHasVertex(0, r); }, 0},
      {"IsEdgeOfFace edge", [](QvScene& s, int r) { return s.IsEdgeOfFace(r, 0); }, 0},
      {"IsEdgeOfFace face", [](QvScene& s, int r) { return s.IsEdgeOfFace(0, r); }, 0},
      {"FaceCornerOfVertex", [](QvScene& s, int r) { return s.FaceCornerOfVertex(0, r); }, 0},
      {"EdgeOfFaceSide", [](QvScene& s, int r) { return s.EdgeOfFaceSide(r, 0); }, -1},
  };
  for (const Case& c : cases) {
    for (int record : {-1, 4, 1 << 30}) {
      EXPECT_EQ(c.answer(scene, record), c.no) << c.query << " " << record;
    }
  }
  scene.SetEdgeSelected(-1, 1);
  scene.SetEdgeSelected(4, 1);
  for (int e = 0; e < scene.m_numEdges; ++e) EXPECT_EQ(scene.m_edges[e].selected, 0);
}

// The edge count stays 0, but the call still ends with its two codes, so NOTIFY_EDGE_ADDED is no
// proof that the count grew.
TEST(Topology, SelfEdgeAddsNothingButStillNotifies) {
  QvTestScene scene;
  scene.AddVertexAt(0, 0, 0);
  scene.recorder.codes.clear();
  scene.AddEdge(0, 0, 0);
  EXPECT_EQ(scene.m_numEdges, 0);
  EXPECT_EQ(scene.recorder.codes, (std::vector<int>{NOTIFY_EDGE_ADDED, NOTIFY_TOPOLOGY_CHANGED}));
}

TEST(Topology, AddingAnEdgeWithUpdateSendsCodesInOrder) {
  QvTestScene scene;
  scene.AddVertexAt(0, 0, 0);
  scene.AddVertexAt(1, 0, 0);
  scene.AddVertexAt(0, 1, 0);
  scene.AddPath({0, 1, 2}, false);
  scene.UpdateGeometry(0, 0);
  scene.recorder.codes.clear();
  // Closes the open path 0-1-2, so the update inside the call adds the triangle and reports that
  // first. The edge's own codes follow after the update's.
  scene.AddEdge(2, 0, 1);
  EXPECT_EQ(scene.recorder.codes,
            (std::vector<int>{NOTIFY_FACE_ADDED, NOTIFY_TOPOLOGY_CHANGED, NOTIFY_GEOMETRY_UPDATED,
                              NOTIFY_TOPOLOGY_CHANGED, NOTIFY_EDGE_ADDED,
                              NOTIFY_TOPOLOGY_CHANGED}));
  scene.recorder.codes.clear();
  scene.AddVertexAt(5, 5, 0);
  scene.AddEdge(3, 0, 0);
  // Without the update: the face around vertex 0 goes, then 5 and 13.
  EXPECT_EQ(scene.recorder.codes,
            (std::vector<int>{NOTIFY_VERTEX_ADDED, NOTIFY_FACE_DELETED, NOTIFY_EDGE_ADDED,
                              NOTIFY_TOPOLOGY_CHANGED}));
}

TEST(Topology, DeletingAFaceRenumbersEveryListAboveIt) {
  QvTestScene scene;
  BuildQuadGrid(scene, 3, 1);  // faces 0, 1, 2 left to right
  ASSERT_EQ(scene.m_numFaces, 3);
  const std::vector<int> right = scene.Corners(2);
  scene.DeleteFace(0);
  ASSERT_EQ(scene.m_numFaces, 2);
  EXPECT_EQ(scene.Corners(1), right);
  for (int v : right) EXPECT_NE(scene.IndexInList(scene.m_vertices[v].faces, 1), -1);
  for (int k = 0; k < 4; ++k) {
    const int e = scene.m_faces[1].e[k];
    EXPECT_NE(scene.IndexInList(scene.m_edges[e].faces, 1), -1);
    EXPECT_EQ(scene.IndexInList(scene.m_edges[e].faces, 2), -1);
  }
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

// Each removal moves the later faces down one place, so a loop that stepped on after deleting
// would miss the next face. All four faces meet at vertex 4, so a skipped one would show in the
// count. The vertex is left dirty so that the next update looks at it again.
TEST(Topology, DeleteFacesAroundVertexTakesNeighboursInTheArray) {
  QvTestScene scene;
  BuildQuadGrid(scene, 2, 2);
  // The centre vertex (1, 1) is a corner of all four faces.
  scene.DeleteFacesAroundVertex(4);
  EXPECT_EQ(scene.m_numFaces, 0);
  EXPECT_EQ(scene.m_vertices[4].dirty, 1);
}

TEST(Topology, DeleteUVRenumbersFaceCorners) {
  QvTestScene scene;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {0, 1}})
    scene.AddVertexAt(x, y, 0.0f);
  scene.AddFace(3, 0, 1, 2, 0, 0);
  scene.m_uvs.resize(4);
  scene.m_numUVs = 4;
  scene.m_faces[0].uv[0] = 1;
  scene.m_faces[0].uv[1] = 2;
  scene.m_faces[0].uv[2] = 3;
  scene.recorder.codes.clear();
  // UV 2 goes: corner 0 names 1, below it, and keeps it; corner 1 named 2 and falls back to -1;
  // corner 2 named 3 and moves down to 2.
  scene.DeleteUV(2);
  EXPECT_EQ(scene.m_numUVs, 3);
  EXPECT_EQ(scene.m_faces[0].uv[0], 1);
  EXPECT_EQ(scene.m_faces[0].uv[1], -1);
  EXPECT_EQ(scene.m_faces[0].uv[2], 2);
  EXPECT_EQ(scene.recorder.codes, std::vector<int>{NOTIFY_UV_DELETED});
}

// Random edit sequences against the literal model: same faces, same corner
// orders, same lists, whatever mixture of edits and updates.
TEST(Topology, MatchesTheLiteralRulesOnRandomEdits) {
  // The seed fixes the whole sequence, so a failure can be repeated from the number in the trace.
  // Inner faces are rejected except on seeds divisible by 3, so both settings get compared.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    QvTestScene scene;
    ReferenceTopology ref;
    scene.m_rejectInner = ref.rejectInner = static_cast<int>(seed % 3 != 0);
    const int n = 6 + static_cast<int>(rng() % 10);
    for (int i = 0; i < n; ++i) {
      const float x = static_cast<float>(rng() % 5), y = static_cast<float>(rng() % 5);
      const float z = static_cast<float>(rng() % 3) * 0.1f;
      const float nz = (rng() % 4 == 0) ? -1.0f : 1.0f;
      scene.AddVertexAt(x, y, z, 0.0f, 0.0f, nz);
      ref.AddVertex(x, y, z, 0.0f, 0.0f, nz);
    }
    for (int step = 0; step < 60; ++step) {
      const int a = static_cast<int>(rng() % n), b = static_cast<int>(rng() % n);
      scene.AddEdge(a, b, 0);
      ref.AddEdge(a, b);
      // Updating on about one step in four lets several edits pile up. Both sides update at the
      // same steps, because the walk starts from the vertices dirty at that moment and a different
      // timing could give other corner orders.
      if (rng() % 4 == 0) {
        scene.UpdateGeometry(0, 0);
        ref.Update();
      }
    }
    scene.UpdateGeometry(0, 0);
    ref.Update();
    SCOPED_TRACE("seed " + std::to_string(seed));
    ASSERT_EQ(scene.m_numFaces, ref.NF());
    for (int f = 0; f < ref.NF(); ++f) {
      const QvFace &got = scene.m_faces[f], &want = ref.faces[f];
      ASSERT_EQ(got.numVerts, want.numVerts) << f;
      // All five slots are compared, including those past the face's last corner, so leftovers
      // there count as differences too.
      for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(got.v[k], want.v[k]) << "face " << f << " corner " << k;
        EXPECT_EQ(got.e[k], want.e[k]) << "face " << f << " side " << k;
      }
      EXPECT_EQ(got.visited, want.visited) << f;
      for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(got.normal[k], want.normal[k]);
    }
    for (int v = 0; v < n; ++v) {
      EXPECT_EQ(scene.m_vertices[v].faces, ref.vertices[v].faces) << "vertex " << v;
      EXPECT_EQ(scene.m_vertices[v].edges, ref.vertices[v].edges) << "vertex " << v;
    }
    for (int e = 0; e < ref.NE(); ++e) EXPECT_EQ(scene.m_edges[e].faces, ref.edges[e].faces);
    EXPECT_TRUE(scene.TopologyCachesConsistent());
  }
}

}  // namespace
