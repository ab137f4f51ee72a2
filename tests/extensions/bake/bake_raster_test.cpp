#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "extensions/bake/BakeRaster.h"
#include "fixtures/QvMeshFixtures.h"
#include "geometry/QvObjModel.h"

namespace {

BakeTriangle UvTriangle(float u0, float v0, float u1, float v1, float u2, float v2) {
  BakeTriangle t;
  t.uv[0] = BakeUv{u0, v0};
  t.uv[1] = BakeUv{u1, v1};
  t.uv[2] = BakeUv{u2, v2};
  return t;
}

using Texels = std::vector<std::pair<int, int>>;  // (x, y)

Texels Walk(const BakeTriangle& t, int width, int height) {
  Texels texels;
  RasterVisitTexels(t, width, height, [&](int x, int y) { texels.emplace_back(x, y); });
  return texels;
}

// The columns each row gets, from the closed form of the stepping: an edge
// stands on row top + k at column top + ceil(k dc / dr); the span of a row
// runs from the least to the greatest column of the edges on it (start
// 32767, end 0 when seeded).
Texels ClosedFormWalk(const BakeTriangle& t, int width, int height) {
  const RasterEdge edges[3] = {RasterSetupEdge(t, 0, 1, width, height),
                               RasterSetupEdge(t, 0, 2, width, height),
                               RasterSetupEdge(t, 1, 2, width, height)};
  int first = edges[0].topRow, last = edges[0].bottomRow;
  for (const RasterEdge& e : edges) {
    first = std::min(first, e.topRow);
    last = std::max(last, e.bottomRow);
  }
  Texels texels;
  for (int row = first; row <= last; ++row) {
    int start = 32767, end = 0;
    for (const RasterEdge& e : edges) {
      if (row < e.topRow || row > e.bottomRow) continue;
      int column = e.column;
      if (e.rowDelta != 0) {
        const double k = row - e.topRow;
        column += static_cast<int>(std::ceil(k * e.columnDelta / e.rowDelta));
      }
      start = std::min(start, column);
      end = std::max(end, column);
    }
    if (row < 0 || row >= height) continue;
    for (int x = std::max(start, 0); x <= std::min(end, width - 1); ++x)
      texels.emplace_back(x, row);
  }
  return texels;
}

TEST(BakeRaster, RightTriangleOnFourByFourSpansShrinkRowByRow) {
  const BakeTriangle t = UvTriangle(0, 0, 1, 0, 0, 1);
  RasterEdge edges[3];
  RasterSetupTriangle(t, 4, 4, edges);
  EXPECT_EQ(edges[0].topRow, 0);
  EXPECT_EQ(RasterLastRow(edges), 3);
  const int expectedEnds[4] = {3, 2, 1, 0};
  for (int row = 0; row < 4; ++row) {
    const RasterSpan span = RasterStepRow(edges, row);
    EXPECT_EQ(span.start, 0) << row;
    EXPECT_EQ(span.end, expectedEnds[row]) << row;
  }
  EXPECT_EQ(Walk(t, 4, 4).size(), 10u);
}

TEST(BakeRaster, EdgeSetupRoundsHalfUpAndOrdersByV) {
  // Corner 1 has the smaller v, so it is the top although it is the second
  // argument; positions x = u (W - 1) and y = v (H - 1) round half up.
  const BakeTriangle t = UvTriangle(0.5625f, 0.9375f, 0.3125f, 0.0625f, 0, 0);
  const RasterEdge e = RasterSetupEdge(t, 0, 1, 9, 9);
  EXPECT_EQ(e.topCorner, 1);
  EXPECT_EQ(e.bottomCorner, 0);
  EXPECT_EQ(e.topRow, 1);     // 0.5 + 0.5
  EXPECT_EQ(e.bottomRow, 8);  // 7.5 + 0.5
  EXPECT_EQ(e.column, 3);     // 2.5 + 0.5
  EXPECT_EQ(e.bottomColumn, 5);
  EXPECT_EQ(e.rowDelta, 7);
  EXPECT_EQ(e.error, 7);
  EXPECT_EQ(e.columnDelta, 2);
  // Equal v: the first argument is the top.
  const BakeTriangle flat = UvTriangle(0.2f, 0.5f, 0.8f, 0.5f, 0, 0);
  EXPECT_EQ(RasterSetupEdge(flat, 0, 1, 11, 11).topCorner, 0);
  EXPECT_EQ(RasterSetupEdge(flat, 1, 0, 11, 11).topCorner, 1);
}

TEST(BakeRaster, HorizontalEdgeAddsOnlyItsTopColumn) {
  // All three corners on row 2 of a 5 x 5 map at columns 0, 2 and 4: the
  // edges (0, 1) and (0, 2) stand at column 0 and the edge (1, 2) at its
  // top column 2, so column 4 is not reached.
  const BakeTriangle t = UvTriangle(0, 0.5f, 0.5f, 0.5f, 1, 0.5f);
  EXPECT_EQ(Walk(t, 5, 5), (Texels{{0, 2}, {1, 2}, {2, 2}}));
}

TEST(BakeRaster, RowsAboveTheMapStillStepTheEdges) {
  // The apex at pixel (2, -2) of a 5 x 5 map starts on row -1 (-1.5
  // truncated); that row produces no texel but moves the edges, so row 0
  // already spans columns 2 to 3 and row 1 columns 1 to 4.
  const BakeTriangle t = UvTriangle(0.5f, -0.5f, 0, 0.5f, 1, 0.5f);
  const Texels texels = Walk(t, 5, 5);
  EXPECT_EQ(texels, ClosedFormWalk(t, 5, 5));
  EXPECT_EQ(
      texels,
      (Texels{
          {2, 0}, {3, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}));
}

TEST(BakeRaster, IntegerSteppingMatchesItsClosedForm) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-0.3f, 1.3f);
  const int sizes[][2] = {{4, 4}, {16, 9}, {33, 64}};
  for (const auto& size : sizes) {
    for (int i = 0; i < 300; ++i) {
      const BakeTriangle t = UvTriangle(coordinate(random), coordinate(random), coordinate(random),
                                        coordinate(random), coordinate(random), coordinate(random));
      ASSERT_EQ(Walk(t, size[0], size[1]), ClosedFormWalk(t, size[0], size[1]))
          << size[0] << " x " << size[1] << " triangle " << i;
    }
  }
}

