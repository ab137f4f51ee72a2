// The Catmull-Clark working mesh on small meshes whose results are known:
// the derived edges and relations, the point rules, texture coordinates, the
// numberings and corner orders of the saved passes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "extensions/bake/QvSubdivMesh.h"
#include "extensions/bake/subdiv_test_meshes.h"

namespace {

// Copies the list out between its begin() and end(), so that EXPECT_EQ can compare it with a plain
// vector, order included, and print both on a mismatch.
std::vector<int> Items(QvSubdivList list) { return std::vector<int>(list.begin(), list.end()); }

// Takes only the first count entries, so for a triangle whatever stands in the fourth slot does
// not enter the comparison.
std::vector<int> Corners(const QvSubdivFace& f) {
  return std::vector<int>(f.vertices, f.vertices + f.count);
}

std::vector<int> UvCorners(const QvSubdivFace& f) {
  return std::vector<int>(f.uvs, f.uvs + f.count);
}

// The expected values are doubles and often fractions such as 5.0 / 9, so rounding has to be
// allowed for. Tests that need a value left untouched use EXPECT_EQ on the coordinates instead.
void ExpectAt(const QvSubdivVertex& v, double x, double y, double z) {
  EXPECT_NEAR(v.x, x, 1e-6);
  EXPECT_NEAR(v.y, y, 1e-6);
  EXPECT_NEAR(v.z, z, 1e-6);
}

// One quad (0, 0, 0), (2, 0, 0), (2, 2, 0), (0, 2, 0) with the uvs of the
// unit square.
SubdivInput QuadInput() {
  SubdivInput in;
  in.Vertex(0, 0, 0);
  in.Vertex(2, 0, 0);
  in.Vertex(2, 2, 0);
  in.Vertex(0, 2, 0);
  in.Uv(0, 0);
  in.Uv(1, 0);
  in.Uv(1, 1);
  in.Uv(0, 1);
  // Each corner has the same index for its vertex and its uv, so the derived points of both get
  // the same numbers: 4 for the face point and 5 to 8 for the edge points.
  in.Face({0, 1, 2, 3}, {0, 1, 2, 3});
  return in;
}

// A 3 x 3 grid of quads over (x, y) in [0, 3]^2 with a bump at its inner
// vertices; vertex (i, j) is j * 4 + i.
SubdivInput GridInput() {
  SubdivInput in;
  // The x index runs fastest, which gives the numbering above. The inner vertices 5, 6, 9 and 10
  // get the heights 0.75, 1, 1.25 and 1.5, all different, so that a rule which picks a wrong
  // neighbour changes the result.
  for (int j = 0; j <= 3; ++j)
    for (int i = 0; i <= 3; ++i)
      in.Vertex(static_cast<float>(i), static_cast<float>(j),
                (i == 1 || i == 2) && (j == 1 || j == 2) ? 0.25f * (i + 2 * j) : 0.0f);
  in.Uv(0, 0);
  // Cell (i, j) becomes face j * 3 + i, with its corners running around the cell from its lowest
  // one: face 0 is {0, 1, 5, 4}.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      in.Face({j * 4 + i, j * 4 + i + 1, (j + 1) * 4 + i + 1, (j + 1) * 4 + i});
  return in;
}

// ---------------------------------------------------------------------------
// Edges and relations

TEST(SubdivTopology, OppositeSidesShareTheFirstFacesEdge) {
  SubdivInput in;
  // The points all lie on one line, which does no harm here because only the relations are read
  // and no pass is run.
  for (int i = 0; i < 6; ++i) in.Vertex(static_cast<float>(i), 0, 0);
  in.Uv(0, 0);
  in.Face({0, 1, 2, 3});
  in.Face({1, 0, 4, 5});
  QvSubdivMesh mesh;
  FillMesh(mesh, in);
  ASSERT_EQ(mesh.Edges().size(), 7u);
  // The edge keeps the direction of the face that made it, from 0 to 1, while the lookups below
  // find it from either end.
  EXPECT_EQ(mesh.Edges()[0].a, 0);
  EXPECT_EQ(mesh.Edges()[0].b, 1);
  EXPECT_EQ(mesh.FindEdge(1, 0), 0);
  EXPECT_EQ(mesh.FindEdge(0, 1), 0);
  EXPECT_EQ(Items(mesh.EdgeFaces(0)), (std::vector<int>{0, 1}));
  EXPECT_EQ(Items(mesh.FaceSides(1)), (std::vector<int>{0, 4, 5, 6}));
  EXPECT_EQ(Items(mesh.VertexEdges(0)), (std::vector<int>{0, 3, 4}));
  EXPECT_EQ(Items(mesh.VertexFaces(1)), (std::vector<int>{0, 1}));
  // Vertices 0 and 2 are opposite corners of the first face, so no side joins them. Index 99 is
  // beyond the six vertices and must give the same -1.
  EXPECT_EQ(mesh.FindEdge(0, 2), -1);
  EXPECT_EQ(mesh.FindEdge(0, 99), -1);
  // Edge 0 has two faces and edge 1 has only the first, which is what makes it a border edge.
  EXPECT_FALSE(mesh.IsBorderEdge(0));
  EXPECT_TRUE(mesh.IsBorderEdge(1));
}

TEST(SubdivTopology, OneQuadIsAllBorder) {
  QvSubdivMesh mesh;
  FillMesh(mesh, QuadInput());
  ASSERT_EQ(mesh.Edges().size(), 4u);
  for (int e = 0; e < 4; ++e) {
    EXPECT_TRUE(mesh.IsBorderEdge(e));
    EXPECT_EQ(mesh.EdgeFaces(e).count, 1);
  }
  for (int v = 0; v < 4; ++v) {
    EXPECT_TRUE(mesh.IsBorderVertex(v));
    EXPECT_EQ(mesh.VertexEdges(v).count, 2);
  }
  EXPECT_EQ(mesh.hasTriangles, 0);
}

TEST(SubdivTopology, ATriangleAmongQuadsSetsHasTriangles) {
  SubdivInput in = GridInput();
  // The grid holds vertices 0 to 15, so this one is number 16, the last corner of the triangle
  // added next.
  in.Vertex(9, 9, 9);
  in.Face({3, 7, 16});
  QvSubdivMesh quads, mixed;
  FillMesh(quads, GridInput());
  FillMesh(mixed, in);
  EXPECT_EQ(quads.hasTriangles, 0);
  EXPECT_EQ(mixed.hasTriangles, 1);
}

// With no edges and no faces around it a vertex has empty lists, and the border query must answer
// false for it, although a vertex with a single face is on the border.
TEST(SubdivTopology, ALooseVertexHasNoListsAndIsNoBorder) {
  SubdivInput in = QuadInput();
  const int loose = in.Vertex(5, 5, 5);
  QvSubdivMesh mesh;
  FillMesh(mesh, in);
  EXPECT_EQ(mesh.VertexEdges(loose).count, 0);
  EXPECT_EQ(mesh.VertexFaces(loose).count, 0);
  EXPECT_FALSE(mesh.IsBorderVertex(loose));
}

// The two faces share the side between vertices 0 and 1 but give it the uvs 0, 1 and 4, 5. The
// position edge is therefore shared, giving seven edges, while all eight uv sides stay apart and
// each is a border of its own.
TEST(SubdivTopology, DifferentUvsShareTheEdgeButNotTheUvEdge) {
  SubdivInput in;
  for (int i = 0; i < 6; ++i) in.Vertex(static_cast<float>(i), 0, 0);
  for (int i = 0; i < 8; ++i) in.Uv(0.1f * i, 0);
  in.Face({0, 1, 2, 3}, {0, 1, 2, 3});
  in.Face({1, 0, 4, 5}, {4, 5, 6, 7});
  QvSubdivMesh mesh;
  FillMesh(mesh, in);
  EXPECT_EQ(mesh.Edges().size(), 7u);
  EXPECT_EQ(mesh.UvEdges().size(), 8u);
  const int first = mesh.FindUvEdge(0, 1);
  const int second = mesh.FindUvEdge(4, 5);
  ASSERT_NE(first, -1);
  ASSERT_NE(second, -1);
  EXPECT_NE(first, second);
  EXPECT_TRUE(mesh.IsBorderUvEdge(first));
  EXPECT_TRUE(mesh.IsBorderUvEdge(second));
  EXPECT_TRUE(mesh.IsBorderUv(0));
  EXPECT_EQ(Items(mesh.UvFaces(4)), (std::vector<int>{1}));
}

// All 36 sides of the nine quads run from uv 0 to uv 0 and fall together into one edge. The face
// lists count once per side or corner, hence 36 and not 9, but the uv lists that edge only once
// although it is both of its ends.
TEST(SubdivTopology, OneSharedUvMakesOneEdgeToItself) {
  SubdivInput in = GridInput();  // every corner refers to uv 0
  QvSubdivMesh mesh;
  FillMesh(mesh, in);
  ASSERT_EQ(mesh.UvEdges().size(), 1u);
  EXPECT_EQ(mesh.UvEdges()[0].a, 0);
  EXPECT_EQ(mesh.UvEdges()[0].b, 0);
  EXPECT_EQ(mesh.UvEdgeFaces(0).count, 36);
  EXPECT_EQ(Items(mesh.UvUvEdges(0)), (std::vector<int>{0}));
  EXPECT_EQ(mesh.UvFaces(0).count, 36);
  EXPECT_EQ(mesh.FindUvEdge(0, 0), 0);
  // The passes without uvs take nothing from it.
  mesh.SubdividePreview(0);
  EXPECT_EQ(mesh.uvs.size(), 1u);
}

// Faces outside the contract stop a checked build and are left out of a
// release build.
TEST(SubdivTopology, AFaceOutsideTheContractIsRefused) {
  // Five entries, as the first call passes a count of 5 and both arrays must be long enough for
  // it.
  const int corners[5] = {0, 1, 2, 3, 0};
  const int badIndex[4] = {0, 1, 2, 4};
  const int uvs[5] = {0, 0, 0, 0, 0};
  QvSubdivMesh mesh;
  FillMesh(mesh, QuadInput());
  EXPECT_DEBUG_DEATH(mesh.AddFace(5, corners, uvs, 0), "3 or 4 corners");
  EXPECT_DEBUG_DEATH(mesh.AddFace(4, badIndex, uvs, 0), "3 or 4 corners");
  // Here the vertices are valid and the uvs are at fault: badIndex + 1 gives 1, 2 and 4, and the
  // quad has only the uvs 0 to 3.
  EXPECT_DEBUG_DEATH(mesh.AddFace(3, corners, badIndex + 1, 0), "3 or 4 corners");
  EXPECT_EQ(mesh.faces.size(), 1u);
  EXPECT_EQ(mesh.Edges().size(), 4u);
}

TEST(SubdivTopology, ReleasingKeepsTheEdgesOrNot) {
  QvSubdivMesh mesh;
  FillMesh(mesh, GridInput());
  mesh.SubdividePreview(0);
  // Taken as a copy, because a reference into the mesh might not outlast the releases that follow.
  const std::vector<QvSubdivEdge> edges = mesh.Edges();
  mesh.ReleaseWorkingData();
  EXPECT_EQ(mesh.Edges().size(), edges.size());
  EXPECT_EQ(mesh.newFaces.size(), 36u);
  mesh.ReleaseWorkingDataAndEdges();
  // The result itself must survive both releases: 16 old vertices, 9 face points and 24 edge
  // points, the grid having 12 edges in each direction.
  EXPECT_EQ(mesh.vertices.size(), 16u + 9u + 24u);
}

// ---------------------------------------------------------------------------
// Point rules

TEST(SubdivLevel, OneQuadSmoothsItsCornersAlongTheBorder) {
  QvSubdivMesh mesh;
  FillMesh(mesh, QuadInput());
  mesh.SubdividePreview(0);
  // The old vertices come first with their indices unchanged, then one point per face, then one
  // per edge: 4 + 1 + 4.
  ASSERT_EQ(mesh.vertices.size(), 9u);
  ASSERT_EQ(mesh.newFaces.size(), 4u);
  // 3/4 of itself plus 1/8 of each neighbour.
  ExpectAt(mesh.vertices[0], 0.25, 0.25, 0);
  ExpectAt(mesh.vertices[1], 1.75, 0.25, 0);
  ExpectAt(mesh.vertices[2], 1.75, 1.75, 0);
  ExpectAt(mesh.vertices[3], 0.25, 1.75, 0);
  ExpectAt(mesh.vertices[4], 1, 1, 0);  // face point
  ExpectAt(mesh.vertices[5], 1, 0, 0);  // edge points: plain midpoints
  ExpectAt(mesh.vertices[6], 2, 1, 0);
  ExpectAt(mesh.vertices[7], 1, 2, 0);
  ExpectAt(mesh.vertices[8], 0, 1, 0);
  for (const QvSubdivFace& f : mesh.newFaces) EXPECT_EQ(f.count, 4);
}

// All four corners of a lone quad lie on the border, so with the flag set none of them may move.
// Comparing with EXPECT_EQ demands the very values put in, not merely close ones.
TEST(SubdivLevel, KeepBorderLeavesTheCornersExactly) {
  SubdivInput in = QuadInput();
  in.vertices[1].x = 2.1f;
  in.vertices[2].z = 0.3f;
  QvSubdivMesh kept, smoothed;
  FillMesh(kept, in);
  FillMesh(smoothed, in);
  kept.SubdividePreview(1);
  smoothed.SubdividePreview(0);
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(kept.vertices[v].x, in.vertices[v].x);
    EXPECT_EQ(kept.vertices[v].y, in.vertices[v].y);
    EXPECT_EQ(kept.vertices[v].z, in.vertices[v].z);
  }
  for (int v = 4; v < 9; ++v) {  // face and edge points as without keepBorder
    EXPECT_EQ(kept.vertices[v].x, smoothed.vertices[v].x);
    EXPECT_EQ(kept.vertices[v].z, smoothed.vertices[v].z);
  }
}

