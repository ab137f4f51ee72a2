#include "geometry/QvConformer.h"

#include <algorithm>
#include <cmath>

#include "geometry/QvGeomTriangle.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvThreadPool.h"

namespace {

// Leaf size and depth of the conform index: small leaves suit point queries.
constexpr int kIndexLeafTriangles = 16;
constexpr float kIndexDepthScale = 1.0f / 4096.0f;

bool CornersValid(const QvObjModel* model, const QvObjTriangle& tri) {
  for (int k = 0; k < 3; ++k) {
    const int v = tri.vertexIndices[k];
    if (v < 1 || static_cast<size_t>(v) > model->vertexCount ||
        3 * static_cast<size_t>(v) + 2 >= model->vertices.size())
      return false;
  }
  return true;
}

const float* Corner(const QvObjModel* model, const QvObjTriangle& tri, int k) {
  return model->vertices.data() + 3 * static_cast<size_t>(tri.vertexIndices[k]);
}

}  // namespace

void QvConformNormal(const QvObjModel* model, int triangle, float* n) {
  const QvObjTriangle& tri = model->triangles[static_cast<size_t>(triangle)];
  const size_t f = static_cast<size_t>(tri.facetNormalIndex);
  if (!model->facetNormals.empty() && f >= 1 && 3 * f + 2 < model->facetNormals.size()) {
    const float* src = model->facetNormals.data() + 3 * f;
    n[0] = src[0];
    n[1] = src[1];
    n[2] = src[2];
    return;
  }
  const float* a = Corner(model, tri, 0);
  const float* b = Corner(model, tri, 1);
  const float* c = Corner(model, tri, 2);
  const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  n[0] = e1[1] * e2[2] - e1[2] * e2[1];
  n[1] = e1[2] * e2[0] - e1[0] * e2[2];
  n[2] = e1[0] * e2[1] - e1[1] * e2[0];
  const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (len > 0.0f) {
    n[0] /= len;
    n[1] /= len;
    n[2] /= len;
  }
}

namespace {

// Nearest point of one triangle, folded into the best so far with the
// lower-triangle rule for ties.
void Consider(const QvObjModel* model, int triangle, const float* p, QvNearestPoint& best) {
  const QvObjTriangle& tri = model->triangles[static_cast<size_t>(triangle)];
  const float* a = Corner(model, tri, 0);
  const float* b = Corner(model, tri, 1);
  const float* c = Corner(model, tri, 2);
  const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  double q[3];
  const double d2 = QvGeom::TriangleClosestPointExact(a, e1, e2, p, q);
  if (d2 < best.distance2 ||
      (d2 == best.distance2 && best.triangle >= 0 && triangle < best.triangle)) {
    best.distance2 = d2;
    best.triangle = triangle;
    best.point[0] = q[0];
    best.point[1] = q[1];
    best.point[2] = q[2];
  }
}

bool Better(const QvNearestPoint& a, const QvNearestPoint& b) {
  if (a.triangle < 0) return false;
  if (b.triangle < 0) return true;
  return a.distance2 < b.distance2 || (a.distance2 == b.distance2 && a.triangle < b.triangle);
}

}  // namespace

int QvConformUsable(const QvObjModel* model, int triangle) {
  if (triangle < 0 || static_cast<unsigned>(triangle) >= model->triangleCount) return 0;
  if (!CornersValid(model, model->triangles[static_cast<size_t>(triangle)])) return 0;
  float n[3];
  QvConformNormal(model, triangle, n);
  const float len2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  return std::isfinite(len2) && len2 > 0.0f ? 1 : 0;
}

// ---- index ---------------------------------------------------------------------

QvConformIndex::QvConformIndex(const QvObjModel* model) : m_model(model) {}

QvConformIndex::~QvConformIndex() = default;