TEST(BakeRaster, FarOutCoordinatesStayBounded) {
  // A corner a billion maps away: the walk is clamped and still ends.
  const BakeTriangle t = UvTriangle(0, 0, 1, 0, 0.5f, 1e9f);
  const Texels texels = Walk(t, 8, 8);
  EXPECT_FALSE(texels.empty());
  const BakeTriangle nan = UvTriangle(0, 0, 1, 0, std::nanf(""), 1);
  Walk(nan, 8, 8);
}

TEST(BakeRaster, BarycentricsSumToOneWhateverTheWinding) {
  const float x[3] = {0, 4, 0}, y[3] = {0, 0, 3};
  const float xr[3] = {0, 0, 4}, yr[3] = {0, 3, 0};
  const float a = RasterDoubledArea(x, y), ar = RasterDoubledArea(xr, yr);
  EXPECT_FLOAT_EQ(a, -ar);
  const float points[][2] = {{1, 1}, {2, 0}, {0, 3}, {5, 5}};
  for (const auto& p : points) {
    float b[3], br[3];
    RasterBarycentric(x, y, a, p[0], p[1], b);
    RasterBarycentric(xr, yr, ar, p[0], p[1], br);
    EXPECT_NEAR(b[0] + b[1] + b[2], 1.0f, 1e-6f);
    EXPECT_NEAR(b[0], br[0], 1e-6f);
    EXPECT_NEAR(b[1], br[2], 1e-6f);
    EXPECT_NEAR(b[2], br[1], 1e-6f);
  }
  float b[3];
  RasterBarycentric(x, y, a, 2, 0, b);  // on the edge (0, 1)
  EXPECT_EQ(b[2], 0.0f);
  EXPECT_TRUE(RasterInside(b));
  RasterBarycentric(x, y, a, 5, 5, b);
  EXPECT_FALSE(RasterInside(b));
}

TEST(BakeRaster, PixelCornersScaleByMapSizeLessOne) {
  const BakeTriangle t = UvTriangle(0, 0, 1, 0.5f, 0.25f, 1);
  float x[3], y[3];
  RasterPixelCorners(t, 9, 5, x, y);
  EXPECT_EQ(x[1], 8.0f);
  EXPECT_EQ(y[1], 2.0f);
  EXPECT_EQ(x[2], 2.0f);
  EXPECT_EQ(y[2], 4.0f);
}

TEST(BakeRaster, InterpolationWeightsTheCorners) {
  const BakeVec3 p{1, 0, 0}, q{0, 2, 0}, r{0, 0, 4};
  const BakeVec3 w = InterpolateWeighted(p, q, r, 0.5f, 0.25f, 0.25f);
  EXPECT_FLOAT_EQ(w.x, 0.5f);
  EXPECT_FLOAT_EQ(w.y, 0.5f);
  EXPECT_FLOAT_EQ(w.z, 1.0f);
  const BakeVec3 b = InterpolateBarycentric(p, q, r, 0.25f, 0.5f);  // weights 0.25, 0.25, 0.5
  EXPECT_FLOAT_EQ(b.x, 0.25f);
  EXPECT_FLOAT_EQ(b.y, 0.5f);
  EXPECT_FLOAT_EQ(b.z, 2.0f);
  const BakeUv uv = InterpolateBarycentricUv(BakeUv{0, 0}, BakeUv{1, 0}, BakeUv{0, 1}, 0.3f, 0.6f);
  EXPECT_FLOAT_EQ(uv.u, 0.3f);
  EXPECT_FLOAT_EQ(uv.v, 0.6f);
}