// At corner (1, 1, 1) the three face points average to F = 1/3 in each coordinate and the three
// edge midpoints to R = 2/3, so (F + 2R) / 3 is 5/9. The corner's own position has the weight n -
// 3, which is zero at valence 3.
TEST(SubdivLevel, CubeLevelOne) {
  QvSubdivMesh mesh;
  FillMesh(mesh, CubeInput());
  mesh.SubdividePreview(0);
  ASSERT_EQ(mesh.vertices.size(), 26u);
  ASSERT_EQ(mesh.newFaces.size(), 24u);
  ExpectAt(mesh.vertices[7], 5.0 / 9, 5.0 / 9, 5.0 / 9);  // corner (1, 1, 1)
  ExpectAt(mesh.vertices[0], -5.0 / 9, -5.0 / 9, -5.0 / 9);
  ExpectAt(mesh.vertices[8 + 5], 1, 0, 0);  // face point of x = +1
  const int e = mesh.FindEdge(7, 3);        // (1, 1, 1) to (1, 1, -1)
  ASSERT_NE(e, -1);
  // Edge points follow the 8 vertices and 6 face points. The ends average with the face points (1,
  // 0, 0) and (0, 1, 0), so x is (1 + 1 + 1 + 0) / 4 = 0.75.
  ExpectAt(mesh.vertices[8 + 6 + e], 0.75, 0.75, 0);
  // Every valence-3 corner moves to (F + 2R) / 3, the same at every corner.
  for (int v = 0; v < 8; ++v) EXPECT_NEAR(std::fabs(mesh.vertices[v].y), 5.0 / 9, 1e-6);
}

