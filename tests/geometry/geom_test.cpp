// Vector, ray, segment and matrix helpers at their edges.
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures/QvSelectedFlagAccess.h"
#include "geometry/QvGeom.h"

namespace {

QvVertex V(float x, float y, float z) { return QvVertex(x, y, z); }

TEST(Geom, CrossFollowsArgumentOrder) {
  QvVertex out;
  QvGeom::Cross(out, V(1, 0, 0), V(0, 1, 0));
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(out.y, 0.0f);
  EXPECT_EQ(out.z, 1.0f);
  QvGeom::Cross(out, V(0, 1, 0), V(1, 0, 0));
  EXPECT_EQ(out.z, -1.0f);
}

TEST(Geom, VertexHelpers) {
  EXPECT_FLOAT_EQ(QvVertex::Dot(V(1, 2, 3), V(4, 5, 6)), 32.0f);
  EXPECT_FLOAT_EQ(QvVertex::Length(V(3, 4, 0)), 5.0f);
  EXPECT_FLOAT_EQ(QvVertex::Distance2(V(1, 1, 1), V(2, 3, 4)), 14.0f);
  float out[3];
  EXPECT_EQ(QvVertex::Position(out, V(7, 8, 9)), out);
  EXPECT_EQ(out[2], 9.0f);
  QvVertex zero;
  QvGeom::Normalize(zero);  // stays finite
  EXPECT_EQ(zero.x, 0.0f);
}

struct RayPlaneCase {
  float o[3], d[3], p[3], n[3];
  float t;
};

TEST(Geom, RayPlaneTable) {
  const RayPlaneCase cases[] = {
      {{0, 0, 5}, {0, 0, -1}, {0, 0, 0}, {0, 0, 1}, 5.0f},   // straight down
      {{0, 0, 5}, {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, -5.0f},   // pointing away: negative
      {{0, 0, 5}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, -1.0f},   // parallel: exactly -1
      {{1, 1, 1}, {0, 0, -2}, {0, 0, -3}, {0, 0, 1}, 2.0f},  // non-unit direction
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(QvGeom::RayPlane(c.o[0], c.o[1], c.o[2], c.d[0], c.d[1], c.d[2], c.p[0], c.p[1],
                                     c.p[2], c.n[0], c.n[1], c.n[2]),
                    c.t);
  }
}

TEST(Geom, RaySphere) {
  // Hit from outside: the nearer root.
  EXPECT_FLOAT_EQ(QvGeom::RaySphere(0, 0, -5, 0, 0, 1, 0, 0, 0, 1), 4.0f);
  // Tangent and miss give 0.
  EXPECT_EQ(QvGeom::RaySphere(1, 0, -5, 0, 0, 1, 0, 0, 0, 1), 0.0f);
  EXPECT_EQ(QvGeom::RaySphere(3, 0, -5, 0, 0, 1, 0, 0, 0, 1), 0.0f);
  // From inside: negative.
  EXPECT_LT(QvGeom::RaySphere(0, 0, 0, 0, 0, 1, 0, 0, 0, 1), 0.0f);
}

TEST(Geom, PointSegmentDistanceAtAndBeyondTheEnds) {
  const QvVertex a = V(0, 0, 0), b = V(2, 0, 0);
  float d = -1.0f;
  QvVertex closest = V(9, 9, 9);
  EXPECT_EQ(QvGeom::PointSegmentDistance(V(0, 1, 0), a, b, &d, &closest), 1);  // u = 0
  EXPECT_FLOAT_EQ(d, 1.0f);
  EXPECT_EQ(QvGeom::PointSegmentDistance(V(2, 3, 0), a, b, &d, nullptr), 1);  // u = 1
  EXPECT_FLOAT_EQ(d, 3.0f);
  d = -1.0f;
  closest = V(9, 9, 9);
  EXPECT_EQ(QvGeom::PointSegmentDistance(V(-0.01f, 1, 0), a, b, &d, &closest), 0);
  EXPECT_EQ(QvGeom::PointSegmentDistance(V(2.01f, 1, 0), a, b, &d, &closest), 0);
  EXPECT_EQ(d, -1.0f);
  EXPECT_EQ(closest.x, 9.0f);
  EXPECT_EQ(QvGeom::PointSegmentDistance(V(1, 1, 0), a, a, &d, &closest), 0);  // degenerate
}

TEST(Geom, SegmentSegmentDistance) {
  float c[3];
  // Crossing segments: 0 at the crossing.
  EXPECT_NEAR(QvGeom::SegmentSegmentDistance2(V(-1, 0, 0), V(1, 0, 0), V(0, -1, 0), V(0, 1, 0), c),
              0.0f, 1e-6f);
  EXPECT_NEAR(c[0], 0.0f, 1e-6f);
  // Parallel segments 2 apart: squared, 4; the parallel branch still clamps.
  EXPECT_NEAR(QvGeom::SegmentSegmentDistance2(V(0, 0, 0), V(1, 0, 0), V(0, 2, 0), V(1, 2, 0), c),
              4.0f, 1e-5f);
  EXPECT_NEAR(QvGeom::SegmentSegmentDistance2(V(0, 0, 0), V(1, 0, 0), V(3, 0, 0), V(4, 0, 0), c),
              4.0f, 1e-5f);
  // Skew segments one above the other.
  EXPECT_NEAR(QvGeom::SegmentSegmentDistance2(V(-1, 0, 0), V(1, 0, 0), V(0, -1, 3), V(0, 1, 3), c),
              9.0f, 1e-5f);
}

TEST(Geom, ClosestPointOnSegmentCopiesEndsWhole) {
  QvVertex a = V(0, 0, 0), b = V(2, 0, 0);
  b.nx = 0.5f;
  QvSelectedFlagAccess::Set(b.selected, 1);
  QvVertex out;
  QvGeom::ClosestPointOnSegment(out, a, b, V(5, 1, 0));
  EXPECT_EQ(out.x, 2.0f);
  EXPECT_EQ(out.nx, 0.5f);
  EXPECT_EQ(out.selected, 1);
  QvGeom::ClosestPointOnSegment(out, a, b, V(1, 1, 0));
  EXPECT_FLOAT_EQ(out.x, 1.0f);
  EXPECT_EQ(out.nx, 0.0f);
  EXPECT_EQ(out.selected, 0);
}

TEST(Geom, ReflectionMatrixMirrorsAcrossOffsetPlane) {
  float m[16];
  QvGeom::ReflectionMatrix(m, V(1, 0, 0), V(1, 0, 0));
  const float p[3] = {3, 2, 5};
  float q[3];
  for (int r = 0; r < 3; ++r) q[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
  EXPECT_FLOAT_EQ(q[0], -1.0f);
  EXPECT_FLOAT_EQ(q[1], 2.0f);
  EXPECT_FLOAT_EQ(q[2], 5.0f);
  EXPECT_EQ(m[15], 1.0f);
}

TEST(Geom, CameraFromLookAtModelview) {
  // The modelview gluLookAt((0,0,5), origin, up y) builds: a translation by -5 in z.
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
  QvVertex eye, up;
  QvGeom::CameraFromMatrix(m, eye, up);
  EXPECT_FLOAT_EQ(eye.z, 5.0f);
  EXPECT_FLOAT_EQ(eye.x, 0.0f);
  EXPECT_FLOAT_EQ(up.y, 1.0f);
}

TEST(Geom, LookAtMatrixFacesTarget) {
  float m[16];
  QvGeom::LookAtMatrix(m, V(1, 2, 3), V(1, 2, 10), V(0, 1, 0));
  EXPECT_FLOAT_EQ(m[8], 0.0f);
  EXPECT_FLOAT_EQ(m[10], 1.0f);  // Z column points at the target
  EXPECT_FLOAT_EQ(m[12], 1.0f);  // translation is the position
  EXPECT_FLOAT_EQ(m[14], 3.0f);
  EXPECT_FLOAT_EQ(m[15], 1.0f);
}

TEST(Geom, InvSqrtIsClose) {
  for (float x : {0.25f, 1.0f, 2.0f, 100.0f})
    EXPECT_NEAR(QvGeom::InvSqrt(x), 1.0f / std::sqrt(x), 0.002f / std::sqrt(x));
}

}  // namespace
