// qv_bench_octree [FILE.obj]: the reference octree against its anchors on a
// reference of about a million triangles (a generated bumpy sphere, or the
// file given), after a correctness check on a real scan, and then again on a
// flat reference of about as many triangles (a square grid lying exactly in
// the plane y = 0, the root's middle plane):
//   build of the octree (all cores, worker pool) vs Embree's BVH build;
//   nearest-hit rays on one thread vs Embree's rtcIntersect1, and on the
//   same rays the any-hit query vs rtcOccluded1 and all hits vs Embree
//   collecting them through an intersection filter;
//   bake-like rays (near the surface, either side, within 0.1) vs two
//   rtcIntersect1 casts each;
//   nearest points near the surface on one thread vs CGAL's AABB tree,
//   and the same through the pool on all cores.
// Prints absolute times (the flat reference's named flat_...), the flat
// reference's ratios (flat_anyhit_ratio_vs_embree ...
// flat_nearest_ratio_vs_cgal), then anyhit_ratio_vs_embree,
// allhits_ratio_vs_embree, bake_ray_ratio_vs_embree, build_ratio_vs_embree,
// ray_ratio_vs_embree and, last, nearest_ratio_vs_cgal (ours / theirs: below 1
// is faster).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvRaySets.h"
#include "geometry/QvConformer.h"
#include "geometry/QvOctree.h"
#include "geometry/QvThreadPool.h"
#include "qv_bench_octree_anchors.h"

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Processor time of the calling thread: the one-thread figures are compared
// on it, so that time the scheduler gives to other programs on a busy
// machine counts against neither side.
double ThreadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Build settings of the benchmarked octree: small leaves, deep enough for a
// million triangles; the view passes its own from the configuration.
constexpr float kHalfWidth = 1.1f;
constexpr int kMaxTriangles = 16;
constexpr float kMinHalfSize = 1.0f / 1024.0f;
// The flat reference: a square of this many quads a side, about as many
// triangles as the curved one.
constexpr int kFlatQuads = 708;

struct Arrays {
  std::vector<int> triangles;  // 0-based corners
  const float* positions;      // vertex 0 first
  size_t vertexCount;
};

Arrays Flatten(const QvObjModel* m) {
  Arrays a;
  a.triangles.resize(3 * static_cast<size_t>(m->triangleCount));
  for (uint32_t i = 0; i < m->triangleCount; ++i)
    for (int k = 0; k < 3; ++k) a.triangles[3 * i + k] = m->triangles[i].vertexIndices[k] - 1;
  a.positions = m->vertices.data() + 3;
  a.vertexCount = m->vertexCount;
  return a;
}

// Points within 0.02 of the surface, on both sides.
std::vector<float> MakePoints(const QvObjModel* m, size_t count, unsigned seed) {
  QvTestRandom rnd(seed);
  std::vector<float> points(3 * count);
  for (size_t i = 0; i < count; ++i) {
    const auto& tri = m->triangles[rnd.Next() % m->triangleCount];
    float d[3];
    rnd.Direction(d);
    const float off = rnd.Uniform(0.0f, 0.02f);
    for (int k = 0; k < 3; ++k)
      points[3 * i + k] =
          m->vertices[3 * static_cast<size_t>(tri.vertexIndices[0]) + k] + off * d[k];
  }
  return points;
}

std::unique_ptr<QvOctree> BuildOctree(const QvObjModel* m, const std::vector<unsigned char>& mask,
                                      QvThreadPool& pool, double* seconds) {
  auto tree = std::make_unique<QvOctree>(m, mask.data());
  const auto t0 = Clock::now();
  tree->Build(nullptr, m->triangleCount, kHalfWidth, kMaxTriangles, kMinHalfSize, &pool);
  *seconds = Since(t0);
  return tree;
}