TEST(SubdivLevel, CubeCountsPerLevel) {
  SubdivInput in = CubeInput();
  for (int level = 1; level <= 4; ++level) {
    QvSubdivMesh mesh;
    FillMesh(mesh, in);
    mesh.SubdividePreview(0);
    // Each level turns a quad into four, so this is 6 * 4^level: 24, 96, 384, 1536. A closed quad
    // mesh has twice as many edges as faces, and Euler's V - E + F = 2 then gives the faces + 2
    // vertices checked below.
    const size_t faces = 6u << (2 * level);
    EXPECT_EQ(mesh.vertices.size(), faces + 2) << "level " << level;
    EXPECT_EQ(mesh.newFaces.size(), faces) << "level " << level;
    in = NextInput(mesh, false);
  }
}

TEST(SubdivLevel, ValenceFourVertexMovesToItsStencil) {
  const SubdivInput in = GridInput();
  QvSubdivMesh mesh;
  FillMesh(mesh, in);
  mesh.SubdividePreview(0);
  const int v = 1 * 4 + 1;  // inner vertex (1, 1)
  auto p = [&](int i) { return in.vertices[i]; };
  double face[3] = {0, 0, 0}, mid[3] = {0, 0, 0};
  const int cells[4][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {4, 5, 9, 8}, {5, 6, 10, 9}};
  for (const auto& c : cells)
    for (int i : c) {
      // A quarter for the corner's share in its face point times a quarter for that face's share
      // in the mean makes one sixteenth.
      face[0] += p(i).x / 16.0;
      face[1] += p(i).y / 16.0;
      face[2] += p(i).z / 16.0;
    }
  // These are the four vertices joined to vertex 5 by an edge. The divisor 8 is a half for the
  // midpoint times a quarter for the mean.
  for (int n : {1, 4, 6, 9}) {
    mid[0] += (p(v).x + p(n).x) / 8.0;
    mid[1] += (p(v).y + p(n).y) / 8.0;
    mid[2] += (p(v).z + p(n).z) / 8.0;
  }
  ExpectAt(mesh.vertices[v], (face[0] + 2 * mid[0] + p(v).x) / 4,
           (face[1] + 2 * mid[1] + p(v).y) / 4, (face[2] + 2 * mid[2] + p(v).z) / 4);
}