TEST(BakeRaster, NormalizeOrXFallsBackOnlyForZeroLength) {
  struct Case {
    BakeVec3 in, out;
  };
  const Case cases[] = {
      {{0, 0, 0}, {1, 0, 0}},
      {{0, 0, 1e-30f}, {0, 0, 1}},
      {{3, 0, -4}, {0.6f, 0, -0.8f}},
      {{0, -1e-40f, 0}, {0, -1, 0}},  // subnormal
  };
  for (const Case& c : cases) {
    BakeVec3 v = c.in;
    NormalizeOrX(v);
    EXPECT_FLOAT_EQ(v.x, c.out.x);
    EXPECT_FLOAT_EQ(v.y, c.out.y);
    EXPECT_FLOAT_EQ(v.z, c.out.z);
  }
}

// A 4 x 4 RGB image whose pixel (i, j) is (10 i + j, 100 + i, 200 + j).
std::vector<unsigned char> TestImage(int width, int height) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      unsigned char* p = &pixels[(static_cast<size_t>(j) * width + i) * 3];
      p[0] = static_cast<unsigned char>(10 * i + j);
      p[1] = static_cast<unsigned char>(100 + i);
      p[2] = static_cast<unsigned char>(200 + j);
    }
  }
  return pixels;
}

TEST(BakeRaster, BilinearSampleReadsIntegerPositions) {
  const std::vector<unsigned char> image = TestImage(4, 4);
  struct Case {
    float u, v;
    float expected[3];
  };
  const Case cases[] = {
      {0.0f, 0.5f, {2, 100, 202}},        // column 0: the pixel (0, 2) itself
      {0.5f, 0.5f, {22, 102, 202}},       // both fractions 0: pixel (2, 2)
      {0.625f, 0.5f, {27, 102.5f, 202}},  // the mean of (2, 2) and (3, 2)
      {0.625f, 0.625f, {27.5f, 102.5f, 202.5f}},
      {0.99f, 0.3f, {31, 103, 201}},  // last column: pixel (3, 1)
      {1.5f, -2.0f, {30, 103, 200}},  // beyond the image: its nearest border pixel
  };
  for (const Case& c : cases) {
    float out[3];
    SampleTextureBilinear(c.u, c.v, image.data(), 4, 4, 3, out);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(out[k], c.expected[k]) << c.u << ", " << c.v;
  }
}

TEST(BakeRaster, ReferenceTriangleCarriesCornersNormalsColoursAndUvs) {
  QvModelDesc desc;
  desc.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  desc.texCoords = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}};
  desc.triangles = {{{0, 1, 2}, {0, 1, 2}, ""}, {{1, 3, 2}, {-1, -1, -1}, ""}};
  std::unique_ptr<QvObjModel, void (*)(QvObjModel*)> model(QvMakeModel(desc), QvObjModel::Delete);
  model->hasColours = 1;
  model->colours.assign(3 * (model->vertexCount + 1), 0);
  // Corner 2 is the third vertex, 1-based number 3.
  for (int k = 0; k < 3; ++k) model->colours[3 * 3 + k] = static_cast<unsigned char>(50 + k);

  const BakeTriangle t = GetReferenceTriangle(*model, 0);
  EXPECT_EQ(t.position[1].x, 1.0f);
  EXPECT_EQ(t.position[2].y, 1.0f);
  EXPECT_NEAR(t.normal[0].z, 1.0f, 1e-6f);
  EXPECT_EQ(t.uv[1].u, 0.3f);
  EXPECT_EQ(t.uv[2].v, 0.6f);
  EXPECT_EQ(t.colour[2].r, 50.0f);
  EXPECT_EQ(t.colour[2].b, 52.0f);

  model->texCoordCount = 0;  // a reference without texture coordinates
  model->texCoords.clear();
  const BakeTriangle bare = GetReferenceTriangle(*model, 1);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(bare.uv[k].u, 0.0f);
    EXPECT_EQ(bare.uv[k].v, 0.0f);
  }
  const BakeTriangle outside = GetReferenceTriangle(*model, 5);
  EXPECT_EQ(outside.position[1].x, 0.0f);
}

TEST(BakeRaster, ReferenceNormalsAreThoseOfTheReferenceTriangle) {
  std::unique_ptr<QvObjModel, void (*)(QvObjModel*)> model(QvMakeBumpySphere(1),
                                                           QvObjModel::Delete);
  QvObjModel::VertexNormals(model.get());
  model->triangles[3].normalIndices[1] = 100000;  // a bad index reads as 0
  for (int i : {-1, 0, 3, 7, 79, 80, 1000}) {
    const BakeTriangle t = GetReferenceTriangle(*model, i);
    BakeVec3 normals[3];
    GetReferenceNormals(*model, i, normals);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(normals[k].x, t.normal[k].x) << i;
      EXPECT_EQ(normals[k].y, t.normal[k].y) << i;
      EXPECT_EQ(normals[k].z, t.normal[k].z) << i;
    }
  }
}

}  // namespace
