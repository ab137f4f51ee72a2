#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "geometry/QvObjModel.h"

namespace {

// A triangle model built in code: vertices given 0-based, faces fanned.
void Build(QvObjModel& model, const std::vector<std::array<float, 3>>& points,
           const std::vector<std::vector<int>>& faces) {
  model.type = 1;
  model.vertexCount = static_cast<uint32_t>(points.size());
  model.vertices.assign(3, 0.0f);
  for (const auto& p : points) model.vertices.insert(model.vertices.end(), p.begin(), p.end());
  QvObjGroup* world = QvObjModel::FindOrAddGroup(&model, "world");
  for (const auto& f : faces) {
    for (size_t k = 2; k < f.size(); ++k) {
      QvObjTriangle t;
      t.vertexIndices[0] = f[0] + 1;
      t.vertexIndices[1] = f[k - 1] + 1;
      t.vertexIndices[2] = f[k] + 1;
      world->triangles.push_back(static_cast<int>(model.triangles.size()));
      model.triangles.push_back(t);
    }
  }
  model.triangleCount = static_cast<uint32_t>(model.triangles.size());
  world->triangleCount = model.triangleCount;
}

std::array<float, 3> At(const std::vector<float>& array, int index) {
  return {array[3 * index], array[3 * index + 1], array[3 * index + 2]};
}

void ExpectNear(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-6f) << "component " << i;
}

std::vector<std::array<float, 3>> Box(float sx, float sy, float sz, float ox, float oy, float oz) {
  std::vector<std::array<float, 3>> points;
  for (int i = 0; i < 8; ++i) {
    points.push_back(
        {ox + (i & 1 ? sx : 0.0f), oy + (i & 2 ? sy : 0.0f), oz + (i & 4 ? sz : 0.0f)});
  }
  return points;
}

TEST(ModelProcessing, UnitizeCentresAndScalesTheLongestSideToTwo) {
  struct Case {
    std::array<float, 3> size, origin;
    float scale;
    std::array<float, 3> centre, halfExtent;
  };
  const Case cases[] = {
      {{10, 10, 10}, {0, 0, 0}, 0.2f, {5, 5, 5}, {1, 1, 1}},
      {{4, 2, 1}, {-3, 7, 0}, 0.5f, {-1, 8, 0.5f}, {1, 0.5f, 0.25f}},
  };
  for (const Case& c : cases) {
    QvObjModel model;
    Build(model, Box(c.size[0], c.size[1], c.size[2], c.origin[0], c.origin[1], c.origin[2]), {});
    float centre[3];
    EXPECT_FLOAT_EQ(QvObjModel::Unitize(&model, centre), c.scale);
    ExpectNear({centre[0], centre[1], centre[2]}, c.centre);
    ExpectNear(At(model.vertices, 8), c.halfExtent);
    ExpectNear(At(model.vertices, 1), {-c.halfExtent[0], -c.halfExtent[1], -c.halfExtent[2]});
  }
}

TEST(ModelProcessing, UnitizeOfASinglePointOrNothingStaysFinite) {
  QvObjModel point;
  Build(point, {{3, 3, 3}, {3, 3, 3}}, {});
  float centre[3];
  const float scale = QvObjModel::Unitize(&point, centre);
  EXPECT_TRUE(std::isfinite(scale));
  ExpectNear(At(point.vertices, 2), {0, 0, 0});
  QvObjModel empty;
  EXPECT_TRUE(std::isfinite(QvObjModel::Unitize(&empty, centre)));
}

TEST(ModelProcessing, FacetNormalFollowsCounterClockwiseCorners) {
  QvObjModel model;
  Build(model, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}, {0, 0, 1}});
  QvObjModel::FacetNormals(&model);
  EXPECT_EQ(model.facetNormalCount, 3u);
  EXPECT_EQ(model.triangles[1].facetNormalIndex, 2);
  ExpectNear(At(model.facetNormals, 1), {0, 0, 1});
  ExpectNear(At(model.facetNormals, 2), {0, 0, -1});
  // A triangle without area gets a zero normal rather than NaN.
  ExpectNear(At(model.facetNormals, 3), {0, 0, 0});
}

TEST(ModelProcessing, VertexNormalsAverageTheFacesAround) {
  // A flat quad: both triangles and all four vertices share one normal.
  QvObjModel quad;
  Build(quad, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
  QvObjModel::FacetNormals(&quad);
  QvObjModel::VertexNormals(&quad);
  EXPECT_EQ(quad.normalCount, 4u);
  for (int v = 1; v <= 4; ++v) ExpectNear(At(quad.normals, v), {0, 0, 1});
  EXPECT_EQ(quad.triangles[1].normalIndices[2], 4);

  // Two triangles at a right angle along the edge (0, 1): its ends take the
  // normalised sum, the other corners their own face's normal.
  QvObjModel hinge;
  Build(hinge, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {1, 0, 3}});
  QvObjModel::FacetNormals(&hinge);
  QvObjModel::VertexNormals(&hinge);
  const float h = std::sqrt(0.5f);
  ExpectNear(At(hinge.normals, 1), {0, h, h});
  ExpectNear(At(hinge.normals, 2), {0, h, h});
  ExpectNear(At(hinge.normals, 3), {0, 0, 1});
  ExpectNear(At(hinge.normals, 4), {0, 1, 0});
}

