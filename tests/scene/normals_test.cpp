// Face normals, flips, orientation and selection growth.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>

#include "fixtures/QvFixtures.h"

namespace {

TEST(Normals, FlatQuadNormalAndFlip) {
  QvTestScene scene;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})
    scene.AddVertexAt(x, y, 0.0f);
  scene.AddFace(4, 0, 1, 2, 3, 0);
  EXPECT_FLOAT_EQ(scene.m_faces[0].normal[2], 1.0f);
  scene.m_faces[0].uv[0] = 7;
  const QvFace before = scene.m_faces[0];
  scene.FlipFace(0);
  EXPECT_EQ(scene.Corners(0), (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(scene.m_faces[0].uv[3], 7);
  EXPECT_FLOAT_EQ(scene.m_faces[0].normal[2], -1.0f);
  scene.FlipFace(0);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(scene.m_faces[0].v[k], before.v[k]);
    EXPECT_EQ(scene.m_faces[0].uv[k], before.uv[k]);
    EXPECT_EQ(scene.m_faces[0].e[k], before.e[k]);
  }
  EXPECT_FLOAT_EQ(scene.m_faces[0].normal[2], 1.0f);
}

TEST(Normals, FaceOperationsIgnoreAFaceOutOfRange) {
  QvTestScene scene;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})
    scene.AddVertexAt(x, y, 0.0f);
  scene.AddFace(4, 0, 1, 2, 3, 0);
  const QvFace before = scene.m_faces[0];
  const std::vector<std::pair<const char*, void (*)(QvScene&, int)>> operations = {
      {"ComputeFaceNormal", [](QvScene& s, int f) { s.ComputeFaceNormal(f); }},
      {"FlipFace", [](QvScene& s, int f) { s.FlipFace(f); }},
      {"OrientFace", [](QvScene& s, int f) { s.OrientFace(f, 0, 1); }},
      {"OrientFaceToVertexNormals", [](QvScene& s, int f) { s.OrientFaceToVertexNormals(f); }},
  };
  for (const auto& [name, operation] : operations) {
    for (int face : {-1, 1, 1 << 30}) {
      operation(scene, face);
      const QvFace& after = scene.m_faces[0];
      EXPECT_EQ(scene.m_numFaces, 1) << name << " " << face;
      EXPECT_TRUE(std::equal(after.v, after.v + 4, before.v)) << name << " " << face;
      EXPECT_TRUE(std::equal(after.normal, after.normal + 3, before.normal)) << name << " " << face;
      EXPECT_EQ(after.visited, before.visited) << name << " " << face;
    }
  }
}

TEST(Normals, TriangleFlipKeepsTheCopyOfItsThirdCorner) {
  QvTestScene scene;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {0, 1}})
    scene.AddVertexAt(x, y, 0.0f);
  scene.AddFace(3, 0, 1, 2, 0, 0);
  EXPECT_EQ(scene.m_faces[0].v[3], 2);
  scene.FlipFace(0);
  EXPECT_EQ(scene.Corners(0), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(scene.m_faces[0].v[3], 2);
}

TEST(Normals, BentQuadLeansTowardsItsFirstTriangle) {
  QvTestScene scene;
  // Bent along the diagonal 0-2: corner 3 lifted.
  scene.AddVertexAt(0, 0, 0);
  scene.AddVertexAt(1, 0, 0);
  scene.AddVertexAt(1, 1, 0);
  scene.AddVertexAt(0, 1, 1);
  scene.AddFace(4, 0, 1, 2, 3, 0);
  const float* n = scene.m_faces[0].normal;
  // First triangle (0,1,2) is flat (+z); the second tilts towards -y... the
  // result lies between, nearer the first.
  EXPECT_GT(n[2], 0.9f);
  EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f);
  EXPECT_NE(n[1], 0.0f);
}

