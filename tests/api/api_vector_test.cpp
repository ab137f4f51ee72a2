// The facade's stateless vector, matrix and intersection helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "api/QvApiFixture.h"

namespace {

const float kPi = 3.14159265f;

TEST(ApiVector, BasicOperations) {
  const QvVertexView c = QvAPI::Cross(Vec(1, 0, 0), Vec(0, 1, 0));
  EXPECT_EQ(c.x, 0.0f);
  EXPECT_EQ(c.y, 0.0f);
  EXPECT_EQ(c.z, 1.0f);
  EXPECT_EQ(QvAPI::Dot(Vec(1, 2, 3), Vec(4, 5, 6)), 32.0f);
  EXPECT_EQ(QvAPI::Sub(Vec(1, 2, 3), Vec(1, 1, 1)).z, 2.0f);
  // A negative dot product counts as facing away: here it is -1, while the perpendicular pair on
  // the next line gives 0 and does not count.
  EXPECT_EQ(QvAPI::IsFacingAway(Vec(1, 0, 0), Vec(-1, 0.5f, 0)), 1);
  EXPECT_EQ(QvAPI::IsFacingAway(Vec(1, 0, 0), Vec(0, 1, 0)), 0);
  EXPECT_EQ(QvAPI::Length(Vec(3, 4, 0)), 5.0f);
  EXPECT_EQ(QvAPI::LengthSquared(Vec(3, 4, 0)), 25.0f);
  EXPECT_EQ(QvAPI::Distance(Vec(1, 1, 1), Vec(4, 5, 1)), 5.0f);
  EXPECT_EQ(QvAPI::DistanceSquared(Vec(1, 1, 1), Vec(4, 5, 1)), 25.0f);
  // The weight belongs to the first value, a * t + b * (1 - t), so 1 gives a and 0 gives b.
  // LerpVertex below agrees: 0 * 0.25 + 4 * 0.75 = 3.
  EXPECT_EQ(QvAPI::Lerp(2.0f, 7.0f, 1.0f), 2.0f);
  EXPECT_EQ(QvAPI::Lerp(2.0f, 7.0f, 0.0f), 7.0f);
  EXPECT_EQ(QvAPI::LerpVertex(Vec(0, 0, 0), Vec(4, 0, 0), 0.25f).x, 3.0f);
  EXPECT_FLOAT_EQ(QvAPI::AngleDegrees2D(0, 1, 0, 0), 90.0f);
  EXPECT_FLOAT_EQ(QvAPI::AngleDegrees2D(1, 0, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(QvAPI::AngleDegrees2D(-1, 0, 0, 0), 180.0f);
}

TEST(ApiVector, NormalizeAndAngleHandleZeroAndPerpendicular) {
  const QvVertexView n = QvAPI::Normalize(Vec(0, 3, 4));
  EXPECT_FLOAT_EQ(n.y, 0.6f);
  EXPECT_FLOAT_EQ(n.z, 0.8f);
  const QvVertexView z = QvAPI::Normalize(Vec(0, 0, 0));
  EXPECT_EQ(z.x, 0.0f);
  EXPECT_EQ(z.y, 0.0f);
  EXPECT_EQ(z.z, 0.0f);
  struct Case {
    QvVertexView a, b;
    float angle;
  } const cases[] = {
      {Vec(1, 0, 0), Vec(0, 2, 0), kPi / 2},  // perpendicular
      {Vec(0, 0, 0), Vec(1, 0, 0), 0.0f},     // zero vector
      {Vec(1, 0, 0), Vec(3, 0, 0), 0.0f},     // parallel; rounding stays in acos's domain
      {Vec(1, 1, 0), Vec(-2, -2, 0), kPi},    // opposite
      {Vec(1, 0, 0), Vec(1, 1, 0), kPi / 4},
  };
  for (const Case& c : cases) {
    const float angle = QvAPI::AngleBetween(c.a, c.b);
    EXPECT_FALSE(std::isnan(angle));
    // acos is steep near 1 and -1: a cosine off by 6e-8, about one float rounding, shifts the
    // angle by about sqrt(2 * 6e-8) = 3.5e-4. A much tighter tolerance could fail the parallel and
    // opposite rows.
    EXPECT_NEAR(angle, c.angle, 1e-3f);
  }
}

TEST(ApiVector, RotationTurnsClockwiseSeenFromTheAxisTip) {
  QvVertexView axis = Vec(0, 0, 1);
  axis.mark = 4;
  // The angle is in degrees and (1, 0, 0) goes to (0, -1, 0), the reverse of the right-hand rule.
  // RotateVector and Matrix4::SetRotation below turn the same way.
  const QvVertexView r = QvAPI::RotateAroundAxis(Vec(1, 0, 0), 90.0f, axis);
  EXPECT_NEAR(r.x, 0.0f, 1e-6f);
  EXPECT_NEAR(r.y, -1.0f, 1e-6f);
  EXPECT_NEAR(r.z, 0.0f, 1e-6f);
  EXPECT_EQ(r.mark, 4);  // a copy of the axis record
  const float p[3] = {1, 0, 0}, zAxis[3] = {0, 0, 1};
  float ox, oy, oz;
  QvAPI::RotateVector(p, 90.0f, zAxis, &ox, &oy, &oz);
  EXPECT_NEAR(oy, -1.0f, 1e-6f);

  Matrix4 m;
  m.SetRotation(90.0f, 0, 0, 1);
  m.m[12] = 10.0f;  // translation
  const QvVertexView t = Vec(1, 0, 0);
  // The rotation acts before the translation: (1, 0, 0) turns to (0, -1, 0) and then moves to (10,
  // -1, 0). The other order would give (0, -11, 0).
  const QvVertexView moved = QvAPI::TransformPoint(&m, &t);
  EXPECT_NEAR(moved.x, 10.0f, 1e-5f);
  EXPECT_NEAR(moved.y, -1.0f, 1e-5f);
  Matrix4 identity(1);
  float out[3];
  const float q[3] = {1, 2, 3};
  identity.TransformPoint(out, q);
  EXPECT_EQ(out[2], 3.0f);
}

TEST(ApiVector, Barycentrics) {
  float out[3];
  // The result is a + 0.25 * (b - a) + 0.5 * (c - a) = (1, 2, 0).
  QvAPI::Barycentric(Vec(0, 0, 0), Vec(4, 0, 0), Vec(0, 4, 0), 0.25f, 0.5f, out);
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_FLOAT_EQ(out[1], 2.0f);
  // The three weights are used as given, without being scaled to a sum of 1.
  QvAPI::BarycentricMix(Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1), 2, 3, 4, out);
  EXPECT_EQ(out[2], 4.0f);
  QvUVView a, b, c;
  b.u = 1.0f;
  c.v = 1.0f;
  QvAPI::Barycentric2D(a, b, c, 0.3f, 0.6f, out);
  EXPECT_FLOAT_EQ(out[0], 0.3f);
  EXPECT_FLOAT_EQ(out[1], 0.6f);
}

TEST(ApiVector, RayAndPlane) {
  QvVertexView hit;
  float t = 0.0f;
  // The plane z = -2 lies behind a ray from the origin along +z.
  EXPECT_EQ(
      QvAPI::IntersectRayPlane(Vec(0, 0, 0), Vec(0, 0, 1), Vec(0, 0, -2), Vec(0, 0, 1), &hit, &t),
      1);
  // The whole line is intersected, so a negative parameter still counts as a hit; a caller that
  // wants only what lies ahead has to check the sign of t.
  EXPECT_EQ(t, -2.0f);
  EXPECT_EQ(hit.z, -2.0f);
  // A ray parallel to the plane.
  t = 5.0f;
  hit = Vec(9, 9, 9);
  EXPECT_EQ(
      QvAPI::IntersectRayPlane(Vec(0, 0, 0), Vec(1, 0, 0), Vec(0, 0, -2), Vec(0, 0, 1), &hit, &t),
      0);
  EXPECT_EQ(t, 5.0f);
  EXPECT_EQ(hit.x, 9.0f);
  EXPECT_EQ(QvAPI::RayPlaneParam(Vec(0, 0, 0), Vec(1, 0, 0), Vec(0, 0, -2), Vec(0, 0, 1)), -1.0f);
  // The parameter counts lengths of the direction, not units: a direction of length 2 reaches z =
  // 4 at 2.
  EXPECT_EQ(QvAPI::RayPlaneParam(Vec(0, 0, 0), Vec(0, 0, 2), Vec(0, 0, 4), Vec(0, 0, 1)), 2.0f);
  // A point dropped onto the plane along its normal.
  QvVertexView p = Vec(1, 2, 3);
  p.mark = 7;
  const QvVertexView on = QvAPI::IntersectRayPlaneVertex(p, Vec(0, 0, 1), Vec(0, 0, 1), &t);
  // The point moves back along the normal by t, its signed height over the plane: 3 - 2 = 1.
  EXPECT_EQ(on.x, 1.0f);
  EXPECT_EQ(on.z, 1.0f);
  EXPECT_EQ(on.mark, 7);
  EXPECT_EQ(t, 2.0f);
}

TEST(ApiVector, RayTriangleCullsOnlyWhenAsked) {
  // Points inside satisfy u + v <= 1. The last case has 0.8 + 0.8 = 1.6 and misses, though each
  // value alone is below 1.
  const QvVertexView a = Vec(0, 0, 0), b = Vec(1, 0, 0), c = Vec(0, 1, 0);
  float t = 0, u = 0, v = 0;
  // The winding a, b, c faces +z: a ray going up meets its back.
  EXPECT_EQ(QvAPI::IntersectRayTriangle(Vec(0.2f, 0.2f, -1), Vec(0, 0, 1), a, b, c, 1, &t, &u, &v),
            0);
  EXPECT_EQ(QvAPI::IntersectRayTriangle(Vec(0.2f, 0.2f, -1), Vec(0, 0, 1), a, b, c, 0, &t, &u, &v),
            1);
  EXPECT_FLOAT_EQ(t, 1.0f);
  EXPECT_FLOAT_EQ(u, 0.2f);
  EXPECT_FLOAT_EQ(v, 0.2f);
  // Seen from the front, culling lets it through with scaled outputs.
  EXPECT_EQ(QvAPI::IntersectRayTriangle(Vec(0.2f, 0.3f, 1), Vec(0, 0, -1), a, b, c, 1, &t, &u, &v),
            1);
  EXPECT_FLOAT_EQ(t, 1.0f);
  // u is the weight of b and v that of c; 0.2 and 0.3 differ here so that a swap would show.
  EXPECT_FLOAT_EQ(u, 0.2f);
  EXPECT_FLOAT_EQ(v, 0.3f);
  // Outside the triangle.
  EXPECT_EQ(QvAPI::IntersectRayTriangle(Vec(0.8f, 0.8f, 1), Vec(0, 0, -1), a, b, c, 0, &t, &u, &v),
            0);
}

TEST(ApiVector, Segments2D) {
  // The result is 0 for no contact, 1 for a single point and 2 for a shared stretch. For a stretch
  // the point is the end met first going from b0 to b1: the vertical row shares y from 1 to 2 and
  // b runs down from 3, so y is 2.
  struct Case {
    const char* what;
    QvVertexView a0, a1, b0, b1;
    int result;
    float x, y;
  } const cases[] = {
      {"crossing", Vec(0, 0, 0), Vec(2, 0, 0), Vec(1, -1, 0), Vec(1, 1, 0), 1, 1, 0},
      {"overlap", Vec(0, 0, 0), Vec(2, 0, 0), Vec(1, 0, 0), Vec(3, 0, 0), 2, 1, 0},
      {"touching", Vec(0, 0, 0), Vec(1, 0, 0), Vec(1, 0, 0), Vec(3, 0, 0), 1, 1, 0},
      {"two points, same x", Vec(1, 0, 0), Vec(1, 0, 0), Vec(1, 2, 0), Vec(1, 2, 0), 0, 0, 0},
      {"one point on the other", Vec(1, 0, 0), Vec(1, 0, 0), Vec(0, 0, 0), Vec(2, 0, 0), 1, 1, 0},
      {"parallel apart", Vec(0, 0, 0), Vec(2, 0, 0), Vec(0, 1, 0), Vec(2, 1, 0), 0, 0, 0},
      {"missing", Vec(0, 0, 0), Vec(1, 0, 0), Vec(2, -1, 0), Vec(2, 1, 0), 0, 0, 0},
      {"vertical overlap", Vec(0, 0, 0), Vec(0, 2, 0), Vec(0, 3, 0), Vec(0, 1, 0), 2, 0, 2},
  };
  for (const Case& c : cases) {
    float out[2] = {-7.0f, -7.0f};
    EXPECT_EQ(QvAPI::IntersectSegments2D(c.a0, c.a1, c.b0, c.b1, out), c.result) << c.what;
    if (c.result) {
      EXPECT_FLOAT_EQ(out[0], c.x) << c.what;
      EXPECT_FLOAT_EQ(out[1], c.y) << c.what;
    }
  }
}

TEST(ApiVector, PointSegmentDistance) {
  float distance = -1.0f;
  QvVertexView foot;
  // e1 is the far end, e0 the start.
  EXPECT_EQ(QvAPI::PointSegmentDistance(Vec(1, 2, 0), Vec(4, 0, 0), Vec(0, 0, 0), &distance, &foot),
            1);
  // The foot lies at (1 * 4) / 16 = 0.25 of the segment, which is (1, 0, 0), two units below the
  // point.
  EXPECT_EQ(distance, 2.0f);
  EXPECT_EQ(foot.x, 1.0f);
  EXPECT_EQ(
      QvAPI::PointSegmentDistance(Vec(1, 2, 0), Vec(4, 0, 0), Vec(0, 0, 0), &distance, nullptr), 1);
  distance = -1.0f;
  // The feet fall at -0.25 and 1.25 of the segment. The function then returns 0 instead of
  // clamping to the nearer end, and leaves the distance as it was.
  for (float x : {-1.0f, 5.0f}) {
    EXPECT_EQ(
        QvAPI::PointSegmentDistance(Vec(x, 1, 0), Vec(4, 0, 0), Vec(0, 0, 0), &distance, &foot), 0);
    EXPECT_EQ(distance, -1.0f);
  }
}

TEST(ApiVector, SegmentsWithinDistance) {
  QvVertexView closest;
  float d2 = -1.0f;
  // Skew segments one unit apart.
  const QvVertexView a0 = Vec(0, 0, 0), a1 = Vec(2, 0, 0), b0 = Vec(1, -1, 1), b1 = Vec(1, 1, 1);
  EXPECT_EQ(QvAPI::SegmentsWithinDistance(a0, a1, b0, b1, &closest, 1.5f, &d2), 1);
  EXPECT_FLOAT_EQ(d2, 1.0f);
  EXPECT_FLOAT_EQ(closest.x, 1.0f);
  EXPECT_EQ(QvAPI::SegmentsWithinDistance(a0, a1, b0, b1, &closest, 0.5f, &d2), 0);
  // Tolerance 0 never holds, even for crossing segments.
  EXPECT_EQ(QvAPI::SegmentsWithinDistance(a0, a1, Vec(1, -1, 0), Vec(1, 1, 0), &closest, 0.0f, &d2),
            0);
  // The squared distance is written even when the result is 0; the calls before had left 1 in it.
  EXPECT_EQ(d2, 0.0f);
  // The arguments are two segments given by their ends, as for SegmentsWithinDistance, and the
  // skew pair gets the same answer.
  EXPECT_EQ(QvAPI::IntersectSegmentTriangle(a0, a1, b0, b1, &closest, 1.5f, &d2), 1);
}

}  // namespace

TEST(ApiVector, SegmentsCloseComparesSquaredDistanceStrictly) {
  struct Case {
    float bz;  // height of the crossing segment over the first
    // Compared with the squared distance: taken as a plain distance, the first row would fail,
    // since 0.5 is not below 0.3. Both 0.5 and 0.25 are exact in float, so the second row tests
    // equality itself.
    float limit;
    int close;
  };
  // Distance 0.5, squared 0.25: close only below a limit above 0.25.
  for (const Case& c :
       {Case{0.5f, 0.3f, 1}, Case{0.5f, 0.25f, 0}, Case{0.5f, 0.2f, 0}, Case{0.0f, 0.0001f, 1}}) {
    QvVertexView closest;
    float d2 = -1.0f;
    EXPECT_EQ(QvAPI::SegmentsClose(Vec(-1, 0, 0), Vec(1, 0, 0), Vec(0.5f, -1, c.bz),
                                   Vec(0.5f, 1, c.bz), &closest, c.limit, &d2),
              c.close)
        << c.bz << " " << c.limit;
    // The squared distance and the closest point are filled in for the rows that are not close,
    // too.
    EXPECT_NEAR(d2, c.bz * c.bz, 1e-6f);
    EXPECT_NEAR(closest.x, 0.5f, 1e-6f);
  }
}
