// Conforming returns the exact nearest point of the visible surface, the same
// with any number of threads; the conform cache and the fast helpers.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/QvMeshFixtures.h"
#include "geometry/QvConformCache.h"
#include "geometry/QvConformer.h"
#include "geometry/QvGeomTriangle.h"
#include "geometry/QvThreadPool.h"

namespace {

using ModelPtr = std::unique_ptr<QvObjModel>;

QvVertex V(float x, float y, float z) { return QvVertex(x, y, z); }

// The nearest point by testing every usable triangle of every visible group.
QvNearestPoint BruteNearest(const QvObjModel* model, const float* p) {
  QvNearestPoint best;
  best.distance2 = QvConformJob::kNoPointDistance2;
  for (const QvObjGroup* g = model->groups; g; g = g->next) {
    if (!g->visible) continue;
    for (int t : g->triangles) {
      if (!QvConformUsable(model, t)) continue;
      float c[9];
      for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a)
          c[3 * k + a] = model->vertices[3 * model->triangles[t].vertexIndices[k] + a];
      const float e1[3] = {c[3] - c[0], c[4] - c[1], c[5] - c[2]};
      const float e2[3] = {c[6] - c[0], c[7] - c[1], c[8] - c[2]};
      double q[3];
      const double d2 = QvGeom::TriangleClosestPointExact(c, e1, e2, p, q);
      if (d2 < best.distance2 ||
          (d2 == best.distance2 && best.triangle >= 0 && t < best.triangle)) {
        best.distance2 = d2;
        best.triangle = t;
        for (int k = 0; k < 3; ++k) best.point[k] = q[k];
      }
    }
  }
  return best;
}

// Points near the surface, inside, far away (beyond the cut-off), and
// exactly at vertices and edge midpoints, where triangles tie.
std::vector<QvVertex> MakePoints(const QvObjModel* model, int count, unsigned seed) {
  QvTestRandom rnd(seed);
  std::vector<QvVertex> points;
  for (int i = 0; i < count; ++i) {
    const auto& tri = model->triangles[rnd.Next() % model->triangleCount];
    const float* a = &model->vertices[3 * tri.vertexIndices[0]];
    const float* b = &model->vertices[3 * tri.vertexIndices[1]];
    float p[3];
    switch (i % 5) {
      case 0: {
        float d[3];
        rnd.Direction(d);
        const float off = rnd.Uniform(0.0f, 0.05f);
        for (int k = 0; k < 3; ++k) p[k] = a[k] + off * d[k];
        break;
      }
      case 1:
        for (int k = 0; k < 3; ++k) p[k] = rnd.Uniform(-1.2f, 1.2f);
        break;
      case 2:
        for (int k = 0; k < 3; ++k) p[k] = a[k];
        break;
      case 3:
        for (int k = 0; k < 3; ++k) p[k] = (a[k] + b[k]) * 0.5f;
        break;
      default: {
        float d[3];
        rnd.Direction(d);
        const float far = (i / 5) % 2 ? 40.0f : 3.0f;  // 40 is past the cut-off
        for (int k = 0; k < 3; ++k) p[k] = far * d[k];
      }
    }
    QvVertex v(p[0], p[1], p[2]);
    v.nx = 0.25f;
    v.ny = 0.5f;
    v.nz = 0.75f;
    points.push_back(v);
  }
  return points;
}

struct Outcome {
  int triangle;
  QvVertex out;
};

std::vector<Outcome> ConformAll(QvConformJob& job, const std::vector<QvVertex>& points) {
  std::vector<Outcome> outcomes;
  for (const QvVertex& p : points) {
    Outcome o;
    o.triangle = job.ConformVertex(p, &o.out);
    outcomes.push_back(o);
  }
  return outcomes;
}

void ExpectMatchesBrute(const QvObjModel* model, const std::vector<QvVertex>& points,
                        const std::vector<Outcome>& got) {
  for (size_t i = 0; i < points.size(); ++i) {
    const float p[3] = {points[i].x, points[i].y, points[i].z};
    const QvNearestPoint want = BruteNearest(model, p);
    ASSERT_EQ(got[i].triangle, want.triangle) << "point " << i;
    if (want.triangle < 0) {
      EXPECT_EQ(got[i].out.x, points[i].x);
      EXPECT_EQ(got[i].out.nx, points[i].nx);
      continue;
    }
    EXPECT_EQ(got[i].out.x, static_cast<float>(want.point[0]));
    EXPECT_EQ(got[i].out.y, static_cast<float>(want.point[1]));
    EXPECT_EQ(got[i].out.z, static_cast<float>(want.point[2]));
    const float* n = &model->facetNormals[3 * model->triangles[want.triangle].facetNormalIndex];
    EXPECT_EQ(got[i].out.nx, n[0]);
    EXPECT_EQ(got[i].out.nz, n[2]);
  }
}