TEST(SubdivLevel, AnEdgeOfThreeFacesAveragesThreeFacePoints) {
  SubdivInput in;
  in.Vertex(0, 0, 0);
  in.Vertex(1, 0, 0);
  in.Vertex(1, 1, 0);
  in.Vertex(0, 1, 0);
  in.Vertex(0, -1, 0);
  in.Vertex(1, -1, 0);
  in.Vertex(1, 0, 1);
  in.Vertex(0, 0, 1);
  in.Uv(0, 0);
  in.Face({0, 1, 2, 3});
  in.Face({1, 0, 4, 5});
  in.Face({0, 1, 6, 7});
  QvSubdivMesh mesh;
  FillMesh(mesh, in);
  // The third face stands upright on the side the other two share. The test means nothing unless
  // all three are listed at edge 0, so it stops here if they are not.
  ASSERT_EQ(mesh.EdgeFaces(0).count, 3);
  mesh.SubdividePreview(0);
  // Face points (0.5, 0.5, 0), (0.5, -0.5, 0), (0.5, 0, 0.5); midpoint (0.5, 0, 0).
  ExpectAt(mesh.vertices[8 + 3 + 0], 0.5, 0, 1.0 / 12);
}

// Each corner gives one quad: the corner, the point of the edge after it, the face point, the
// point of the edge before it. The edge points are 4, 5 and 6, after the face point 3. The last
// argument of Face sets selected, which every child must take over.
TEST(SubdivLevel, ATriangleGivesThreeQuads) {
  SubdivInput in;
  in.Vertex(0, 0, 0);
  in.Vertex(3, 0, 0);
  in.Vertex(0, 3, 0);
  in.Uv(0, 0);
  in.Face({0, 1, 2}, {}, 1);
  QvSubdivMesh mesh;
  FillMesh(mesh, in);
  mesh.SubdividePreview(0);
  ASSERT_EQ(mesh.vertices.size(), 7u);
  ExpectAt(mesh.vertices[3], 1, 1, 0);
  const std::vector<std::vector<int>> expected = {{0, 4, 3, 6}, {1, 5, 3, 4}, {2, 6, 3, 5}};
  ASSERT_EQ(mesh.newFaces.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Corners(mesh.newFaces[i]), expected[i]);
    EXPECT_EQ(mesh.newFaces[i].selected, 1);
  }
}

