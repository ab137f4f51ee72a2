// A normal-map bake the way "genmaps" and "generate" run it: the reference
// octree build, the cage and the map generator (the ray-cast workers, the
// finishing of the map and its TGA file).
//
//   qv_bench_bake [--runs N]
//
// Reference: the bumpy sphere of the fixtures at 8 levels (1,310,720
// triangles), unit-sized as the view does. Cage: a latitude-longitude grid
// of 64 x 32 cells (triangles at the poles) whose vertices lie on the same
// bumpy surface, texture coordinates around and along, with its smooth
// normals and tangent frames. Map: 2048 x 2048 tangent-space normals,
// sampling LOW, rays on both sides, cage distance 0.02, search distance
// 0.1, every worker of the pool, written to a TGA file in a temporary
// folder. Making the meshes is not timed; the cage stage times building the
// cage triangles with their frames. Best of N runs (3 by default) by total.
//
// Then, for information, the ray-cast ambient occlusion alone: 64 samples
// per texel on a 512 x 512 map of the same cage and reference.
//
// Output: counts, the cores and threads, seconds per stage (and the share of
// the bake spent finishing and writing the map), rays fired and rays per
// second of the workers, `sao_rays_per_second N`, and last
//   bake_ratio_vs_anchor R     (our total seconds / 10.5, goal at most 1)
// The anchor, 10.5 s, is a figure measured on an 8-core machine of this kind
// for a well-known 3D suite's bake of a 2048 x 2048 normal map from a
// source of about a million triangles; a fixed figure, not a program this
// benchmark runs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "extensions/bake/BakeGenerate.h"
#include "extensions/bake/BakeOctree.h"
#include "extensions/bake/BakeReport.h"
#include "extensions/bake/BakeWorkers.h"
#include "fixtures/QvBakeFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvThreadPool.h"

