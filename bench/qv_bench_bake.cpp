// A normal-map bake the way "genmaps" and "generate" run it, through the
// Bake extension on a headless scene: the reference preparation with its
// octree (Bake::PrepareReference), the cage gathering from the scene
// (Bake::GatherCage) and the map generator to the written file
// (Bake::GenerateMaps: the ray-cast workers, the finishing of the map and
// its TGA file).
//
//   qv_bench_bake [--runs N] [--digest] [--bake-only] [--size N]
//
// Reference: the bumpy sphere of the fixtures at 8 levels (1,310,720
// triangles), unit-sized as the view does. Scene: a latitude-longitude grid
// of 64 x 32 cells (triangles at the poles) whose vertices lie on the same
// bumpy surface, texture coordinates around and along. Map: 2048 x 2048
// tangent-space normals, sampling LOW, rays on both sides, cage distance
// 0.02, search distance 0.1, every worker of the pool, written to a TGA file
// in a temporary folder. Making the meshes is not timed. Best of N runs (3
// by default) by total.
//
// Then, for information, the ray-cast ambient occlusion alone: 64 samples
// per texel on a 512 x 512 map of the same cage and reference.
//
// --digest: after the first run, prints FNV-1a digests of what the bake
// makes, to compare two builds byte for byte: the written map file, and the
// float buffers and mask of the workers run again straight over the same
// cage and octree with the normal, cavity, displacement and occlusion-sample
// maps on (and of the ray-cast occlusion map below). --bake-only leaves the
// ray-cast occlusion out (for profiling the bake alone). --size N bakes an
// N x N map instead (32 to 8192); the anchor stands only for 2048, so at
// another size the last line says there is no ratio.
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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "extensions/bake/BakeOctree.h"
#include "extensions/bake/BakeWorkers.h"
#include "fixtures/QvBakeFixtures.h"
#include "fixtures/QvFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvRecordingApiHost.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvThreadPool.h"

namespace {

constexpr double kAnchorSeconds = 10.5;
constexpr int kAnchorMapSize = 2048;
constexpr int kOcclusionMapSize = 512;
constexpr int kOcclusionSamples = 64;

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

// The extension, noting when the workers are done and the finishing of the
// map begins, the rays fired and whether the map's file was written.
class TimedBake : public Bake {
 public:
  using Bake::Log;
  void Log(const char* text) override {
    Bake::Log(text);
    const std::string line = text;
    if (line == "Post processing normals...\n") finishing = Clock::now();
    if (line == "Write normal map file...\n") writing = true;
    if (writing && line == "done\n") written = true;
    if (line.rfind("Error", 0) == 0) writing = false;
    if (line.rfind("Rays fired: ", 0) == 0) rays = std::strtoull(text + 12, nullptr, 10);
  }
  Clock::time_point finishing = Clock::now();
  bool writing = false, written = false;
  uint64_t rays = 0;
};

// FNV-1a over bytes.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  template <class T>
  Digest& Add(const std::vector<T>& v) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(v.data());
    for (size_t i = 0; i < v.size() * sizeof(T); ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
    return *this;
  }
};

void PrintDigest(const char* name, const Digest& d) {
  std::printf("digest %s %016llx\n", name, static_cast<unsigned long long>(d.h));
}

void PrintFileDigest(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  PrintDigest("map_file", Digest().Add(bytes));
}