TEST(Normals, OrientFaceFlipsOnlyWhenRunningFromAToB) {
  QvTestScene scene;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})
    scene.AddVertexAt(x, y, 0.0f);
  scene.AddFace(4, 0, 1, 2, 3, 0);
  scene.OrientFace(0, 1, 0);
  EXPECT_EQ(scene.Corners(0), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(scene.m_faces[0].visited, 1);
  scene.OrientFace(0, 3, 0);  // the closing side runs 3 -> 0
  EXPECT_EQ(scene.Corners(0), (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(scene.m_faces[0].flipNeeded, 0);
}

TEST(Normals, OrientToVertexNormalsAndRecompute) {
  QvTestScene scene;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})
    scene.AddVertexAt(x, y, 0.0f, 0, 0, -1);
  scene.AddFace(4, 0, 1, 2, 3, 0);  // normal +z against vertex normals -z
  scene.OrientFacesToVertexNormals();
  EXPECT_FLOAT_EQ(scene.m_faces[0].normal[2], -1.0f);
  scene.AddVertexAt(5, 5, 0, 1, 0, 0);  // no faces: keeps its normal
  scene.RecomputeNormals();
  EXPECT_FLOAT_EQ(scene.m_vertices[0].nz, -1.0f);
  EXPECT_FLOAT_EQ(scene.m_vertices[4].nx, 1.0f);
}

// A face turned to its corners' normals is left as it is when it is asked
// again, as a reload of the text form asks it: whatever its shape (folded,
// crossed, nearly flat) and however its corners' normals lean.
TEST(Normals, AFaceTurnedToItsCornersNormalsStaysWhenAskedAgain) {
  std::mt19937 random(20261215);
  std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
  int turned = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    const int corners = trial % 2 ? 4 : 3;
    std::vector<std::array<float, 6>> points(corners);
    for (auto& p : points)
      for (float& c : p) c = coordinate(random);
    auto build = [&](QvTestScene& scene, const std::vector<int>& order) {
      for (const auto& p : points) scene.AddVertexAt(p[0], p[1], p[2], p[3], p[4], p[5]);
      scene.AddFace(corners, order[0], order[1], order[2], corners == 4 ? order[3] : order[2], 1);
    };
    std::vector<int> order(corners);
    std::iota(order.begin(), order.end(), 0);
    QvTestScene first;
    build(first, order);
    const std::vector<int> oriented = first.Corners(0);
    turned += oriented != order;
    QvTestScene again;
    build(again, oriented);
    ASSERT_EQ(again.Corners(0), oriented) << "trial " << trial;
  }
  EXPECT_GT(turned, 0);  // the sweep holds faces that were turned
}

// A triangle with a corner repeated beside a face that shares its side: it
// faces nowhere, and agreeing with the neighbour must not turn it either, or
// each asking turns it back.
TEST(Normals, ATriangleWithACornerRepeatedIsNotTurnedByItsNeighbour) {
  const std::vector<std::vector<int>> triangles = {{3, 4, 4}, {4, 4, 3}, {4, 3, 4}, {3, 3, 4}};
  for (const auto& t : triangles) {
    QvTestScene scene;
    for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {0, 0.5f}, {0, 1}, {1, 1}})
      scene.AddVertexAt(x, y, 0.0f);
    scene.AddFace(4, 0, 1, 4, 3, 1);
    scene.AddFace(3, t[0], t[1], t[2], t[2], 1);
    EXPECT_EQ(scene.Corners(1), t);
    scene.OrientFacesToVertexNormals();
    EXPECT_EQ(scene.Corners(1), t);
    EXPECT_EQ(scene.Corners(0), (std::vector<int>{0, 1, 4, 3}));
  }
}

int CountSelected(const QvScene& s) {
  int n = 0;
  for (const QvVertex& v : s.m_vertices) n += v.selected;
  return n;
}

TEST(Selection, GrowConnectShrinkOnAnOpenPatch) {
  QvTestScene scene;
  BuildQuadGrid(scene, 4, 4);  // 25 vertices; index j * 5 + i
  scene.GrowSelection();
  EXPECT_EQ(CountSelected(scene), 0);
  scene.SetVertexSelected(12, 1);  // the centre
  scene.GrowSelection();
  EXPECT_EQ(CountSelected(scene), 5);
  scene.SelectConnected();
  EXPECT_EQ(CountSelected(scene), 25);
  scene.ShrinkSelection();  // the border ring goes, the inner 3 x 3 stays
  EXPECT_EQ(CountSelected(scene), 9);
  EXPECT_EQ(scene.m_vertices[6].selected, 1);
  EXPECT_EQ(scene.m_vertices[0].selected, 0);
  scene.ShrinkSelection();
  EXPECT_EQ(CountSelected(scene), 1);
}

