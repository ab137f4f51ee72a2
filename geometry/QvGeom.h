// Free geometry helpers on vertex positions and plain three-float vectors.
// Single precision throughout; matrices are 16 floats, column-major.
#pragma once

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
// Squared distance between segments a0-a1 and b0-b1; writes the point of
// a0-a1 where it is reached into closest (three floats).
float SegmentSegmentDistance2(const QvVertex& a0, const QvVertex& a1,
                              const QvVertex& b0, const QvVertex& b1, float* closest);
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