// The workers again over the bake's cage and octree, with every map they
// write straight (no post-processing) on; the buffers' digests.
void PrintWorkerDigests(const Bake& bake, QvThreadPool& pool) {
  BakeMapOptions o = bake.m_maps.options;
  o.cageDistance = bake.m_cage.cageDistance;
  for (BakeMapKind kind : {kBakeNormalMap, kBakeCavityMap, kBakeDisplacementMap, kBakeOcclusionMap})
    o.generate[kind] = 1;
  BakeMaps maps;
  maps.width = o.width;
  maps.height = o.height;
  if (!maps.AllocateMask() || !maps.AllocateNormal() || !maps.AllocateCavityInput() ||
      !maps.AllocateDisplacement() || !maps.AllocateOcclusion())
    return;
  BakeSetSampling(nullptr, o, maps);
  const BakeTreeTarget<BakeOctree> target(*bake.m_reference.referenceOctree);
  BakeWorkerInput in;
  in.cage = &bake.m_cage.cageTriangles;
  in.model = &bake.m_reference.referenceOctree->Model();
  in.reference = &target;
  in.options = &o;
  in.rule = bake.m_settings.intersectRule;
  in.threads = pool.ThreadCount();
  in.pool = &pool;
  const BakeWorkerResult result = BakeRunWorkers(in, maps);
  std::printf("digest rays %llu ok %d\n", static_cast<unsigned long long>(result.raysFired),
              result.ok ? 1 : 0);
  PrintDigest("mask", Digest().Add(maps.mask));
  PrintDigest("normal", Digest().Add(maps.normal));
  PrintDigest("cavity_input", Digest().Add(maps.cavityInput));
  PrintDigest("displacement", Digest().Add(maps.displacement));
  PrintDigest("occlusion_samples", Digest().Add(maps.occlusionSamples));
  PrintDigest("occlusion_normals", Digest().Add(maps.occlusionNormals));
}

