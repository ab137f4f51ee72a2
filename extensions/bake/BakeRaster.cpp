/*
 * Turns a triangle's texture coordinates into integer edges, walks them row by row, and fetches
 * the model and texture data needed at a texel. Edge setup rounds the corners to texels and orders
 * the edges; each row step then reports a column span and advances the edges in place. The edges
 * therefore carry the walk's state, and rows must be stepped in order from the first edge's top
 * row. The model and texture readers keep no state and replace missing data with zeros.
 */
#include "extensions/bake/BakeRaster.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "geometry/QvObjModel.h"

namespace {

// Walks stay bounded for absurd texture coordinates: no row or column lies
// further out than this many texels.
constexpr float kRasterLimit = 16777216.0f;

// The integer part of position + 0.5.
int RasterRound(float position) {
  float value = position + 0.5f;
  // Only a NaN differs from itself. It has to go before the clamp, whose comparisons would turn it
  // into the limit instead of 0.
  if (value != value) value = 0.0f;
  // Clamping comes before the cast because converting a float outside the range of int is
  // undefined.
  value = std::max(-kRasterLimit, std::min(kRasterLimit, value));
  return static_cast<int>(value);
}

// Copies entry `index` (1-based, `width` floats each) of a model array, when
// the array holds it.
template <typename T>
bool ReadEntry(const std::vector<T>& array, int index, int width, float* out) {
  // Entry 1 of width 3 is floats 3 to 5, so the array carries a slot for index 0, which is read
  // like any other.
  if (index < 0) return false;
  const size_t first = static_cast<size_t>(index) * static_cast<size_t>(width);
  if (first + width > array.size()) return false;
  for (int k = 0; k < width; ++k) out[k] = static_cast<float>(array[first + k]);
  return true;
}

}  // namespace

RasterEdge RasterSetupEdge(const BakeTriangle& triangle, int a, int b, int width, int height) {
  RasterEdge edge;
  // For equal v the first corner is the top.
  if (!(triangle.uv[b].v < triangle.uv[a].v)) {
    edge.topCorner = a;
    edge.bottomCorner = b;
  } else {
    edge.topCorner = b;
    edge.bottomCorner = a;
  }
  const float w = static_cast<float>(width - 1), h = static_cast<float>(height - 1);
  const BakeUv& top = triangle.uv[edge.topCorner];
  const BakeUv& bottom = triangle.uv[edge.bottomCorner];
  edge.topRow = RasterRound(h * top.v);
  edge.bottomRow = RasterRound(h * bottom.v);
  edge.column = RasterRound(w * top.u);
  edge.bottomColumn = RasterRound(w * bottom.u);
  edge.rowDelta = edge.bottomRow - edge.topRow;
  // Starting at the full row delta makes the walk round up. With 3 rows and 2 columns, the error
  // goes 3, then 5 reduced to 2, then 4 reduced to 1, then 3, giving columns 0, 1, 2, 2.
  edge.error = edge.rowDelta;
  edge.columnDelta = edge.bottomColumn - edge.column;
  return edge;
}

void RasterSetupTriangle(const BakeTriangle& triangle, int width, int height, RasterEdge edges[3]) {
  edges[0] = RasterSetupEdge(triangle, 0, 1, width, height);
  edges[1] = RasterSetupEdge(triangle, 0, 2, width, height);
  edges[2] = RasterSetupEdge(triangle, 1, 2, width, height);
  // Two exchanges bring the smallest top row to the front; the other two edges may remain
  // unordered, which the walk allows since it tests each edge's own rows.
  if (edges[2].topRow < edges[1].topRow) std::swap(edges[1], edges[2]);
  if (edges[1].topRow < edges[0].topRow) std::swap(edges[0], edges[1]);
}

int RasterLastRow(const RasterEdge edges[3]) {
  return std::max(edges[0].bottomRow, std::max(edges[1].bottomRow, edges[2].bottomRow));
}

// An edge stands on row (top row + k) at column top + ceil(k dc / dr): the
// error term carries the remainder of k dc over dr from row to row.
RasterSpan RasterStepRow(RasterEdge edges[3], int row) {
  RasterSpan span;
  // A row that no edge reaches keeps these values, so start exceeds end and the span is empty.
  span.start = 32767;
  span.end = 0;
  for (int e = 0; e < 3; ++e) {
    RasterEdge& edge = edges[e];
    if (row < edge.topRow || row > edge.bottomRow) continue;
    span.start = std::min(span.start, edge.column);
    span.end = std::max(span.end, edge.column);
    edge.error += edge.columnDelta;
    // A flat edge gives only its top corner's column. It must skip the loops below, which change
    // the error by the row delta and would never end with 0.
    if (edge.rowDelta == 0) continue;
    // Both branches bring the error back to 1..rowDelta. For 3 rows and -2 columns it goes 3, 1,
    // then -1 raised to 2, then 0 raised to 3, giving columns 0, 0, -1, -2.
    if (edge.columnDelta < 0) {
      while (edge.error <= 0) {
        --edge.column;
        edge.error += edge.rowDelta;
      }
    } else {
      while (edge.error > edge.rowDelta) {
        ++edge.column;
        edge.error -= edge.rowDelta;
      }
    }
  }
  return span;
}

