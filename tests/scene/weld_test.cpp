// Deleting, dissolving, welding, collapsing, removing duplicates, deleting
// the selection and clearing the scene: the renumbering each leaves behind,
// the faces re-derived around it and the codes it sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "fixtures/QvEditFixtures.h"
#include "fixtures/QvSelectedFlagAccess.h"
#include "scene/weld_reference.h"

namespace {

using Ends = std::vector<std::pair<int, int>>;
using Faces = std::vector<std::vector<int>>;

// One edit on the strip and the records it must leave. Edges are compared in index order and with
// their ends as stored, so a survivor whose end was rewritten can show up reversed, as 2-0 does
// after dissolving vertex 0. Faces are matched by their corners in whatever order they were found.
struct RenumberCase {
  const char* name;
  std::function<void(QvScene&)> edit;
  Ends edges;   // the edge ends afterwards, in index order
  Faces faces;  // the faces afterwards, by their corners (either winding)
};

class StripEdits : public ::testing::TestWithParam<RenumberCase> {};

// Every case starts from the two-quad strip:
//   3 - 4 - 5
//   |   |   |
//   0 - 1 - 2     edges 0:0-1 1:1-2 2:0-3 3:1-4 4:2-5 5:3-4 6:4-5
TEST_P(StripEdits, RenumberAndRederive) {
  const RenumberCase& c = GetParam();
  QvEditScene scene;
  BuildQuadStrip(scene);
  // Welding 1 onto 2 as an example: edge 1 between them goes, 0-1 becomes 0-2 and 1-4 becomes 2-4,
  // then dropping vertex 1 lowers each higher number by one. The edges end as 0-1, 0-2, 1-3, 1-4,
  // 2-3, 3-4, and the left quad keeps four corners while the right one shrinks to a triangle.
  c.edit(scene);
  EXPECT_EQ(EdgeEnds(scene), c.edges);
  ASSERT_EQ(scene.m_numFaces, static_cast<int>(c.faces.size()));
  for (const std::vector<int>& corners : c.faces) {
    EXPECT_NE(scene.FaceWithCorners(corners, true), -1) << ::testing::PrintToString(corners);
  }
  // Sides still name the edges between their corners (a flip reverses the
  // side array as a whole, so compare them as sets).
  for (int f = 0; f < scene.m_numFaces; ++f) {
    const QvFace& face = scene.m_faces[f];
    std::vector<int> sides(face.e, face.e + face.numVerts), between;
    // The last corner pairs with the first, so k = 3 on a quad looks up the edge between v[3] and
    // v[0]. The lookup goes by vertex numbers while face.e holds stored edge numbers, so a missed
    // renumbering of either makes the two lists differ.
    for (int k = 0; k < face.numVerts; ++k)
      between.push_back(scene.FindEdge(face.v[k], face.v[(k + 1) % face.numVerts]));
    std::sort(sides.begin(), sides.end());
    std::sort(between.begin(), between.end());
    EXPECT_EQ(sides, between) << "face " << f;
  }
  EXPECT_EQ(static_cast<int>(scene.m_vertices.size()), scene.m_numVertices);
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

INSTANTIATE_TEST_SUITE_P(
    Table, StripEdits,
    ::testing::Values(RenumberCase{"delete_shared_edge",
                                   [](QvScene& s) { s.DeleteEdge(3, 1); },
                                   {{0, 1}, {1, 2}, {0, 3}, {2, 5}, {3, 4}, {4, 5}},
                                   {}},
                      RenumberCase{"delete_first_edge",
                                   [](QvScene& s) { s.DeleteEdge(0, 1); },
                                   {{1, 2}, {0, 3}, {1, 4}, {2, 5}, {3, 4}, {4, 5}},
                                   {{1, 2, 5, 4}}},
                      RenumberCase{"delete_last_edge",
                                   [](QvScene& s) { s.DeleteEdge(6, 1); },
                                   {{0, 1}, {1, 2}, {0, 3}, {1, 4}, {2, 5}, {3, 4}},
                                   {{0, 1, 4, 3}}},
                      RenumberCase{"delete_middle_vertex_with_edges",
                                   [](QvScene& s) { s.DeleteVertexWithEdges(4, 1); },
                                   {{0, 1}, {1, 2}, {0, 3}, {2, 4}},
                                   {}},
                      RenumberCase{"delete_corner_vertex_with_edges",
                                   [](QvScene& s) { s.DeleteVertexWithEdges(0, 1); },
                                   {{0, 1}, {0, 3}, {1, 4}, {2, 3}, {3, 4}},
                                   {{0, 1, 4, 3}}},
                      RenumberCase{"dissolve_vertex_with_three_edges",
                                   [](QvScene& s) { s.DissolveVertex(4, 1); },
                                   {{0, 1}, {1, 2}, {0, 3}, {2, 4}},
                                   {}},
                      // The lower edge 0-1 survives and takes over the far end 3 of 0-3.
                      RenumberCase{"dissolve_corner_keeps_lower_edge",
                                   [](QvScene& s) { s.DissolveVertex(0, 1); },
                                   {{2, 0}, {0, 1}, {0, 3}, {1, 4}, {2, 3}, {3, 4}},
                                   {{3, 2, 0}, {0, 1, 4, 3}}},
                      // With 1-3 joined already, both edges at 0 go: a second
                      // 1-3 would be an edge no scene file keeps.
                      RenumberCase{"dissolve_corner_between_joined_neighbours",
                                   [](QvScene& s) {
                                     s.AddEdge(1, 3, 1);
                                     // Edges 0-1 and 0-3 both go, as merging them would repeat
                                     // 1-3. Triangle 0-1-3 goes with them, and 1-3-4 is left as
                                     // 0-2-3 after the renumbering.
                                     s.DissolveVertex(0, 1);
                                   },
                                   {{0, 1}, {0, 3}, {1, 4}, {2, 3}, {3, 4}, {0, 2}},
                                   {{0, 2, 3}, {0, 1, 4, 3}}},
                      RenumberCase{"weld_corner_onto_neighbour",
                                   [](QvScene& s) { s.WeldVertex(0, 3, 1); },
                                   {{2, 0}, {0, 1}, {0, 3}, {1, 4}, {2, 3}, {3, 4}},
                                   {{3, 2, 0}, {0, 1, 4, 3}}},
                      RenumberCase{"weld_middle_onto_corner",
                                   [](QvScene& s) { s.WeldVertex(1, 2, 1); },
                                   {{0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 3}, {3, 4}},
                                   {{0, 1, 3, 2}, {1, 4, 3}}},
                      RenumberCase{"collapse_shared_edge",
                                   [](QvScene& s) { s.CollapseEdge(1, 4, 0, 2); },
                                   {{0, 3}, {3, 1}, {0, 2}, {1, 4}, {2, 3}, {3, 4}},
                                   {{0, 3, 2}, {3, 1, 4}}}),
    [](const ::testing::TestParamInfo<RenumberCase>& info) {
      return std::string(info.param.name);
    });

TEST(Weld, DeletingVertexFiveRenumbersEdgesAndCorners) {
  // An edge 4-7 becomes 4-6 and a face corner 9 becomes 8.
  QvEditScene scene;
  for (int i = 0; i < 10; ++i) scene.AddVertexAt(static_cast<float>(i), (i % 2) * 1.0f, 0.0f);
  scene.AddEdge(4, 7, 0);
  // Made directly, so it has no edges and needs none to survive the update. Vertex 5 is not among
  // its corners, so the removal just renumbers it: 8, 9, 6 become 7, 8, 5.
  scene.AddFace(3, 8, 9, 6, 0, 0);
  scene.UpdateGeometry(0, 0);
  scene.DeleteVertexWithEdges(5, 1);
  EXPECT_EQ(EdgeEnds(scene), (Ends{{4, 6}}));
  ASSERT_EQ(scene.m_numFaces, 1);
  EXPECT_EQ(scene.Corners(0), (std::vector<int>{7, 8, 5}));
  EXPECT_EQ(scene.m_numVertices, 9);
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

// A triangle keeps a copy of its third corner in v[3]. Renumbered with the
// corners it keeps naming that corner, in a batch as one at a time, for a
// triangle made before the removal or rebuilt after it; left behind, it
// named the vertex above, which no face holds.
TEST(Weld, TriangleCopyOfItsThirdCornerFollowsTheRenumbering) {
  for (bool batch : {false, true}) {
    for (bool rebuilt : {false, true}) {
      SCOPED_TRACE(std::string(batch ? "batched" : "one at a time") + (rebuilt ? ", rebuilt" : ""));
      QvEditScene scene;
      scene.AddVertexAt(5.0f, 5.0f, 0.0f);  // removed
      scene.AddVertexAt(0.0f, 0.0f, 0.0f);
      scene.AddVertexAt(1.0f, 0.0f, 0.0f);
      scene.AddVertexAt(0.0f, 1.0f, 0.0f);
      scene.AddVertexAt(3.0f, 3.0f, 0.0f);  // in no face, vertex 3 at the end
      scene.AddPath({1, 2, 3}, true);
      scene.UpdateGeometry(0, 0);
      if (batch) scene.BeginRemovalBatch();
      scene.DeleteVertexWithEdges(0, 1);
      // Within a batch the remaining vertices keep their old numbers until EndRemovalBatch;
      // outside it they have already moved down by one. The shift makes both runs name the same
      // two vertices, those created as 2 and 3.
      const int shift = batch ? 1 : 0;
      // That edge exists already, so adding it removes the triangle and the update derives it
      // again. Its ends are 1 and 2 in the final numbering, and the rebuilt triangle starts at
      // corner 1 instead of 0.
      if (rebuilt) scene.AddEdge(1 + shift, 2 + shift, 1);
      if (batch) scene.EndRemovalBatch();
      ASSERT_EQ(scene.m_numFaces, 1);
      const QvFace& face = scene.m_faces[0];
      EXPECT_EQ(scene.Corners(0),
                rebuilt ? (std::vector<int>{1, 2, 0}) : (std::vector<int>{0, 1, 2}));
      EXPECT_EQ(face.v[3], face.v[2]);
      // The triangle was 1, 2, 3 with 3 copied into v[3] and is now 0, 1, 2. A copy still reading
      // 3 would name the isolated vertex, which holds that number after the removal, and a search
      // through four slots would report an edge to it.
      for (int k = 0; k < 3; ++k) EXPECT_EQ(scene.FindOtherFaceWithEdge(-1, face.v[k], 3), -1) << k;
    }
  }
}

TEST(Weld, DissolvingTheMiddleOfAChainKeepsTheLowerEdge) {
  QvEditScene scene;
  for (int i = 0; i < 4; ++i) scene.AddVertexAt(static_cast<float>(i), 0.0f, 0.0f);
  // Becomes 0-2 by renumbering alone. It sits at index 0 so that the lower edge at vertex 1 is not
  // also the lowest edge of the scene.
  scene.AddEdge(0, 3, 0);  // unrelated, below both
  scene.AddEdge(1, 2, 0);  // first edge at 1
  scene.AddEdge(0, 1, 0);  // second edge at 1
  scene.UpdateGeometry(0, 0);
  scene.DissolveVertex(1, 1);
  // Edge 1 now runs from 0 (the far end of the removed edge) to 2, renumbered.
  EXPECT_EQ(EdgeEnds(scene), (Ends{{0, 2}, {0, 1}}));
  EXPECT_EQ(scene.m_numVertices, 3);
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

TEST(Weld, DissolvingAVertexBetweenOppositeCornersLeavesTheDiagonal) {
  // A ring 0-1-2-3 with the middle vertex 4 joined to 0 and 2: three quads.
  // Dissolving 4 leaves the diagonal 0-2 and its two triangles.
  QvEditScene scene;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}})
    scene.AddVertexAt(x, y, 0.0f);
  scene.AddPath({0, 1, 2, 3}, true);
  scene.AddEdge(0, 4, 0);
  scene.AddEdge(4, 2, 0);
  scene.UpdateGeometry(0, 0);
  ASSERT_EQ(scene.m_numFaces, 3);
  scene.DissolveVertex(4, 1);
  // Six edges less one: 0-4 takes over the far end of 4-2 and becomes the diagonal, and 4-2 is
  // deleted.
  EXPECT_EQ(scene.m_numEdges, 5);
  EXPECT_NE(scene.FindEdge(0, 2), -1);
  EXPECT_EQ(scene.m_numFaces, 2);
  EXPECT_NE(scene.FaceWithCorners({0, 1, 2}, true), -1);
  EXPECT_NE(scene.FaceWithCorners({0, 2, 3}, true), -1);
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

TEST(Weld, DeletingAnIsolatedVertexOnlyRenumbers) {
  QvEditScene scene;
  for (int i = 0; i < 3; ++i) scene.AddVertexAt(static_cast<float>(i), 0.0f, 0.0f);
  scene.AddEdge(1, 2, 1);
  scene.recorder.codes.clear();
  // The update argument is 0 and the vertex has no edge, so one code goes out and edge 1-2 merely
  // turns into 0-1. The old vertex 1 now stands at index 0 with its x of 1.
  scene.DeleteVertexWithEdges(0, 0);
  EXPECT_EQ(EdgeEnds(scene), (Ends{{0, 1}}));
  EXPECT_EQ(scene.recorder.codes, std::vector<int>{NOTIFY_VERTEX_DELETED});
  EXPECT_FLOAT_EQ(scene.m_vertices[0].x, 1.0f);
}

TEST(Weld, RemovedVertexTakesItsEdgelessFacesAlong) {
  // A face made directly (as loaders do) has no edges; removing one of its
  // corners must not leave it naming a vertex that is gone.
  QvEditScene scene;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {0, 1}, {5, 5}})
    scene.AddVertexAt(x, y, 0.0f);
  scene.AddFace(3, 0, 1, 2, 0, 0);
  scene.AddFace(3, 1, 2, 3, 0, 0);
  // With no edges at vertex 0 the face 0-1-2 cannot go by way of an edge; it has to be found by
  // its corner. The other face keeps its corners 1, 2, 3, now numbered 0, 1, 2.
  scene.DissolveVertex(0, 1);
  ASSERT_EQ(scene.m_numFaces, 1);
  EXPECT_EQ(scene.Corners(0), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

TEST(Weld, SelfJoiningEdgeGoesWithItsVertex) {
#ifdef QV_TOPOLOGY_CHECKS
  // The raw self-loop yields a face with a repeated corner, which the checked
  // build's consistency assertion after the update rightly calls corrupt.
  GTEST_SKIP() << "builds a scene no edit can make";
#endif
  QvEditScene scene;
  for (int i = 0; i < 3; ++i) scene.AddVertexAt(static_cast<float>(i), 0.0f, 0.0f);
  scene.AddEdge(0, 1, 0);
  // Appended past AddEdge, which adds nothing when both ends are the same vertex.
  AppendRawEdge(scene, 1, 1);
  scene.UpdateGeometry(0, 0);
  // Two edges meet at vertex 1, the number that normally leaves one merged edge. Here the far end
  // of 1-1 is vertex 1 itself, so a merged edge would still name the removed vertex; neither may
  // stay.
  scene.DissolveVertex(1, 1);
  EXPECT_EQ(scene.m_numEdges, 0);
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

struct WeldSharedCase {
  int update;
  Ends edges;
};

class WeldShared : public ::testing::TestWithParam<WeldSharedCase> {};

// Welding a triangle corner onto its neighbour removes their edge first; the
// duplicate the move leaves stays until duplicates are removed.
TEST_P(WeldShared, DuplicatesStayWithoutTheUpdate) {
  QvEditScene scene;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {0, 1}})
    scene.AddVertexAt(x, y, 0.0f);
  scene.AddPath({0, 1, 2}, true);
  scene.UpdateGeometry(0, 0);
  // The triangle has edges 0-1, 1-2 and 2-0. Edge 0-1 goes, 2-0 becomes 2-1, and dropping vertex 0
  // leaves 0-1 and 1-0. With the update the duplicate sweep removes the lower of the two, so 1-0
  // is what remains.
  scene.WeldVertex(0, 1, GetParam().update);
  EXPECT_EQ(EdgeEnds(scene), GetParam().edges);
  EXPECT_EQ(scene.m_numFaces, 0);
  EXPECT_EQ(scene.m_numVertices, 2);
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

INSTANTIATE_TEST_SUITE_P(Table, WeldShared,
                         ::testing::Values(WeldSharedCase{0, {{0, 1}, {1, 0}}},
                                           WeldSharedCase{1, {{1, 0}}}));

// An earlier weld without the duplicate sweep can leave two edges between
// the next pair welded: both go, none is left joining the survivor to
// itself, with or without the update.
TEST(Weld, EveryEdgeBetweenTheTwoGoes) {
  for (int update : {0, 1}) {
    SCOPED_TRACE(update);
    QvEditScene scene;
    for (int i = 0; i < 3; ++i) scene.AddVertexAt(static_cast<float>(i), 0.0f, 0.0f);
    scene.AddEdge(0, 1, 0);
    scene.AddEdge(1, 2, 0);
    // A second edge between 0 and 1, in the opposite direction. Deleting just the first would turn
    // this one into 1-1 when its end 0 is rewritten. After the weld 1-2 alone is left, renumbered
    // to 0-1.
    AppendRawEdge(scene, 1, 0);
    scene.WeldVertex(0, 1, update);
    EXPECT_EQ(scene.m_numVertices, 2);
    EXPECT_EQ(EdgeEnds(scene), (Ends{{0, 1}}));
    EXPECT_TRUE(scene.TopologyCachesConsistent());
  }
}

TEST(Weld, WeldKeepsTheTargetPositionAndMovesItsIndex) {
  QvEditScene scene;
  scene.AddVertexAt(0, 0, 0);
  scene.AddVertexAt(1, 2, 3, 0, 1, 0);
  scene.AddVertexAt(9, 9, 9);
  scene.AddEdge(0, 2, 1);
  // Vertex 0 is the one removed and 1 the one kept, so the survivor still has position (1, 2, 3)
  // and normal (0, 1, 0) but moves to index 0. Edge 0-2 becomes 1-2 and then 0-1.
  scene.WeldVertex(0, 1, 1);
  ASSERT_EQ(scene.m_numVertices, 2);
  EXPECT_FLOAT_EQ(scene.m_vertices[0].x, 1.0f);
  EXPECT_FLOAT_EQ(scene.m_vertices[0].ny, 1.0f);
  EXPECT_EQ(EdgeEnds(scene), (Ends{{0, 1}}));
}

TEST(Weld, WeldingAVertexOntoItselfChangesNothing) {
  QvEditScene scene;
  BuildQuadStrip(scene);
  scene.recorder.codes.clear();
  scene.WeldVertex(4, 4, 1);
  // The strip's vertices are 0 to 5, so the target 6 is one past the end. Like the weld of 4 onto
  // itself, this is refused before anything is changed or sent, although both calls ask for an
  // update.
  scene.WeldVertex(4, 6, 1);
  EXPECT_EQ(scene.m_numVertices, 6);
  EXPECT_EQ(scene.m_numEdges, 7);
  EXPECT_EQ(scene.m_numFaces, 2);
  EXPECT_TRUE(scene.recorder.codes.empty());
  EXPECT_NE(scene.LogText().find("Invalid vertex, aborting...\n"), std::string::npos);
}

TEST(Weld, CoincidentVerticesOfTwoQuadsBecomeOneStrip) {
  QvEditScene scene;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})
    scene.AddVertexAt(x, y, 0.0f);
  for (auto [x, y] :
       std::vector<std::pair<float, float>>{{1.001f, 0}, {2, 0}, {2, 1}, {1, 1.0002f}})
    scene.AddVertexAt(x, y, 0.0f);
  scene.AddPath({0, 1, 2, 3}, true);
  scene.AddPath({4, 5, 6, 7}, true);
  scene.UpdateGeometry(0, 0);
  ASSERT_EQ(scene.m_numFaces, 2);
  scene.recorder.codes.clear();
  // Vertices 1 and 4 lie 0.001 apart, 2 and 7 lie 0.0002 apart. The lower index of a pair is
  // welded onto the higher, so 4 and 7 stay, and with two lower vertices gone they are found at 2
  // and 5.
  scene.WeldCoincidentVertices(1);
  const std::vector<int>& codes = scene.recorder.codes;
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(
      std::vector<int>(codes.end() - 3, codes.end()),
      (std::vector<int>{NOTIFY_VERTICES_WELDED, NOTIFY_GEOMETRY_UPDATED, NOTIFY_TOPOLOGY_CHANGED}));
  EXPECT_EQ(scene.m_numVertices, 6);
  // The two copies of the shared side stay until duplicates are removed.
  EXPECT_EQ(scene.m_numEdges, 8);
  EXPECT_EQ(scene.m_numFaces, 2);
  // 1 went onto 4 and 2 onto 7; the survivors keep their own positions.
  EXPECT_FLOAT_EQ(scene.m_vertices[2].x, 1.001f);
  EXPECT_FLOAT_EQ(scene.m_vertices[5].y, 1.0002f);
  scene.RemoveDuplicateEdges(1);
  EXPECT_EQ(scene.m_numEdges, 7);
  EXPECT_EQ(scene.m_numFaces, 2);
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

// Distance between two vertices against a tolerance of 0.5, and how many are left. The pair
// exactly 0.5 apart stays as two, since the comparison is strictly less than; 0.49 and 0 give one
// vertex. 0.5 is exact in binary, so that row meets the boundary without rounding.
struct ToleranceCase {
  float distance;
  int vertices;
};

class WeldTolerance : public ::testing::TestWithParam<ToleranceCase> {};

TEST_P(WeldTolerance, OnlyStrictlyCloserPairsWeld) {
  QvEditScene scene;
  scene.m_weldTolerance = 0.5f;
  scene.AddVertexAt(0, 0, 0);
  scene.AddVertexAt(GetParam().distance, 0, 0);
  scene.WeldCoincidentVertices(1);
  EXPECT_EQ(scene.m_numVertices, GetParam().vertices);
}

INSTANTIATE_TEST_SUITE_P(Table, WeldTolerance,
                         ::testing::Values(ToleranceCase{0.5f, 2}, ToleranceCase{0.49f, 1},
                                           ToleranceCase{0.0f, 1}, ToleranceCase{0.51f, 2}));

TEST(Weld, CoincidentPairsAreWeldedInScanOrderAcrossCells) {
  // Points on a line closer than the tolerance in a chain: the first pair
  // of the scan welds first, whatever the grid cells, so the result equals
  // the literal quadratic scan.
  for (unsigned seed = 1; seed <= 10; ++seed) {
    std::mt19937 rng(seed);
    QvEditScene scene;
    ReferenceWeld ref;
    scene.m_weldTolerance = 0.3f;
    // Tenths from 0 to 3.9 and rows 0.25 apart put many points within 0.3 of several others, so
    // the order of the welds decides the outcome. For x of 0.2, 0.0 and 0.4 in that order, 0.2
    // goes onto 0.0 and two vertices are left; for 0.0, 0.2, 0.4 each goes onto the next and one
    // is left.
    for (int i = 0; i < 25; ++i) {
      const float x = static_cast<float>(rng() % 40) * 0.1f;
      const float y = static_cast<float>(rng() % 3) * 0.25f;
      scene.AddVertexAt(x, y, 0.0f);
      ref.AddVertex(x, y, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    for (int i = 0; i + 1 < 25; i += 2) {
      scene.AddEdge(i, i + 1, 0);
      ref.AddEdge(i, i + 1);
    }
    scene.UpdateGeometry(0, 0);
    ref.Update();
    scene.WeldCoincidentVertices(1);
    ref.WeldCoincident(0.3f, 1);
    ASSERT_EQ(scene.m_numVertices, ref.NV()) << seed;
    for (int v = 0; v < ref.NV(); ++v) {
      // Exact comparison fits here: a weld keeps the target's position and averages nothing, so
      // rounding cannot creep in.
      EXPECT_EQ(scene.m_vertices[v].x, ref.vertices[v].x);
      EXPECT_EQ(scene.m_vertices[v].y, ref.vertices[v].y);
    }
    ASSERT_EQ(scene.m_numEdges, ref.NE());
    for (int e = 0; e < ref.NE(); ++e) {
      EXPECT_EQ(scene.m_edges[e].v1, ref.edges[e].v1);
      EXPECT_EQ(scene.m_edges[e].v2, ref.edges[e].v2);
    }
  }
}

struct CollapseCase {
  int mode;
  float x, y, nx, ny;
};

class Collapse : public ::testing::TestWithParam<CollapseCase> {};

TEST_P(Collapse, SurvivorTakesThePlaceOfTheMode) {
  QvEditScene scene;
  scene.AddVertexAt(0, 0, 0);
  scene.AddVertexAt(1, 0, 0, 1, 0, 0);
  scene.AddVertexAt(3, 0, 0, 0, 1, 0);
  scene.AddPath({0, 1, 2}, false);
  scene.UpdateGeometry(0, 0);
  scene.recorder.codes.clear();
  // Vertex 1 at x = 1 with normal +x is removed, and vertex 2 at x = 3 with normal +y survives as
  // index 1. Mode 1 gives it x = 1, mode 2 leaves it at 3, and mode 3 puts it at (1 + 3) / 2 = 2
  // with the mean normal (0.5, 0.5) scaled to length one, about 0.7071 each.
  scene.CollapseEdge(1, 2, 0, GetParam().mode);
  ASSERT_EQ(scene.m_numVertices, 2);
  const QvVertex& survivor = scene.m_vertices[1];
  EXPECT_FLOAT_EQ(survivor.x, GetParam().x);
  EXPECT_FLOAT_EQ(survivor.y, GetParam().y);
  EXPECT_NEAR(survivor.nx, GetParam().nx, 1e-6f);
  EXPECT_NEAR(survivor.ny, GetParam().ny, 1e-6f);
  EXPECT_EQ(EdgeEnds(scene), (Ends{{0, 1}}));
  EXPECT_EQ(scene.recorder.codes.back(), NOTIFY_TOPOLOGY_CHANGED);
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

// Mode 1 puts the survivor where the removed vertex was; without a reference
// to conform onto, mode 3 keeps the midpoint with the mean normal.
INSTANTIATE_TEST_SUITE_P(Table, Collapse,
                         ::testing::Values(CollapseCase{1, 1, 0, 1, 0}, CollapseCase{2, 3, 0, 0, 1},
                                           CollapseCase{3, 2, 0, 0.70710677f, 0.70710677f}));

TEST(Weld, WeldSelectedReturnsTheTargetIndexPlusOne) {
  QvEditScene scene;
  for (int i = 0; i < 5; ++i) scene.AddVertexAt(static_cast<float>(i), 0.0f, 0.0f);
  scene.SetVertexSelected(1, 1);
  scene.SetVertexSelected(3, 1);
  scene.SetVertexSelected(4, 1);
  // The first two of the three selected vertices are welded, 1 onto 3. The answer is the target's
  // index before the removal plus one, 3 + 1 = 4, although the vertex itself now sits at index 2
  // with x still 3. The plus one keeps 0 free to mean that nothing was welded.
  EXPECT_EQ(scene.WeldSelected(), 4);
  EXPECT_EQ(scene.m_numVertices, 4);
  EXPECT_FLOAT_EQ(scene.m_vertices[2].x, 3.0f);
}

TEST(Weld, WeldSelectedWithOneSelectedOnlyNotifies) {
  QvEditScene scene;
  scene.AddVertexAt(0, 0, 0);
  scene.AddVertexAt(1, 0, 0);
  scene.SetVertexSelected(1, 1);
  scene.recorder.codes.clear();
  // A weld needs two vertices; with one selected the answer is 0 and the vertex count stays, but
  // the closing code is still sent.
  EXPECT_EQ(scene.WeldSelected(), 0);
  EXPECT_EQ(scene.recorder.codes, std::vector<int>{NOTIFY_TOPOLOGY_CHANGED});
  EXPECT_EQ(scene.m_numVertices, 2);
}

struct DuplicateCase {
  const char* name;
  Ends before;
  Ends after;
};

class Duplicates : public ::testing::TestWithParam<DuplicateCase> {};

TEST_P(Duplicates, HighestOfEachSetStays) {
  QvEditScene scene;
  for (int i = 0; i < 4; ++i) scene.AddVertexAt(static_cast<float>(i), 0.0f, 0.0f);
  for (auto [a, b] : GetParam().before) AppendRawEdge(scene, a, b);
  scene.UpdateGeometry(0, 0);
  // In a set of equal edges, either way round, the highest index stays: of 2-3, 0-1, 3-2 the first
  // goes. A self-joining edge is dropped when there is another edge to compare it with, so 2-2
  // goes if 0-1 is there but stays when it is the scene's single edge.
  scene.RemoveDuplicateEdges(1);
  EXPECT_EQ(EdgeEnds(scene), GetParam().after);
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Duplicates,
    ::testing::Values(
        DuplicateCase{"three_copies_keep_the_last", {{0, 1}, {1, 0}, {0, 1}}, {{0, 1}}},
        DuplicateCase{"reversed_copy", {{2, 3}, {0, 1}, {3, 2}}, {{0, 1}, {3, 2}}},
        DuplicateCase{"lone_self_edge_stays", {{2, 2}}, {{2, 2}}},
        DuplicateCase{"self_edge_with_company", {{2, 2}, {0, 1}}, {{0, 1}}},
        DuplicateCase{"self_edge_last", {{0, 1}, {3, 3}}, {{0, 1}}},
        DuplicateCase{"no_duplicates", {{0, 1}, {1, 2}}, {{0, 1}, {1, 2}}}),
    [](const ::testing::TestParamInfo<DuplicateCase>& info) {
      return std::string(info.param.name);
    });

TEST(Weld, DeleteSelectedDissolvesVerticesAndRemovesEdgesAndFaces) {
  QvEditScene scene;
  BuildQuadStrip(scene);
  scene.AddVertexAt(5, 0, 0);  // 6
  scene.AddVertexAt(6, 0, 0);  // 7
  scene.AddVertexAt(7, 0, 0);  // 8
  scene.AddPath({6, 7, 8}, false);
  scene.UpdateGeometry(0, 0);
  scene.SetFaceSelected(0, 1);    // goes, but its edges stay: the update re-derives it
  scene.SetEdgeSelected(6, 1);    // 4-5: the right quad goes with it
  scene.SetVertexSelected(7, 1);  // the chain 6-7-8 becomes one edge 6-7
  scene.recorder.codes.clear();
  // Removing edge 6 moves the chain's edges from 7 and 8 to 6 and 7; dissolving vertex 7 then
  // merges them into one from 6 to 8, and vertex 8 becomes 7. That leaves seven edges and eight of
  // the nine vertices.
  scene.DeleteSelected();
  EXPECT_EQ(EdgeEnds(scene), (Ends{{0, 1}, {1, 2}, {0, 3}, {1, 4}, {2, 5}, {3, 4}, {6, 7}}));
  // The left quad's edges are intact, so it is derived anew; the right quad has lost side 4-5, and
  // what is left of it is an open path.
  ASSERT_EQ(scene.m_numFaces, 1);
  EXPECT_NE(scene.FaceWithCorners({0, 1, 4, 3}, true), -1);
  EXPECT_EQ(scene.m_numVertices, 8);
  const std::vector<int>& codes = scene.recorder.codes;
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes[codes.size() - 2], NOTIFY_SELECTION_DELETED);
  EXPECT_EQ(codes.back(), NOTIFY_TOPOLOGY_CHANGED);
  EXPECT_TRUE(scene.TopologyCachesConsistent());
}

// A row gives the number of custom planes, the answer to the question, how often it is asked and
// the planes left. The six default planes stay in each row. One custom plane with answer 0 makes
// 7; two with answer 1 are dropped after a single question, leaving 6.
struct ClearCase {
  int customPlanes;
  int answer;
  int asks;
  size_t planesAfter;
};

class Clear : public ::testing::TestWithParam<ClearCase> {};

TEST_P(Clear, EmptiesTheSceneAndAsksOnlyAboutCustomPlanes) {
  const ClearCase& c = GetParam();
  QvEditScene scene;
  scene.answer = c.answer;
  scene.AddDefaultSymPlanes();
  for (int i = 0; i < c.customPlanes; ++i) scene.AddSymmetryPlane(0, 0, 0, 1, 1, 0, "diag", 1, 0);
  BuildQuadStrip(scene);
  scene.m_hasSceneFile = 1;
  scene.m_sceneFile = "/tmp/some.qvs";
  scene.m_lastVertex = 5;
  scene.m_startCount = 3;
  scene.m_crashCount = 1;
  scene.recorder.codes.clear();
  scene.ClearScene();
  EXPECT_EQ(scene.m_numVertices + scene.m_numEdges + scene.m_numFaces + scene.m_numUVs, 0);
  EXPECT_TRUE(scene.m_vertices.empty() && scene.m_edges.empty() && scene.m_faces.empty());
  EXPECT_EQ(scene.m_hasSceneFile, 0);
  EXPECT_EQ(scene.m_sceneFile, "");
  EXPECT_EQ(scene.m_sceneName, "Qorvane 2.00 Linux  - untitled");  // the window title
  EXPECT_EQ(scene.m_lastVertex, 0);
  EXPECT_EQ(scene.m_renderSuspended, 0);
  EXPECT_EQ(scene.recorder.codes,
            (std::vector<int>{NOTIFY_SCENE_CLEARED, NOTIFY_TOPOLOGY_CHANGED}));
  EXPECT_EQ(static_cast<int>(scene.questions.size()), c.asks);
  if (c.asks) {
    EXPECT_EQ(scene.questions[0],
              "Clear Scene|Do you want to clear the custom symmetry planes too?");
  }
  EXPECT_EQ(scene.m_symPlanes.size(), c.planesAfter);
  EXPECT_EQ(scene.GetActiveSymPlane(), 0);
  // The start and crash counts set to 3 and 1 above are kept through the clear and written to the
  // counters file.
  EXPECT_EQ(ReadFileText(scene.m_countersPath), "NE 3\nNC 1\nWS 0\n");
  EXPECT_TRUE(scene.TopologyCachesConsistent());
  // The scene is usable again at once.
  BuildQuadStrip(scene);
  EXPECT_EQ(scene.m_numFaces, 2);
}

INSTANTIATE_TEST_SUITE_P(Table, Clear,
                         ::testing::Values(ClearCase{0, 1, 0, 6}, ClearCase{1, 0, 1, 7},
                                           ClearCase{2, 1, 1, 6}));

// One edit on a small scene and the exact list of codes it sends. The setup runs first and its own
// codes are discarded, so a row lists nothing but the edit's.
struct CodesCase {
  const char* name;
  std::function<void(QvEditScene&)> setup;
  std::function<void(QvEditScene&)> edit;
  std::vector<int> codes;
};

class Codes : public ::testing::TestWithParam<CodesCase> {};

TEST_P(Codes, SentInOrder) {
  QvEditScene scene;
  GetParam().setup(scene);
  scene.recorder.codes.clear();
  GetParam().edit(scene);
  // The lists show how the edits nest. Dissolving a chain's middle with an update gives an edge
  // deletion and its update, then the vertex deletion and another update. A weld with update 0
  // still carries an update from the dissolve inside it; update 1 adds the duplicate sweep before
  // the closing code, and a collapse adds one more closing code.
  EXPECT_EQ(scene.recorder.codes, GetParam().codes);
}

void TwoJoined(QvEditScene& s) {
  s.AddVertexAt(0, 0, 0);
  s.AddVertexAt(1, 0, 0);
  s.AddEdge(0, 1, 1);
}
void Triangle(QvEditScene& s) {
  s.AddVertexAt(0, 0, 0);
  s.AddVertexAt(1, 0, 0);
  s.AddVertexAt(0, 1, 0);
  s.AddPath({0, 1, 2}, true);
  s.UpdateGeometry(0, 0);
}
// Left open, so that the middle vertex has two edges and unjoined neighbours, the case where a
// dissolve keeps one of the edges.
void Chain(QvEditScene& s) {
  for (int i = 0; i < 3; ++i) s.AddVertexAt(static_cast<float>(i), 0.0f, 0.0f);
  s.AddPath({0, 1, 2}, false);
  s.UpdateGeometry(0, 0);
}
void TwoApart(QvEditScene& s) {
  s.AddVertexAt(0, 0, 0);
  s.AddVertexAt(1, 0, 0);
}

constexpr int kE = NOTIFY_EDGE_DELETED, kF = NOTIFY_FACE_DELETED, kV = NOTIFY_VERTEX_DELETED,
              kG = NOTIFY_GEOMETRY_UPDATED, kT = NOTIFY_TOPOLOGY_CHANGED;

INSTANTIATE_TEST_SUITE_P(
    Table, Codes,
    ::testing::Values(
        CodesCase{"delete_edge", TwoJoined, [](QvEditScene& s) { s.DeleteEdge(0, 0); }, {kE}},
        CodesCase{
            "delete_edge_of_face", Triangle, [](QvEditScene& s) { s.DeleteEdge(0, 0); }, {kF, kE}},
        CodesCase{"delete_edge_updating",
                  Triangle,
                  [](QvEditScene& s) { s.DeleteEdge(0, 1); },
                  {kF, kE, kG, kT}},
        CodesCase{"delete_isolated_vertex",
                  TwoApart,
                  [](QvEditScene& s) { s.DeleteVertexWithEdges(0, 0); },
                  {kV}},
        CodesCase{"delete_vertex_with_edge",
                  TwoJoined,
                  [](QvEditScene& s) { s.DeleteVertexWithEdges(0, 0); },
                  {kE, kV}},
        CodesCase{"dissolve_chain_middle",
                  Chain,
                  [](QvEditScene& s) { s.DissolveVertex(1, 0); },
                  {kE, kV}},
        CodesCase{"dissolve_chain_middle_updating",
                  Chain,
                  [](QvEditScene& s) { s.DissolveVertex(1, 1); },
                  {kE, kG, kT, kV, kG, kT}},
        CodesCase{"weld_apart",
                  TwoApart,
                  [](QvEditScene& s) { s.WeldVertex(0, 1, 0); },
                  {kV, kG, kT, kT}},
        CodesCase{"weld_apart_updating",
                  TwoApart,
                  [](QvEditScene& s) { s.WeldVertex(0, 1, 1); },
                  {kV, kG, kT, NOTIFY_DUPLICATE_EDGES_REMOVED, kG, kT, kT}},
        CodesCase{"collapse_apart",
                  TwoApart,
                  [](QvEditScene& s) { s.CollapseEdge(0, 1, 0, 1); },
                  {kV, kG, kT, NOTIFY_DUPLICATE_EDGES_REMOVED, kG, kT, kT, kT}},
        CodesCase{"remove_no_duplicates",
                  TwoJoined,
                  [](QvEditScene& s) { s.RemoveDuplicateEdges(0); },
                  {NOTIFY_DUPLICATE_EDGES_REMOVED}},
        CodesCase{"weld_nothing_coincident",
                  TwoApart,
                  [](QvEditScene& s) { s.WeldCoincidentVertices(0); },
                  {NOTIFY_VERTICES_WELDED}},
        CodesCase{"weld_nothing_coincident_updating",
                  TwoApart,
                  [](QvEditScene& s) { s.WeldCoincidentVertices(1); },
                  {NOTIFY_VERTICES_WELDED, kG, kT}},
        CodesCase{"delete_empty_selection",
                  TwoJoined,
                  [](QvEditScene& s) { s.DeleteSelected(); },
                  {NOTIFY_SELECTION_DELETED, kT}},
        CodesCase{
            "clear", Triangle, [](QvEditScene& s) { s.ClearScene(); }, {NOTIFY_SCENE_CLEARED, kT}},
        CodesCase{"invalid_indices",
                  TwoJoined,
                  [](QvEditScene& s) {
                    // The scene has edge 0 and vertices 0 and 1, so edge 1 and vertex 2 are one
                    // past the end and -1 lies below the start. All four calls are refused before
                    // the update they ask for, hence the empty list.
                    s.DeleteEdge(1, 1);
                    s.DeleteEdge(-1, 1);
                    s.DeleteVertexWithEdges(2, 1);
                    s.DissolveVertex(-1, 1);
                  },
                  {}}),
    [](const ::testing::TestParamInfo<CodesCase>& info) { return std::string(info.param.name); });

TEST(Weld, InvalidIndicesAreLoggedAndChangeNothing) {
  QvEditScene scene;
  TwoJoined(scene);
  scene.DeleteEdge(1, 1);
  scene.DeleteVertexWithEdges(2, 1);
  scene.DissolveVertex(-1, 1);
  EXPECT_EQ(scene.m_numEdges, 1);
  EXPECT_EQ(scene.m_numVertices, 2);
  EXPECT_NE(scene.LogText().find("Invalid edge, aborting...\nInvalid vertex, aborting...\n"
                                 "Invalid vertex, aborting...\n"),
            std::string::npos);
}

// Random mixtures of edits against the literal rules: the same records, in
// the same order, with the same lists, and the caches in step throughout;
// on odd seeds the duplicate sweep and the compaction work in spans of a
// few records on the pool.
TEST(Weld, MatchesTheLiteralRulesOnRandomEdits) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    QvEditScene scene;
    // Odd seeds set a span of 2 to 6 records, for example 2 + 7 % 5 = 4 for seed 7, so that even
    // these small scenes are split into several pieces. Even seeds keep the default span. The
    // results have to match the model in both cases.
    if (seed % 2) scene.m_compactionSpan = 2 + static_cast<int>(seed % 5);
    ReferenceWeld ref;
    scene.m_rejectInner = ref.rejectInner = static_cast<int>(seed % 3 != 0);
    const int n = 8 + static_cast<int>(rng() % 8);
    for (int i = 0; i < n; ++i) {
      const float x = static_cast<float>(rng() % 4), y = static_cast<float>(rng() % 4);
      scene.AddVertexAt(x, y, 0.0f);
      ref.AddVertex(x, y, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    for (int step = 0; step < 40; ++step) {
      const int a = static_cast<int>(rng() % n), b = static_cast<int>(rng() % n);
      scene.AddEdge(a, b, 0);
      ref.AddEdge(a, b);
    }
    scene.UpdateGeometry(0, 0);
    ref.Update();
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Edits use up vertices, so a run may end early; keeping more than two leaves w free to differ
    // from v.
    for (int step = 0; step < 12 && ref.NV() > 2; ++step) {
      const int nv = ref.NV(), ne = ref.NE();
      // Nine values for seven kinds of edit: dissolving and welding own two each and so come up
      // twice as often, and 8 falls to the default, which deletes a random selection.
      const int op = static_cast<int>(rng() % 9);
      const int update = static_cast<int>(rng() % 2);
      const int v = static_cast<int>(rng() % nv);
      int w = static_cast<int>(rng() % nv);
      // A weld or a new edge needs two different vertices. The remainder wraps at the end: with nv
      // = 5 and v = 4, w becomes 0.
      if (w == v) w = (v + 1) % nv;
      // A remainder by zero is undefined, so without edges no number is drawn and e is a dummy
      // that case 0 steps over.
      const int e = ne > 0 ? static_cast<int>(rng() % ne) : 0;
      switch (op) {
        case 0:
          if (ne == 0) break;
          scene.DeleteEdge(e, update);
          ref.DeleteEdge(e, update);
          break;
        case 1:
          scene.DeleteVertexWithEdges(v, update);
          ref.DeleteVertexWithEdges(v, update);
          break;
        case 2:
        case 3:
          scene.DissolveVertex(v, update);
          ref.DissolveVertex(v, update);
          break;
        case 4:
        case 5:
          scene.WeldVertex(v, w, update);
          ref.WeldVertex(v, w, update);
          break;
        case 6:
          scene.RemoveDuplicateEdges(update);
          ref.RemoveDuplicateEdges(update);
          break;
        case 7:
          scene.AddEdge(v, w, 0);
          ref.AddEdge(v, w);
          break;
        default:
          // Flags are written for each record, zeros included, so what an earlier round left
          // selected does not carry over. Both sides get the same draw.
          for (int k = 0; k < nv; ++k) {
            const int value = rng() % 5 == 0;
            QvSelectedFlagAccess::Set(ref.vertices[k].selected, value);
            scene.SetVertexSelected(k, value);
          }
          for (int k = 0; k < ne; ++k) {
            const int value = rng() % 6 == 0;
            QvSelectedFlagAccess::Set(ref.edges[k].selected, value);
            scene.SetEdgeSelected(k, value);
          }
          for (int k = 0; k < ref.NF(); ++k) {
            const int value = rng() % 4 == 0;
            QvSelectedFlagAccess::Set(ref.faces[k].selected, value);
            scene.SetFaceSelected(k, value);
          }
          scene.DeleteSelected();
          ref.DeleteSelected();
          break;
      }
      ASSERT_TRUE(scene.TopologyCachesConsistent()) << "op " << op << " step " << step;
      // Updates come on about a third of the steps, so edits also run on scenes whose faces still
      // have to be derived again.
      if (rng() % 3 == 0) {
        scene.UpdateGeometry(0, 0);
        ref.Update();
      }
    }
    scene.UpdateGeometry(0, 0);
    ref.Update();
    ASSERT_EQ(scene.m_numVertices, ref.NV());
    ASSERT_EQ(scene.m_numEdges, ref.NE());
    ASSERT_EQ(scene.m_numFaces, ref.NF());
    for (int v = 0; v < ref.NV(); ++v) {
      EXPECT_EQ(scene.m_vertices[v].x, ref.vertices[v].x) << "vertex " << v;
      EXPECT_EQ(scene.m_vertices[v].y, ref.vertices[v].y) << "vertex " << v;
      EXPECT_EQ(scene.m_vertices[v].edges, ref.vertices[v].edges) << "vertex " << v;
      EXPECT_EQ(scene.m_vertices[v].faces, ref.vertices[v].faces) << "vertex " << v;
    }
    for (int e = 0; e < ref.NE(); ++e) {
      EXPECT_EQ(scene.m_edges[e].v1, ref.edges[e].v1) << "edge " << e;
      EXPECT_EQ(scene.m_edges[e].v2, ref.edges[e].v2) << "edge " << e;
      EXPECT_EQ(scene.m_edges[e].faces, ref.edges[e].faces) << "edge " << e;
    }
    for (int f = 0; f < ref.NF(); ++f) {
      // Four slots even for a triangle, so that the copy of its third corner in v[3] is compared
      // too.
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(scene.m_faces[f].v[k], ref.faces[f].v[k]) << "face " << f;
        EXPECT_EQ(scene.m_faces[f].e[k], ref.faces[f].e[k]) << "face " << f;
      }
    }
    EXPECT_TRUE(scene.TopologyCachesConsistent());
  }
}

}  // namespace