double CastOurs(const QvOctree& tree, const std::vector<float>& o, const std::vector<float>& d,
                std::vector<float>& t, std::vector<int>& tri) {
  const size_t n = o.size() / 3;
  t.resize(n);
  tri.resize(n);
  QvRaySettings s;
  s.rayMode = RAYMODE_AHEAD;
  s.cull = 0;
  const double t0 = ThreadSeconds();
  for (size_t i = 0; i < n; ++i) {
    QvOctreeHit h;
    tree.RayCastHit(s, &o[3 * i], &d[3 * i], &h);
    t[i] = h.hit ? h.t : -1.0f;
    tri[i] = h.hit ? h.triangle : -1;
  }
  return ThreadSeconds() - t0;
}

// Agreement of our rays with Embree's: same hit or miss, and where both hit,
// the same distance (a different triangle at the same distance is a tie on
// a shared edge).
void CompareRays(const char* what, const std::vector<float>& ta, const std::vector<int>& ia,
                 const std::vector<float>& tb, const std::vector<int>& ib) {
  size_t disagree = 0, hits = 0;
  float worst = 0.0f;
  for (size_t i = 0; i < ta.size(); ++i) {
    if ((ia[i] < 0) != (ib[i] < 0)) {
      ++disagree;
      continue;
    }
    if (ia[i] < 0) continue;
    ++hits;
    worst = std::max(worst, std::fabs(ta[i] - tb[i]));
  }
  std::printf("%s: %zu rays, %zu hits, %zu hit/miss disagreements with Embree, max |dt| %.3g\n",
              what, ta.size(), hits, disagree, worst);
}

void CheckOnRealScan(const std::string& path, QvThreadPool& pool) {
  std::unique_ptr<QvObjModel> m(QvLoadObjSurface(path));
  if (!m) {
    std::printf("correctness check skipped: cannot read %s\n", path.c_str());
    return;
  }
  const Arrays a = Flatten(m.get());
  std::vector<unsigned char> mask(m->triangleCount, 1);
  double seconds = 0.0;
  auto tree = BuildOctree(m.get(), mask, pool, &seconds);
  const QvRaySet rays = QvOutsideRays(m.get(), 20000, 7);
  const std::vector<float>& o = rays.origins;
  const std::vector<float>& d = rays.directions;
  std::vector<float> t1, t2;
  std::vector<int> i1, i2;
  CastOurs(*tree, o, d, t1, i1);
  QvEmbreeScene* e =
      QvEmbreeCreate(a.positions, a.vertexCount, a.triangles.data(), m->triangleCount);
  QvEmbreeCommit(e);
  t2.resize(t1.size());
  i2.resize(i1.size());
  QvEmbreeCast(e, o.data(), d.data(), o.size() / 3, t2.data(), i2.data());
  QvEmbreeDestroy(e);
  CompareRays(path.substr(path.find_last_of('/') + 1).c_str(), t1, i1, t2, i2);

  QvConformIndex index(m.get());
  index.Build(&pool);
  const std::vector<float> pts = MakePoints(m.get(), 20000, 9);
  double cgalSeconds = 0.0;
  QvCgalTree* cg = QvCgalCreate(a.positions, a.triangles.data(), m->triangleCount, &cgalSeconds);
  std::vector<double> cp(pts.size()), cd(pts.size() / 3);
  QvCgalClosest(cg, pts.data(), pts.size() / 3, cp.data(), cd.data());
  QvCgalDestroy(cg);
  double worst = 0.0;
  for (size_t i = 0; i < cd.size(); ++i) {
    const QvNearestPoint r = index.Nearest(&pts[3 * i], 1000.0);
    worst = std::max(worst, std::fabs(std::sqrt(r.distance2) - std::sqrt(cd[i])));
  }
  std::printf("%s: %zu nearest points, max |distance - CGAL's| %.3g\n",
              path.substr(path.find_last_of('/') + 1).c_str(), cd.size(), worst);
}

// The figures of one reference, as ours / theirs.
struct Ratios {
  double anyhit, allhits, bakeRay, build, ray, nearest;
};

