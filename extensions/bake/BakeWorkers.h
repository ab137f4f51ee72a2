// The ray-cast workers of a bake: every cage triangle is rasterised in
// texture space and each texel it covers casts rays from the cage along the
// interpolated cage normal into the reference; the hits fill the texel's
// entries of the normal, cavity, displacement, occlusion and colour buffers
// and mark it covered. Bands of rows run as tasks of the worker pool.
//
// Results do not depend on the worker count or on timing: a texel takes the
// values of the lowest-numbered cage triangle whose rays hit there, exactly
// as one worker walking the triangles in index order. The map is cut into
// bands of rows, one task each: a band walks the triangles that reach it in
// index order and casts each texel no lower triangle has hit. So a texel is
// cast for a later triangle only when the earlier ones missed, and the rays
// fired are the same for any worker count.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "extensions/bake/BakeMaps.h"
#include "extensions/bake/BakeOptions.h"
#include "extensions/bake/BakeTriangle.h"
#include "geometry/QvOctree.h"

class BakeReport;
class QvProgressChannel;
class QvThreadPool;
struct QvObjModel;

// Occlusion queries: whether something lies ahead of origin along the unit
// direction with minDistance <= t < maxDistance. Called from many workers
// at once.
class BakeOccluder {
 public:
  virtual ~BakeOccluder() = default;
  virtual bool Occluded(const float* origin, const float* direction, float minDistance,
                        float maxDistance) const = 0;
};

// The reference the primary rays hit: the nearest hit under a rule within
// maxDistance (at most 1e-12 counts as 1e7), filling t, u, v, triangle and
// the triangle's group colour, and adding 1 to raysFired.
class BakeRayTarget : public BakeOccluder {
 public:
  virtual bool CastRay(const float* origin, const float* direction, float maxDistance, int rule,
                       QvOctreeHit* hit, uint64_t* raysFired) const = 0;
};

// The two interfaces over any tree with the bake octrees' query forms
// (CastRay with a rays-fired counter, Occluded); the tree outlives them.
template <class Tree>
class BakeTreeTarget : public BakeRayTarget {
 public:
  explicit BakeTreeTarget(const Tree& tree) : m_tree(tree) {}
  bool CastRay(const float* origin, const float* direction, float maxDistance, int rule,
               QvOctreeHit* hit, uint64_t* raysFired) const override {
    return m_tree.CastRay(origin, direction, maxDistance, rule, hit, raysFired);
  }
  bool Occluded(const float* origin, const float* direction, float minDistance,
                float maxDistance) const override {
    return m_tree.Occluded(origin, direction, minDistance, maxDistance);
  }

 private:
  const Tree& m_tree;
};

template <class Tree>
class BakeTreeOccluder : public BakeOccluder {
 public:
  explicit BakeTreeOccluder(const Tree& tree) : m_tree(tree) {}
  bool Occluded(const float* origin, const float* direction, float minDistance,
                float maxDistance) const override {
    return m_tree.Occluded(origin, direction, minDistance, maxDistance);
  }

 private:
  const Tree& m_tree;
};

// An 8-bit image the colour map samples: pixels row by row, channels bytes
// each.
struct BakeTextureView {
  const unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  int channels = 0;
};

struct BakeWorkerInput {
  const std::vector<BakeTriangle>* cage = nullptr;  // with normals, frames and uvs
  const QvObjModel* model = nullptr;                // the reference behind the hits
  const BakeRayTarget* reference = nullptr;
  const BakeOccluder* dummies = nullptr;  // the occlusion dummies; null when none
  // Which maps, the cage and search distances, the exaggeration, the
  // occlusion options, the colour source and the tangent-space switch. A map
  // is written only when its switch is on and its buffer is allocated.
  const BakeMapOptions* options = nullptr;
  // The side of a cage point on which a primary ray may hit (the window's
  // "intersectrule"): 1 behind it, 2 ahead, 3 either.
  int rule = 3;
  BakeTextureView texture;  // colour source kBakeColourTexture
  // 1: every task on the calling thread; otherwise the pool's workers
  // (the shared pool when null) while the calling thread shows progress.
  int threads = 1;
  QvThreadPool* pool = nullptr;
  // Where tasks publish their progress (null: a channel of the run's own);
  // the calling thread takes it from there and shows it through report.
  QvProgressChannel* channel = nullptr;
  BakeReport* report = nullptr;
  // Whether the bake is to stop (the program is ending); asked from any
  // worker. Once it answers yes no band starts and the bands under way cast
  // no further texel. Unset: the bake runs to its end.
  std::function<bool()> stopRequested;
};

struct BakeWorkerResult {
  bool ok = false;
  bool stopped = false;  // ok is false: a stop was asked for, the maps are partial
  uint64_t raysFired = 0;
  std::string error;  // why ok is false
};

// The progress text of the bake.
inline constexpr char kBakeGeneratingText[] = "Generating maps...";

// The per-bake values the workers read beside the buffers: the
// supersampling pattern of options.sampling, logged as "Sampling: LOW" (or
// MEDIUM, HIGH) and "Using %d samples per pixel", and, when the ray-cast
// occlusion map is baked, half its spread. report may be null.
void BakeSetSampling(BakeReport* report, const BakeMapOptions& options, BakeMaps& maps);

// The thread count of a bake: the pool's workers with "multithreading" on,
// else 1. Logs "Found %d CPU's." with processorCount, whether
// multithreading is used and "Using %d threads." (report may be null).
int BakeChooseThreads(BakeReport* report, int multithreading, int processorCount,
                      const QvThreadPool& pool);

// Fills maps from the cage. maps holds the size, the buffers of the
// requested maps (allocated, with their initial values), the zeroed mask
// and the sampling of BakeSetSampling. Returns ok false, with the reason,
// when the input is incomplete or a worker failed.
BakeWorkerResult BakeRunWorkers(const BakeWorkerInput& input, BakeMaps& maps);