TEST(SubdivLevel, WireFlagsFollowTheFirstLevelsEdges) {
  SubdivInput in;  // two quads sharing a side: 6 vertices, 7 edges
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) in.Vertex(static_cast<float>(i), static_cast<float>(j), 0);
  in.Uv(0, 0);
  in.Face({0, 1, 4, 3});
  in.Face({1, 2, 5, 4});
  for (int level = 1; level <= 2; ++level) {
    QvSubdivMesh mesh;
    FillMesh(mesh, in);
    mesh.SubdividePreview(0);
    // Face points start right after the old vertices and must not be flagged, since none of them
    // lies on an original edge.
    for (size_t f = 0; f < in.faces.size(); ++f)
      EXPECT_EQ(mesh.vertices[in.vertices.size() + f].wire, 0);
    in = NextInput(mesh, false);
  }
  // The 6 vertices and 7 first-level edge points stay flagged and the second level adds two points
  // on each original edge: 6 + 7 + 14 = 27.
  int flagged = 0;
  for (const QvSubdivVertex& v : in.vertices) flagged += v.wire;
  EXPECT_EQ(flagged, 6 + 7 * 3);  // each edge cut in four
  QvSubdivMesh next;
  FillMesh(next, in);
  // An edge counts only if both of its ends are flagged. The edges running into the quads have at
  // least one unflagged end, so just the four pieces of each original edge remain.
  int wireEdges = 0;
  for (const QvSubdivEdge& e : next.Edges())
    wireEdges += in.vertices[e.a].wire && in.vertices[e.b].wire;
  EXPECT_EQ(wireEdges, 7 * 4);
}

// The settled open points: what no face uses keeps its place, for every pass.
TEST(SubdivLevel, ALooseVertexAndAnUnusedUvStayForThreeLevels) {
  const std::vector<std::function<void(QvSubdivMesh&)>> passes = {[](QvSubdivMesh& m) { m.SubdividePreview(0); },
                                                                  [](QvSubdivMesh& m) { m.SubdivideCage(1, 0, 0); },
                                                                  [](QvSubdivMesh& m) { m.SubdivideMud(0); },
                                                                  [](QvSubdivMesh& m) { m.SubdivideMudUv(1, 0, 0); },
                                                                  [](QvSubdivMesh& m) { m.SubdivideZtl(0); },
                                                                  [](QvSubdivMesh& m) { m.SubdivideZtlUv(1, 0, 0); }};
  for (size_t p = 0; p < passes.size(); ++p) {
    SubdivInput in = QuadInput();
    // The fourth argument is the wire flag. It is set here so that the loop can check that it
    // survives as well as the position.
    const int loose = in.Vertex(5, 6, 7, 1);
    const int unused = in.Uv(0.3f, 0.7f);
    for (int level = 1; level <= 3; ++level) {
      QvSubdivMesh mesh;
      FillMesh(mesh, in);
      passes[p](mesh);
      const QvSubdivVertex& v = mesh.vertices[loose];
      EXPECT_EQ(v.x, 5.0f) << "pass " << p << " level " << level;
      EXPECT_EQ(v.y, 6.0f);
      EXPECT_EQ(v.z, 7.0f);
      EXPECT_EQ(v.wire, 1);
      // A loose vertex has no faces or edges to average, so a rule that divided by their number
      // would leave a NaN or an infinity, and this would show it.
      for (const QvSubdivVertex& w : mesh.vertices)
        EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z));
      for (const QvSubdivUv& t : mesh.uvs) EXPECT_TRUE(std::isfinite(t.u) && std::isfinite(t.v));
      // Pass 1 is SubdivideCage. Old uvs come first in its result, so the index stays valid from
      // level to level. The passes for MUD and ZTL with uvs renumber by first use, so the old
      // index says nothing there.
      if (p == 1) {  // no renumbering: the uv keeps its index and value
        EXPECT_EQ(mesh.uvs[unused].u, 0.3f);
        EXPECT_EQ(mesh.uvs[unused].v, 0.7f);
      }
      in = NextInput(mesh, true);
    }
  }
}