// Measures one reference: every figure's line name starts with prefix, and
// the agreement lines with name.
Ratios Measure(const QvObjModel* m, const std::string& prefix, const char* name,
               QvThreadPool& pool) {
  const Arrays a = Flatten(m);
  std::vector<unsigned char> mask(m->triangleCount, 1);
  const char* pre = prefix.c_str();

  // ---- build -----------------------------------------------------------------
  double ours = 1e30, theirs = 1e30;
  std::unique_ptr<QvOctree> tree;
  for (int run = 0; run < 3; ++run) {
    double s = 0.0;
    tree = BuildOctree(m, mask, pool, &s);
    ours = std::min(ours, s);
  }
  QvEmbreeScene* embree = nullptr;
  for (int run = 0; run < 3; ++run) {
    if (embree) QvEmbreeDestroy(embree);
    embree = QvEmbreeCreate(a.positions, a.vertexCount, a.triangles.data(), m->triangleCount);
    theirs = std::min(theirs, QvEmbreeCommit(embree));
  }
  std::printf("%soctree_build_seconds %.4f (%d nodes, max %d triangles a leaf, min half size %g)\n",
              pre, ours, tree->nodeCount, kMaxTriangles, kMinHalfSize);
  std::printf("%sembree_build_seconds %.4f\n", pre, theirs);
  Ratios ratios;
  ratios.build = ours / theirs;

  // ---- rays, one thread --------------------------------------------------------
  const size_t rayCount = 1000000;
  const QvRaySet rays = QvOutsideRays(m, rayCount, 3);
  const std::vector<float>& o = rays.origins;
  const std::vector<float>& d = rays.directions;
  std::vector<float> t1, t2;
  std::vector<int> i1, i2;
  t2.resize(rayCount);
  i2.resize(rayCount);
  const double oursRays = CastOurs(*tree, o, d, t1, i1);
  double c0 = ThreadSeconds();
  QvEmbreeCast(embree, o.data(), d.data(), rayCount, t2.data(), i2.data());
  const double theirRays = ThreadSeconds() - c0;
  CompareRays(name, t1, i1, t2, i2);
  std::printf("%soctree_rays_seconds %.4f (%zu rays, one thread, processor time)\n", pre, oursRays,
              rayCount);
  std::printf("%sembree_rays_seconds %.4f\n", pre, theirRays);
  ratios.ray = oursRays / theirRays;

  // ---- any hit (occlusion) and all hits on the same rays, one thread ------------
  QvRaySettings ahead;
  ahead.rayMode = RAYMODE_AHEAD;
  std::vector<int> occOurs(rayCount), occTheirs(rayCount);
  c0 = ThreadSeconds();
  for (size_t i = 0; i < rayCount; ++i) occOurs[i] = tree->RayCastAny(ahead, &o[3 * i], &d[3 * i]);
  const double oursAny = ThreadSeconds() - c0;
  c0 = ThreadSeconds();
  QvEmbreeOcclude(embree, o.data(), d.data(), rayCount, occTheirs.data());
  const double theirAny = ThreadSeconds() - c0;
  size_t occluded = 0, occDisagree = 0;
  for (size_t i = 0; i < rayCount; ++i) {
    occluded += occOurs[i] ? 1 : 0;
    occDisagree += occOurs[i] != occTheirs[i] ? 1 : 0;
  }
  std::printf("%s: %zu rays, %zu occluded, %zu disagreements with Embree's occlusion\n", name,
              rayCount, occluded, occDisagree);
  std::printf("%soctree_anyhit_seconds %.4f (one thread, processor time)\n", pre, oursAny);
  std::printf("%sembree_occluded_seconds %.4f\n", pre, theirAny);
  ratios.anyhit = oursAny / theirAny;

  std::vector<QvOctreeHit> list;
  size_t oursAll = 0;
  c0 = ThreadSeconds();
  for (size_t i = 0; i < rayCount; ++i) {
    list.clear();
    oursAll += static_cast<size_t>(tree->RayCastAll(ahead, &o[3 * i], &d[3 * i], list));
  }
  const double oursAllSeconds = ThreadSeconds() - c0;
  QvEmbreeScene* collecting =
      QvEmbreeCreate(a.positions, a.vertexCount, a.triangles.data(), m->triangleCount, true);
  QvEmbreeCommit(collecting);
  std::vector<int> theirCounts(rayCount);
  c0 = ThreadSeconds();
  QvEmbreeAllHits(collecting, o.data(), d.data(), rayCount, theirCounts.data());
  const double theirAllSeconds = ThreadSeconds() - c0;
  QvEmbreeDestroy(collecting);
  size_t theirAll = 0;
  for (int n : theirCounts) theirAll += static_cast<size_t>(n);
  std::printf("%s: all hits ahead: ours %zu, Embree's %zu\n", name, oursAll, theirAll);
  std::printf("%soctree_allhits_seconds %.4f (one thread, processor time)\n", pre, oursAllSeconds);
  std::printf("%sembree_allhits_seconds %.4f (an intersection filter records and rejects)\n", pre,
              theirAllSeconds);
  ratios.allhits = oursAllSeconds / theirAllSeconds;

  // ---- bake-like rays, one thread --------------------------------------------
  // From 0.02 off the surface, either side, within 0.1; Embree casts twice.
  const QvRaySet bake = QvBakeRays(m, rayCount, 5);
  QvRaySettings either;
  either.rayMode = RAYMODE_EITHER;
  either.maxDistance = 0.1f;
  std::vector<float> bt1(rayCount), bt2(rayCount);
  std::vector<int> bi1(rayCount), bi2(rayCount);
  c0 = ThreadSeconds();
  for (size_t i = 0; i < rayCount; ++i) {
    QvOctreeHit h;
    tree->RayCastHit(either, &bake.origins[3 * i], &bake.directions[3 * i], &h);
    bt1[i] = h.hit ? h.t : 0.0f;
    bi1[i] = h.hit ? h.triangle : -1;
  }
  const double oursBake = ThreadSeconds() - c0;
  c0 = ThreadSeconds();
  QvEmbreeCastBothSides(embree, bake.origins.data(), bake.directions.data(), rayCount, 0.1f,
                        bt2.data(), bi2.data());
  const double theirBake = ThreadSeconds() - c0;
  QvEmbreeDestroy(embree);
  CompareRays((std::string(name) + ", bake-like").c_str(), bt1, bi1, bt2, bi2);
  std::printf("%soctree_bake_rays_seconds %.4f (%zu rays, one thread, processor time)\n", pre,
              oursBake, rayCount);
  std::printf("%sembree_bake_rays_seconds %.4f (two casts a ray)\n", pre, theirBake);
  ratios.bakeRay = oursBake / theirBake;
  tree.reset();

  // ---- nearest points ----------------------------------------------------------
  const size_t pointCount = 200000;
  const std::vector<float> pts = MakePoints(m, pointCount, 5);
  QvConformIndex index(m);
  auto t0 = Clock::now();
  index.Build(&pool);
  const double indexSeconds = Since(t0);
  std::vector<double> ourD(pointCount);
  c0 = ThreadSeconds();
  for (size_t i = 0; i < pointCount; ++i) ourD[i] = index.Nearest(&pts[3 * i], 1000.0).distance2;
  const double oursNearest = ThreadSeconds() - c0;

  std::vector<QvVertex> inputs(pointCount), outputs;
  std::vector<int> triangles;
  for (size_t i = 0; i < pointCount; ++i)
    inputs[i] = QvVertex(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
  // Scaling through the pool, against one thread doing the same queries with
  // warm caches. The pool's caller works on a batch too, so a pool of N
  // workers runs N + 1 threads.
  t0 = Clock::now();
  for (size_t i = 0; i < pointCount; ++i) ourD[i] = index.Nearest(&pts[3 * i], 1000.0).distance2;
  const double oneThread = Since(t0);
  QvConformJob job(m, nullptr, pool.ThreadCount(), &index, &pool);
  job.ConformVertices(inputs, outputs, triangles);  // warm-up
  t0 = Clock::now();
  job.ConformVertices(inputs, outputs, triangles);
  const double allCores = Since(t0);

  double cgalBuild = 0.0;
  QvCgalTree* cg = QvCgalCreate(a.positions, a.triangles.data(), m->triangleCount, &cgalBuild);
  std::vector<double> cp(3 * pointCount), cd(pointCount);
  c0 = ThreadSeconds();
  QvCgalClosest(cg, pts.data(), pointCount, cp.data(), cd.data());
  const double theirNearest = ThreadSeconds() - c0;
  QvCgalDestroy(cg);
  double worst = 0.0;
  for (size_t i = 0; i < pointCount; ++i) {
    const double diff = std::fabs(std::sqrt(ourD[i]) - std::sqrt(cd[i]));
    worst = std::max(worst, diff);
  }
  std::printf("%s: %zu nearest points, max |distance - CGAL's| %.3g\n", name, pointCount, worst);
  std::printf("%sconform_index_build_seconds %.4f\n", pre, indexSeconds);
  std::printf("%scgal_tree_build_seconds %.4f\n", pre, cgalBuild);
  std::printf("%snearest_octree_seconds %.4f (%zu points, one thread, processor time)\n", pre,
              oursNearest, pointCount);
  std::printf(
      "%snearest_octree_pool_seconds %.4f on one thread, %.4f through the pool (%d workers and the "
      "caller; wall clock, speed-up %.2f)\n",
      pre, oneThread, allCores, pool.ThreadCount(), oneThread / allCores);
  std::printf("%snearest_cgal_seconds %.4f\n", pre, theirNearest);
  ratios.nearest = oursNearest / theirNearest;
  return ratios;
}

void PrintRatios(const std::string& prefix, const Ratios& r) {
  const char* pre = prefix.c_str();
  std::printf("%sanyhit_ratio_vs_embree %.3f\n", pre, r.anyhit);
  std::printf("%sallhits_ratio_vs_embree %.3f\n", pre, r.allhits);
  std::printf("%sbake_ray_ratio_vs_embree %.3f\n", pre, r.bakeRay);
  std::printf("%sbuild_ratio_vs_embree %.3f\n", pre, r.build);
  std::printf("%sray_ratio_vs_embree %.3f\n", pre, r.ray);
  std::printf("%snearest_ratio_vs_cgal %.3f\n", pre, r.nearest);
}

}  // namespace

