// The vector helpers of the host facade (dot, cross, normalise, turn about an
// axis), computed with the facade's own operations in the same order in
// float, so a bake gives the same bits whether a kernel calls these or the
// facade. Stateless: any thread may call them.
#pragma once

#include <cmath>

#include "extensions/bake/BakeTriangle.h"
#include "geometry/QvMatrix4.h"

inline BakeVec3 BakeVector(float x, float y, float z) {
  BakeVec3 r;
  r.x = x;
  r.y = y;
  r.z = z;
  return r;
}

inline float BakeDot(const BakeVec3& a, const BakeVec3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline BakeVec3 BakeCross(const BakeVec3& a, const BakeVec3& b) {
  return BakeVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Scaled by the reciprocal of the length; the zero vector stays zero.
inline BakeVec3 BakeNormalize(const BakeVec3& a) {
  const float length = std::sqrt(BakeDot(a, a));
  if (length == 0.0f) return BakeVector(0.0f, 0.0f, 0.0f);
  const float s = 1.0f / length;
  return BakeVector(a.x * s, a.y * s, a.z * s);
}

// Turns p by degrees about the axis as Matrix4::SetRotation does; the axis is
// not normalised, so a longer axis also scales and shears the result.
inline BakeVec3 BakeRotateAroundAxis(const BakeVec3& p, float degrees, const BakeVec3& axis) {
  Matrix4 rotation;
  rotation.SetRotation(degrees, axis.x, axis.y, axis.z);
  const float in[3] = {p.x, p.y, p.z};
  float out[3];
  rotation.TransformPoint(out, in);
  return BakeVector(out[0], out[1], out[2]);
}