void ExpectSameOutcomes(const std::vector<Outcome>& a, const std::vector<Outcome>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].triangle, b[i].triangle) << i;
    EXPECT_EQ(a[i].out.x, b[i].out.x);
    EXPECT_EQ(a[i].out.y, b[i].out.y);
    EXPECT_EQ(a[i].out.z, b[i].out.z);
    EXPECT_EQ(a[i].out.nx, b[i].out.nx);
  }
}

TEST(Conformer, ExactNearestPointWithAndWithoutIndexAndAnyThreadCount) {
  for (int source = 0; source < 2; ++source) {
    ModelPtr model(source == 0
                       ? QvMakeBumpySphere(3)
                       : QvLoadObjSurface(std::string(QV_SAMPLES_DIR) + "/bunny.obj"));
    ASSERT_TRUE(model);
    QvSplitIntoGroups(model.get(), 3);
    QvObjModel::FindGroup(model.get(), "g1")->visible = 0;
    const std::vector<QvVertex> points = MakePoints(model.get(), 300, 11 + source);
    std::vector<Outcome> reference;
    for (int threads : {1, 2, 8}) {
      QvThreadPool pool(threads);
      QvConformIndex index(model.get());
      ASSERT_TRUE(index.Build(&pool));
      QvConformJob indexed(model.get(), nullptr, threads, &index, &pool);
      QvConformJob scanning(model.get(), nullptr, threads, nullptr, &pool);
      const std::vector<Outcome> a = ConformAll(indexed, points);
      const std::vector<Outcome> b = ConformAll(scanning, points);
      if (threads == 1) {
        ExpectMatchesBrute(model.get(), points, a);
        reference = a;
      }
      ExpectSameOutcomes(a, reference);
      ExpectSameOutcomes(b, reference);
      if (HasFailure()) return;
    }
  }
}

TEST(Conformer, BatchConformMatchesOneByOne) {
  ModelPtr model(QvMakeBumpySphere(3));
  QvThreadPool pool(8);
  QvConformIndex index(model.get());
  ASSERT_TRUE(index.Build(&pool));
  QvConformJob job(model.get(), nullptr, 8, &index, &pool);
  const std::vector<QvVertex> points = MakePoints(model.get(), 500, 3);
  std::vector<QvVertex> outputs;
  std::vector<int> triangles;
  job.ConformVertices(points, outputs, triangles);
  const std::vector<Outcome> single = ConformAll(job, points);
  for (size_t i = 0; i < points.size(); ++i) {
    ASSERT_EQ(triangles[i], single[i].triangle);
    EXPECT_EQ(outputs[i].x, single[i].out.x);
  }
  EXPECT_TRUE(job.Ok());
}

// Two unit-area triangles: 0 in z = 0 and 1 in z = 1, both facing +z; a
// third group member with no area.
struct TwoPlates {
  ModelPtr model{QvMakeModel({0, 0, 0, 1, 0, 0, 0, 1, 0,  //
                              0, 0, 1, 1, 0, 1, 0, 1, 1,  //
                              5, 5, 5, 6, 6, 6, 7, 7, 7},
                             {0, 1, 2, 3, 4, 5, 6, 7, 8})};
};

