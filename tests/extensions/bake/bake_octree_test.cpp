// The bake's reference and dummy octrees: the three intersection rules, the
// search distance, occlusion rays, the limits from the octree window and the
// build's log lines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BakeRecordingReport.h"
#include "extensions/bake/BakeOctree.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvRaySets.h"
#include "geometry/QvGeomTriangle.h"

namespace {

using ModelPtr = std::unique_ptr<QvObjModel>;

// Large triangles parallel to z = 0 at the given heights, each covering the
// point (0.1, 0.1): a ray up the z axis from (0.1, 0.1, 0) meets them at
// t = height.
ModelPtr Layers(const std::vector<float>& heights) {
  std::vector<float> positions;
  std::vector<int> triangles;
  for (size_t i = 0; i < heights.size(); ++i) {
    const float z = heights[i];
    // The long edge runs along x + y = 0.3, and the test point has x + y = 0.2, so it lies well
    // inside and no ray grazes an edge.
    const float corners[9] = {-0.3f, -0.3f, z, 0.6f, -0.3f, z, -0.3f, 0.6f, z};
    positions.insert(positions.end(), corners, corners + 9);
    // Each triangle owns three vertices of its own, so triangle i is the layer at heights[i] and
    // the expected triangle numbers can be read straight off the height list.
    for (int k = 0; k < 3; ++k) triangles.push_back(static_cast<int>(3 * i) + k);
  }
  return ModelPtr(QvMakeModel(positions, triangles));
}

// Unpacks the indexed model into loose corner positions in the same triangle order, so that the
// dummy octree can be built from the same layers as the reference octree.
std::vector<BakeTriangle> TrianglesOf(const QvObjModel& model) {
  std::vector<BakeTriangle> out(model.triangleCount);
  for (uint32_t i = 0; i < model.triangleCount; ++i)
    for (int k = 0; k < 3; ++k) {
      const float* p =
          &model.vertices[3 * static_cast<size_t>(model.triangles[i].vertexIndices[k])];
      out[i].position[k] = BakeVec3{p[0], p[1], p[2]};
    }
  return out;
}

const float kOrigin[3] = {0.1f, 0.1f, 0.0f};
const float kUp[3] = {0.0f, 0.0f, 1.0f};
const float kDown[3] = {0.0f, 0.0f, -1.0f};

struct RuleCase {
  const char* what;
  int rule;
  float maxDistance;
  const float* direction;
  bool hit;
  float t;
  int triangle;
};

// Triangle 0 at t = -0.01, triangle 1 at 0.3, triangle 2 at 0.9.
const RuleCase kRuleCases[] = {
    {"outside takes the one ahead", RULE_OUTSIDE_CAGE, 1.0f, kUp, true, 0.3f, 1},
    {"inside takes the one behind", RULE_INSIDE_CAGE, 1.0f, kUp, true, -0.01f, 0},
    {"both sides take the nearer", RULE_BOTH_SIDES, 1.0f, kUp, true, -0.01f, 0},
    {"outside with the ray turned round", RULE_OUTSIDE_CAGE, 1.0f, kDown, true, 0.01f, 0},
    {"the distance bounds the search", RULE_OUTSIDE_CAGE, 0.25f, kUp, false, 0.0f, -1},
    {"distance 0 is no bound", RULE_OUTSIDE_CAGE, 0.0f, kUp, true, 0.3f, 1},
    {"inside with the ray turned round", RULE_INSIDE_CAGE, 0.0f, kDown, true, -0.3f, 1},
    {"no rule, no search", 4, 1.0f, kUp, false, 0.0f, -1},
    {"rule 0, no search", 0, 1.0f, kUp, false, 0.0f, -1},
};

TEST(BakeOctree, RulesPickTheSideAndTheNearestHit) {
  const ModelPtr model = Layers({-0.01f, 0.3f, 0.9f});
  const std::vector<unsigned char> mask(model->triangleCount, 1);
  BakeOctree octree(model.get(), mask.data());
  ASSERT_TRUE(octree.Build(nullptr, model->triangleCount, 1.0f, 1, 1.0f / 64.0f));
  for (const RuleCase& c : kRuleCases) {
    SCOPED_TRACE(c.what);
    QvOctreeHit hit;
    // Starts with a stale hit so that a miss has to clear the flag itself. Rules 0 and 4 search
    // nothing, and would otherwise pass the old value back to the caller.
    hit.hit = 1;
    uint64_t fired = 0;
    EXPECT_EQ(octree.CastRay(kOrigin, c.direction, c.maxDistance, c.rule, &hit, &fired), c.hit);
    EXPECT_EQ(hit.hit, c.hit ? 1 : 0);
    // The ray is counted even when it misses or when its rule is not a known one.
    EXPECT_EQ(fired, 1u);
    if (c.hit) {
      EXPECT_FLOAT_EQ(hit.t, c.t);
      EXPECT_EQ(hit.triangle, c.triangle);
    }
  }
}

// Far hits do not depend on how finely the tree is split.
TEST(BakeOctree, FarHitIsFoundForAnyLimits) {
  const ModelPtr model = Layers({0.9f});
  const std::vector<unsigned char> mask(model->triangleCount, 1);
  // The limits run from one triangle per leaf with a least half size of 1e-4 to 50 triangles with
  // a least half size of 1, so both fine and coarse trees have to find the layer.
  for (int maxTris : {1, 2, 50})
    for (int maxDivs : {1, 2, 32, 10000}) {
      SCOPED_TRACE(std::to_string(maxTris) + " " + std::to_string(maxDivs));
      BakeOctree octree(model.get(), mask.data());
      ASSERT_TRUE(octree.Build(nullptr, model->triangleCount, 1.0f, maxTris, 1.0f / maxDivs));
      QvOctreeHit hit;
      // The ray counter is optional; null means that nothing is counted.
      EXPECT_TRUE(octree.CastRay(kOrigin, kUp, 1.0f, RULE_OUTSIDE_CAGE, &hit, nullptr));
      EXPECT_FLOAT_EQ(hit.t, 0.9f);
      EXPECT_TRUE(octree.Occluded(kOrigin, kUp, 0.0f, 1.0f));
    }
}

// A maximum distance of 0 searches to 1e7.
TEST(BakeOctree, ZeroDistanceSearchesFar) {
  const ModelPtr model = Layers({5.0f});
  // With a null mask the triangle still takes part, as the hits below show.
  BakeOctree octree(model.get(), nullptr);
  ASSERT_TRUE(octree.Build(nullptr, model->triangleCount, 8.0f, 1, 0.1f));
  QvOctreeHit hit;
  EXPECT_FALSE(octree.CastRay(kOrigin, kUp, 4.0f, RULE_OUTSIDE_CAGE, &hit, nullptr));
  EXPECT_FLOAT_EQ(hit.t, 4.0f);  // a miss leaves the starting distance
  ASSERT_TRUE(octree.CastRay(kOrigin, kUp, 0.0f, RULE_OUTSIDE_CAGE, &hit, nullptr));
  EXPECT_FLOAT_EQ(hit.t, 5.0f);
  // The occlusion query reads a maximum distance of 0 the same way as CastRay does, so the layer
  // at 5 blocks it.
  EXPECT_TRUE(octree.Occluded(kOrigin, kUp, 0.0f, 0.0f));
}

TEST(BakeOctree, MaskedTrianglesAreNotHit) {
  const ModelPtr model = Layers({0.3f, 0.6f});
  // A mask byte of 0 leaves a triangle out. The ray passes the masked layer at 0.3 and reports the
  // one at 0.6 as triangle 1, so hits keep the model's numbering rather than a compacted one.
  const std::vector<unsigned char> mask = {0, 1};
  BakeOctree octree(model.get(), mask.data());
  ASSERT_TRUE(octree.Build(nullptr, model->triangleCount, 1.0f, 1, 0.01f));
  QvOctreeHit hit;
  ASSERT_TRUE(octree.CastRay(kOrigin, kUp, 1.0f, RULE_OUTSIDE_CAGE, &hit, nullptr));
  EXPECT_EQ(hit.triangle, 1);
  // The octree refers to the caller's model instead of a copy, so the model has to outlive it.
  EXPECT_EQ(&octree.Model(), model.get());
}

TEST(BakeOctree, EachCallerCountsItsOwnRays) {
  const ModelPtr model = Layers({0.3f});
  BakeOctree octree(model.get(), nullptr);
  ASSERT_TRUE(octree.Build(nullptr, model->triangleCount, 1.0f, 4, 0.1f));
  // The second counter starts at 10 to show that a cast adds to the caller's value: one ray makes
  // it 11, not 1.
  uint64_t first = 0, second = 10;
  QvOctreeHit hit;
  for (int i = 0; i < 3; ++i) octree.CastRay(kOrigin, kUp, 1.0f, RULE_BOTH_SIDES, &hit, &first);
  octree.CastRay(kOrigin, kDown, 1.0f, RULE_BOTH_SIDES, &hit, &second);  // a miss counts too
  EXPECT_EQ(first, 3u);
  EXPECT_EQ(second, 11u);
}

// One occlusion query and its answer. Surfaces count when they lie ahead of the origin and inside
// the window: 0.35 to 1 starts beyond the layer at 0.3 and finds nothing, while 0.2 to 1 contains
// it.
struct OcclusionCase {
  const char* what;
  float minDistance, maxDistance;
  const float* direction;
  bool occluded;
};

// Triangles at t = -0.01 and 0.3 along kUp.
const OcclusionCase kOcclusionCases[] = {
    {"ahead within the distance", 0.0f, 1.0f, kUp, true},
    {"turned round, the one below", 0.0f, 1.0f, kDown, true},
    {"turned round, short of it", 0.0f, 0.005f, kDown, false},
    {"behind does not count", 0.0f, 0.25f, kUp, false},
    {"distance 0 is 1e7", 0.0f, 0.0f, kUp, true},
    {"before the least distance", 0.35f, 1.0f, kUp, false},
    {"past the least distance", 0.2f, 1.0f, kUp, true},
    {"an empty window", 0.5f, 0.5f, kUp, false},
};

TEST(BakeOctree, OcclusionLooksAheadWithinItsWindow) {
  const ModelPtr model = Layers({-0.01f, 0.3f});
  BakeOctree octree(model.get(), nullptr);
  ASSERT_TRUE(octree.Build(nullptr, model->triangleCount, 1.0f, 1, 0.05f));
  // The same table runs against both octree types, so their occlusion answers cannot drift apart
  // unnoticed.
  DummyOctree dummies(TrianglesOf(*model));
  ASSERT_TRUE(dummies.Build(nullptr, 2, 1.0f, 1, 0.05f));
  for (const OcclusionCase& c : kOcclusionCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(octree.Occluded(kOrigin, c.direction, c.minDistance, c.maxDistance), c.occluded);
    EXPECT_EQ(dummies.Occluded(kOrigin, c.direction, c.minDistance, c.maxDistance), c.occluded);
  }
}

TEST(BakeOctree, DummyOctreeKeepsItsTrianglesInOrder) {
  const ModelPtr model = Layers({0.2f, 0.4f, 0.6f});
  const std::vector<BakeTriangle> triangles = TrianglesOf(*model);
  DummyOctree dummies(triangles);
  ASSERT_TRUE(dummies.Build(nullptr, 3, 1.0f, 1, 0.05f));
  ASSERT_EQ(dummies.Triangles().size(), 3u);
  // The build must not reorder the list, so that an index into Triangles() still means the
  // caller's triangle.
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(dummies.Triangles()[i].position[0].z, triangles[i].position[0].z);
  // The nearest layer is at 0.2: a window up to 0.3 reaches it, and one up to 0.15 ends short of
  // it.
  EXPECT_TRUE(dummies.Occluded(kOrigin, kUp, 0.0f, 0.3f));
  EXPECT_FALSE(dummies.Occluded(kOrigin, kUp, 0.0f, 0.15f));
}

TEST(BakeOctree, EmptyDummyOctreeHitsNothing) {
  DummyOctree dummies({});
  BakeRecordingReport report;
  BakeReportSink sink(report);
  // An empty list is a successful build with a lone root node, not a failure, so a caller with no
  // dummies can build and query in the usual way.
  ASSERT_TRUE(dummies.Build(&sink, 0, 1.0f, 50, 0.001f));
  EXPECT_TRUE(report.Contains("Octree nodes: 1.\n"));
  EXPECT_FALSE(dummies.Occluded(kOrigin, kUp, 0.0f, 0.0f));
}

TEST(BakeOctree, BuildLogsTheBakeLines) {
  const ModelPtr model = Layers({0.3f});
  BakeRecordingReport report;
  BakeReportSink sink(report);
  {
    // The inner block destroys the octree while the report is still alive, so anything logged
    // during destruction would be in the text searched afterwards.
    BakeOctree octree(model.get(), nullptr);
    ASSERT_TRUE(octree.Build(&sink, model->triangleCount, 1.0f, 50, 0.001f));
    // The whole log is compared, so an extra, missing or reordered line fails. The node count is
    // read from the tree because it depends on how the build splits.
    EXPECT_EQ(report.log,
              "Initializing triangle indices...\ndone\nInit octree root...\nBuilding octree...\n"
              "done\nOctree nodes: " +
                  std::to_string(octree.Tree().nodeCount) + ".\n");
  }
  // Nothing more at teardown.
  EXPECT_EQ(report.log.find("Deleting"), std::string::npos);
  // This has to stop the test on failure, since front() and back() on an empty vector are
  // undefined.
  ASSERT_FALSE(report.progress.empty());
  EXPECT_EQ(report.progress.front(), std::make_pair(0, std::string("Building octree...")));
  // Progress ends at 100 with an empty text, which replaces the "Building octree..." label set at
  // 0.
  EXPECT_EQ(report.progress.back(), std::make_pair(100, std::string()));
}

// ---- against a scan over every triangle ------------------------------------------------------

struct ScanHit {
  bool hit = false;
  float t = 0.0f;
  int triangle = -1;
};

// Every triangle the ray's line meets, ascending: (t, triangle).
std::vector<std::pair<float, int>> ScanLine(const QvObjModel& m, const float* o, const float* d) {
  // Ascending refers to the triangle number, not to t. Hits on both sides of the origin are kept,
  // so one scan per ray can serve all three rules.
  std::vector<std::pair<float, int>> out;
  for (uint32_t i = 0; i < m.triangleCount; ++i) {
    float c[9];
    for (int k = 0; k < 3; ++k)
      for (int a = 0; a < 3; ++a)
        c[3 * k + a] = m.vertices[3 * static_cast<size_t>(m.triangles[i].vertexIndices[k]) + a];
    float t, u, v;
    if (QvGeom::RayTriangleEps(o, d, c, c + 3, c + 6, &t, &u, &v, 0, 1e-12f))
      out.emplace_back(t, static_cast<int>(i));
  }
  return out;
}

// The nearest of them under the rule closer than maxDistance (|t|), the
// lower triangle number of equal |t|.
ScanHit Nearest(const std::vector<std::pair<float, int>>& line, int rule, float maxDistance) {
  // Mirrors the octree's reading of a zero distance as 1e7; without it the strict comparison below
  // would reject every hit.
  if (maxDistance <= 1e-12f) maxDistance = 1e7f;
  ScanHit best;
  float bestAbs = maxDistance;
  for (const auto& [t, triangle] : line) {
    // Both one-sided rules leave out a hit at exactly t = 0, while the rule for both sides accepts
    // it.
    if ((rule == RULE_OUTSIDE_CAGE && !(t > 0)) || (rule == RULE_INSIDE_CAGE && !(t < 0))) continue;
    // The comparison is strict, so a hit at exactly maxDistance is outside the search.
    if (std::fabs(t) < bestAbs) {  // ascending: an equal |t| keeps the lower number
      bestAbs = std::fabs(t);
      best = {true, t, triangle};
    }
  }
  return best;
}

// Rays from outside searched without bound, and bake-like rays from near the
// surface searched within 0.1, under every rule; the occlusion query on the
// rule that looks ahead.
TEST(BakeOctree, BumpySphereAgreesWithAScan) {
  const ModelPtr sphere(QvMakeBumpySphere(3));
  BakeOctree octree(sphere.get(), nullptr);
  ASSERT_TRUE(octree.Build(nullptr, sphere->triangleCount, 1.0f, 8, 1.0f / 64.0f));
  struct Set {
    QvRaySet rays;
    float maxDistance;
  };
  const Set sets[] = {{QvOutsideRays(sphere.get(), 5000, 7), 0.0f},
                      {QvBakeRays(sphere.get(), 5000, 8), 0.1f}};
  int disagreements = 0;
  for (const Set& set : sets)
    for (size_t r = 0; r < set.rays.Count() && disagreements < 5; ++r) {
      const float* o = &set.rays.origins[3 * r];
      const float* d = &set.rays.directions[3 * r];
      const std::vector<std::pair<float, int>> line = ScanLine(*sphere, o, d);
      for (int rule : {RULE_INSIDE_CAGE, RULE_OUTSIDE_CAGE, RULE_BOTH_SIDES}) {
        const ScanHit want = Nearest(line, rule, set.maxDistance);
        QvOctreeHit got;
        const bool hit = octree.CastRay(o, d, set.maxDistance, rule, &got, nullptr);
        // The triangle number must match exactly, while t may differ by rounding. After a miss t
        // is not compared, because the octree leaves the starting distance there and the scan
        // leaves 0.
        const bool same =
            hit == want.hit &&
            (!hit || (got.triangle == want.triangle && std::fabs(got.t - want.t) <= 1e-6f));
        if (!same) {
          ++disagreements;
          ADD_FAILURE() << "rule " << rule << " ray " << r << ": octree " << hit << " "
                        << got.triangle << " " << got.t << ", scan " << want.hit << " "
                        << want.triangle << " " << want.t;
        }
        // Occlusion asks whether anything lies ahead within the distance, which is true exactly
        // when the outside rule has a nearest hit, so the scan result for that rule serves for
        // both.
        if (rule == RULE_OUTSIDE_CAGE && octree.Occluded(o, d, 0.0f, set.maxDistance) != want.hit) {
          ++disagreements;
          ADD_FAILURE() << "occlusion, ray " << r;
        }
      }
    }
}

// Workers cast at once, each counting into its own counter: every one gets
// the answers a single caller gets.
TEST(BakeOctree, ConcurrentCallersGetTheSameAnswers) {
  const ModelPtr sphere(QvMakeBumpySphere(3));
  BakeOctree octree(sphere.get(), nullptr);
  ASSERT_TRUE(octree.Build(nullptr, sphere->triangleCount, 1.0f, 8, 1.0f / 64.0f));
  const QvRaySet rays = QvBakeRays(sphere.get(), 2000, 11);
  // The answers of a single caller are recorded before any worker starts, with -1 standing for a
  // miss, and are then only read by the workers.
  std::vector<int> alone(rays.Count());
  for (size_t r = 0; r < rays.Count(); ++r) {
    QvOctreeHit hit;
    octree.CastRay(&rays.origins[3 * r], &rays.directions[3 * r], 0.1f, RULE_BOTH_SIDES, &hit,
                   nullptr);
    alone[r] = hit.hit ? hit.triangle : -1;
  }
  constexpr int kWorkers = 4;
  // Each worker writes to its own element, so no locking is needed. The vectors get their full
  // size here because growing them later would move elements that the workers point to.
  std::vector<uint64_t> fired(kWorkers, 0);
  std::vector<int> mismatches(kWorkers, 0);
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&, w] {
      for (size_t r = 0; r < rays.Count(); ++r) {
        QvOctreeHit hit;
        octree.CastRay(&rays.origins[3 * r], &rays.directions[3 * r], 0.1f, RULE_BOTH_SIDES, &hit,
                       &fired[static_cast<size_t>(w)]);
        // Adds 1 for each differing answer. The workers just count, and the checks run on the main
        // thread.
        mismatches[static_cast<size_t>(w)] += (hit.hit ? hit.triangle : -1) != alone[r];
      }
    });
  // All workers must have finished before the counters are read below.
  for (std::thread& t : workers) t.join();
  for (int w = 0; w < kWorkers; ++w) {
    EXPECT_EQ(fired[static_cast<size_t>(w)], rays.Count());
    EXPECT_EQ(mismatches[static_cast<size_t>(w)], 0);
  }
}

