// The facade's vector, matrix and intersection helpers. They hold no state,
// so the bake's worker threads call them too.
#include <algorithm>
#include <cmath>

#include "api/QvAPI.h"
#include "geometry/QvGeom.h"

namespace {

// Does the facade's geometry on by-value records, converting to the scene's vertex type where
// QvGeom or QvVertex does the work. Small vector operations feed the plane, triangle and segment
// tests further down, and results travel through return values or caller-supplied pointers.
// Intersection tests return 0 for a miss, in which case outputs may be untouched or only partly
// written, so check the result before reading them.
QvVertex ToVertex(const QvVertexView& a) { return QvVertex(a.x, a.y, a.z); }

// The fields beyond x, y, z stay zero, so results built here drop the normal, group, selection and
// user words of their inputs.
QvVertexView Vector(float x, float y, float z) {
  QvVertexView r;
  r.x = x;
  r.y = y;
  r.z = z;
  return r;
}

QvVertexView Scaled(const QvVertexView& a, float s) { return Vector(a.x * s, a.y * s, a.z * s); }

QvVertexView Added(const QvVertexView& a, const QvVertexView& b) {
  return Vector(a.x + b.x, a.y + b.y, a.z + b.z);
}

// The in-segment test of a point already known to be collinear: by x unless
// the segment is vertical, then by y.
bool OnSegment2D(const QvVertexView& q, const QvVertexView& s0, const QvVertexView& s1) {
  // Both ends belong to the segment, and the comparisons are exact, without a tolerance.
  if (s0.x != s1.x) return std::min(s0.x, s1.x) <= q.x && q.x <= std::max(s0.x, s1.x);
  return std::min(s0.y, s1.y) <= q.y && q.y <= std::max(s0.y, s1.y);
}

}  // namespace

QvVertexView QvAPI::TransformPoint(const Matrix4* m, const QvVertexView* p) {
  const float in[3] = {p->x, p->y, p->z};
  float out[3];
  m->TransformPoint(out, in);
  return Vector(out[0], out[1], out[2]);
}

// ---- vectors -----------------------------------------------------------------------

