// Free geometry helpers on vertex positions and plain three-float vectors.
// Single precision, but for the closest approach of two segments, which is
// measured in double; matrices are 16 floats, column-major.
#pragma once

#include <algorithm>
#include <cmath>

#include "geometry/QvVertex.h"

namespace QvGeom {

// out = a x b; out must be neither a nor b.
void Cross(QvVertex& out, const QvVertex& a, const QvVertex& b);
// out = a - b.
void Sub(QvVertex& out, const QvVertex& a, const QvVertex& b);
// Divides the position by its length in place. A zero vector is left as it is
// (the division would produce NaNs that spread through every later result).
void Normalize(QvVertex& v);
void NormalizeVec3(float* v);
// The unit vector as the host facade and the bake make it: scaled by the
// reciprocal of its length (not divided, which may differ in the last bit);
// the zero vector stays zero. Inline: the bake's workers call it per texel.
inline void ScaleToUnit(float& x, float& y, float& z) {
  const float length = std::sqrt(x * x + y * y + z * z);
  if (length == 0.0f) {
    x = y = z = 0.0f;
    return;
  }
  const float s = 1.0f / length;
  x *= s;
  y *= s;
  z *= s;
}

// Ray parameter t of the hit with the plane through (px,py,pz) with normal
// (nx,ny,nz); exactly -1 when the ray is parallel to the plane.
float RayPlane(float ox, float oy, float oz, float dx, float dy, float dz,
               float px, float py, float pz, float nx, float ny, float nz);
// The nearer root of the ray-sphere equation (unit direction); 0 on a miss
// or a tangent ray. Negative when the sphere lies behind or holds the origin.
float RaySphere(float ox, float oy, float oz, float dx, float dy, float dz,
                float cx, float cy, float cz, float radius);

// 1 when the foot of the perpendicular from p lies on segment a-b; then
// writes the true distance and, if given, the foot into closest's position.
int PointSegmentDistance(const QvVertex& p, const QvVertex& a, const QvVertex& b,
                         float* distance, QvVertex* closest);
// The closest approach of segments p0-p1 and q0-q1: the fractions s along
// the first and t along the second; returns the squared distance. In double
// precision and with a parallel test relative to the segments' lengths, so
// that short segments (a slow stroke, a close view) and nearly parallel ones
// meet where they are nearest; a segment of zero length is its point. Inline:
// Draw calls it for every pair of segments of two strokes.
inline double SegmentClosestApproach(const double* p0, const double* p1, const double* q0,
                                     const double* q1, double& s, double& t) {
  const double d1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const double d2[3] = {q1[0] - q0[0], q1[1] - q0[1], q1[2] - q0[2]};
  const double r[3] = {p0[0] - q0[0], p0[1] - q0[1], p0[2] - q0[2]};
  auto dot = [](const double* u, const double* v) {
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
  };
  auto clamp = [](double x) { return std::min(1.0, std::max(0.0, x)); };
  const double a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
  s = t = 0.0;
  if (a <= 0.0 && e <= 0.0) {
    // Two points.
  } else if (a <= 0.0) {
    t = clamp(f / e);
  } else {
    const double c = dot(d1, r);
    if (e <= 0.0) {
      s = clamp(-c / a);
    } else {
      const double b = dot(d1, d2);
      const double denom = a * e - b * b;
      s = denom > 1e-12 * a * e ? clamp((b * f - c * e) / denom) : 0.0;
      t = (b * s + f) / e;
      if (t < 0.0) {
        t = 0.0;
        s = clamp(-c / a);
      } else if (t > 1.0) {
        t = 1.0;
        s = clamp((b - c) / a);
      }
    }
  }
  double d2sum = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double gap = r[k] + s * d1[k] - t * d2[k];
    d2sum += gap * gap;
  }
  return d2sum;
}

// Squared distance between segments a0-a1 and b0-b1; writes the point of
// a0-a1 where it is reached into closest (three floats). Measured as
// SegmentClosestApproach measures, so segments of any length count as
// parallel only when their directions agree to about a millionth of a
// radian, and a segment of zero length is its point.
float SegmentSegmentDistance2(const QvVertex& a0, const QvVertex& a1, const QvVertex& b0,
                              const QvVertex& b1, float* closest);
// out = the point of segment a-b nearest to p. Beyond an end, out is a whole
// copy of that end's record; between them, a fresh record with only the
// position set. Returns out.
QvVertex& ClosestPointOnSegment(QvVertex& out, const QvVertex& a, const QvVertex& b,
                                const QvVertex& p);

// Matrix that mirrors points across the plane through point with unit normal.
void ReflectionMatrix(float* out, const QvVertex& point, const QvVertex& normal);

// Camera position and up direction from a modelview matrix without scale
// (the GL variant that reads the current matrix lives with the view).
void CameraFromMatrix(const float* modelview, QvVertex& eye, QvVertex& up);
// The frame placed at position whose Z axis points at target (columns X, Y,
// Z, position); the GL variant multiplies the current matrix by it.
void LookAtMatrix(float* out, const QvVertex& position, const QvVertex& target,
                  const QvVertex& up);

// Fast approximate 1/sqrt(x).
float InvSqrt(float x);

}  // namespace QvGeom