// The scene's records: the mesh's points, uvs and faces, nothing derived.
void SetSceneMesh(QvView& scene, const QvLatLongMesh& mesh) {
  scene.m_vertices.clear();
  for (const BakeVec3& p : mesh.points) scene.m_vertices.emplace_back(p.x, p.y, p.z);
  scene.m_numVertices = static_cast<int>(scene.m_vertices.size());
  scene.m_uvs.clear();
  for (const BakeUv& t : mesh.uvs) {
    QvUV uv;
    uv.u = t.u;
    uv.v = t.v;
    scene.m_uvs.push_back(uv);
  }
  scene.m_numUVs = static_cast<int>(scene.m_uvs.size());
  scene.m_faces.clear();
  for (const QvLatLongMesh::Face& face : mesh.faces) {
    QvFace f;
    f.numVerts = face.corners;
    for (int k = 0; k < face.corners; ++k) {
      f.v[k] = face.point[k];
      f.uv[k] = face.uv[k];
    }
    if (f.numVerts == 3) f.v[3] = f.v[2];
    scene.m_faces.push_back(f);
  }
  scene.m_numFaces = static_cast<int>(scene.m_faces.size());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  bool digest = false, occlusion = true;
  int mapSize = kAnchorMapSize;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--digest") == 0) {
      digest = true;
    } else if (std::strcmp(argv[i], "--bake-only") == 0) {
      occlusion = false;
    } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
      mapSize = std::atoi(argv[++i]);
      if (mapSize < 32 || mapSize > 8192) {
        std::fprintf(stderr, "--size takes 32 to 8192\n");
        return 2;
      }
    } else {
      std::fprintf(stderr,
                   "usage: qv_bench_bake [--runs N] [--digest] [--bake-only] [--size N]\n");
      return 2;
    }
  }

  // The reference as the view keeps it: unit-sized, with facet and vertex
  // normals; the scene on the same surface.
  QvObjModel* reference = QvMakeBumpySphere(8);
  float centre[3];
  const float scale = QvObjModel::Unitize(reference, centre);
  QvObjModel::FacetNormals(reference);
  QvObjModel::VertexNormals(reference);
  auto bumps = [](float x, float y, float z) { return QvBumpySphereRadius(x, y, z); };
  const QvLatLongMesh mesh = QvMakeLatLongMesh(64, 32, bumps, centre, scale);

  QvTestScene scene;
  QvRecordingApiHost host(&scene);
  QvAPI facade;
  facade.SetHost(&host);
  scene.m_api = &facade;
  scene.ReleaseReference();
  scene.m_reference = reference;
  scene.m_referenceLoaded = 1;
  SetSceneMesh(scene, mesh);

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
      mapSize, mapSize);
  std::printf("cores %d threads %d\n", QvThreadPool::ProcessorCount(), threads);

  Stages best;
  for (int run = 0; run < runs; ++run) {
    TimedBake bake;
    bake.SetAPIAndName(&facade, "Bake");
    BakeMapOptions& o = bake.m_maps.options;
    o.width = o.height = mapSize;
    o.generate[kBakeNormalMap] = 1;
    o.outputPath[kBakeNormalMap] = outputPath;
    o.tangentSpace = 1;
    o.sampling = kBakeSamplingLow;
    o.searchDistance = 0.1f;
    o.multithreading = 1;
    bake.m_settings.intersectRule = RULE_BOTH_SIDES;

    Stages s;
    const Clock::time_point t0 = Clock::now();
    if (!bake.PrepareReference()) {
      std::fprintf(stderr, "reference preparation failed\n");
      return 1;
    }
    const Clock::time_point t1 = Clock::now();
    if (!bake.GatherCage(BakeCageOptions())) {
      std::fprintf(stderr, "cage gathering failed\n");
      return 1;
    }
    bake.m_cage.cageDistance = 0.02f;
    const Clock::time_point t2 = Clock::now();
    bake.GenerateMaps();
    const Clock::time_point t3 = Clock::now();
    if (!bake.written) {
      std::fprintf(stderr, "bake failed:\n%s", scene.NewLogText().c_str());
      return 1;
    }
    scene.NewLogText();
    s.octree = Seconds(t0, t1);
    s.cage = Seconds(t1, t2);
    s.bake = Seconds(t2, t3);
    s.finish = Seconds(bake.finishing, t3);
    s.rays = bake.rays;
    s.cageTriangles = bake.m_cage.cageTriangles.size();
    std::printf("run %d: octree %.3f s, cage %.3f s, bake %.3f s (finishing and writing %.3f s)\n",
                run + 1, s.octree, s.cage, s.bake, s.finish);
    if (run == 0 || s.Total() < best.Total()) best = s;
    if (digest && run == 0) {
      PrintFileDigest(outputPath);
      PrintWorkerDigests(bake, pool);
    }
  }

  // The ray-cast occlusion alone, on a smaller map, with the workers
  // straight over the fixtures' cage.
  double occlusionRaysPerSecond = 0.0;
  if (occlusion) {
    std::vector<unsigned char> include(reference->triangleCount, 1);
    BakeOctree octree(reference, include.data());
    octree.Build(nullptr, reference->triangleCount, 1.0f, 50, 1.0f / 10000.0f);
    const std::vector<BakeTriangle> cage = QvMakeLatLongCage(64, 32, bumps, centre, scale);
    BakeMapOptions options;
    options.width = options.height = kOcclusionMapSize;
    options.generate[kBakeSoftOcclusionMap] = 1;
    options.softOcclusionSamples = kOcclusionSamples;
    options.softOcclusionSpread = 180;
    options.softOcclusionDistance = 0.2f;
    options.cageDistance = 0.02f;
    options.searchDistance = 0.1f;
    BakeMaps maps;
    maps.width = maps.height = kOcclusionMapSize;
    maps.AllocateMask();
    maps.AllocateSoftOcclusion();
    BakeSetSampling(nullptr, options, maps);
    const BakeTreeTarget<BakeOctree> target(octree);
    BakeWorkerInput in;
    in.cage = &cage;
    in.model = reference;
    in.reference = &target;
    in.options = &options;
    in.rule = RULE_BOTH_SIDES;
    in.threads = threads;
    in.pool = &pool;
    const Clock::time_point t0 = Clock::now();
    const BakeWorkerResult result = BakeRunWorkers(in, maps);
    const double seconds = Seconds(t0, Clock::now());
    const size_t covered =
        static_cast<size_t>(std::count(maps.mask.begin(), maps.mask.end(), kBakeCovered));
    // Without the hemisphere switch every sample of a covered texel is traced.
    if (result.ok && seconds > 0.0)
      occlusionRaysPerSecond = static_cast<double>(covered) * kOcclusionSamples / seconds;
    if (digest) {
      PrintDigest("sao_mask", Digest().Add(maps.mask));
      PrintDigest("sao", Digest().Add(maps.softOcclusion));
    }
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
  // --bake-only measures no occlusion: no figure rather than a zero.
  if (occlusion) {
    if (occlusionRaysPerSecond > 0.0)
      std::printf("sao_rays_per_second %.0f\n", occlusionRaysPerSecond);
    else
      std::printf("sao_rays_per_second none (the occlusion run failed)\n");
  }
  if (mapSize == kAnchorMapSize)
    std::printf("bake_ratio_vs_anchor %.3f\n", best.Total() / kAnchorSeconds);
  else
    std::printf("bake_ratio_vs_anchor none (the anchor is a %d x %d bake)\n", kAnchorMapSize,
                kAnchorMapSize);
  return 0;
}