// The triangle index counts from 0, unlike the corner indices. Each attribute is read on its own,
// so a bad normal index still leaves the position filled; colours go by the vertex index.
BakeTriangle GetReferenceTriangle(const QvObjModel& model, int index) {
  BakeTriangle out;
  if (index < 0 || static_cast<size_t>(index) >= model.triangles.size()) return out;
  const QvObjTriangle& triangle = model.triangles[index];
  const bool hasTexCoords = model.texCoordCount > 0;
  for (int k = 0; k < 3; ++k) {
    float p[3];
    if (ReadEntry(model.vertices, triangle.vertexIndices[k], 3, p))
      out.position[k] = BakeVec3{p[0], p[1], p[2]};
    if (ReadEntry(model.normals, triangle.normalIndices[k], 3, p))
      out.normal[k] = BakeVec3{p[0], p[1], p[2]};
    if (model.hasColours && ReadEntry(model.colours, triangle.vertexIndices[k], 3, p))
      out.colour[k] = BakeColour{p[0], p[1], p[2]};
    if (hasTexCoords && ReadEntry(model.texCoords, triangle.texCoordIndices[k], 2, p))
      out.uv[k] = BakeUv{p[0], p[1]};
  }
  return out;
}

void GetReferenceNormals(const QvObjModel& model, int index, BakeVec3 normals[3]) {
  // Clearing first means that a bad triangle or corner index leaves zeros, not the caller's old
  // values.
  for (int k = 0; k < 3; ++k) normals[k] = BakeVec3();
  if (index < 0 || static_cast<size_t>(index) >= model.triangles.size()) return;
  const QvObjTriangle& triangle = model.triangles[index];
  for (int k = 0; k < 3; ++k) {
    float p[3];
    if (ReadEntry(model.normals, triangle.normalIndices[k], 3, p))
      normals[k] = BakeVec3{p[0], p[1], p[2]};
  }
}

void SampleTextureBilinear(float u, float v, const unsigned char* pixels, int width, int height,
                           int channels, float* out) {
  if (!pixels || width <= 0 || height <= 0) {
    for (int c = 0; c < channels; ++c) out[c] = 0.0f;
    return;
  }
  // The scale is the full width, not width - 1: in a 4 pixel row, u = 0.4 gives 1.6, which blends
  // 0.4 of pixel 1 with 0.6 of pixel 2.
  const float fx = static_cast<float>(width) * u;
  const float fy = static_cast<float>(height) * v;
  const float floorX = std::floor(fx), floorY = std::floor(fy);
  auto at = [&](int i, int j, int c) {
    const size_t pixel = static_cast<size_t>(i) + static_cast<size_t>(width) * j;
    return static_cast<float>(pixels[pixel * channels + c]);
  };
  // The strict upper bounds keep i + 1 and j + 1 within the image, so the blend needs no clamping
  // of its own.
  if (floorX > 0.0f && floorX < static_cast<float>(width - 1) && floorY > 0.0f &&
      floorY < static_cast<float>(height - 1)) {
    const int i = static_cast<int>(floorX), j = static_cast<int>(floorY);
    const float ax = fx - floorX, ay = fy - floorY;
    for (int c = 0; c < channels; ++c) {
      out[c] = (1.0f - ay) * (ax * at(i + 1, j, c) + (1.0f - ax) * at(i, j, c)) +
               ay * ((1.0f - ax) * at(i, j + 1, c) + ax * at(i + 1, j + 1, c));
    }
    return;
  }
  // The border rows and columns (and anything beyond them) read one pixel.
  auto clampIndex = [](float f, int size) {
    // Written as a negation so that NaN also lands on 0; comparing as floats keeps huge values
    // away from the cast.
    if (!(f > 0.0f)) return 0;
    if (f > static_cast<float>(size - 1)) return size - 1;
    return static_cast<int>(f);
  };
  const int i = clampIndex(floorX, width), j = clampIndex(floorY, height);
  for (int c = 0; c < channels; ++c) out[c] = at(i, j, c);
}
