// The octree's ray answers stay the ones captured before its queries were
// made faster: fixed seeded ray sets over a generated and a scanned model,
// in every ray mode with culling on and off, against digests stored in
// tests/data/octree_ray_answers.txt. A digest covers every field of every
// record a query writes (the nearest hit, and each all-hits list entry by
// entry, in order), bit for bit. The any-hit query, which has no captured
// answers of its own, must report a hit exactly where the nearest hit does.
//
// QV_CAPTURE_OCTREE_ANSWERS=<file> writes the digests instead of checking
// them. Do that only when an answer is meant to change, and say why.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvRaySets.h"
#include "geometry/QvOctree.h"
#include "geometry/QvThreadPool.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;  // slow: the first chunk of each set only
#else
constexpr bool kSanitized = false;
#endif

constexpr size_t kRays = 20000;
constexpr size_t kChunk = 5000;

struct Digest {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  void Hit(const QvOctreeHit& r) {
    Bytes(&r.t, sizeof r.t);
    Bytes(&r.u, sizeof r.u);
    Bytes(&r.v, sizeof r.v);
    Bytes(&r.hit, sizeof r.hit);
    Bytes(r.point, sizeof r.point);
    Bytes(&r.triangle, sizeof r.triangle);
    Bytes(r.colour, sizeof r.colour);
    Bytes(&r.groupOrdinal, sizeof r.groupOrdinal);
  }
};

struct Config {
  const char* name;
  float halfWidth;
  int maxTriangles;
  float minHalfSize;
};
// The benchmark's leaves, the view's defaults, and a root too small for the
// model so that triangles reach outside it.
const Config kConfigs[] = {{"leaves16", 1.1f, 16, 1.0f / 1024},
                           {"leaves32", 1.1f, 32, 1.0f / 128},
                           {"smallroot", 0.6f, 8, 1.0f / 256}};

struct SetDesc {
  const char* name;
  QvRaySet (*make)(const QvObjModel*, size_t, unsigned);
  unsigned seed;
  float maxDistance;  // 0: the queries' own default applies
};
const SetDesc kSets[] = {{"outside", QvOutsideRays, 101, 1e9f},
                         {"bake", QvBakeRays, 102, 0.1f},
                         {"grazing", QvGrazingRays, 103, 1e9f},
                         {"axis", QvAxisRays, 104, 0.0f}};

using Answers = std::map<std::string, std::pair<long long, uint64_t>>;

std::string Key(const char* mesh, const Config& c, const SetDesc& s, const char* query, int mode,
                int cull, size_t chunk) {
  std::ostringstream k;
  k << mesh << ' ' << c.name << ' ' << s.name << ' ' << query << ' ' << mode << ' ' << cull << ' '
    << chunk;
  return k.str();
}

// The answers of one tree to every set, mode and culling setting.
void Answer(const char* mesh, const QvObjModel* model, const Config& config, Answers& out) {
  std::vector<unsigned char> mask(model->triangleCount, 1);
  QvThreadPool pool(4);
  QvOctree tree(model, mask.data());
  ASSERT_TRUE(tree.Build(nullptr, model->triangleCount, config.halfWidth, config.maxTriangles,
                         config.minHalfSize, &pool));
  for (const SetDesc& desc : kSets) {
    const QvRaySet rays = desc.make(model, kRays, desc.seed);
    const size_t chunks = kSanitized ? 1 : rays.Count() / kChunk;
    for (int mode : {RAYMODE_BEHIND, RAYMODE_AHEAD, RAYMODE_EITHER}) {
      for (int cull : {0, 1}) {
        QvRaySettings s;
        s.rayMode = mode;
        s.cull = cull;
        s.maxDistance = desc.maxDistance;
        for (size_t chunk = 0; chunk < chunks; ++chunk) {
          Digest nearest, all;
          long long hits = 0, listed = 0;
          for (size_t i = chunk * kChunk; i < (chunk + 1) * kChunk; ++i) {
            const float* o = &rays.origins[3 * i];
            const float* d = &rays.directions[3 * i];
            QvOctreeHit record;
            hits += tree.RayCastHit(s, o, d, &record);
            nearest.Hit(record);
            EXPECT_EQ(tree.RayCastAny(s, o, d), record.hit)
                << mesh << ' ' << config.name << ' ' << desc.name << " ray " << i << " mode "
                << mode << " cull " << cull << ": any hit";
            std::vector<QvOctreeHit> list;
            const int n = tree.RayCastAll(s, o, d, list);
            listed += n;
            all.Bytes(&n, sizeof n);
            for (const QvOctreeHit& h : list) all.Hit(h);
          }
          out[Key(mesh, config, desc, "nearest", mode, cull, chunk)] = {hits, nearest.h};
          out[Key(mesh, config, desc, "all", mode, cull, chunk)] = {listed, all.h};
        }
      }
    }
  }
}