int main(int argc, char** argv) {
  QvThreadPool& pool = QvThreadPool::Shared();
  std::printf("worker pool: %d threads\n", pool.ThreadCount());
  CheckOnRealScan(std::string(QV_SAMPLES_DIR) + "/bunny.obj", pool);

  Ratios curved;
  {
    std::unique_ptr<QvObjModel> m(argc > 1 ? QvLoadObjSurface(argv[1]) : QvMakeBumpySphere(8));
    if (!m) {
      std::fprintf(stderr, "cannot read %s\n", argv[1]);
      return 1;
    }
    std::printf("reference: %s, %u triangles\n", argc > 1 ? argv[1] : "generated bumpy sphere",
                m->triangleCount);
    curved = Measure(m.get(), "", "generated", pool);
  }

  // A dense flat reference lying in the root's middle plane, as a plane baked
  // from in trim-sheet work: its grid lines through the middle lie on the
  // root's other two planes.
  std::unique_ptr<QvObjModel> flat(QvMakeFlatSquare(kFlatQuads, 1.0f));
  std::printf("flat reference: %d x %d quads in the plane y = 0, %u triangles\n", kFlatQuads,
              kFlatQuads, flat->triangleCount);
  const Ratios flatRatios = Measure(flat.get(), "flat_", "flat", pool);
  flat.reset();
  PrintRatios("flat_", flatRatios);
  PrintRatios("", curved);
  return 0;
}
