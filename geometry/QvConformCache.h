// Per-triangle conform cache: a centre in the triangle's plane, a fifth of
// the way from the centroid towards the circumcentre, and the squared
// distance from it to the first corner. Filled by a batch of processors that
// deal the triangles out by index modulo their count.
#pragma once

#include <string>

class QvThreadPool;
struct QvObjModel;

struct QvConformCacheEntry {
  float centre[3];
  float radius2;  // squared distance from centre to the first corner
  int triangle;   // equal to the entry's own position
};

// One share of the cache fill: the triangles i with i mod count == index.
class QvMeshProcessor {
 public:
  void Init(const QvObjModel* model, QvConformCacheEntry* cache, int count, int index);
  void ProcessTriangles();

  int index = 0;
  int count = 1;
  const QvObjModel* model = nullptr;
  QvConformCacheEntry* cache = nullptr;
};

// Fills cache (one entry per model triangle, allocated by the caller) with
// count processors (clamped to 1..256) run on the pool. Returns false, with
// the reason in error, when a processor failed; the cache is then incomplete.
bool QvFillConformCache(const QvObjModel* model, QvConformCacheEntry* cache, int count,
                        QvThreadPool& pool, std::string* error = nullptr);
