// Rasterising cage triangles in a map's texture space and evaluating their
// corner data at a texel: an integer scanline walk, barycentric coordinates,
// interpolation, normalisation, the reference triangle behind a hit and the
// bilinear texture sample of colour maps. Pure functions of their arguments
// (the model and the pixels are only read): workers call them concurrently.
//
// Texture space of a W x H map: a corner (u, v) sits at the pixel position
// x = u (W - 1), y = v (H - 1), and texel (x, y) is that integer position
// itself, so u = 0 and u = 1 fall on the first and last column. Rows grow
// with v.
#pragma once

#include <cmath>

#include "extensions/bake/BakeTriangle.h"

struct QvObjModel;

// One triangle edge as the scanline walk steps it, nine ints.
struct RasterEdge {
  int topCorner = 0;     // corner (0, 1 or 2) with the smaller v
  int bottomCorner = 0;  // the other corner
  int topRow = 0;
  int bottomRow = 0;
  int column = 0;  // the edge's column on the current row
  int bottomColumn = 0;
  int error = 0;  // stepping error term
  int columnDelta = 0;
  int rowDelta = 0;
};

// Columns of one row; empty when start > end.
struct RasterSpan {
  int start = 0;
  int end = 0;
};

// The edge from corner a to corner b. Rows and columns are the integer part
// of the pixel position + 0.5; a position beyond +-2^24 texels counts as
// that far, and a position that is not a number as 0.
RasterEdge RasterSetupEdge(const BakeTriangle& triangle, int a, int b, int width, int height);

// The three edges, the first holding the smallest top row: the walk starts
// at edges[0].topRow and ends at RasterLastRow(edges).
void RasterSetupTriangle(const BakeTriangle& triangle, int width, int height, RasterEdge edges[3]);
int RasterLastRow(const RasterEdge edges[3]);

// The columns covered on this row, taken before the step, then every edge
// active on the row advances to the next one. Every row from the first to
// the last must be stepped in turn, rows outside the map included.
RasterSpan RasterStepRow(RasterEdge edges[3], int row);

// Visits every texel (x, y) of the map that the walk covers, row by row and
// each span from start to end. Rows past the map's last are not walked:
// nothing after them lands on the map.
template <class Visit>
void RasterVisitTexels(const BakeTriangle& triangle, int width, int height, Visit&& visit) {
  RasterEdge edges[3];
  RasterSetupTriangle(triangle, width, height, edges);
  int last = RasterLastRow(edges);
  if (last > height - 1) last = height - 1;
  for (int y = edges[0].topRow; y <= last; ++y) {
    const RasterSpan span = RasterStepRow(edges, y);
    if (y < 0) continue;
    const int start = span.start < 0 ? 0 : span.start;
    const int end = span.end > width - 1 ? width - 1 : span.end;
    for (int x = start; x <= end; ++x) visit(x, y);
  }
}

// The corners' pixel positions x_k = u_k (W - 1), y_k = v_k (H - 1).
inline void RasterPixelCorners(const BakeTriangle& triangle, int width, int height, float x[3],
                               float y[3]) {
  const float w = static_cast<float>(width - 1), h = static_cast<float>(height - 1);
  for (int k = 0; k < 3; ++k) {
    x[k] = triangle.uv[k].u * w;
    y[k] = triangle.uv[k].v * h;
  }
}

// Twice the signed area of the pixel triangle; a triangle whose magnitude is
// below 1e-12 is not rasterised.
inline float RasterDoubledArea(const float x[3], const float y[3]) {
  return (y[2] - y[0]) * (x[1] - x[0]) - (y[1] - y[0]) * (x[2] - x[0]);
}

// Barycentric coordinates of (px, py) in the pixel triangle with doubled
// area a; they sum to 1 whatever the winding.
inline void RasterBarycentric(const float x[3], const float y[3], float a, float px, float py,
                              float b[3]) {
  b[0] = ((x[1] - px) * (y[2] - py) - (y[1] - py) * (x[2] - px)) / a;
  b[1] = ((y[0] - py) * (x[2] - px) - (x[0] - px) * (y[2] - py)) / a;
  b[2] = ((x[0] - px) * (y[1] - py) - (y[0] - py) * (x[1] - px)) / a;
}

// Inside or on the triangle: every coordinate in [0, 1].
inline bool RasterInside(const float b[3]) {
  return b[0] >= 0.0f && b[0] <= 1.0f && b[1] >= 0.0f && b[1] <= 1.0f && b[2] >= 0.0f &&
         b[2] <= 1.0f;
}

// wp P + wq Q + wr R.
inline BakeVec3 InterpolateWeighted(const BakeVec3& p, const BakeVec3& q, const BakeVec3& r,
                                    float wp, float wq, float wr) {
  BakeVec3 out;
  out.x = p.x * wp + q.x * wq + r.x * wr;
  out.y = p.y * wp + q.y * wq + r.y * wr;
  out.z = p.z * wp + q.z * wq + r.z * wr;
  return out;
}

// (1 - u - v) P + u Q + v R.
inline BakeVec3 InterpolateBarycentric(const BakeVec3& p, const BakeVec3& q, const BakeVec3& r,
                                       float u, float v) {
  return InterpolateWeighted(p, q, r, 1.0f - u - v, u, v);
}

inline BakeUv InterpolateBarycentricUv(const BakeUv& p, const BakeUv& q, const BakeUv& r, float u,
                                       float v) {
  const float w = 1.0f - u - v;
  BakeUv out;
  out.u = p.u * w + q.u * u + r.u * v;
  out.v = p.v * w + q.v * u + r.v * v;
  return out;
}

// Divides by the length in place; only a length of exactly 0 gives (1, 0, 0).
// The length is taken in double so that tiny vectors (1e-30) still
// normalise instead of underflowing to zero.
inline void NormalizeOrX(BakeVec3& v) {
  const double x = v.x, y = v.y, z = v.z;
  const double length = std::sqrt(x * x + y * y + z * z);
  if (length == 0.0) {
    v.x = 1.0f;
    v.y = 0.0f;
    v.z = 0.0f;
    return;
  }
  v.x = static_cast<float>(x / length);
  v.y = static_cast<float>(y / length);
  v.z = static_cast<float>(z / length);
}

// The reference triangle with that index: corner positions and normals,
// vertex colours (0 to 255) when the model has them (else left 0), texture
// coordinates when it has them (else (0, 0)). An index outside the model, or
// a corner index outside its array, leaves those entries 0.
BakeTriangle GetReferenceTriangle(const QvObjModel& model, int index);
// Only the corner normals of that triangle, as GetReferenceTriangle gives
// them: what a hit needs when no colour is baked.
void GetReferenceNormals(const QvObjModel& model, int index, BakeVec3 normals[3]);

// n float channels (0 to 255) of an 8-bit image at (u, v): pixels row by row,
// n bytes each, pixel (i, j) at the integer position i = floor(W u),
// j = floor(H v). Inside the image's border rows and columns the four
// pixels around are blended; on them the pixel itself is taken. Callers pass
// u and v in [0, 1); a position outside the image reads its nearest border
// pixel.
void SampleTextureBilinear(float u, float v, const unsigned char* pixels, int width, int height,
                           int channels, float* out);