// ---------------------------------------------------------------------------
// Texture coordinates

TEST(SubdivUvs, SmoothedCornerUvsFollowTheVertexRule) {
  // With smoothing on and the border free, uv 0 becomes 3/4 of 0 plus 1/8 each of 1 and 0, which
  // is 0.125. The other three cases must leave it at 0, because keepUvBorder has an effect only
  // when smoothUvs is set.
  struct Case {
    const char* name;
    int smoothUvs, keepUvBorder;
    float u0, v0;
  } cases[] = {
      {"smoothed", 1, 0, 0.125f, 0.125f},
      {"border kept", 1, 1, 0.0f, 0.0f},
      {"not smoothed", 0, 0, 0.0f, 0.0f},
      {"not smoothed, border flag ignored", 0, 1, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    QvSubdivMesh mesh;
    FillMesh(mesh, QuadInput());
    mesh.SubdivideCage(c.smoothUvs, 0, c.keepUvBorder);
    ASSERT_EQ(mesh.uvs.size(), 9u) << c.name;
    EXPECT_EQ(mesh.uvs[0].u, c.u0) << c.name;
    EXPECT_EQ(mesh.uvs[0].v, c.v0) << c.name;
    EXPECT_EQ(mesh.uvs[4].u, 0.5f) << c.name;  // face uv point
    EXPECT_EQ(mesh.uvs[4].v, 0.5f) << c.name;
    EXPECT_EQ(mesh.uvs[5].u, 0.5f) << c.name;  // edge uv points: midpoints
    EXPECT_EQ(mesh.uvs[5].v, 0.0f) << c.name;
    EXPECT_EQ(UvCorners(mesh.newFaces[0]), (std::vector<int>{0, 5, 4, 8})) << c.name;
    ExpectAt(mesh.vertices[0], 0.25, 0.25, 0);  // positions smoothed all the same
  }
}

TEST(SubdivUvs, SmoothUvsOffKeepsEveryOldUvExactly) {
  SubdivInput in = GridInput();
  in.uvs.clear();
  // One uv per vertex, with the same index, which the loop below relies on. The odd divisors give
  // values that are mostly not exact in binary, so recomputing a uv instead of leaving it would
  // tend to show.
  for (const QvSubdivVertex& v : in.vertices) in.Uv(v.x / 3.1f + v.z, v.y / 2.9f);
  for (QvSubdivFace& f : in.faces)
    for (int k = 0; k < 4; ++k) f.uvs[k] = f.vertices[k];
  QvSubdivMesh mesh;
  FillMesh(mesh, in);
  mesh.SubdivideCage(0, 0, 0);
  for (size_t i = 0; i < in.uvs.size(); ++i) {
    EXPECT_EQ(mesh.uvs[i].u, in.uvs[i].u);
    EXPECT_EQ(mesh.uvs[i].v, in.uvs[i].v);
  }
  // Shows that the pass did run and move the positions, so that unchanged uvs are not just the
  // result of nothing happening.
  EXPECT_NE(mesh.vertices[5].z, in.vertices[5].z);
}

TEST(SubdivUvs, ASeamGivesBorderUvEdgesWithPlainMidpoints) {
  // Three quads in a row; the first two share their uvs, the third is cut
  // off by a seam.
  SubdivInput in;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i) in.Vertex(static_cast<float>(i), static_cast<float>(j), 0);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) in.Uv(0.25f * i, 0.5f * j);  // uvs 0-5
  // The third quad gets uvs 6 to 9 of its own. Its left side lies at u = 0.6 while the second quad
  // ends at u = 0.5, so the two sides of the seam can be told apart in the results.
  const int a = in.Uv(0.6f, 0.0f), b = in.Uv(0.9f, 0.0f), c = in.Uv(0.9f, 0.5f),
            d = in.Uv(0.6f, 0.5f);
  in.Face({0, 1, 5, 4}, {0, 1, 4, 3});
  in.Face({1, 2, 6, 5}, {1, 2, 5, 4});
  in.Face({2, 3, 7, 6}, {a, b, c, d});
  QvSubdivMesh mesh;
  FillMesh(mesh, in);
  const int shared = mesh.FindUvEdge(1, 4);
  const int left = mesh.FindUvEdge(2, 5);   // the seam, first side
  const int right = mesh.FindUvEdge(a, d);  // the seam, second side
  ASSERT_NE(shared, -1);
  ASSERT_NE(left, -1);
  ASSERT_NE(right, -1);
  EXPECT_FALSE(mesh.IsBorderUvEdge(shared));
  EXPECT_TRUE(mesh.IsBorderUvEdge(left));
  EXPECT_TRUE(mesh.IsBorderUvEdge(right));
  // The seam exists only in the uvs: the position edge between vertices 2 and 6 still has two
  // faces and is smoothed as an inner edge.
  EXPECT_FALSE(mesh.IsBorderEdge(mesh.FindEdge(2, 6)));
  EXPECT_TRUE(mesh.IsBorderUv(2));
  const int nUV = static_cast<int>(in.uvs.size());
  const int nUE = static_cast<int>(mesh.UvEdges().size());
  // The first quad makes four uv edges, the second adds three since it shares one, and the third
  // adds all four of its own.
  ASSERT_EQ(nUE, 11);
  mesh.SubdivideCage(1, 0, 0);
  // Uvs are laid out like vertices, old ones, then faces, then edges, but with their own counts:
  // 10 + 3 + 11 uvs against 8 + 3 + 10 vertices. A uv edge index therefore cannot be used for
  // positions.
  ASSERT_EQ(static_cast<int>(mesh.uvs.size()), nUV + 3 + nUE);
  EXPECT_EQ(mesh.vertices.size(), 8u + 3u + 10u);
  const QvSubdivUv& seamLeft = mesh.uvs[nUV + 3 + left];
  EXPECT_EQ(seamLeft.u, 0.5f);
  EXPECT_EQ(seamLeft.v, 0.25f);
  const QvSubdivUv& seamRight = mesh.uvs[nUV + 3 + right];
  EXPECT_EQ(seamRight.u, 0.6f);
  EXPECT_EQ(seamRight.v, 0.25f);
  // The shared uv edge averages its midpoint with its two face uv points.
  const QvSubdivUv& inner = mesh.uvs[nUV + 3 + shared];
  EXPECT_FLOAT_EQ(inner.u, 0.25f);
  EXPECT_FLOAT_EQ(inner.v, 0.25f);
}

