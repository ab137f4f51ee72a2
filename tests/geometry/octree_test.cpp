// The triangle octree: build rules, triangle/box overlap, and ray queries
// checked against a scan over every triangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvRaySets.h"
#include "geometry/QvConformer.h"
#include "geometry/QvGeomTriangle.h"
#include "geometry/QvOctree.h"
#include "geometry/QvProgressSink.h"
#include "geometry/QvThreadPool.h"

namespace {

class RecordingReport : public QvProgressSink {
 public:
  void Log(const char* text) override { log += text; }
  void SetProgress(int percent, const char* text) override {
    progress.push_back(percent);
    texts.push_back(text ? text : "<null>");
  }
  std::string log;
  std::vector<int> progress;
  std::vector<std::string> texts;
};

using ModelPtr = std::unique_ptr<QvObjModel>;

std::vector<unsigned char> AllIncluded(const QvObjModel* m) {
  return std::vector<unsigned char>(m->triangleCount, 1);
}

// The nearest hit as the queries define it, by testing every triangle.
QvOctreeHit BruteNearest(const QvObjModel* model, const std::vector<unsigned char>& mask,
                         const QvRaySettings& s, const float* o, const float* d) {
  QvOctreeHit best;
  best.t = s.maxDistance;
  float bestAbs = std::fabs(s.maxDistance);
  for (uint32_t i = 0; i < model->triangleCount; ++i) {
    if (!mask[i]) continue;
    float c[9];
    for (int k = 0; k < 3; ++k)
      for (int a = 0; a < 3; ++a)
        c[3 * k + a] = model->vertices[3 * model->triangles[i].vertexIndices[k] + a];
    float t, u, v;
    if (!QvGeom::RayTriangleEps(o, d, c, c + 3, c + 6, &t, &u, &v, s.cull, s.epsilon)) continue;
    if (s.rayMode == RAYMODE_AHEAD && !(t > 0)) continue;
    if (s.rayMode == RAYMODE_BEHIND && !(t < 0)) continue;
    const float at = std::fabs(t);
    if (at < bestAbs || (at == bestAbs && best.hit && static_cast<int>(i) < best.triangle)) {
      bestAbs = at;
      best.t = t;
      best.u = u;
      best.v = v;
      best.hit = 1;
      best.triangle = static_cast<int>(i);
    }
  }
  return best;
}

std::set<int> BruteAll(const QvObjModel* model, int mode, int cull, const float* o,
                       const float* d) {
  std::set<int> out;
  for (uint32_t i = 0; i < model->triangleCount; ++i) {
    float c[9];
    for (int k = 0; k < 3; ++k)
      for (int a = 0; a < 3; ++a)
        c[3 * k + a] = model->vertices[3 * model->triangles[i].vertexIndices[k] + a];
    float t, u, v;
    if (!QvGeom::RayTriangleEps(o, d, c, c + 3, c + 6, &t, &u, &v, cull, 1e-12f)) continue;
    if (mode == RAYMODE_AHEAD && !(t > 0)) continue;
    if (mode == RAYMODE_BEHIND && !(t < 0)) continue;
    out.insert(static_cast<int>(i));
  }
  return out;
}

// Nearest hit, any hit and all hits of one ray in every rule, against scans
// over every triangle.
void ExpectAnswersAsTheScan(const QvOctree& tree, const QvObjModel* model,
                            const std::vector<unsigned char>& mask, const float* o, const float* d,
                            int ray) {
  for (int mode : {RAYMODE_BEHIND, RAYMODE_AHEAD, RAYMODE_EITHER}) {
    QvRaySettings s;
    s.rayMode = mode;
    const QvOctreeHit want = BruteNearest(model, mask, s, o, d);
    QvOctreeHit got;
    tree.RayCastHit(s, o, d, &got);
    ASSERT_EQ(got.hit, want.hit) << "ray " << ray << ", rule " << mode;
    EXPECT_EQ(tree.RayCastAny(s, o, d), want.hit) << "ray " << ray << ", rule " << mode;
    if (want.hit) {
      EXPECT_EQ(got.triangle, want.triangle) << "ray " << ray << ", rule " << mode;
      EXPECT_EQ(got.t, want.t) << "ray " << ray << ", rule " << mode;
    }
    std::vector<QvOctreeHit> hits;
    tree.RayCastAll(s, o, d, hits);
    std::set<int> all;
    for (const QvOctreeHit& h : hits) all.insert(h.triangle);
    EXPECT_EQ(all, BruteAll(model, mode, 0, o, d)) << "ray " << ray << ", rule " << mode;
  }
}

// A ray through a point of the surface (often a vertex or an edge, where
// neighbouring triangles tie), from outside, inside, or along an axis.
struct RayCase {
  float o[3], d[3];
};

std::vector<RayCase> MakeRays(const QvObjModel* model, int count, unsigned seed) {
  QvTestRandom rnd(seed);
  std::vector<RayCase> rays;
  for (int i = 0; i < count; ++i) {
    RayCase r;
    const int kind = i % 6;
    rnd.Direction(r.d);
    if (kind == 0) {
      // Random origin, random direction: many misses.
      for (int k = 0; k < 3; ++k) r.o[k] = rnd.Uniform(-2.0f, 2.0f);
    } else if (kind <= 2) {
      // Aimed at a vertex (kind 1) or an edge midpoint (kind 2) of the mesh.
      const auto& tri = model->triangles[rnd.Next() % model->triangleCount];
      float target[3];
      for (int k = 0; k < 3; ++k) {
        const float a = model->vertices[3 * tri.vertexIndices[0] + k];
        const float b = model->vertices[3 * tri.vertexIndices[1] + k];
        target[k] = kind == 1 ? a : (a + b) * 0.5f;
      }
      const float back = rnd.Uniform(0.5f, 2.5f);
      for (int k = 0; k < 3; ++k) r.o[k] = target[k] - back * r.d[k];
    } else if (kind == 3) {
      // From the centre outwards: one hit ahead, one behind.
      for (int k = 0; k < 3; ++k) r.o[k] = rnd.Uniform(-0.05f, 0.05f);
    } else if (kind == 4) {
      // Axis-parallel, running along cell faces through the origin planes.
      const int axis = static_cast<int>(rnd.Next() % 3);
      for (int k = 0; k < 3; ++k) {
        r.d[k] = k == axis ? (rnd.Next() & 1 ? 1.0f : -1.0f) : 0.0f;
        r.o[k] = k == axis ? -2.0f * r.d[k] : (rnd.Next() & 1 ? 0.0f : rnd.Uniform(-0.7f, 0.7f));
      }
    } else {
      // Grazing: almost tangent to the surface near a vertex.
      const auto& tri = model->triangles[rnd.Next() % model->triangleCount];
      const auto& n = &model->facetNormals[3 * tri.facetNormalIndex];
      float tangent[3] = {n[1] * r.d[2] - n[2] * r.d[1], n[2] * r.d[0] - n[0] * r.d[2],
                          n[0] * r.d[1] - n[1] * r.d[0]};
      QvGeom::NormalizeOrX(tangent);
      for (int k = 0; k < 3; ++k) {
        r.d[k] = tangent[k];
        r.o[k] = model->vertices[3 * tri.vertexIndices[0] + k] - 0.3f * tangent[k];
      }
    }
    rays.push_back(r);
  }
  return rays;
}

void ExpectSameHit(const QvOctreeHit& got, const QvOctreeHit& want, const RayCase& r) {
  ASSERT_EQ(got.hit, want.hit) << "ray " << r.o[0] << "," << r.o[1] << "," << r.o[2] << " dir "
                               << r.d[0] << "," << r.d[1] << "," << r.d[2];
  if (!want.hit) return;
  EXPECT_EQ(got.triangle, want.triangle);
  EXPECT_EQ(got.t, want.t);
  EXPECT_EQ(got.u, want.u);
  EXPECT_EQ(got.v, want.v);
}

TEST(TriBoxOverlap, CasesAtTheBoxBoundary) {
  const float centre[3] = {0, 0, 0};
  const float half[3] = {1, 1, 1};
  struct Case {
    const char* what;
    float corners[9];
    int overlap;
  } cases[] = {
      {"inside", {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0, 0.5f, 0}, 1},
      {"far away", {5, 5, 5, 6, 5, 5, 5, 6, 5}, 0},
      {"touching a face", {1, -0.5f, -0.5f, 1, 0.5f, -0.5f, 1, 0, 0.5f}, 1},
      {"just past a face", {1.001f, -0.5f, -0.5f, 1.001f, 0.5f, -0.5f, 1.001f, 0, 0.5f}, 0},
      {"cutting through", {-3, -3, 0, 3, -3, 0, 0, 3, 0}, 1},
      {"beyond a corner", {1.2f, 2, 0, 2, 1.2f, 0, 2, 2, 0}, 0},
      {"box axis separates, plane would cut", {-3, -3, 1.5f, 3, -3, 1.5f, 0, 3, 1.5f}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QvGeom::TriBoxOverlap(centre, half, c.corners), c.overlap) << c.what;
}

TEST(OctreeBuild, EmptyMaskGivesOneEmptyRootLeafAndLogsTheSteps) {
  ModelPtr model(QvMakeBumpySphere(1));
  std::vector<unsigned char> mask(model->triangleCount, 0);
  RecordingReport report;
  {
    QvOctree tree(model.get(), mask.data());
    QvThreadPool pool(4);
    EXPECT_TRUE(tree.Build(&report, model->triangleCount, 1.5f, 8, 1.0f / 256, &pool));
    EXPECT_EQ(tree.nodeCount, 1);
    ASSERT_NE(tree.Root(), nullptr);
    EXPECT_TRUE(tree.Root()->IsLeaf());
    EXPECT_EQ(tree.Root()->entryCount, 0);
    EXPECT_TRUE(tree.triangleIndices.empty());
    const float o[3] = {0, 0, -3}, d[3] = {0, 0, 1};
    EXPECT_EQ(tree.RayCast(o, d), 0);
  }
  EXPECT_EQ(report.log,
            "Initializing triangle indices...\nDone\nInit octree root...\nBuilding octree...\n"
            "Done\nQvOctree nodes: 1.\nDeleting nodes...\nDone deleting nodes\n");
  ASSERT_GE(report.progress.size(), 2u);
  EXPECT_EQ(report.progress.front(), 0);
  EXPECT_EQ(report.texts.front(), "Building octree...");
  EXPECT_EQ(report.progress.back(), 100);
  EXPECT_EQ(report.texts.back(), "<null>");
}

// Progress and log reach the report only from the thread that called Build,
// never from the workers, which must not touch windows.
class ThreadCheckingReport : public QvProgressSink {
 public:
  void Log(const char*) override { Check(); }
  void SetProgress(int percent, const char*) override {
    Check();
    percents.push_back(percent);
  }
  void Check() {
    if (std::this_thread::get_id() != owner) ++foreignCalls;
  }
  std::thread::id owner = std::this_thread::get_id();
  int foreignCalls = 0;
  std::vector<int> percents;
};

TEST(OctreeBuild, ReportsOnlyFromTheCallingThreadWithGrowingProgress) {
  ModelPtr model(QvMakeBumpySphere(6));
  auto mask = AllIncluded(model.get());
  QvThreadPool pool(4);
  ThreadCheckingReport report;
  QvOctree tree(model.get(), mask.data());
  ASSERT_TRUE(tree.Build(&report, model->triangleCount, 1.5f, 4, 1.0f / 1024, &pool));
  EXPECT_EQ(report.foreignCalls, 0);
  ASSERT_GE(report.percents.size(), 2u);
  EXPECT_TRUE(std::is_sorted(report.percents.begin(), report.percents.end()));
  EXPECT_EQ(report.percents.back(), 100);
  EXPECT_EQ(tree.PublishedProgress(), 100);
}

TEST(OctreeBuild, RootStaysALeafWhenFewTrianglesOrTooSmall) {
  ModelPtr model(QvMakeBumpySphere(1));  // 80 triangles
  auto mask = AllIncluded(model.get());
  mask[3] = 0;
  struct Case {
    int maxTriangles;
    float halfWidth, minHalfSize;
  } cases[] = {{1000, 1.5f, 0.01f}, {1, 0.01f, 0.02f}};
  for (const Case& c : cases) {
    QvOctree tree(model.get(), mask.data());
    tree.Build(nullptr, model->triangleCount, c.halfWidth, c.maxTriangles, c.minHalfSize);
    EXPECT_EQ(tree.nodeCount, 1);
    const std::vector<int> listed = tree.LeafTriangles(*tree.Root());
    ASSERT_EQ(listed.size(), 79u);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_EQ(std::count(listed.begin(), listed.end(), 3), 0);
  }
}

TEST(OctreeBuild, SplitsStrictlyBelowMinimumSizeAndNumbersOctantsByBits) {
  // One small triangle near (0.3, 0.3, 0.3); cells of half size exactly
  // halfWidth / 8 still split, so its leaves have half size halfWidth / 16.
  ModelPtr model(QvMakeModel({0.3f, 0.3f, 0.3f, 0.32f, 0.3f, 0.3f, 0.3f, 0.32f, 0.3f}, {0, 1, 2}));
  auto mask = AllIncluded(model.get());
  QvOctree tree(model.get(), mask.data());
  const float halfWidth = 1.0f;
  tree.Build(nullptr, 1, halfWidth, 1, halfWidth / 8);
  const auto& nodes = tree.Nodes();
  const QvOctreeNode& root = nodes[0];
  ASSERT_FALSE(root.IsLeaf());
  const float expect[8][3] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                              {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(nodes[root.firstChild + i].centre[k], expect[i][k] * 0.5f) << i;
  int leavesWithTriangle = 0;
  for (const QvOctreeNode& n : nodes) {
    if (!n.IsLeaf() || n.entryCount == 0) continue;
    ++leavesWithTriangle;
    EXPECT_EQ(n.halfSize, halfWidth / 16);
  }
  EXPECT_GE(leavesWithTriangle, 1);
  EXPECT_EQ(tree.nodeCount, static_cast<int>(nodes.size()));
}

// Every leaf lists exactly the triangles that the exact overlap test puts in
// its cell, walking down from the root; the quick box tests of the build must
// never decide differently (a triangle whose box ended exactly on a margin
// once went to the wrong octant and was lost).
TEST(OctreeBuild, LeavesListExactlyTheOverlappingTriangles) {
  ModelPtr model(QvMakeBumpySphere(6));
  auto mask = AllIncluded(model.get());
  QvThreadPool pool(8);
  for (int maxTriangles : {4, 16}) {
    QvOctree tree(model.get(), mask.data());
    ASSERT_TRUE(tree.Build(nullptr, model->triangleCount, 1.1f, maxTriangles, 1.0f / 2048, &pool));
    const auto& nodes = tree.Nodes();
    std::vector<std::vector<int>> listedIn(model->triangleCount);
    for (size_t n = 0; n < nodes.size(); ++n)
      if (nodes[n].IsLeaf())
        for (int t : tree.LeafTriangles(nodes[n])) listedIn[t].push_back(static_cast<int>(n));
    for (uint32_t t = 0; t < model->triangleCount; ++t) {
      float c[9];
      tree.GetTriangleCorners(static_cast<int>(t), c);
      std::vector<int> expected;
      std::vector<int> stack = {0};
      while (!stack.empty()) {
        const QvOctreeNode& node = nodes[stack.back()];
        const int index = stack.back();
        stack.pop_back();
        if (node.IsLeaf()) {
          expected.push_back(index);
          continue;
        }
        for (int i = 0; i < 8; ++i) {
          const QvOctreeNode& child = nodes[node.firstChild + i];
          const float half[3] = {child.halfSize, child.halfSize, child.halfSize};
          if (QvGeom::TriBoxOverlap(child.centre, half, c)) stack.push_back(node.firstChild + i);
        }
      }
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(listedIn[t], expected)
          << "triangle " << t << ", leaves of at most " << maxTriangles;
    }
  }
}

// A triangle lying in the plane between octants is listed on the plane's
// high side only, and found there from either side; one that only touches
// the plane, or a neighbouring cell, stays listed in every cell it touches.
TEST(OctreeBuild, TriangleInAnOctantPlaneIsListedOnOneSideTouchingOnesOnBoth) {
  struct Case {
    const char* what;
    float corners[9];
    unsigned octants;  // bit i: octant i lists it
  } cases[] = {
      // Octants 6 (-,+,+) and 7 (+,+,+) share the plane x = 0.
      {"in the plane x = 0", {0, 0.2f, 0.2f, 0, 0.4f, 0.2f, 0, 0.2f, 0.4f}, 1u << 7},
      {"an edge on x = 0", {0, 0.2f, 0.2f, 0, 0.4f, 0.2f, -0.2f, 0.2f, 0.4f}, 3u << 6},
      {"a corner on x = 0", {0, 0.2f, 0.2f, 0.2f, 0.4f, 0.2f, 0.2f, 0.2f, 0.4f}, 3u << 6},
      {"in the plane x = 0 and across y = 0",
       {0, -0.2f, 0.2f, 0, 0.4f, 0.2f, 0, 0.2f, 0.4f},
       (1u << 7) | (1u << 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelPtr model(QvMakeModel(std::vector<float>(c.corners, c.corners + 9), {0, 1, 2}));
    auto mask = AllIncluded(model.get());
    QvOctree tree(model.get(), mask.data());
    tree.Build(nullptr, 1, 1.0f, 1, 0.6f);
    const auto& nodes = tree.Nodes();
    unsigned listed = 0;
    for (int i = 0; i < 8; ++i) {
      const QvOctreeNode& child = nodes[nodes[0].firstChild + i];
      if (child.IsLeaf() && child.entryCount == 1) listed |= 1u << i;
    }
    EXPECT_EQ(listed, c.octants);
    // Through the triangle's middle, from either side and along it.
    const float mid[3] = {(c.corners[0] + c.corners[3] + c.corners[6]) / 3,
                          (c.corners[1] + c.corners[4] + c.corners[7]) / 3,
                          (c.corners[2] + c.corners[5] + c.corners[8]) / 3};
    for (float dx : {1.0f, -1.0f, 0.3f}) {
      float d[3] = {dx, 0.2f, -0.1f};
      QvGeom::NormalizeOrX(d);
      const float o[3] = {mid[0] - d[0], mid[1] - d[1], mid[2] - d[2]};
      ExpectAnswersAsTheScan(tree, model.get(), mask, o, d, 0);
    }
  }
}

// A flat reference in the root's plane, its middle grid lines on the other
// two root planes, is listed on one side of its plane only: no leaf below it
// holds a copy of a triangle above, and the tree holds no more references
// than over the same square lifted a hair off the plane, within the cells
// of one side.
TEST(OctreeBuild, SquareInTheRootPlaneIsListedOnOneSideOnly) {
  QvThreadPool pool(4);
  auto build = [&](float level, int* leavesBelow) {
    ModelPtr model(QvMakeFlatSquare(64, 1.0f, 1, level));  // 8192 triangles
    auto mask = AllIncluded(model.get());
    QvOctree tree(model.get(), mask.data());
    EXPECT_TRUE(tree.Build(nullptr, model->triangleCount, 1.1f, 16, 1.0f / 1024, &pool));
    std::vector<int> listings(model->triangleCount, 0);
    *leavesBelow = 0;
    for (const QvOctreeNode& n : tree.Nodes()) {
      if (!n.IsLeaf() || n.IsEmpty()) continue;
      if (n.centre[1] < 0.0f) ++*leavesBelow;
      for (int t : tree.LeafTriangles(n)) ++listings[static_cast<size_t>(t)];
    }
    EXPECT_EQ(*std::min_element(listings.begin(), listings.end()), 1) << "level " << level;
    return tree.placedCount;
  };
  int below = 0, liftedBelow = 0;
  const unsigned placed = build(0.0f, &below);
  const unsigned lifted = build(1e-4f, &liftedBelow);
  EXPECT_EQ(below, 0);
  EXPECT_EQ(liftedBelow, 0);
  EXPECT_LE(placed, lifted);
}

TEST(OctreeBuild, TreeIsTheSameWithAnyNumberOfWorkers) {
  ModelPtr model(QvMakeBumpySphere(4));
  auto mask = AllIncluded(model.get());
  for (size_t i = 0; i < mask.size(); i += 7) mask[i] = 0;
  std::vector<std::vector<int>> reference;
  int referenceNodes = 0;
  for (int threads : {1, 2, 8}) {
    QvThreadPool pool(threads);
    QvOctree tree(model.get(), mask.data());
    ASSERT_TRUE(tree.Build(nullptr, model->triangleCount, 1.5f, 6, 1.0f / 512, &pool));
    std::vector<std::vector<int>> leaves;
    for (const QvOctreeNode& n : tree.Nodes())
      if (n.IsLeaf()) leaves.push_back(tree.LeafTriangles(n));
    if (threads == 1) {
      reference = leaves;
      referenceNodes = tree.nodeCount;
    } else {
      EXPECT_EQ(tree.nodeCount, referenceNodes);
      EXPECT_EQ(leaves, reference);
    }
  }
}

class OctreeRays : public ::testing::TestWithParam<int> {};

TEST_P(OctreeRays, NearestHitMatchesScanOverEveryTriangle) {
  const int threads = GetParam();
  for (int source = 0; source < 2; ++source) {
    ModelPtr model(source == 0 ? QvMakeBumpySphere(4)
                               : QvLoadObjSurface(std::string(QV_SAMPLES_DIR) + "/bunny.obj"));
    ASSERT_TRUE(model);
    auto mask = AllIncluded(model.get());
    QvThreadPool pool(threads);
    QvOctree tree(model.get(), mask.data());
    ASSERT_TRUE(tree.Build(nullptr, model->triangleCount, 1.5f, 8, 1.0f / 256, &pool));
    const std::vector<RayCase> rays = MakeRays(model.get(), 300, 17 + source);
    for (int mode : {RAYMODE_BEHIND, RAYMODE_AHEAD, RAYMODE_EITHER}) {
      for (int cull : {0, 1}) {
        for (float maxDistance : {1e9f, 0.9f}) {
          QvRaySettings s;
          s.rayMode = mode;
          s.cull = cull;
          s.maxDistance = maxDistance;
          for (const RayCase& r : rays) {
            QvOctreeHit got;
            tree.RayCastHit(s, r.o, r.d, &got);
            ExpectSameHit(got, BruteNearest(model.get(), mask, s, r.o, r.d), r);
            if (HasFailure()) return;
          }
        }
      }
    }
  }
}

TEST_P(OctreeRays, CollectAllFindsEveryTriangleOnce) {
  ModelPtr model(QvMakeBumpySphere(3));
  auto mask = AllIncluded(model.get());
  QvThreadPool pool(GetParam());
  QvOctree tree(model.get(), mask.data());
  tree.Build(nullptr, model->triangleCount, 1.5f, 4, 1.0f / 256, &pool);
  for (const RayCase& r : MakeRays(model.get(), 200, 5)) {
    for (int mode : {RAYMODE_BEHIND, RAYMODE_AHEAD, RAYMODE_EITHER}) {
      tree.rayMode = mode;
      tree.cull = 0;
      std::vector<QvOctreeHit> hits;
      const int n = tree.RayCastAll(r.o, r.d, hits);
      std::set<int> got;
      for (const QvOctreeHit& h : hits) got.insert(h.triangle);
      EXPECT_EQ(static_cast<size_t>(n), hits.size());
      EXPECT_EQ(got.size(), hits.size()) << "a triangle was listed twice";
      EXPECT_EQ(got, BruteAll(model.get(), mode, 0, r.o, r.d));
      if (!hits.empty()) {
        EXPECT_EQ(tree.lastHit.triangle, hits.back().triangle);
      }
      EXPECT_EQ(tree.RayCastAll(r.o, r.d, hits), n) << "second call appends nothing";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, OctreeRays, ::testing::Values(1, 2, 8));

struct QuadFixture {
  // Two triangles forming the square z = 0, |x|,|y| <= 0.5, counter-clockwise
  // seen from +z.
  ModelPtr model{QvMakeModel({-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0},
                             {0, 1, 2, 0, 2, 3})};
  std::vector<unsigned char> mask = std::vector<unsigned char>(2, 1);
  QvOctree tree{model.get(), mask.data()};
  QuadFixture() { tree.Build(nullptr, 2, 1.5f, 1, 0.1f); }
};

TEST(OctreeQueries, ModesCullingAndTheDiagonalTie) {
  QuadFixture f;
  struct Case {
    const char* what;
    float o[3], d[3];
    int mode, cull, hit, triangle;
    float t;
  } cases[] = {
      {"ahead from above", {0.2f, -0.1f, 1}, {0, 0, -1}, RAYMODE_AHEAD, 0, 1, 0, 1},
      {"behind needs t < 0", {0.2f, -0.1f, 1}, {0, 0, -1}, RAYMODE_BEHIND, 0, 0, -1, 0},
      {"behind from below", {0.2f, -0.1f, -1}, {0, 0, -1}, RAYMODE_BEHIND, 0, 1, 0, -1},
      {"either takes the nearer side",
       {0.2f, -0.1f, -0.25f},
       {0, 0, 1},
       RAYMODE_EITHER,
       0,
       1,
       0,
       0.25f},
      {"culled from below", {0.2f, -0.1f, -1}, {0, 0, 1}, RAYMODE_AHEAD, 1, 0, -1, 0},
      {"not culled from above", {0.2f, -0.1f, 1}, {0, 0, -1}, RAYMODE_AHEAD, 1, 1, 0, 1},
      {"start on the surface: either only",
       {0.2f, -0.1f, 0},
       {0, 0, 1},
       RAYMODE_AHEAD,
       0,
       0,
       -1,
       0},
      {"start on the surface, either", {0.2f, -0.1f, 0}, {0, 0, 1}, RAYMODE_EITHER, 0, 1, 0, 0},
      {"on the shared diagonal: lower triangle",
       {0.1f, 0.1f, 1},
       {0, 0, -1},
       RAYMODE_AHEAD,
       0,
       1,
       0,
       1},
      {"axis-parallel in a cell face plane", {-2, 0, 0}, {1, 0, 0}, RAYMODE_AHEAD, 0, 0, -1, 0},
      {"outside the square", {0.7f, 0, 1}, {0, 0, -1}, RAYMODE_AHEAD, 0, 0, -1, 0},
      {"mode outside 1..3", {0.2f, -0.1f, 1}, {0, 0, -1}, 4, 0, 0, -1, 0},
  };
  for (const Case& c : cases) {
    f.tree.rayMode = c.mode;
    f.tree.cull = c.cull;
    EXPECT_EQ(f.tree.RayCast(c.o, c.d), c.hit) << c.what;
    if (c.hit) {
      EXPECT_EQ(f.tree.lastHit.triangle, c.triangle) << c.what;
      EXPECT_FLOAT_EQ(f.tree.lastHit.t, c.t) << c.what;
      EXPECT_FLOAT_EQ(f.tree.lastHit.point[2], 0.0f) << c.what;
    }
  }
}

TEST(OctreeQueries, ZeroMaximumDistanceBecomesTenMillion) {
  QuadFixture f;
  f.tree.maxDistance = 0.0f;
  const float o[3] = {0.2f, -0.1f, 50}, d[3] = {0, 0, -1};
  EXPECT_EQ(f.tree.RayCast(o, d), 1);
  EXPECT_EQ(f.tree.maxDistance, 1e7f);
  f.tree.maxDistance = 10.0f;
  EXPECT_EQ(f.tree.RayCast(o, d), 0) << "the hit lies 50 away";
}

TEST(OctreeQueries, CellsBeyondAHundredDirectionLengthsAreNeverReached) {
  QuadFixture f;
  const float o[3] = {0.2f, -0.1f, 150}, d[3] = {0, 0, -1};
  EXPECT_EQ(f.tree.RayCast(o, d), 0);
}

TEST(OctreeQueries, RingCastKeepsTheHitNearestItsTarget) {
  QuadFixture f;
  f.tree.maxDistance = 5.0f;
  f.tree.rayMode = RAYMODE_EITHER;
  f.tree.cull = 0;
  // A ring around a point above the square, in the plane x = 0.1: its
  // tangent rays that cross the square land on the line x = 0.1, y in
  // [-0.5, 0.5]; the target lies on the square.
  const float start[3] = {0.1f, 0, 0.2f}, up[3] = {0, 0, 1}, forward[3] = {0, 1, -1};
  float fwd[3] = {forward[0], forward[1], forward[2]};
  QvGeom::NormalizeOrX(fwd);
  float point[3] = {9, 9, 9}, outUp[3] = {9, 9, 9}, best = 0;
  int triangle = -7;
  const int found = f.tree.RayCastRing(start, up, fwd, 0.3f, 20, point, outUp, &triangle, &best);
  EXPECT_EQ(found, 1);
  EXPECT_NEAR(point[2], 0.0f, 1e-6f);
  EXPECT_NEAR(point[0], 0.1f, 1e-6f);
  EXPECT_GE(triangle, 0);
  EXPECT_LT(best, 1e10f);
  EXPECT_EQ(f.tree.rayMode, RAYMODE_AHEAD);
  EXPECT_EQ(f.tree.cull, 1);
  EXPECT_EQ(f.tree.maxDistance, 5.0f);

  // Far from the surface: nothing, outputs untouched, best 1e10.
  const float away[3] = {0, 0, 3};
  float p2[3] = {9, 9, 9}, u2[3] = {9, 9, 9}, best2 = 0;
  int tri2 = -7;
  EXPECT_EQ(f.tree.RayCastRing(away, up, fwd, 0.3f, 7, p2, u2, &tri2, &best2), 0);
  EXPECT_EQ(p2[0], 9.0f);
  EXPECT_EQ(u2[0], 9.0f);
  EXPECT_EQ(tri2, -7);
  EXPECT_EQ(best2, 1e10f);
}

// Triangles across the line x = 0.1, y = 0.05, one in each plane z = depth,
// numbered in the order given.
ModelPtr MakeLayers(const std::vector<float>& depths) {
  std::vector<float> positions;
  std::vector<int> triangles;
  for (float z : depths) {
    const int first = static_cast<int>(positions.size() / 3);
    positions.insert(positions.end(), {-0.3f, -0.3f, z, 0.5f, -0.3f, z, 0.1f, 0.5f, z});
    triangles.insert(triangles.end(), {first, first + 1, first + 2});
  }
  return ModelPtr(QvMakeModel(positions, triangles));
}

// The rules choose their side of the origin, and every query searches up to
// its own maximum distance whatever the leaf sizes, the root of half size 1
// that the bake builds included.
TEST(OctreeQueries, RulesAndDistancesForAnyLeafSize) {
  ModelPtr model = MakeLayers({-0.01f, 0.3f});
  ModelPtr far = MakeLayers({0.9f});
  auto mask = AllIncluded(model.get());
  const float up[3] = {0, 0, 1};
  const float o[3] = {0.1f, 0.05f, 0};
  // One zero component: through (0.1, 0.05, 0.9) from below and aside.
  const float slant[3] = {0.6f, 0, 0.8f};
  const float slantOrigin[3] = {0.1f - 0.6f, 0.05f, 0.9f - 0.8f};
  const float fromAfar[3] = {0.1f, 0.05f, -5.0f};
  struct Case {
    const char* what;
    const QvObjModel* model;
    const float *o, *d;
    int mode;
    float maxDistance;
    int hit, triangle;
    float t;
  } cases[] = {
      {"ahead takes the one in front", model.get(), o, up, RAYMODE_AHEAD, 1e9f, 1, 1, 0.3f},
      {"behind takes the one behind", model.get(), o, up, RAYMODE_BEHIND, 1e9f, 1, 0, -0.01f},
      {"either takes the nearer", model.get(), o, up, RAYMODE_EITHER, 1e9f, 1, 0, -0.01f},
      {"0 searches to 1e7", model.get(), o, up, RAYMODE_AHEAD, 0.0f, 1, 1, 0.3f},
      {"1e-12 searches to 1e7", model.get(), o, up, RAYMODE_AHEAD, 1e-12f, 1, 1, 0.3f},
      {"closer than the distance only", model.get(), o, up, RAYMODE_AHEAD, 0.3f, 0, -1, 0},
      {"behind within the distance only", model.get(), o, up, RAYMODE_BEHIND, 0.005f, 0, -1, 0},
      {"far triangle within 1", far.get(), o, up, RAYMODE_AHEAD, 1.0f, 1, 0, 0.9f},
      {"far triangle, either", far.get(), o, up, RAYMODE_EITHER, 1.0f, 1, 0, 0.9f},
      {"far triangle not behind", far.get(), o, up, RAYMODE_BEHIND, 1.0f, 0, -1, 0},
      {"far triangle beyond 0.85", far.get(), o, up, RAYMODE_AHEAD, 0.85f, 0, -1, 0},
      {"one zero component", far.get(), slantOrigin, slant, RAYMODE_AHEAD, 2.0f, 1, 0, 1.0f},
      {"from outside the root", far.get(), fromAfar, up, RAYMODE_AHEAD, 10.0f, 1, 0, 5.9f},
  };
  for (int maxTriangles : {1, 2, 8, 32}) {
    for (int maxDivisions : {1, 2, 32, 1024}) {
      std::vector<std::unique_ptr<QvOctree>> trees;
      for (const QvObjModel* m : {model.get(), far.get()}) {
        trees.push_back(std::make_unique<QvOctree>(m, mask.data()));
        trees.back()->Build(nullptr, m->triangleCount, 1.0f, maxTriangles, 1.0f / maxDivisions);
      }
      for (const Case& c : cases) {
        const QvOctree& tree = *trees[c.model == model.get() ? 0 : 1];
        QvRaySettings s;
        s.rayMode = c.mode;
        s.maxDistance = c.maxDistance;
        QvOctreeHit h;
        const std::string what = std::string(c.what) + ", maxtris " + std::to_string(maxTriangles) +
                                 ", divisions " + std::to_string(maxDivisions);
        EXPECT_EQ(tree.RayCastHit(s, c.o, c.d, &h), c.hit) << what;
        EXPECT_EQ(h.hit, c.hit) << what;
        EXPECT_EQ(tree.RayCastAny(s, c.o, c.d), c.hit) << what;
        if (c.hit) {
          EXPECT_EQ(h.triangle, c.triangle) << what;
          EXPECT_NEAR(h.t, c.t, 1e-6f) << what;
        } else {
          EXPECT_EQ(h.t, c.maxDistance) << what << ": a miss leaves the distance";
        }
      }
    }
  }
}

// Of hits at the same |t| the lower triangle number wins, whichever leaf
// holds it and whichever side of the origin it lies on.
TEST(OctreeQueries, EqualDistancesGoToTheLowerTriangle) {
  const float o[3] = {0.1f, 0.05f, 0}, up[3] = {0, 0, 1};
  struct Case {
    const char* what;
    std::vector<float> depths;
    int mode;
    int triangle;
  } cases[] = {
      {"coincident, ahead", {0.3f, 0.3f}, RAYMODE_AHEAD, 0},
      {"coincident behind other", {0.6f, 0.3f, 0.3f}, RAYMODE_AHEAD, 1},
      {"either side, lower ahead", {0.3f, -0.3f}, RAYMODE_EITHER, 0},
      {"either side, lower behind", {-0.3f, 0.3f}, RAYMODE_EITHER, 0},
      {"coincident, behind", {-0.7f, -0.7f}, RAYMODE_BEHIND, 0},
  };
  for (const Case& c : cases) {
    ModelPtr model = MakeLayers(c.depths);
    auto mask = AllIncluded(model.get());
    for (int maxTriangles : {1, 4}) {
      QvOctree tree(model.get(), mask.data());
      tree.Build(nullptr, model->triangleCount, 1.0f, maxTriangles, 1.0f / 64);
      QvRaySettings s;
      s.rayMode = c.mode;
      QvOctreeHit h;
      ASSERT_EQ(tree.RayCastHit(s, o, up, &h), 1) << c.what;
      EXPECT_EQ(h.triangle, c.triangle) << c.what << ", maxtris " << maxTriangles;
    }
  }
}

// 10k rays a rule on the bumpy sphere, from outside and as a bake casts them
// near the surface, against a scan of every triangle: the nearest hit with
// its triangle, the lower number on exact ties, and any-hit's hit or miss.
TEST(OctreeQueries, EveryRuleAgreesWithAScanOnTenThousandRays) {
  ModelPtr model(QvMakeBumpySphere(4));
  auto mask = AllIncluded(model.get());
  QvOctree tree(model.get(), mask.data());
  ASSERT_TRUE(tree.Build(nullptr, model->triangleCount, 1.0f, 8, 1.0f / 256));
  QvRaySet rays = QvOutsideRays(model.get(), 5000, 41);
  const QvRaySet bake = QvBakeRays(model.get(), 5000, 42);
  rays.origins.insert(rays.origins.end(), bake.origins.begin(), bake.origins.end());
  rays.directions.insert(rays.directions.end(), bake.directions.begin(), bake.directions.end());
  std::vector<float> corners(9 * model->triangleCount);
  for (uint32_t i = 0; i < model->triangleCount; ++i)
    tree.GetTriangleCorners(static_cast<int>(i), &corners[9 * i]);
  for (size_t r = 0; r < rays.Count(); ++r) {
    const float* o = &rays.origins[3 * r];
    const float* d = &rays.directions[3 * r];
    const float maxDistance = r < 5000 ? 1e9f : 0.1f;
    // Every hit of the line, once, for all three rules.
    struct LineHit {
      float t;
      int triangle;
    };
    std::vector<LineHit> line;
    for (uint32_t i = 0; i < model->triangleCount; ++i) {
      const float* c = &corners[9 * i];
      float t, u, v;
      if (QvGeom::RayTriangleEps(o, d, c, c + 3, c + 6, &t, &u, &v, 0, 1e-12f))
        line.push_back({t, static_cast<int>(i)});
    }
    for (int mode : {RAYMODE_BEHIND, RAYMODE_AHEAD, RAYMODE_EITHER}) {
      LineHit best{maxDistance, -1};
      for (const LineHit& h : line) {
        if ((mode == RAYMODE_AHEAD && !(h.t > 0)) || (mode == RAYMODE_BEHIND && !(h.t < 0)))
          continue;
        const float at = std::fabs(h.t), bestAt = std::fabs(best.t);
        if (at < bestAt || (at == bestAt && best.triangle >= 0 && h.triangle < best.triangle))
          best = h;
      }
      QvRaySettings s;
      s.rayMode = mode;
      s.maxDistance = maxDistance;
      QvOctreeHit got;
      tree.RayCastHit(s, o, d, &got);
      const int want = best.triangle >= 0 ? 1 : 0;
      ASSERT_EQ(got.hit, want) << "ray " << r << ", rule " << mode;
      EXPECT_EQ(tree.RayCastAny(s, o, d), want) << "ray " << r << ", rule " << mode;
      if (want) {
        EXPECT_NEAR(got.t, best.t, 1e-6f) << "ray " << r << ", rule " << mode;
        EXPECT_EQ(got.triangle, best.triangle) << "ray " << r << ", rule " << mode;
      }
      if (HasFailure()) return;
    }
  }
}

// A square of n x n quads of side `side` in the plane z = offset (x and y
// offset too), and where `reach` is nonzero two long triangles besides with
// corners at +-reach, whose boxes dwarf the others.
ModelPtr MakePlaneModel(int n, float side, float offset, float reach) {
  std::vector<float> p;
  std::vector<int> t;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      p.insert(p.end(), {offset + side * static_cast<float>(i),
                         offset + side * static_cast<float>(j), offset});
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      t.insert(t.end(), {a, b, d, a, d, c});
    }
  if (reach > 0.0f) {
    const int base = static_cast<int>(p.size() / 3);
    p.insert(p.end(), {-reach, offset, offset + side, reach, offset, offset + side, 0.0f,
                       offset + side, offset + side, offset, -reach, offset - side, offset, reach,
                       offset - side, offset + side, 0.0f, offset - side});
    t.insert(t.end(), {base, base + 1, base + 2, base + 3, base + 4, base + 5});
  }
  return ModelPtr(QvMakeModel(p, t));
}

TEST(OctreeQueries, FlatFarAndOverreachingBoxesAnswerAsTheScan) {
  struct Case {
    const char* name;
    float side, offset, reach, halfWidth;
  };
  const Case cases[] = {
      {"plane through the origin", 0.05f, 0.0f, 0.0f, 2.0f},
      {"small cells far from the origin", 1e-3f, 1000.0f, 0.0f, 2048.0f},
      {"long triangles beside short ones", 0.05f, 0.0f, 1e18f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = 16;
    ModelPtr model = MakePlaneModel(n, c.side, c.offset, c.reach);
    auto mask = AllIncluded(model.get());
    QvOctree tree(model.get(), mask.data());
    ASSERT_TRUE(tree.Build(nullptr, model->triangleCount, c.halfWidth, 2, c.side / 8));
    QvTestRandom rnd(7);
    const float span = c.side * n;
    for (int r = 0; r < 600; ++r) {
      // Through a point of the square, often a corner or on a grid line;
      // some rays lie in the plane or run along an axis.
      float target[3] = {c.offset + span * rnd.Uniform(0.0f, 1.0f),
                         c.offset + span * rnd.Uniform(0.0f, 1.0f), c.offset};
      if (r % 3 == 0) target[0] = c.offset + c.side * static_cast<float>(rnd.Next() % (n + 1));
      if (r % 4 == 0) target[1] = c.offset + c.side * static_cast<float>(rnd.Next() % (n + 1));
      float d[3];
      rnd.Direction(d);
      if (r % 5 == 0) d[2] = 0.0f;
      if (r % 7 == 0) d[0] = d[1] = 0.0f, d[2] = 1.0f;
      const float o[3] = {target[0] - span * d[0], target[1] - span * d[1],
                          target[2] - span * d[2]};
      ExpectAnswersAsTheScan(tree, model.get(), mask, o, d, r);
      if (HasFailure()) return;
    }
  }
}

// Leaves holding hundreds of triangles, whose search tree cuts them by
// bins, and crowds whose centres all coincide, which no bin separates.
TEST(OctreeQueries, CrowdedLeavesAnswerAsTheScan) {
  struct Case {
    const char* name;
    int scattered;  // small triangles scattered in the unit cube
    int copies;     // copies of one triangle
    int fan;        // triangles turned about one common centre
  };
  const Case cases[] = {
      {"three hundred in one leaf", 300, 0, 0},
      {"copies of one triangle among others", 40, 60, 0},
      {"a fan about one centre", 0, 0, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> p;
    std::vector<int> t;
    auto add = [&](std::initializer_list<float> corners) {
      const int base = static_cast<int>(p.size() / 3);
      p.insert(p.end(), corners);
      t.insert(t.end(), {base, base + 1, base + 2});
    };
    QvTestRandom rnd(11);
    for (int i = 0; i < c.scattered; ++i) {
      const float x = rnd.Uniform(-0.5f, 0.5f), y = rnd.Uniform(-0.5f, 0.5f),
                  z = rnd.Uniform(-0.5f, 0.5f);
      add({x, y, z, x + rnd.Uniform(0.05f, 0.2f), y, z, x, y + rnd.Uniform(0.05f, 0.2f),
           z + rnd.Uniform(-0.1f, 0.1f)});
    }
    for (int i = 0; i < c.copies; ++i)
      add({-0.2f, -0.2f, 0.1f, 0.3f, -0.1f, 0.1f, 0.0f, 0.3f, 0.1f});
    for (int i = 0; i < c.fan; ++i) {
      // Corners at thirds of a turn about the z axis: the centre is the
      // origin's for every turn.
      const float a = 0.13f * static_cast<float>(i), r = 0.2f + 0.01f * static_cast<float>(i);
      add({r * std::cos(a), r * std::sin(a), 0.0f, r * std::cos(a + 2.0943951f),
           r * std::sin(a + 2.0943951f), 0.0f, r * std::cos(a + 4.1887902f),
           r * std::sin(a + 4.1887902f), 0.0f});
    }
    ModelPtr model(QvMakeModel(p, t));
    auto mask = AllIncluded(model.get());
    QvOctree tree(model.get(), mask.data());
    // The root stays one leaf holding every triangle.
    ASSERT_TRUE(tree.Build(nullptr, model->triangleCount, 1.0f, 100000, 0.01f));
    ASSERT_TRUE(tree.Root()->IsLeaf());
    for (int r = 0; r < 400; ++r) {
      float d[3];
      rnd.Direction(d);
      if (r % 5 == 0) d[0] = d[1] = 0.0f, d[2] = 1.0f;
      const float target[3] = {rnd.Uniform(-0.4f, 0.4f), rnd.Uniform(-0.4f, 0.4f),
                               rnd.Uniform(-0.1f, 0.1f)};
      const float o[3] = {target[0] - 2.0f * d[0], target[1] - 2.0f * d[1],
                          target[2] - 2.0f * d[2]};
      ExpectAnswersAsTheScan(tree, model.get(), mask, o, d, r);
      if (HasFailure()) return;
    }
  }
}

TEST(OctreeBuild, LogsTheLinesItsOwnerChooses) {
  ModelPtr model(QvMakeBumpySphere(1));
  auto mask = AllIncluded(model.get());
  QvOctreeLogTexts bake;
  bake.indicesDone = "done\n";
  bake.done = "done\n";
  bake.nodes = "Octree nodes: %d.\n";
  bake.deleting = "";
  bake.deleted = "";
  RecordingReport report;
  int nodes = 0;
  {
    QvOctree tree(model.get(), mask.data(), bake);
    tree.Build(&report, model->triangleCount, 1.0f, 8, 1.0f / 32);
    nodes = tree.nodeCount;
  }
  EXPECT_GT(nodes, 1);
  EXPECT_EQ(report.log,
            "Initializing triangle indices...\ndone\nInit octree root...\nBuilding octree...\n"
            "done\nOctree nodes: " +
                std::to_string(nodes) + ".\n");
}

// The nearest point of the included triangles, by testing every one.
QvNearestPoint BruteNearestPoint(const QvObjModel* model, const float* p, double bound2) {
  QvNearestPoint best;
  best.distance2 = bound2;
  for (uint32_t i = 0; i < model->triangleCount; ++i) {
    float c[9];
    for (int k = 0; k < 3; ++k)
      for (int a = 0; a < 3; ++a)
        c[3 * k + a] = model->vertices[3 * model->triangles[i].vertexIndices[k] + a];
    const float e1[3] = {c[3] - c[0], c[4] - c[1], c[5] - c[2]};
    const float e2[3] = {c[6] - c[0], c[7] - c[1], c[8] - c[2]};
    double q[3];
    const double d2 = QvGeom::TriangleClosestPointExact(c, e1, e2, p, q);
    if (d2 < best.distance2 ||
        (d2 == best.distance2 && best.triangle >= 0 && static_cast<int>(i) < best.triangle)) {
      best.distance2 = d2;
      best.triangle = static_cast<int>(i);
      for (int k = 0; k < 3; ++k) best.point[k] = q[k];
    }
  }
  return best;
}

// Flat squares lying exactly in a plane the cells split at: the root's, and
// the middle plane of a cell below it, whose faces along that plane the cells
// compute exactly (half width 1) or rounded (1.1). Rays through the square,
// often through its vertices and grid lines (the middle ones on the root's
// other planes), from either side, perpendicular, grazing and within the
// plane; nearest points on either side, on the square and beside it, from
// the tree and from the conform index.
TEST(OctreeQueries, SquaresInTheCellsPlanesAnswerAsTheScan) {
  struct Case {
    const char* name;
    int axis;
    float level, halfWidth;
  };
  const Case cases[] = {
      {"root plane y = 0, half width 1.1", 1, 0.0f, 1.1f},
      {"root plane x = 0, half width 1", 0, 0.0f, 1.0f},
      {"a cell's plane y = 0.5, exact faces", 1, 0.5f, 1.0f},
      {"a cell's plane z = 0.55, rounded faces", 2, 1.1f * 0.5f, 1.1f},
      {"a deeper cell's plane y = -0.25", 1, -0.25f, 1.0f},
  };
  const int n = 24;
  const float half = 0.9f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelPtr model(QvMakeFlatSquare(n, half, c.axis, c.level));
    auto mask = AllIncluded(model.get());
    QvThreadPool pool(4);
    QvOctree tree(model.get(), mask.data());
    ASSERT_TRUE(tree.Build(nullptr, model->triangleCount, c.halfWidth, 4, 1.0f / 512, &pool));
    const int u = (c.axis + 1) % 3, w = (c.axis + 2) % 3;
    QvTestRandom rnd(31);
    auto grid = [&](int i) {
      return half * (static_cast<float>(2 * i - n) / static_cast<float>(n));
    };
    // A point of the square: a vertex, an edge's midpoint or anywhere.
    auto target = [&](int kind, float* p) {
      p[c.axis] = c.level;
      const int i = static_cast<int>(rnd.Next() % (n + 1)), j = static_cast<int>(rnd.Next() % n);
      p[u] = kind == 2 ? rnd.Uniform(-half, half) : grid(i);
      p[w] = kind == 0   ? grid(j)
             : kind == 1 ? 0.5f * (grid(j) + grid(j + 1))
                         : rnd.Uniform(-half, half);
    };
    for (int r = 0; r < 500; ++r) {
      float p[3], d[3];
      target(r % 3, p);
      rnd.Direction(d);
      if (r % 5 == 0) d[c.axis] = 0.0f;          // within the plane
      if (r % 7 == 0) d[c.axis] = 1e-3f;         // grazing
      if (r % 11 == 0) d[u] = d[w] = 0.0f;       // perpendicular
      if (r % 13 == 0) d[c.axis] = d[u] = 0.0f;  // along a grid line
      if (r % 17 == 0) {
        // Perpendicular, along a plane the cells split at.
        const float planes[4] = {0.5f, -0.25f, 0.75f, -0.5f};
        p[u] = c.halfWidth * planes[(r / 17) % 4];
        d[u] = d[w] = 0.0f;
      }
      QvGeom::NormalizeOrX(d);
      const float back = rnd.Uniform(0.2f, 1.5f);
      const float o[3] = {p[0] - back * d[0], p[1] - back * d[1], p[2] - back * d[2]};
      ExpectAnswersAsTheScan(tree, model.get(), mask, o, d, r);
      if (HasFailure()) return;
    }
    QvConformIndex index(model.get());
    ASSERT_TRUE(index.Build(&pool));
    for (int r = 0; r < 400; ++r) {
      float p[3];
      target(r % 3, p);
      if (r % 4 == 0) p[u] = (r % 8 ? 1.0f : -1.0f) * rnd.Uniform(half, 1.05f);  // beside it
      if (r % 5 != 0) p[c.axis] += rnd.Uniform(-0.05f, 0.05f);
      const QvNearestPoint want = BruteNearestPoint(model.get(), p, 1000.0);
      for (const QvNearestPoint& got : {tree.NearestPoint(p, 1000.0), index.Nearest(p, 1000.0)}) {
        ASSERT_EQ(got.triangle, want.triangle) << "point " << r;
        EXPECT_EQ(got.distance2, want.distance2) << "point " << r;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(got.point[k], want.point[k]) << "point " << r;
      }
      if (HasFailure()) return;
    }
  }
}

TEST(OctreeQueries, ManyThreadsQueryOneTreeAtOnce) {
  ModelPtr model(QvMakeBumpySphere(4));
  auto mask = AllIncluded(model.get());
  QvOctree tree(model.get(), mask.data());
  tree.Build(nullptr, model->triangleCount, 1.5f, 8, 1.0f / 256);
  const std::vector<RayCase> rays = MakeRays(model.get(), 2000, 99);
  QvRaySettings s;
  s.rayMode = RAYMODE_EITHER;
  std::vector<QvOctreeHit> expected(rays.size());
  for (size_t i = 0; i < rays.size(); ++i) tree.RayCastHit(s, rays[i].o, rays[i].d, &expected[i]);
  std::vector<std::vector<QvOctreeHit>> got(6, std::vector<QvOctreeHit>(rays.size()));
  std::vector<std::vector<int>> anyHits(6, std::vector<int>(rays.size()));
  std::vector<std::thread> threads;
  for (size_t k = 0; k < got.size(); ++k)
    threads.emplace_back([&, k] {
      for (size_t i = 0; i < rays.size(); ++i) {
        tree.RayCastHit(s, rays[i].o, rays[i].d, &got[k][i]);
        anyHits[k][i] = tree.RayCastAny(s, rays[i].o, rays[i].d);
      }
    });
  for (std::thread& t : threads) t.join();
  for (size_t k = 0; k < got.size(); ++k)
    for (size_t i = 0; i < rays.size(); ++i) {
      ASSERT_EQ(got[k][i].hit, expected[i].hit);
      ASSERT_EQ(got[k][i].triangle, expected[i].triangle);
      ASSERT_EQ(anyHits[k][i], expected[i].hit);
    }
}

}  // namespace