namespace {

constexpr double kAnchorSeconds = 10.5;
constexpr int kMapSize = 2048;
constexpr int kOcclusionMapSize = 512;
constexpr int kOcclusionSamples = 64;
// The octree window's defaults: "maxtris" 50, "maxdivs" 10000.
constexpr int kMaxTrianglesPerLeaf = 50;
constexpr float kMinHalfSize = 1.0f / 10000.0f;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

struct Stages {
  double octree = 0.0, cage = 0.0, bake = 0.0;
  double finish = 0.0;  // of the bake: post-processing and writing the file
  uint64_t rays = 0;
  size_t cageTriangles = 0;
  double Total() const { return octree + cage + bake; }
};

BakeMapOptions NormalMapOptions(int size) {
  BakeMapOptions o;
  o.width = o.height = size;
  o.generate[kBakeNormalMap] = 1;
  o.tangentSpace = 1;
  o.sampling = kBakeSamplingLow;
  o.cageDistance = 0.02f;
  o.searchDistance = 0.1f;
  return o;
}

// The workers over the cage on every worker of the pool, rays on both sides.
BakeWorkerResult Bake(const std::vector<BakeTriangle>& cage, const BakeOctree& octree,
                      const BakeMapOptions& options, BakeMaps& maps, QvThreadPool& pool) {
  const BakeTreeTarget<BakeOctree> target(octree);
  BakeWorkerInput in;
  in.cage = &cage;
  in.model = &octree.Model();
  in.reference = &target;
  in.options = &options;
  in.rule = RULE_BOTH_SIDES;
  in.threads = pool.ThreadCount();
  in.pool = &pool;
  return BakeRunWorkers(in, maps);
}

// Keeps the log and notes when the workers are done and the finishing of
// the map begins, and whether its file was written.
class TimingReport : public BakeReport {
 public:
  using BakeReport::Log;
  void Log(const char* text) override {
    log += text;
    const std::string line = text;
    if (line == "Post processing normals...\n") finishing = Clock::now();
    if (line == "Write normal map file...\n") writing = true;
    if (writing && line == "done\n") written = true;
    if (line.rfind("Error", 0) == 0) writing = false;
  }
  void LogVerbose(int, const char*) override {}
  void SetProgress(int, const char*) override {}
  std::string log;
  Clock::time_point finishing = Clock::now();
  bool writing = false, written = false;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: qv_bench_bake [--runs N]\n");
      return 2;
    }
  }

  // The reference as the view keeps it: unit-sized, with facet and vertex
  // normals.
  std::unique_ptr<QvObjModel> reference(QvMakeBumpySphere(8));
  float centre[3];
  const float scale = QvObjModel::Unitize(reference.get(), centre);
  QvObjModel::FacetNormals(reference.get());
  QvObjModel::VertexNormals(reference.get());
  std::vector<unsigned char> include(reference->triangleCount, 1);
  auto bumps = [](float x, float y, float z) { return QvBumpySphereRadius(x, y, z); };

  // The map goes to a folder of its own, removed at the end.
  char folder[] = "/tmp/qv_bench_bake_XXXXXX";
  if (!mkdtemp(folder)) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  const std::string outputPath = std::string(folder) + "/normalmap.tga";
  QvThreadPool& pool = QvThreadPool::Shared();
  const int threads = pool.ThreadCount();
  std::printf("reference: bumpy sphere, %u triangles\n", reference->triangleCount);
  std::printf(
      "map: %d x %d tangent-space normals, sampling LOW, both sides, cage distance 0.02, "
      "search distance 0.1\n",
      kMapSize, kMapSize);
  std::printf("cores %d threads %d\n", QvThreadPool::ProcessorCount(), threads);

  Stages best;
  for (int run = 0; run < runs; ++run) {
    Stages s;
    const Clock::time_point t0 = Clock::now();
    BakeOctree octree(reference.get(), include.data());
    if (!octree.Build(nullptr, reference->triangleCount, 1.0f, kMaxTrianglesPerLeaf,
                      kMinHalfSize)) {
      std::fprintf(stderr, "octree build failed\n");
      return 1;
    }
    const Clock::time_point t1 = Clock::now();
    const std::vector<BakeTriangle> cage = QvMakeLatLongCage(64, 32, bumps, centre, scale);
    const Clock::time_point t2 = Clock::now();

    BakeGenerateInput in;
    in.options = NormalMapOptions(kMapSize);
    in.options.outputPath[kBakeNormalMap] = outputPath;
    in.cage = &cage;
    in.reference = &octree;
    in.rule = RULE_BOTH_SIDES;
    in.pool = &pool;
    TimingReport report;
    const BakeGenerateResult result = BakeGenerateMaps(in, report);
    const Clock::time_point t3 = Clock::now();
    if (!result.ran || !report.written) {
      std::fprintf(stderr, "bake failed:\n%s", report.log.c_str());
      return 1;
    }
    s.octree = Seconds(t0, t1);
    s.cage = Seconds(t1, t2);
    s.bake = Seconds(t2, t3);
    s.finish = Seconds(report.finishing, t3);
    s.rays = result.raysFired;
    s.cageTriangles = cage.size();
    std::printf("run %d: octree %.3f s, cage %.3f s, bake %.3f s (finishing and writing %.3f s)\n",
                run + 1, s.octree, s.cage, s.bake, s.finish);
    if (run == 0 || s.Total() < best.Total()) best = s;
  }

  // The ray-cast occlusion alone, on a smaller map.
  double occlusionRaysPerSecond = 0.0;
  {
    BakeOctree octree(reference.get(), include.data());
    octree.Build(nullptr, reference->triangleCount, 1.0f, kMaxTrianglesPerLeaf, kMinHalfSize);
    const std::vector<BakeTriangle> cage = QvMakeLatLongCage(64, 32, bumps, centre, scale);
    BakeMapOptions options = NormalMapOptions(kOcclusionMapSize);
    options.generate[kBakeNormalMap] = 0;
    options.generate[kBakeSoftOcclusionMap] = 1;
    options.softOcclusionSamples = kOcclusionSamples;
    options.softOcclusionSpread = 180;
    options.softOcclusionDistance = 0.2f;
    BakeMaps maps;
    maps.width = maps.height = kOcclusionMapSize;
    maps.AllocateMask();
    maps.AllocateSoftOcclusion();
    BakeSetSampling(nullptr, options, maps);
    const Clock::time_point t0 = Clock::now();
    const BakeWorkerResult result = Bake(cage, octree, options, maps, pool);
    const double seconds = Seconds(t0, Clock::now());
    const size_t covered =
        static_cast<size_t>(std::count(maps.mask.begin(), maps.mask.end(), kBakeCovered));
    // Without the hemisphere switch every sample of a covered texel is traced.
    if (result.ok && seconds > 0.0)
      occlusionRaysPerSecond = static_cast<double>(covered) * kOcclusionSamples / seconds;
  }

  std::remove(outputPath.c_str());
  rmdir(folder);
  std::printf("cage triangles %zu\n", best.cageTriangles);
  std::printf("octree_s %.3f\n", best.octree);
  std::printf("cage_s %.3f\n", best.cage);
  std::printf("bake_s %.3f\n", best.bake);
  std::printf("total_s %.3f\n", best.Total());
  std::printf("finish_s %.3f (%.1f%% of the bake)\n", best.finish,
              best.bake > 0.0 ? 100.0 * best.finish / best.bake : 0.0);
  std::printf("rays_fired %llu\n", static_cast<unsigned long long>(best.rays));
  std::printf("rays_per_second %.0f\n",
              best.bake - best.finish > 0.0 ? best.rays / (best.bake - best.finish) : 0.0);
  std::printf("sao_rays_per_second %.0f\n", occlusionRaysPerSecond);
  std::printf("bake_ratio_vs_anchor %.3f\n", best.Total() / kAnchorSeconds);
  return 0;
}