TEST(Conformer, EdgeCases) {
  TwoPlates f;
  QvThreadPool pool(2);
  QvConformIndex index(f.model.get());
  ASSERT_TRUE(index.Build(&pool));
  struct Case {
    const char* what;
    QvVertex p;
    int triangle;
    float x, y, z;
  } cases[] = {
      {"above the interior: foot of the perpendicular", V(0.2f, 0.3f, -0.4f), 0, 0.2f, 0.3f, 0},
      {"beyond a corner: the corner", V(-1, -1, 0.1f), 0, 0, 0, 0},
      {"beyond an edge: its nearest point", V(0.7f, 0.7f, 1.2f), 1, 0.5f, 0.5f, 1},
      {"halfway between: the lower triangle", V(0.2f, 0.2f, 0.5f), 0, 0.2f, 0.2f, 0},
      {"on the zero-area triangle: never chosen", V(6, 6, 6), 1, 0.5f, 0.5f, 1},
      {"nothing within the cut-off: unchanged, -1", V(40, 0, 0), -1, 40, 0, 0},
  };
  for (int useIndex = 0; useIndex < 2; ++useIndex) {
    QvConformJob job(f.model.get(), nullptr, 2, useIndex ? &index : nullptr, &pool);
    job.lastDistance = -5;
    for (const Case& c : cases) {
      QvVertex in = c.p;
      in.nx = 0.5f;
      QvVertex out;
      EXPECT_EQ(job.ConformVertex(in, &out), c.triangle) << c.what;
      EXPECT_FLOAT_EQ(out.x, c.x) << c.what;
      EXPECT_FLOAT_EQ(out.y, c.y) << c.what;
      EXPECT_FLOAT_EQ(out.z, c.z) << c.what;
      EXPECT_EQ(out.nx, c.triangle < 0 ? 0.5f : 0.0f) << c.what;
      if (c.triangle >= 0) {
        EXPECT_EQ(out.nz, 1.0f) << c.what;
      }
    }
    EXPECT_EQ(job.lastDistance, 85) << "from the last point found, (6,6,6) to (0.5,0.5,1)";
  }
}

TEST(Conformer, HiddenGroupsAreNeverChosenAndTheIndexNoticesVisibilityChanges) {
  TwoPlates f;
  QvSplitIntoGroups(f.model.get(), 3);  // triangle i in group "g<i>"
  QvThreadPool pool(2);
  QvConformIndex index(f.model.get());
  ASSERT_TRUE(index.Build(&pool));
  QvConformJob job(f.model.get(), nullptr, 2, &index, &pool);
  QvVertex out;
  EXPECT_EQ(job.ConformVertex(V(0.2f, 0.2f, 0.1f), &out), 0);
  QvObjModel::FindGroup(f.model.get(), "g0")->visible = 0;
  EXPECT_FALSE(index.IsCurrent());
  EXPECT_EQ(job.ConformVertex(V(0.2f, 0.2f, 0.1f), &out), 1);
  EXPECT_FLOAT_EQ(out.z, 1.0f);
  ASSERT_TRUE(index.Build(&pool));
  EXPECT_TRUE(index.IsCurrent());
  EXPECT_EQ(job.ConformVertex(V(0.2f, 0.2f, 0.1f), &out), 1);
}

TEST(Conformer, ResultIsTrulyNearestWhereCacheSpheresMislead) {
  // Seen from the origin, triangle 0's cache sphere passes and sets the
  // bound to its centre's squared distance; triangle 1's sphere (which does
  // not contain the whole triangle) then looks farther than that, although
  // triangle 1 is the nearer one (0.35 against 1.139). A sphere bound used
  // as a distance bound picks triangle 0.
  ModelPtr model(QvMakeModel({0.0f, 1.9f, -0.3f, 0.9f, 0.5f, -1.7f, 0.4f, 1.2f, 1.7f,  //
                              0.3f, 0.1f, 0.5f, 1.4f, 1.3f, 1.5f, 1.9f, -0.4f, 1.7f},
                             {0, 1, 2, 3, 4, 5}));
  std::vector<QvConformCacheEntry> cache(model->triangleCount);
  for (int threads : {1, 2}) {
    QvThreadPool pool(threads);
    ASSERT_TRUE(QvFillConformCache(model.get(), cache.data(), threads, pool));
    const QvConformCacheEntry& e = cache[1];
    const float d2 =
        e.centre[0] * e.centre[0] + e.centre[1] * e.centre[1] + e.centre[2] * e.centre[2];
    const QvConformCacheEntry& f = cache[0];
    const float bound =
        f.centre[0] * f.centre[0] + f.centre[1] * f.centre[1] + f.centre[2] * f.centre[2];
    ASSERT_GE(d2 - e.radius2, bound) << "the fixture no longer shows the fault";
    QvConformIndex index(model.get());
    ASSERT_TRUE(index.Build(&pool));
    for (const QvConformIndex* use : {static_cast<const QvConformIndex*>(nullptr),
                                      static_cast<const QvConformIndex*>(&index)}) {
      QvConformJob job(model.get(), cache.data(), threads, use, &pool);
      QvVertex out;
      EXPECT_EQ(job.ConformVertex(V(0, 0, 0), &out), 1);
      EXPECT_EQ(job.lastDistance, 0) << "whole part of 0.35";
    }
  }
}