TEST(Selection, ShrinkKeepsAFullySelectedClosedMesh) {
  QvTestScene scene;
  // A cube of six quads.
  const float p[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (auto& c : p) scene.AddVertexAt(c[0], c[1], c[2], c[0] - 0.5f, c[1] - 0.5f, c[2] - 0.5f);
  scene.AddPath({0, 1, 2, 3}, true);
  scene.AddPath({4, 5, 6, 7}, true);
  for (int i = 0; i < 4; ++i) scene.AddEdge(i, i + 4, 0);
  scene.UpdateGeometry(0, 0);
  ASSERT_EQ(scene.m_numFaces, 6);
  for (int v = 0; v < scene.m_numVertices; ++v) scene.SelectVertex(v);
  scene.ShrinkSelection();
  EXPECT_EQ(CountSelected(scene), 8);
  // Every face points outwards, agreeing with the picks' normals.
  for (const QvFace& f : scene.m_faces) {
    const float out =
        f.normal[0] * (f.cx - 0.5f) + f.normal[1] * (f.cy - 0.5f) + f.normal[2] * (f.cz - 0.5f);
    EXPECT_GT(out, 0.0f);
  }
}

TEST(Queries, BorderTestsDiffer) {
  QvTestScene scene;
  scene.AddVertexAt(0, 0, 0);
  EXPECT_EQ(scene.IsBorderVertex(0), 1);
  EXPECT_EQ(scene.VertexOnBorder(0), 0);
  EXPECT_EQ(scene.IsBorderVertex(-1), 0);
  EXPECT_EQ(scene.IsBorderVertex(1), 0);
}

TEST(Queries, QuadDiagonalCountsAsEdgeOfFaceAndSidesLookUp) {
  QvTestScene scene;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})
    scene.AddVertexAt(x, y, 0.0f);
  scene.AddPath({0, 1, 2, 3}, true);
  scene.UpdateGeometry(0, 0);
  scene.AddVertexAt(2, 2, 0);
  scene.AddEdge(0, 4, 0);
  scene.UpdateGeometry(0, 0);  // the edge took the quad away; this brings it back
  ASSERT_EQ(scene.m_numFaces, 1);
  // An unrelated edge 0-4 is not an edge of the quad; a stored 0-2 would be.
  EXPECT_EQ(scene.IsEdgeOfFace(4, 0), 0);
  QvEdge diag;
  diag.v1 = 0;
  diag.v2 = 2;
  scene.m_edges.push_back(diag);
  ++scene.m_numEdges;
  scene.InvalidateTopologyCaches();
  EXPECT_EQ(scene.IsEdgeOfFace(5, 0), 1);
  EXPECT_EQ(scene.FindOtherFaceWithEdge(0, 1, 1), -1);
  EXPECT_EQ(scene.FindEdge(0, 0), -1);
}

TEST(Queries, FaceSidesAndLists) {
  QvTestScene scene;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {0, 1}})
    scene.AddVertexAt(x, y, 0.0f);
  scene.AddPath({0, 1, 2}, true);
  scene.UpdateGeometry(0, 0);
  EXPECT_EQ(scene.EdgeOfFaceSide(0, 3), -1);
  EXPECT_EQ(scene.EdgeOfFaceSide(0, 4), -1);
  EXPECT_NE(scene.EdgeOfFaceSide(0, 2), -1);
  std::vector<int> list{1, 2, 2};
  EXPECT_EQ(QvScene::AddToList(list, 2), 0);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(QvScene::RemoveFromList(list, 2), 1);
  EXPECT_EQ(list, (std::vector<int>{1, 2}));
  EXPECT_EQ(QvScene::RemoveFromList(list, 9), 0);
}

}  // namespace