// One pair of window values with the limits and log text it should produce. expectHalf is 1
// divided by the division count after raising: 32 gives 0.03125, while 0 and -3 are raised to 1
// and give 1, so zero is never divided by.
struct LimitsCase {
  int maxDivs, maxTris;
  int expectTris;
  float expectHalf;
  const char* logged;  // "" when nothing
};

const LimitsCase kLimitsCases[] = {
    {32, 50, 50, 0.03125f, ""},
    {10000, 1, 1, 1e-4f, ""},
    {0, 50, 50, 1.0f, "Octree maxdivs 0 is below 1, using 1\n"},
    {-3, 50, 50, 1.0f, "Octree maxdivs -3 is below 1, using 1\n"},
    {8, 0, 1, 0.125f, "Octree maxtris 0 is below 1, using 1\n"},
};

TEST(BakeOctree, WindowLimitsAreRaisedToOne) {
  for (const LimitsCase& c : kLimitsCases) {
    SCOPED_TRACE(std::to_string(c.maxDivs) + " " + std::to_string(c.maxTris));
    BakeRecordingReport report;
    const BakeOctreeLimits limits = BakeOctreeLimitsFrom(c.maxDivs, c.maxTris, report);
    EXPECT_EQ(limits.maxTrianglesPerLeaf, c.expectTris);
    EXPECT_FLOAT_EQ(limits.minHalfSize, c.expectHalf);
    // Comparing the full log also proves that valid limits write nothing and that a raised one is
    // reported once.
    EXPECT_EQ(report.log, c.logged);
  }
}

}  // namespace