TEST(ConformCache, EntriesAsDefined) {
  const float h = std::sqrt(3.0f) / 2;
  ModelPtr model(QvMakeModel({0, 0, 0, 2, 0, 0, 0,    2, 0,   // right triangle
                              0, 0, 1, 1, 0, 1, 0.5f, h, 1,   // equilateral
                              0, 0, 2, 1, 0, 2, 2,    0, 2},  // collinear
                             {0, 1, 2, 3, 4, 5, 6, 7, 8}));
  for (int count : {1, 2, 5}) {
    std::vector<QvConformCacheEntry> cache(3);
    QvThreadPool pool(count);
    std::string error;
    ASSERT_TRUE(QvFillConformCache(model.get(), cache.data(), count, pool, &error)) << error;
    EXPECT_NEAR(cache[0].centre[0], 0.73333f, 1e-4f);
    EXPECT_NEAR(cache[0].centre[1], 0.73333f, 1e-4f);
    EXPECT_NEAR(cache[0].radius2, 1.0756f, 1e-3f);
    EXPECT_NEAR(cache[1].centre[0], 0.5f, 1e-5f);
    EXPECT_NEAR(cache[1].centre[1], h / 3, 1e-5f);
    EXPECT_NEAR(cache[1].radius2, 1.0f / 3.0f, 1e-5f);
    EXPECT_FALSE(std::isfinite(cache[2].radius2));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cache[i].triangle, i);
  }
}

TEST(FastHelpers, ApproximationsAsDocumented) {
  EXPECT_NEAR(QvGeom::FastInvSqrt(4.0f), 0.49915f, 1e-5f);
  EXPECT_NEAR(QvGeom::FastInvSqrt(1.0f), 0.99831f, 1e-5f);
  EXPECT_NEAR(QvGeom::FastLength(V(2, 0, 0)), 2.0034f, 1e-4f);
  const float zero = QvGeom::FastLength(V(0, 0, 0));
  EXPECT_GT(zero, 0.0f);
  EXPECT_LT(zero, 1e-18f);
  EXPECT_EQ(QvGeom::PointInTriangleAngles(V(0.2f, 0.2f, 0), V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)), 1);
  EXPECT_EQ(QvGeom::PointInTriangleAngles(V(2, 2, 0), V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)), 0);
  QvVertex out;
  QvGeom::ClosestPointOnEdges(V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(2, -1, 0), &out);
  EXPECT_EQ(out.x, 1.0f);
  EXPECT_EQ(out.y, 0.0f);
}

TEST(ThreadPool, RunsEveryTaskOnceAndReportsFailures) {
  EXPECT_EQ(QvThreadPool::ClampThreadCount(0), 1);
  EXPECT_EQ(QvThreadPool::ClampThreadCount(-3), 1);
  EXPECT_EQ(QvThreadPool::ClampThreadCount(100000), 256);
  for (int threads : {1, 3, 8}) {
    QvThreadPool pool(threads);
    EXPECT_EQ(pool.ThreadCount(), threads);
    EXPECT_TRUE(pool.StartError().empty());
    std::vector<int> hits(1000, 0);
    EXPECT_TRUE(pool.Run(1000, [&](int i) { hits[static_cast<size_t>(i)]++; }));
    for (int h : hits) ASSERT_EQ(h, 1);

    std::string error;
    std::vector<int> ran(50, 0);
    EXPECT_FALSE(pool.Run(
        50,
        [&](int i) {
          ran[static_cast<size_t>(i)] = 1;
          if (i == 7) throw std::runtime_error("task 7 failed");
        },
        &error));
    EXPECT_EQ(error, "task 7 failed");
    for (int r : ran) EXPECT_EQ(r, 1) << "a failure does not stop the others";

    // A task that starts a batch on its own pool runs it inline.
    std::vector<int> inner(64, 0);
    EXPECT_TRUE(pool.Run(
        8, [&](int i) { pool.Run(8, [&](int j) { inner[static_cast<size_t>(i * 8 + j)]++; }); }));
    for (int h : inner) ASSERT_EQ(h, 1);

    int polls = 0;
    EXPECT_TRUE(pool.Run(
        4, [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }, nullptr,
        [&] { ++polls; }, 5));
    EXPECT_GE(polls, 1);
  }
}

}  // namespace
