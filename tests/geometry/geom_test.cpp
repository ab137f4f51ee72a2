// Vector, ray, segment and matrix helpers at their edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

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

// The squared distance from p to segment a-b, in double precision.
double PointToSegment2(const double* p, const QvVertex& a, const QvVertex& b) {
  const double d[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
  const double w[3] = {p[0] - a.x, p[1] - a.y, p[2] - a.z};
  const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  const double u =
      dd > 0.0 ? std::min(1.0, std::max(0.0, (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd)) : 0.0;
  double sum = 0.0;
  for (int k = 0; k < 3; ++k) sum += (w[k] - u * d[k]) * (w[k] - u * d[k]);
  return sum;
}

// Segments of every size, crossing, passing and parallel, and segments of
// zero length: the squared distance and the point of the first segment where
// it is reached. Each case is drawn at unit size and scaled, so a segment
// 1e-5 long is measured as one 100 long is.
TEST(Geom, SegmentSegmentDistanceHoldsAtEverySize) {
  const struct {
    const char* what;
    float a0[3], a1[3], b0[3], b1[3];
    double distance2;  // at unit size
    bool unique;       // the nearest point of the first segment is one point
    double at[3];      // it, at unit size
  } cases[] = {
      {"crossing", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, 0.0, true, {0, 0, 0}},
      {"crossing a tenth of their length apart",
       {-0.5f, 0, 0},
       {0.5f, 0, 0},
       {0, -0.5f, 0.1f},
       {0, 0.5f, 0.1f},
       0.01,
       true,
       {0, 0, 0}},
      {"crossing aslant at a quarter",
       {0, 0, 0},
       {1, 0, 0},
       {0.05f, -0.5f, -0.1f},
       {0.45f, 0.5f, -0.1f},
       0.01,
       true,
       {0.25, 0, 0}},
      {"skew, one above the other",
       {-1, 0, 0},
       {1, 0, 0},
       {0, -1, 3},
       {0, 1, 3},
       9.0,
       true,
       {0, 0, 0}},
      {"passing beyond an end", {0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, 1.0, true, {1, 0, 0}},
      {"parallel, side by side",
       {0, 0, 0},
       {1, 0, 0},
       {0.5f, 0.1f, 0},
       {1.5f, 0.1f, 0},
       0.01,
       false,
       {}},
      {"parallel, two apart", {0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {1, 2, 0}, 4.0, false, {}},
      {"in line with a gap", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}, 4.0, true, {1, 0, 0}},
      {"nearly parallel",
       {0, 0, 0},
       {1, 0, 0},
       {0, 0.1f, 0},
       {1, 0.101f, 0},
       0.01,
       true,
       {0, 0, 0}},
      {"a point and a segment", {0, 1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, 1.0, true, {0, 1, 0}},
      {"a segment and a point",
       {-1, 0, 0},
       {1, 0, 0},
       {0.5f, 1, 0},
       {0.5f, 1, 0},
       1.0,
       true,
       {0.5, 0, 0}},
      {"two points", {0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, 2.0, true, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    for (float size : {1e-5f, 1e-4f, 1.0f, 100.0f}) {
      SCOPED_TRACE(std::string(c.what) + " at size " + std::to_string(size));
      auto scaled = [size](const float* p) { return V(p[0] * size, p[1] * size, p[2] * size); };
      const QvVertex a0 = scaled(c.a0), a1 = scaled(c.a1), b0 = scaled(c.b0), b1 = scaled(c.b1);
      float closest[3] = {-1.0f, -1.0f, -1.0f};
      const float d2 = QvGeom::SegmentSegmentDistance2(a0, a1, b0, b1, closest);
      const double area = double(size) * size;
      EXPECT_NEAR(d2, c.distance2 * area, 1e-4 * c.distance2 * area + 1e-6 * area);
      // The point lies on the first segment and is as far from the second
      // as the result says.
      const double p[3] = {closest[0], closest[1], closest[2]};
      EXPECT_LE(PointToSegment2(p, a0, a1), 1e-8 * area);
      EXPECT_NEAR(PointToSegment2(p, b0, b1), d2, 1e-4 * d2 + 1e-6 * area);
      if (!c.unique) continue;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(closest[k], c.at[k] * size, 1e-4 * size) << k;
    }
  }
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