// The sums are defined over a list per vertex, highest triangle first; the
// result must be bit for bit that of walking such lists.
TEST(ModelProcessing, VertexNormalsSumInListOrderExactly) {
  QvObjModel model;
  std::vector<std::array<float, 3>> points;
  for (int i = 0; i < 40; ++i) {
    points.push_back(
        {std::sin(i * 1.7f) * 3.1f, std::cos(i * 0.9f) * 1.3f, std::sin(i * 0.31f + 1)});
  }
  std::vector<std::vector<int>> faces;
  for (int i = 0; i < 120; ++i)
    faces.push_back({(i * 7) % 40, (i * 11 + 3) % 40, (i * 13 + 5) % 40});
  faces.push_back({4, 9, 4});  // one vertex at two corners
  Build(model, points, faces);
  QvObjModel::FacetNormals(&model);
  QvObjModel::VertexNormals(&model);

  // Reference: lists built by putting each corner's triangle at the front.
  std::vector<std::vector<int>> lists(points.size() + 1);
  for (uint32_t i = 0; i < model.triangleCount; ++i) {
    for (int c = 0; c < 3; ++c) {
      auto& list = lists[model.triangles[i].vertexIndices[c]];
      list.insert(list.begin(), static_cast<int>(i));
    }
  }
  for (size_t k = 1; k < lists.size(); ++k) {
    float sum[3] = {0, 0, 0};
    for (int t : lists[k]) {
      for (int a = 0; a < 3; ++a) sum[a] += model.facetNormals[3 * (t + 1) + a];
    }
    const float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    for (int a = 0; a < 3; ++a) {
      const float expected = length > 0 ? sum[a] / length : 0.0f;
      EXPECT_EQ(model.normals[3 * k + a], expected) << "vertex " << k;
    }
  }
  EXPECT_EQ(model.triangles[120].normalIndices[2], 5);
}

TEST(ModelProcessing, CompactNormalsSkipUnusedVertices) {
  QvObjModel model;
  Build(model, {{9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}});
  QvObjModel::FacetNormals(&model);
  QvObjModel::VertexNormalsCompact(&model);
  EXPECT_EQ(model.normalCount, 3u);
  EXPECT_EQ(model.normals.size(), 12u);
  EXPECT_EQ(model.triangles[0].normalIndices[0], 1);
  EXPECT_EQ(model.triangles[0].normalIndices[2], 3);
  // The full form gives the unused vertex a (zero) normal of its own.
  QvObjModel::VertexNormals(&model);
  EXPECT_EQ(model.normalCount, 4u);
  EXPECT_EQ(model.triangles[0].normalIndices[0], 2);
  ExpectNear(At(model.normals, 1), {0, 0, 0});
}

TEST(ModelProcessing, PolygonModelGetsOneFacetNormalPerPolygon) {
  QvObjModel model;
  model.type = 2;
  model.vertexCount = 5;
  model.vertices = {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1};
  model.polygonCount = 2;
  model.polygons.resize(2);
  model.polygons[0].cornerCount = 4;
  for (int k = 0; k < 4; ++k) model.polygons[0].vertexIndices[k] = k + 1;
  model.polygons[1].cornerCount = 3;
  model.polygons[1].vertexIndices[0] = 1;
  model.polygons[1].vertexIndices[1] = 5;
  model.polygons[1].vertexIndices[2] = 2;
  QvObjModel::FacetNormals(&model);
  EXPECT_EQ(model.facetNormalCount, 2u);
  EXPECT_EQ(model.polygons[1].facetNormalIndex, 2);
  ExpectNear(At(model.facetNormals, 1), {0, 0, 1});
  ExpectNear(At(model.facetNormals, 2), {0, 1, 0});
}

TEST(ModelProcessing, ReverseWindingTwiceRestoresTheModel) {
  QvObjModel model;
  Build(model, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, {{0, 1, 2}, {1, 3, 2}});
  QvObjModel::FacetNormals(&model);
  QvObjModel::VertexNormals(&model);
  model.texCoordCount = 1;
  model.triangles[0].texCoordIndices[0] = 1;
  const std::vector<float> facets = model.facetNormals, normals = model.normals;
  QvObjModel::ReverseWinding(&model);
  EXPECT_EQ(model.triangles[0].vertexIndices[0], 3);
  EXPECT_EQ(model.triangles[0].vertexIndices[1], 2);
  EXPECT_EQ(model.triangles[0].vertexIndices[2], 1);
  EXPECT_EQ(model.triangles[0].normalIndices[0], 3);
  EXPECT_EQ(model.triangles[0].texCoordIndices[2], 1);
  ExpectNear(At(model.facetNormals, 1), {0, 0, -1});
  for (size_t i = 3; i < normals.size(); ++i) EXPECT_EQ(model.normals[i], -normals[i]);
  QvObjModel::ReverseWinding(&model);
  EXPECT_EQ(model.facetNormals, facets);
  EXPECT_EQ(model.normals, normals);
  EXPECT_EQ(model.triangles[0].vertexIndices[0], 1);
}

}  // namespace