const char kAnswersFile[] = QV_SOURCE_DIR "/tests/data/octree_ray_answers.txt";

// The answers of both meshes under every configuration against the captured
// ones (or, with QV_CAPTURE_OCTREE_ANSWERS set, written there instead).
void ExpectCapturedAnswers() {
  Answers got;
  // The models' group colours, which hits carry, come from the run's
  // sequence of group colours: start it where a fresh process starts it.
  QvObjModel::RestartGroupColours();
  std::unique_ptr<QvObjModel> sphere(QvMakeBumpySphere(6));
  std::unique_ptr<QvObjModel> bunny(QvLoadObjSurface(std::string(QV_SAMPLES_DIR) + "/bunny.obj"));
  ASSERT_TRUE(bunny);
  for (const Config& config : kConfigs) {
    Answer("sphere", sphere.get(), config, got);
    Answer("bunny", bunny.get(), config, got);
  }

  if (const char* capture = std::getenv("QV_CAPTURE_OCTREE_ANSWERS")) {
    std::ofstream file(capture);
    file << "# mesh config set query mode cull chunk count digest\n";
    for (const auto& [key, value] : got) {
      char digest[17];
      std::snprintf(digest, sizeof digest, "%016llx",
                    static_cast<unsigned long long>(value.second));
      file << key << ' ' << value.first << ' ' << digest << '\n';
    }
    ASSERT_TRUE(file.good()) << capture;
    GTEST_SKIP() << "answers written to " << capture;
  }

  std::ifstream file(kAnswersFile);
  ASSERT_TRUE(file) << kAnswersFile;
  Answers want;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string parts[7];
    for (std::string& p : parts) words >> p;
    long long count = 0;
    std::string digest;
    words >> count >> digest;
    std::string key = parts[0];
    for (int k = 1; k < 7; ++k) key += ' ' + parts[k];
    want[key] = {count, std::strtoull(digest.c_str(), nullptr, 16)};
  }
  size_t checked = 0;
  for (const auto& [key, value] : got) {
    const auto it = want.find(key);
    ASSERT_NE(it, want.end()) << "no captured answers for " << key;
    EXPECT_EQ(value.first, it->second.first) << key << ": hit count";
    EXPECT_EQ(value.second, it->second.second) << key << ": digest";
    ++checked;
  }
  if (!kSanitized) {
    EXPECT_EQ(checked, want.size()) << "captured answers left unchecked";
  }
}

TEST(OctreeAnswers, RayAnswersAreTheCapturedOnesBitForBit) { ExpectCapturedAnswers(); }

// The walks test a node's boxes eight at a time where the CPU has AVX, four
// at a time elsewhere; the four-lane test, forced here, answers alike.
TEST(OctreeAnswers, FourLaneNodeTestGivesTheCapturedAnswersToo) {
  struct FourLanes {
    FourLanes() { QvOctree::UseFourLaneNodeTestForTesting(true); }
    ~FourLanes() { QvOctree::UseFourLaneNodeTestForTesting(false); }
  } fourLanes;
  ExpectCapturedAnswers();
}

}  // namespace