// ---------------------------------------------------------------------------
// Numberings and corner orders

TEST(SubdivOrders, OneQuad) {
  struct Case {
    const char* name;
    void (QvSubdivMesh::*pass)(int);
    std::vector<std::vector<int>> faces;
    int facePoint, firstEdgePoint;
  } cases[] = {
      {"standard",
       &QvSubdivMesh::SubdividePreview,
       {{0, 5, 4, 8}, {1, 6, 4, 5}, {2, 7, 4, 6}, {3, 8, 4, 7}},
       4,
       5},
      {"MUD",
       &QvSubdivMesh::SubdivideMud,
       {{0, 5, 4, 8}, {5, 1, 6, 4}, {8, 4, 7, 3}, {4, 6, 2, 7}},
       4,
       5},
      {"ZTL",
       &QvSubdivMesh::SubdivideZtl,
       {{0, 4, 8, 7}, {4, 1, 5, 8}, {8, 5, 2, 6}, {7, 8, 6, 3}},
       8,
       4},
  };
  for (const Case& c : cases) {
    QvSubdivMesh mesh;
    FillMesh(mesh, QuadInput());
    (mesh.*c.pass)(0);
    ASSERT_EQ(mesh.newFaces.size(), 4u) << c.name;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Corners(mesh.newFaces[i]), c.faces[i]) << c.name;
    ExpectAt(mesh.vertices[c.facePoint], 1, 1, 0);
    ExpectAt(mesh.vertices[c.firstEdgePoint], 1, 0, 0);      // side 0
    ExpectAt(mesh.vertices[c.firstEdgePoint + 3], 0, 1, 0);  // side 3
    // These passes take no uvs along, so the four of the input are all that is left.
    EXPECT_EQ(mesh.uvs.size(), 4u) << c.name;
  }
}

TEST(SubdivOrders, ZtlPlacesASharedEdgePointOnce) {
  SubdivInput in;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) in.Vertex(static_cast<float>(i), static_cast<float>(j), 0);
  in.Uv(0, 0);
  in.Face({0, 1, 4, 3});
  in.Face({1, 2, 5, 4});
  QvSubdivMesh mesh;
  FillMesh(mesh, in);
  mesh.SubdivideZtl(0);
  // ZTL numbers face by face, so face points are not in one block: 10 belongs to the first quad
  // and 14 to the second. The total is 6 + (4 + 1) + (3 + 1).
  ASSERT_EQ(mesh.vertices.size(), 15u);
  // First quad: edge points 6-9, face point 10. Second: its sides (1, 2),
  // (2, 5) and (5, 4) place 11-13, side (4, 1) is the first quad's 7.
  EXPECT_EQ(Corners(mesh.newFaces[4]), (std::vector<int>{1, 11, 14, 7}));
  EXPECT_EQ(Corners(mesh.newFaces[5]), (std::vector<int>{11, 2, 12, 14}));
  EXPECT_EQ(Corners(mesh.newFaces[6]), (std::vector<int>{14, 12, 5, 13}));
  EXPECT_EQ(Corners(mesh.newFaces[7]), (std::vector<int>{7, 14, 13, 4}));
  ExpectAt(mesh.vertices[7], 1, 0.5, 0);
}

