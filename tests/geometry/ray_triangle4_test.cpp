// The four-at-once single-precision pre-test of the octree's leaves: it may
// keep misses but must never drop a triangle the exact test hits, grazing
// rays, degenerate triangles and both culling settings included.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fixtures/QvMeshFixtures.h"
#include "geometry/QvGeomTriangle.h"
#include "geometry/QvRayTriangle4.h"

namespace {

struct Case {
  float p0[3], e1[3], e2[3];
};

void Put(QvGeom::QvTriangle4& block, int lane, const Case& c) {
  for (int k = 0; k < 3; ++k) {
    block.p0[k][lane] = c.p0[k];
    block.e1[k][lane] = c.e1[k];
    block.e2[k][lane] = c.e2[k];
  }
}

// A triangle of the given kind near centre: 0 ordinary, 1 sliver, 2 all
// corners on one line, 3 a point.
Case MakeTriangle(QvTestRandom& rnd, const float* centre, float size, int kind) {
  Case c;
  for (int k = 0; k < 3; ++k) {
    c.p0[k] = centre[k] + rnd.Uniform(-size, size);
    c.e1[k] = rnd.Uniform(-size, size);
    c.e2[k] = rnd.Uniform(-size, size);
  }
  for (int k = 0; k < 3; ++k) {
    if (kind == 1) c.e2[k] = c.e1[k] * 0.999f + rnd.Uniform(-1e-6f, 1e-6f) * size;
    if (kind == 2) c.e2[k] = c.e1[k] * -0.5f;
    if (kind == 3) c.e1[k] = c.e2[k] = 0.0f;
  }
  return c;
}

// Rays of every sort at the triangle: through a random point of it or just
// beside, through a corner or an edge, and grazing its plane.
void MakeRay(QvTestRandom& rnd, const Case& c, int kind, float* origin, float* direction) {
  float a = rnd.Uniform(-0.1f, 1.1f), b = rnd.Uniform(-0.1f, 1.1f);
  if (kind == 1) a = b = 0.0f;  // the corner p0
  if (kind == 2) b = 1.0f - a;  // the edge p1-p2
  float target[3];
  for (int k = 0; k < 3; ++k) target[k] = c.p0[k] + a * c.e1[k] + b * c.e2[k];
  float d[3];
  rnd.Direction(d);
  if (kind == 3) {
    // Along the plane, tilted by a hair.
    const float n[3] = {c.e1[1] * c.e2[2] - c.e1[2] * c.e2[1],
                        c.e1[2] * c.e2[0] - c.e1[0] * c.e2[2],
                        c.e1[0] * c.e2[1] - c.e1[1] * c.e2[0]};
    const float nn = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const float dn = (d[0] * n[0] + d[1] * n[1] + d[2] * n[2]) / (nn > 0.0f ? nn * nn : 1.0f);
    const float tilt = rnd.Uniform(-1e-6f, 1e-6f);
    for (int k = 0; k < 3; ++k) d[k] = d[k] - dn * n[k] + tilt * (nn > 0.0f ? n[k] / nn : 0.0f);
  }
  const float back = rnd.Uniform(-3.0f, 3.0f);
  for (int k = 0; k < 3; ++k) {
    origin[k] = target[k] - back * d[k];
    direction[k] = d[k];
  }
}

TEST(RayTriangle4, NeverDropsATriangleTheExactTestHits) {
  QvTestRandom rnd(41);
  const float scales[] = {1e-3f, 1.0f, 300.0f};
  long hits = 0, misses = 0, missesKept = 0;
  for (int round = 0; round < 40000; ++round) {
    const float size = scales[round % 3];
    float centre[3];
    for (float& x : centre) x = rnd.Uniform(-2.0f, 2.0f) * size * 10.0f;
    Case cases[4];
    QvGeom::QvTriangle4 block;
    for (int lane = 0; lane < 4; ++lane) {
      const int kind = (rnd.Next() % 10 == 0) ? static_cast<int>(1 + rnd.Next() % 3) : 0;
      cases[lane] = MakeTriangle(rnd, centre, size, kind);
      Put(block, lane, cases[lane]);
    }
    float origin[3], direction[3];
    // The kind first: the order of a call's arguments is the compiler's.
    const int kind = static_cast<int>(rnd.Next() % 4);
    MakeRay(rnd, cases[rnd.Next() % 4], kind, origin, direction);
    for (int cull = 0; cull < 2; ++cull) {
      const unsigned kept = QvGeom::RayTriangleCandidates4(origin, direction, block, cull);
      for (int lane = 0; lane < 4; ++lane) {
        const Case& c = cases[lane];
        float t, u, v;
        const int hit = QvGeom::RayTriangleEpsEdges(origin, direction, c.p0, c.e1, c.e2, &t, &u, &v,
                                                    cull, 1e-12f);
        const bool keep = (kept >> lane) & 1u;
        if (hit) {
          ++hits;
          ASSERT_TRUE(keep) << "round " << round << " lane " << lane << " cull " << cull;
        } else {
          ++misses;
          missesKept += keep;
        }
      }
    }
  }
  EXPECT_GT(hits, 10000);
  // It must also do its job: most misses go no further.
  EXPECT_LT(missesKept, misses / 4);
}

TEST(RayTriangle4, EdgesFormGivesTheCornerFormsAnswer) {
  QvTestRandom rnd(5);
  for (int round = 0; round < 20000; ++round) {
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    const Case c = MakeTriangle(rnd, centre, 1.0f, 0);
    const float p1[3] = {c.p0[0] + c.e1[0], c.p0[1] + c.e1[1], c.p0[2] + c.e1[2]};
    const float p2[3] = {c.p0[0] + c.e2[0], c.p0[1] + c.e2[1], c.p0[2] + c.e2[2]};
    // The stored edges are the ones single precision forms from the corners.
    const float e1[3] = {p1[0] - c.p0[0], p1[1] - c.p0[1], p1[2] - c.p0[2]};
    const float e2[3] = {p2[0] - c.p0[0], p2[1] - c.p0[1], p2[2] - c.p0[2]};
    float origin[3], direction[3];
    MakeRay(rnd, c, static_cast<int>(rnd.Next() % 4), origin, direction);
    const int cull = static_cast<int>(round & 1);
    float ta = 0, ua = 0, va = 0, tb = 0, ub = 0, vb = 0;
    const int a =
        QvGeom::RayTriangleEpsInline(origin, direction, c.p0, p1, p2, &ta, &ua, &va, cull, 1e-12f);
    const int b =
        QvGeom::RayTriangleEpsEdges(origin, direction, c.p0, e1, e2, &tb, &ub, &vb, cull, 1e-12f);
    ASSERT_EQ(a, b);
    if (a) {
      EXPECT_EQ(ta, tb);
      EXPECT_EQ(ua, ub);
      EXPECT_EQ(va, vb);
    }
  }
}

TEST(RayTriangle4, NonFiniteInputKeepsTheLaneForTheExactTest) {
  QvGeom::QvTriangle4 block;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case plain = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const Case huge = {{0, 0, 0}, {3e30f, 0, 0}, {0, 3e30f, 0}};
  const Case bad = {{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const Case far = {{50, 50, 0}, {1, 0, 0}, {0, 1, 0}};
  Put(block, 0, plain);
  Put(block, 1, huge);
  Put(block, 2, bad);
  Put(block, 3, far);
  const float origin[3] = {0.25f, 0.25f, 1.0f}, direction[3] = {0.0f, 0.0f, -1.0f};
  const unsigned kept = QvGeom::RayTriangleCandidates4(origin, direction, block, 0);
  EXPECT_EQ(kept & 7u, 7u);  // a hit, an overflow, a NaN: all left to the exact test
  EXPECT_EQ(kept & 8u, 0u);  // a plain miss is dropped
  // Culling drops the triangle seen from behind.
  const float below[3] = {0.25f, 0.25f, -1.0f}, up[3] = {0.0f, 0.0f, 1.0f};
  EXPECT_EQ(QvGeom::RayTriangleCandidates4(below, up, block, 1) & 1u, 0u);
  EXPECT_EQ(QvGeom::RayTriangleCandidates4(below, up, block, 0) & 1u, 1u);
}

}  // namespace
