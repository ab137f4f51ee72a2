#include "geometry/QvConformCache.h"

#include <vector>

#include "geometry/QvGeom.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvThreadPool.h"

void QvMeshProcessor::Init(const QvObjModel* model_, QvConformCacheEntry* cache_, int count_,
                           int index_) {
  model = model_;
  cache = cache_;
  count = count_;
  index = index_;
}

void QvMeshProcessor::ProcessTriangles() {
  const float* vertices = model->vertices.data();
  const float* normals = model->facetNormals.data();
  const bool haveNormals = !model->facetNormals.empty();
  auto corner = [&](const QvObjTriangle& tri, int k) {
    const float* p = vertices + 3 * static_cast<size_t>(tri.vertexIndices[k]);
    return QvVertex(p[0], p[1], p[2]);
  };
  for (int i = 0; i < static_cast<int>(model->triangleCount); ++i) {
    if (i % count != index) continue;
    const QvObjTriangle& tri = model->triangles[static_cast<size_t>(i)];
    const QvVertex P0 = corner(tri, 0), P1 = corner(tri, 1), P2 = corner(tri, 2);
    QvVertex n;
    if (haveNormals) {
      const float* f = normals + 3 * static_cast<size_t>(tri.facetNormalIndex);
      n = QvVertex(f[0], f[1], f[2]);
    }
    // Perpendicular bisectors of two edges meet at the circumcentre.
    const QvVertex m01((P0.x + P1.x) * 0.5f, (P0.y + P1.y) * 0.5f, (P0.z + P1.z) * 0.5f);
    const QvVertex m12((P1.x + P2.x) * 0.5f, (P1.y + P2.y) * 0.5f, (P1.z + P2.z) * 0.5f);
    QvVertex d1, d2, b1, b2;
    QvGeom::Sub(d1, P1, m01);
    QvGeom::Sub(d2, P2, m12);
    QvGeom::Normalize(d1);
    QvGeom::Normalize(d2);
    QvGeom::Cross(b1, n, d1);
    QvGeom::Cross(b2, n, d2);
    QvGeom::Normalize(b1);
    QvGeom::Normalize(b2);
    QvVertex w, diff, c;
    QvGeom::Cross(w, b1, b2);
    QvGeom::Sub(diff, m12, m01);
    QvGeom::Cross(c, diff, b2);
    const float wl = QvVertex::Length(w);
    const float s = QvVertex::Dot(c, w) / (wl * wl);
    const QvVertex cc(m01.x + s * b1.x, m01.y + s * b1.y, m01.z + s * b1.z);
    const QvVertex g((P0.x + P1.x + P2.x) / 3.0f, (P0.y + P1.y + P2.y) / 3.0f,
                     (P0.z + P1.z + P2.z) / 3.0f);
    QvConformCacheEntry& e = cache[i];
    e.centre[0] = g.x + (cc.x - g.x) / 5.0f;
    e.centre[1] = g.y + (cc.y - g.y) / 5.0f;
    e.centre[2] = g.z + (cc.z - g.z) / 5.0f;
    const float dx = e.centre[0] - P0.x, dy = e.centre[1] - P0.y, dz = e.centre[2] - P0.z;
    e.radius2 = dx * dx + dy * dy + dz * dz;
    e.triangle = i;
  }
}

bool QvFillConformCache(const QvObjModel* model, QvConformCacheEntry* cache, int count,
                        QvThreadPool& pool, std::string* error) {
  count = QvThreadPool::ClampThreadCount(count);
  std::vector<QvMeshProcessor> processors(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) processors[static_cast<size_t>(i)].Init(model, cache, count, i);
  return pool.Run(
      count, [&](int i) { processors[static_cast<size_t>(i)].ProcessTriangles(); }, error);
}
