// Conforming: moving a point onto the reference surface, to the nearest point
// of the triangles of the visible groups, with that triangle's facet normal.
//
// The answer is the exact nearest point, the same whatever the number of
// threads: of triangles at equal distance the lower triangle number wins.
// Triangles without area (zero facet normal) are never chosen, since they
// have no normal to hand on.
//
// QvConformIndex is the fast path: an octree over the visible triangles,
// built once per reference (and again after the visibility changes), with a
// best-first search by cell distance that never drops a cell that could hold
// a nearer point. Its queries may run on many threads at once. Without an
// index a job scans every visible triangle, dealt out over its worker shares.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "geometry/QvOctree.h"
#include "geometry/QvVertex.h"

class QvProgressSink;
class QvThreadPool;
struct QvConformCacheEntry;
struct QvObjGroup;
struct QvObjModel;

// 1 when triangle i of the model may be chosen by conforming (it has area).
int QvConformUsable(const QvObjModel* model, int triangle);
// The facet normal a point conformed onto triangle i takes; computed from the
// corners when the model has no facet normals yet.
void QvConformNormal(const QvObjModel* model, int triangle, float* n);

class QvConformIndex {
 public:
  explicit QvConformIndex(const QvObjModel* model);
  ~QvConformIndex();
  QvConformIndex(const QvConformIndex&) = delete;
  QvConformIndex& operator=(const QvConformIndex&) = delete;

  // Indexes the usable triangles of the visible groups. Returns false when
  // the build failed (the index then answers nothing and IsCurrent is false).
  bool Build(QvThreadPool* pool = nullptr, QvProgressSink* report = nullptr);
  // True after a successful build while SameVisibility holds.
  bool IsCurrent() const { return m_built && SameVisibility(); }
  // True while the groups, their visible flags and the model's arrays are
  // what they were at the last build, whether it succeeded or not.
  bool SameVisibility() const;
  bool Built() const { return m_built; }
  const QvObjModel* Model() const { return m_model; }

  // The exact nearest indexed point strictly closer than sqrt(bound2).
  QvNearestPoint Nearest(const float* p, double bound2) const;

 private:
  const QvObjModel* m_model;
  std::unique_ptr<QvOctree> m_octree;
  std::vector<std::pair<const QvObjGroup*, int>> m_visibility;  // at the build
  unsigned m_triangleCount = 0;
  unsigned m_vertexCount = 0;
  const void* m_trianglesData = nullptr;  // where the arrays were at the build
  const void* m_verticesData = nullptr;
  bool m_built = false;
};

class QvConformJob {
 public:
  // Squared distances from this on count as "no point found".
  static constexpr double kNoPointDistance2 = 1000.0;

  // count: worker shares for the scan without an index (clamped to 1..256).
  // index: used when given and current for the model. pool: the shared one
  // when null.
  QvConformJob(const QvObjModel* model, const QvConformCacheEntry* cache, int count,
               const QvConformIndex* index = nullptr, QvThreadPool* pool = nullptr);

  // Writes the nearest surface point's position and facet normal into out
  // and returns its triangle. When no triangle is nearer than the cut-off,
  // out receives the vertex's own position and normal and the result is -1.
  int ConformVertex(QvVertex vertex, QvVertex* out);
  // The same for many points at once, spread over the pool; triangles[i] is
  // -1 where no point was found. lastDistance follows the last point found.
  void ConformVertices(const std::vector<QvVertex>& inputs, std::vector<QvVertex>& outputs,
                       std::vector<int>& triangles);
  // Whether the last call's workers all ran; why not in LastError().
  bool Ok() const { return m_error.empty(); }
  const std::string& LastError() const { return m_error; }

  const QvObjModel* model;
  const QvConformCacheEntry* cache;
  int count;
  // Whole part of the squared distance of the last point chosen.
  int lastDistance = 0;

 private:
  QvNearestPoint Nearest(const float* p);
  QvNearestPoint Scan(const float* p);
  void WriteResult(const QvVertex& vertex, const QvNearestPoint& r, QvVertex* out) const;

  const QvConformIndex* m_index;
  QvThreadPool* m_pool;
  std::string m_error;
};