float QvAPI::Dot(QvVertexView a, QvVertexView b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

QvVertexView QvAPI::Cross(QvVertexView a, QvVertexView b) {
  return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

QvVertexView QvAPI::Sub(QvVertexView a, QvVertexView b) {
  return Vector(a.x - b.x, a.y - b.y, a.z - b.z);
}

// Perpendicular vectors are not facing away. Only the sign matters, so neither vector needs unit
// length.
int QvAPI::IsFacingAway(QvVertexView a, QvVertexView b) { return Dot(a, b) < 0.0f ? 1 : 0; }

QvVertexView QvAPI::Normalize(QvVertexView a) {
  QvGeom::ScaleToUnit(a.x, a.y, a.z);
  return Vector(a.x, a.y, a.z);
}

float QvAPI::Length(QvVertexView a) { return std::sqrt(LengthSquared(a)); }

float QvAPI::LengthSquared(QvVertexView a) { return Dot(a, a); }

float QvAPI::Distance(QvVertexView a, QvVertexView b) { return Length(Sub(a, b)); }

float QvAPI::DistanceSquared(QvVertexView a, QvVertexView b) {
  return QvVertex::Distance2(ToVertex(a), ToVertex(b));
}

// The limit is compared with the squared distance, unlike the tolerance of SegmentsWithinDistance,
// which is squared there. For segments 0.5 apart the square is 0.25, so a limit of 0.5 returns 1
// while a tolerance of 0.5 returns 0. Both output pointers may be null.
int QvAPI::SegmentsClose(QvVertexView a0, QvVertexView a1, QvVertexView b0, QvVertexView b1,
                         QvVertexView* closest, float limit, float* squaredDistance) {
  float point[3] = {0.0f, 0.0f, 0.0f};
  const float d2 = QvGeom::SegmentSegmentDistance2(ToVertex(a0), ToVertex(a1), ToVertex(b0),
                                                   ToVertex(b1), point);
  if (closest) closest->x = point[0], closest->y = point[1], closest->z = point[2];
  if (squaredDistance) *squaredDistance = d2;
  return d2 < limit ? 1 : 0;
}

// Perpendicular vectors give pi / 2; the cosine is clamped so that rounding
// never takes the arc cosine outside its domain.
float QvAPI::AngleBetween(QvVertexView a, QvVertexView b) {
  const float lengths = Length(a) * Length(b);
  // A zero vector has no direction; returning 0 avoids dividing by zero. The angle is in radians,
  // whereas the rotation helpers take degrees.
  if (lengths == 0.0f) return 0.0f;
  const float c = std::max(-1.0f, std::min(1.0f, Dot(a, b) / lengths));
  return std::acos(c);
}

QvVertexView QvAPI::RotateAroundAxis(QvVertexView p, float degrees, QvVertexView axis) {
  Matrix4 rotation;
  rotation.SetRotation(degrees, axis.x, axis.y, axis.z);
  const QvVertexView turned = TransformPoint(&rotation, &p);
  QvVertexView r = axis;
  r.x = turned.x;
  r.y = turned.y;
  r.z = turned.z;
  return r;
}

void QvAPI::RotateVector(const float* p, float degrees, const float* axis, float* ox, float* oy,
                         float* oz) {
  Matrix4 rotation;
  rotation.SetRotation(degrees, axis[0], axis[1], axis[2]);
  rotation.Transform(p[0], p[1], p[2], ox, oy, oz);
}

// The parameter weights a, not b: t = 1 gives a and t = 0 gives b. With a = 10, b = 20 and t =
// 0.25 the result is 2.5 + 15 = 17.5.
float QvAPI::Lerp(float a, float b, float t) { return a * t + b * (1.0f - t); }

QvVertexView QvAPI::LerpVertex(QvVertexView a, QvVertexView b, float t) {
  return Vector(Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t));
}

void QvAPI::Barycentric(QvVertexView p0, QvVertexView p1, QvVertexView p2, float u, float v,
                        float* out) {
  // u belongs to the second corner and v to the third, as in QvRayHit; the first takes the rest. u
  // = v = 0.25 gives weights 0.5, 0.25, 0.25.
  BarycentricMix(p0, p1, p2, 1.0f - u - v, u, v, out);
}

void QvAPI::BarycentricMix(QvVertexView p0, QvVertexView p1, QvVertexView p2, float w0, float w1,
                           float w2, float* out) {
  const QvVertexView r = Added(Added(Scaled(p0, w0), Scaled(p1, w1)), Scaled(p2, w2));
  out[0] = r.x;
  out[1] = r.y;
  out[2] = r.z;
}

void QvAPI::Barycentric2D(QvUVView p0, QvUVView p1, QvUVView p2, float u, float v, float* out) {
  const float w0 = 1.0f - u - v;
  out[0] = p0.u * w0 + p1.u * u + p2.u * v;
  out[1] = p0.v * w0 + p1.v * u + p2.v * v;
}

// Measures the direction from the second point to the first, between -180 and 180 degrees: (0,5)
// seen from (0,0) gives 90. Equal points give 0.
float QvAPI::AngleDegrees2D(int x1, int y1, int x2, int y2) {
  return std::atan2(static_cast<float>(y1 - y2), static_cast<float>(x1 - x2)) * 180.0f /
         3.14159265f;
}

// ---- intersections and distances ---------------------------------------------------

int QvAPI::IntersectRayPlane(QvVertexView origin, QvVertexView direction, QvVertexView planePoint,
                             QvVertexView planeNormal, QvVertexView* out, float* t) {
  const float d = Dot(planeNormal, direction);
  // A ray nearly parallel to the plane is refused before either output is written.
  if (d > -1e-12f && d < 1e-12f) return 0;
  // A negative parameter is kept: the plane may lie behind the origin.
  *t = Dot(planeNormal, Sub(planePoint, origin)) / d;
  // The parameter counts lengths of the direction vector. From (0,0,5) along (0,0,-2) to the plane
  // z = 0 it is -5 / -2 = 2.5, and the hit is the origin.
  const QvVertexView hit = Added(origin, Scaled(direction, *t));
  out->x = hit.x;
  out->y = hit.y;
  out->z = hit.z;
  return 1;
}

QvVertexView QvAPI::IntersectRayPlaneVertex(QvVertexView p, QvVertexView planePoint,
                                            QvVertexView planeNormal, float* t) {
  // Starting from p means that a zero normal, which IntersectRayPlane refuses, returns the point
  // unmoved with parameter 0.
  QvVertexView r = p;
  *t = 0.0f;
  // Casting against the normal drops p perpendicularly onto the plane. With a unit normal the
  // parameter is the signed height: 5 for a point 5 above, negative below.
  IntersectRayPlane(p, Scaled(planeNormal, -1.0f), planePoint, planeNormal, &r, t);
  return r;
}

float QvAPI::RayPlaneParam(QvVertexView origin, QvVertexView direction, QvVertexView planePoint,
                           QvVertexView planeNormal) {
  const float d = Dot(planeNormal, direction);
  // Only an exact zero is refused here, without the 1e-12 margin of IntersectRayPlane. A plane one
  // direction length behind the origin also yields -1.
  if (d == 0.0f) return -1.0f;
  return (Dot(planeNormal, planePoint) - Dot(planeNormal, origin)) / d;
}

// Moeller-Trumbore. The outputs are written as far as the test got.
int QvAPI::IntersectRayTriangle(QvVertexView origin, QvVertexView direction, QvVertexView a,
                                QvVertexView b, QvVertexView c, int cull, float* t, float* u,
                                float* v) {
  const float kEpsilon = 1e-6f;
  const QvVertexView e1 = Sub(b, a), e2 = Sub(c, a);
  const QvVertexView pvec = Cross(direction, e2);
  const float det = Dot(e1, pvec);
  const QvVertexView tvec = Sub(origin, a);
  const QvVertexView qvec = Cross(tvec, e1);
  if (cull) {
    // The determinant is positive only when the ray runs against the normal Cross(e1, e2), so this
    // drops back faces as well as edge-on triangles.
    if (det < kEpsilon) return 0;
    *u = Dot(tvec, pvec);
    // Here u and v are still multiplied by the determinant, hence the bound det instead of 1; the
    // division waits until the hit is certain.
    if (*u < 0.0f || *u > det) return 0;
    *v = Dot(direction, qvec);
    if (*v < 0.0f || *u + *v > det) return 0;
    const float inv = 1.0f / det;
    *t = Dot(e2, qvec) * inv;
    *u *= inv;
    *v *= inv;
    return 1;
  }
  if (det > -kEpsilon && det < kEpsilon) return 0;
  const float inv = 1.0f / det;
  *u = Dot(tvec, pvec) * inv;
  if (*u < 0.0f || *u > 1.0f) return 0;
  *v = Dot(direction, qvec) * inv;
  if (*v < 0.0f || *u + *v > 1.0f) return 0;
  *t = Dot(e2, qvec) * inv;
  // The sign of t is not tested in either branch, so a triangle behind the origin also counts as a
  // hit.
  return 1;
}

int QvAPI::IntersectSegments2D(QvVertexView a0, QvVertexView a1, QvVertexView b0, QvVertexView b1,
                               float* out) {
  const float ux = a1.x - a0.x, uy = a1.y - a0.y;
  const float vx = b1.x - b0.x, vy = b1.y - b0.y;
  const float wx = a0.x - b0.x, wy = a0.y - b0.y;
  // Works in x and y only. Segments (0,0)-(2,2) and (0,2)-(2,0) give d = -8, s = r = 0.5 and the
  // point (1,1); s runs along the first segment, r along the second.
  const float d = ux * vy - uy * vx;
  if (std::fabs(d) >= 1e-8f) {
    const float s = (vx * wy - vy * wx) / d;
    const float r = (ux * wy - uy * wx) / d;
    if (s < 0.0f || s > 1.0f || r < 0.0f || r > 1.0f) return 0;
    out[0] = a0.x + s * ux;
    out[1] = a0.y + s * uy;
    return 1;
  }
  if (ux * wy - uy * wx != 0.0f || vx * wy - vy * wx != 0.0f) return 0;  // parallel apart
  // From here the segments lie on one line, or at least one is a single point. The point cases
  // come first because the overlap step divides by the second segment's extent.
  const float du = ux * ux + uy * uy, dv = vx * vx + vy * vy;
  if (du == 0.0f && dv == 0.0f) {
    if (a0.x != b0.x || a0.y != b0.y) return 0;
    out[0] = a0.x;
    out[1] = a0.y;
    return 1;
  }
  if (du == 0.0f) {
    if (!OnSegment2D(a0, b0, b1)) return 0;
    out[0] = a0.x;
    out[1] = a0.y;
    return 1;
  }
  if (dv == 0.0f) {
    if (!OnSegment2D(b0, a0, a1)) return 0;
    out[0] = b0.x;
    out[1] = b0.y;
    return 1;
  }
  // The first segment's ends become parameters along the second. For (1,0)-(3,0) against
  // (0,0)-(2,0) they are 0.5 and 1.5, clamped to 0.5 and 1: the result is 2, and out receives only
  // the overlap's start, (1,0).
  float t0, t1;
  if (vx != 0.0f) {
    t0 = wx / vx;
    t1 = (a1.x - b0.x) / vx;
  } else {
    t0 = wy / vy;
    t1 = (a1.y - b0.y) / vy;
  }
  if (t0 > t1) std::swap(t0, t1);
  if (t0 > 1.0f || t1 < 0.0f) return 0;
  t0 = std::max(t0, 0.0f);
  t1 = std::min(t1, 1.0f);
  out[0] = b0.x + t0 * vx;
  out[1] = b0.y + t0 * vy;
  return t0 == t1 ? 1 : 2;
}

int QvAPI::PointSegmentDistance(QvVertexView p, QvVertexView e1, QvVertexView e0, float* distance,
                                QvVertexView* closest) {
  QvVertex foot;
  // The ends arrive with e1 before e0 and are passed on as e0, e1. When QvGeom reports failure,
  // closest is left untouched.
  if (!QvGeom::PointSegmentDistance(ToVertex(p), ToVertex(e0), ToVertex(e1), distance, &foot))
    return 0;
  if (closest) {
    closest->x = foot.x;
    closest->y = foot.y;
    closest->z = foot.z;
  }
  return 1;
}

int QvAPI::SegmentsWithinDistance(QvVertexView a0, QvVertexView a1, QvVertexView b0,
                                  QvVertexView b1, QvVertexView* closest, float tolerance,
                                  float* squaredDistance) {
  float point[3] = {0.0f, 0.0f, 0.0f};
  *squaredDistance = QvGeom::SegmentSegmentDistance2(ToVertex(a0), ToVertex(a1), ToVertex(b0),
                                                     ToVertex(b1), point);
  closest->x = point[0];
  closest->y = point[1];
  closest->z = point[2];
  // The comparison is strict, so a tolerance of 0 fails even for segments that touch. Both output
  // pointers are written unconditionally and must not be null.
  return *squaredDistance < tolerance * tolerance ? 1 : 0;
}