bool QvConformIndex::Build(QvThreadPool* pool, QvProgressSink* report) {
  m_built = false;
  m_octree.reset();
  m_visibility.clear();
  m_triangleCount = m_model->triangleCount;
  m_vertexCount = m_model->vertexCount;
  m_trianglesData = m_model->triangles.data();
  m_verticesData = m_model->vertices.data();
  for (const QvObjGroup* g = m_model->groups; g; g = g->next)
    m_visibility.emplace_back(g, g->visible);

  std::vector<unsigned char> mask(m_model->triangleCount, 0);
  float extent = 0.0f;
  for (const QvObjGroup* g = m_model->groups; g; g = g->next) {
    if (!g->visible) continue;
    for (int t : g->triangles) {
      if (!QvConformUsable(m_model, t)) continue;
      mask[static_cast<size_t>(t)] = 1;
      const QvObjTriangle& tri = m_model->triangles[static_cast<size_t>(t)];
      for (int k = 0; k < 3; ++k) {
        const float* v = Corner(m_model, tri, k);
        extent = std::max({extent, std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
      }
    }
  }
  // The root covers every indexed triangle, so each lies in some leaf.
  const float halfWidth = extent * 1.001f + 1e-6f;
  if (!std::isfinite(halfWidth)) return false;
  m_octree = std::make_unique<QvOctree>(m_model, mask.data());
  const bool ok = m_octree->Build(report, m_model->triangleCount, halfWidth, kIndexLeafTriangles,
                                  halfWidth * kIndexDepthScale, pool);
  m_built = ok;
  return ok;
}

bool QvConformIndex::SameVisibility() const {
  if (m_model->triangleCount != m_triangleCount || m_model->vertexCount != m_vertexCount ||
      m_model->triangles.data() != m_trianglesData || m_model->vertices.data() != m_verticesData)
    return false;
  size_t k = 0;
  for (const QvObjGroup* g = m_model->groups; g; g = g->next, ++k) {
    if (k >= m_visibility.size() || m_visibility[k].first != g ||
        m_visibility[k].second != g->visible)
      return false;
  }
  return k == m_visibility.size();
}

QvNearestPoint QvConformIndex::Nearest(const float* p, double bound2) const {
  if (!m_octree) {
    QvNearestPoint none;
    none.distance2 = bound2;
    return none;
  }
  return m_octree->NearestPoint(p, bound2);
}

// ---- job -----------------------------------------------------------------------

QvConformJob::QvConformJob(const QvObjModel* model_, const QvConformCacheEntry* cache_, int count_,
                           const QvConformIndex* index, QvThreadPool* pool)
    : model(model_),
      cache(cache_),
      count(QvThreadPool::ClampThreadCount(count_)),
      m_index(index),
      m_pool(pool ? pool : &QvThreadPool::Shared()) {}

QvNearestPoint QvConformJob::Scan(const float* p) {
  // The visible triangles in group-list order, dealt out by position so
  // that every share gets a like amount whatever the group sizes.
  std::vector<const QvObjGroup*> groups;
  for (const QvObjGroup* g = model->groups; g; g = g->next)
    if (g->visible && !g->triangles.empty()) groups.push_back(g);
  std::vector<QvNearestPoint> shares(static_cast<size_t>(count));
  for (QvNearestPoint& s : shares) s.distance2 = kNoPointDistance2;
  std::string error;
  const bool ok = m_pool->Run(
      count,
      [&](int share) {
        QvNearestPoint& best = shares[static_cast<size_t>(share)];
        size_t position = 0;
        for (const QvObjGroup* g : groups) {
          const size_t n = g->triangles.size();
          // First position of this share within the group.
          size_t k = (static_cast<size_t>(share) + static_cast<size_t>(count) -
                      position % static_cast<size_t>(count)) %
                     static_cast<size_t>(count);
          for (; k < n; k += static_cast<size_t>(count)) {
            const int t = g->triangles[k];
            if (QvConformUsable(model, t)) Consider(model, t, p, best);
          }
          position += n;
        }
      },
      &error);
  if (!ok) m_error = "conform workers failed: " + error;
  QvNearestPoint result;
  result.distance2 = kNoPointDistance2;
  for (const QvNearestPoint& s : shares)
    if (Better(s, result)) result = s;
  return result;
}

QvNearestPoint QvConformJob::Nearest(const float* p) {
  if (m_index && m_index->Model() == model && m_index->IsCurrent())
    return m_index->Nearest(p, kNoPointDistance2);
  return Scan(p);
}

void QvConformJob::WriteResult(const QvVertex& vertex, const QvNearestPoint& r,
                               QvVertex* out) const {
  if (r.triangle < 0) {
    out->x = vertex.x;
    out->y = vertex.y;
    out->z = vertex.z;
    out->nx = vertex.nx;
    out->ny = vertex.ny;
    out->nz = vertex.nz;
    return;
  }
  out->x = static_cast<float>(r.point[0]);
  out->y = static_cast<float>(r.point[1]);
  out->z = static_cast<float>(r.point[2]);
  float n[3];
  QvConformNormal(model, r.triangle, n);
  out->nx = n[0];
  out->ny = n[1];
  out->nz = n[2];
}

int QvConformJob::ConformVertex(QvVertex vertex, QvVertex* out) {
  m_error.clear();
  const float p[3] = {vertex.x, vertex.y, vertex.z};
  const QvNearestPoint r = Nearest(p);
  WriteResult(vertex, r, out);
  if (r.triangle >= 0) lastDistance = static_cast<int>(r.distance2);
  return r.triangle;
}

void QvConformJob::ConformVertices(const std::vector<QvVertex>& inputs,
                                   std::vector<QvVertex>& outputs, std::vector<int>& triangles) {
  m_error.clear();
  const size_t n = inputs.size();
  outputs = inputs;
  triangles.assign(n, -1);
  std::vector<double> distances(n, 0.0);
  const bool useIndex = m_index && m_index->Model() == model && m_index->IsCurrent();
  if (!useIndex) {
    // Each point is a parallel scan of its own.
    for (size_t i = 0; i < n; ++i) {
      const float p[3] = {inputs[i].x, inputs[i].y, inputs[i].z};
      const QvNearestPoint r = Scan(p);
      WriteResult(inputs[i], r, &outputs[i]);
      triangles[i] = r.triangle;
      distances[i] = r.distance2;
    }
  } else {
    const int chunks = static_cast<int>(std::min<size_t>(n / 64 + 1, 1024));
    std::string error;
    if (!m_pool->Run(
            chunks,
            [&](int chunk) {
              const size_t b = n * static_cast<size_t>(chunk) / static_cast<size_t>(chunks);
              const size_t e = n * static_cast<size_t>(chunk + 1) / static_cast<size_t>(chunks);
              for (size_t i = b; i < e; ++i) {
                const float p[3] = {inputs[i].x, inputs[i].y, inputs[i].z};
                const QvNearestPoint r = m_index->Nearest(p, kNoPointDistance2);
                WriteResult(inputs[i], r, &outputs[i]);
                triangles[i] = r.triangle;
                distances[i] = r.distance2;
              }
            },
            &error))
      m_error = "conform workers failed: " + error;
  }
  for (size_t i = n; i-- > 0;) {
    if (triangles[i] >= 0) {
      lastDistance = static_cast<int>(distances[i]);
      break;
    }
  }
}
