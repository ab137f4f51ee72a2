// Turning a freshly read reference into one the program works with: unit
// size around the origin, facet and smooth vertex normals, reversed winding.
#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/QvLargeArrays.h"
#include "geometry/QvObjModel.h"

namespace {

// Normalises v in place; a zero vector stays zero rather than becoming NaN,
// which would poison every sum and ray test it later enters.
void NormaliseOrZero(float* v) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > 0.0f && std::isfinite(length)) {
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
  } else {
    v[0] = v[1] = v[2] = 0.0f;
  }
}

void FacetNormal(const float* vertices, const int* corners, float* out) {
  const float* p0 = vertices + 3 * static_cast<size_t>(corners[0]);
  const float* p1 = vertices + 3 * static_cast<size_t>(corners[1]);
  const float* p2 = vertices + 3 * static_cast<size_t>(corners[2]);
  const float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const float b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
  NormaliseOrZero(out);
}

// Sums the facet normals around every vertex. A vertex's sum runs over its
// triangles from the highest number down (and within one triangle from the
// last corner naming it to the first), so the corners are visited in exactly
// that order and each adds straight into its vertex's sum: the result is
// bit for bit that of walking a list per vertex, without building the lists.
void BuildVertexNormals(QvObjModel* model, bool compact) {
  const size_t vertexCount = model->vertexCount;
  std::vector<float>().swap(model->normals);
  model->normalCount = 0;
  std::vector<float> sums;
  QvLargeArrays::Assign(sums, 3 * (vertexCount + 1), 0.0f);
  const float* facets = model->facetNormals.data();
  for (uint32_t i = model->triangleCount; i-- > 0;) {
    const QvObjTriangle& tri = model->triangles[i];
    const float* n = facets + 3 * static_cast<size_t>(tri.facetNormalIndex);
    for (int c = 2; c >= 0; --c) {
      float* sum = &sums[3 * static_cast<size_t>(tri.vertexIndices[c])];
      sum[0] += n[0];
      sum[1] += n[1];
      sum[2] += n[2];
    }
  }

  if (!compact) {
    for (size_t k = 1; k <= vertexCount; ++k) NormaliseOrZero(&sums[3 * k]);
    for (uint32_t i = 0; i < model->triangleCount; ++i) {
      QvObjTriangle& tri = model->triangles[i];
      for (int c = 0; c < 3; ++c) tri.normalIndices[c] = tri.vertexIndices[c];
    }
    model->normals.swap(sums);
    model->normalCount = static_cast<uint32_t>(vertexCount);
    return;
  }

  // Compact: number the used vertices 1, 2, ... in vertex order.
  std::vector<int> number;
  QvLargeArrays::Assign(number, vertexCount + 1, 0);
  for (uint32_t i = 0; i < model->triangleCount; ++i) {
    for (int c = 0; c < 3; ++c) number[model->triangles[i].vertexIndices[c]] = 1;
  }
  uint32_t used = 0;
  for (size_t k = 1; k <= vertexCount; ++k) {
    if (!number[k]) continue;
    number[k] = static_cast<int>(++used);
    float* out = &sums[3 * static_cast<size_t>(used)];
    const float* in = &sums[3 * k];
    out[0] = in[0];  // used <= k, so the move never overwrites a later sum
    out[1] = in[1];
    out[2] = in[2];
    NormaliseOrZero(out);
  }
  for (uint32_t i = 0; i < model->triangleCount; ++i) {
    QvObjTriangle& tri = model->triangles[i];
    for (int c = 0; c < 3; ++c) tri.normalIndices[c] = number[tri.vertexIndices[c]];
  }
  sums.resize(3 * (static_cast<size_t>(used) + 1));
  sums.shrink_to_fit();
  model->normals.swap(sums);
  model->normalCount = used;
}

}  // namespace

float QvObjModel::Unitize(QvObjModel* model, float* centre) {
  centre[0] = centre[1] = centre[2] = 0.0f;
  if (model->vertexCount == 0) return 1.0f;
  float* v = model->vertices.data();
  const size_t end = 3 * (static_cast<size_t>(model->vertexCount) + 1);
  float lo[3], hi[3];
  for (int a = 0; a < 3; ++a) lo[a] = hi[a] = v[3 + a];
  for (size_t i = 3; i < end; i += 3) {
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], v[i + a]);
      hi[a] = std::max(hi[a], v[i + a]);
    }
  }
  for (int a = 0; a < 3; ++a) centre[a] = (lo[a] + hi[a]) / 2.0f;
  // After the move the box runs from lo - centre to hi - centre on each axis,
  // so the second pass over the vertices can be computed instead of walked.
  float extent = 0.0f;
  for (int a = 0; a < 3; ++a) {
    extent = std::max(extent, std::fabs(lo[a] - centre[a]) + std::fabs(hi[a] - centre[a]));
  }
  // A model collapsed to one point keeps its size instead of dividing by 0.
  const float scale = extent > 0.0f && std::isfinite(extent) ? 2.0f / extent : 1.0f;
  for (size_t i = 3; i < end; i += 3) {
    for (int a = 0; a < 3; ++a) v[i + a] = (v[i + a] - centre[a]) * scale;
  }
  return scale;
}

void QvObjModel::FacetNormals(QvObjModel* model) {
  const bool polygonModel = model->type == 2;
  const uint32_t count = polygonModel ? model->polygonCount : model->triangleCount;
  std::vector<float>().swap(model->facetNormals);
  model->facetNormalCount = 0;
  std::vector<float> normals;
  QvLargeArrays::Assign(normals, (static_cast<size_t>(count) + 1) * 3, 0.0f);
  const float* vertices = model->vertices.data();
  for (uint32_t i = 0; i < count; ++i) {
    float* out = &normals[3 * (static_cast<size_t>(i) + 1)];
    if (polygonModel) {
      QvObjPolygon& poly = model->polygons[i];
      poly.facetNormalIndex = static_cast<int>(i) + 1;
      if (poly.cornerCount >= 3) FacetNormal(vertices, poly.vertexIndices, out);
    } else {
      QvObjTriangle& tri = model->triangles[i];
      tri.facetNormalIndex = static_cast<int>(i) + 1;
      FacetNormal(vertices, tri.vertexIndices, out);
    }
  }
  model->facetNormals.swap(normals);
  model->facetNormalCount = count;
}

void QvObjModel::VertexNormals(QvObjModel* model) { BuildVertexNormals(model, false); }

void QvObjModel::VertexNormalsCompact(QvObjModel* model) { BuildVertexNormals(model, true); }

void QvObjModel::ReverseWinding(QvObjModel* model) {
  for (uint32_t i = 0; i < model->triangleCount; ++i) {
    QvObjTriangle& tri = model->triangles[i];
    std::swap(tri.vertexIndices[0], tri.vertexIndices[2]);
    if (model->normalCount != 0) std::swap(tri.normalIndices[0], tri.normalIndices[2]);
    if (model->texCoordCount != 0) std::swap(tri.texCoordIndices[0], tri.texCoordIndices[2]);
  }
  const size_t facetEnd = 3 * (static_cast<size_t>(model->facetNormalCount) + 1);
  for (size_t i = 3; i < facetEnd && i < model->facetNormals.size(); ++i) {
    model->facetNormals[i] = -model->facetNormals[i];
  }
  const size_t normalEnd = 3 * (static_cast<size_t>(model->normalCount) + 1);
  for (size_t i = 3; i < normalEnd && i < model->normals.size(); ++i) {
    model->normals[i] = -model->normals[i];
  }
}