TEST(SubdivOrders, ZtlTriangle) {
  SubdivInput in;
  in.Vertex(0, 0, 0);
  in.Vertex(3, 0, 0);
  in.Vertex(0, 3, 0);
  in.Uv(0, 0);
  in.Face({0, 1, 2});
  QvSubdivMesh mesh;
  FillMesh(mesh, in);
  mesh.SubdivideZtl(0);
  ASSERT_EQ(mesh.newFaces.size(), 3u);
  EXPECT_EQ(Corners(mesh.newFaces[0]), (std::vector<int>{0, 3, 6, 5}));
  EXPECT_EQ(Corners(mesh.newFaces[1]), (std::vector<int>{3, 1, 4, 6}));
  // In a triangle the child of corner 2 has its old corner in the last slot, unlike a quad, where
  // corner 2 stays in slot 2.
  EXPECT_EQ(Corners(mesh.newFaces[2]), (std::vector<int>{5, 6, 4, 2}));
  ExpectAt(mesh.vertices[6], 1, 1, 0);
}

// One triangle changes the order of all faces, the quads too. The level it produces has only
// quads, so the next MUD pass on it must be back to its own order.
TEST(SubdivOrders, ATriangleSwitchesMudToTheStandardOrderForOneLevel) {
  SubdivInput in = GridInput();
  in.Vertex(4, 0, 0);
  in.Face({3, 16, 7});
  QvSubdivMesh mud, standard;
  FillMesh(mud, in);
  FillMesh(standard, in);
  mud.SubdivideMud(0);
  standard.SubdividePreview(0);
  ASSERT_EQ(mud.newFaces.size(), standard.newFaces.size());
  for (size_t i = 0; i < mud.newFaces.size(); ++i)
    EXPECT_EQ(Corners(mud.newFaces[i]), Corners(standard.newFaces[i])) << i;

  const SubdivInput second = NextInput(mud, false);
  QvSubdivMesh level2;
  FillMesh(level2, second);
  level2.SubdivideMud(0);
  EXPECT_EQ(level2.hasTriangles, 0);
  const int nV = static_cast<int>(second.vertices.size());
  const int nF = static_cast<int>(second.faces.size());
  const QvSubdivFace& parent = second.faces[0];
  const int e0 = nV + nF + level2.FindEdge(parent.vertices[0], parent.vertices[1]);
  const int e1 = nV + nF + level2.FindEdge(parent.vertices[1], parent.vertices[2]);
  // Child 1 of face 0 has the old corner in slot 1 in the MUD order, while the standard order
  // would put it first. The face point of face 0 is nV.
  EXPECT_EQ(Corners(level2.newFaces[1]), (std::vector<int>{e0, parent.vertices[1], e1, nV}));
}

TEST(SubdivOrders, CompactUvsListsUvsByFirstUse) {
  SubdivInput in = QuadInput();
  in.Uv(0.3f, 0.7f);  // used by no face
  for (auto pass : {&QvSubdivMesh::SubdivideMudUv, &QvSubdivMesh::SubdivideZtlUv}) {
    QvSubdivMesh mesh;
    FillMesh(mesh, in);
    (mesh.*pass)(1, 0, 0);
    ASSERT_EQ(mesh.uvs.size(), 5u + 1u + 4u);
    // The next index not yet seen. A corner may refer to a known uv or to exactly this one, so the
    // first uses must run 0, 1, 2 and so on without a gap.
    int next = 0;
    for (const QvSubdivFace& f : mesh.newFaces)
      for (int k = 0; k < 4; ++k) {
        EXPECT_LE(f.uvs[k], next);
        if (f.uvs[k] == next) ++next;
      }
    // All uvs in use are numbered 0 to 8. The unused one does not shorten the array: its place is
    // the slot at the end, which must read zero and not 0.3, 0.7.
    EXPECT_EQ(next, 9);
    EXPECT_EQ(mesh.uvs[9].u, 0.0f);
    EXPECT_EQ(mesh.uvs[9].v, 0.0f);
    // The uv of every corner is where its vertex's uv belongs: the first
    // corner of the first face is the old corner (0, 0) smoothed.
    EXPECT_EQ(mesh.uvs[0].u, 0.125f);
    EXPECT_EQ(mesh.uvs[0].v, 0.125f);
  }
}

}  // namespace
