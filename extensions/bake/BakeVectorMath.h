// The bake's vector helpers (dot, cross, normalise, turn about an axis) on
// its own vectors, from the geometry layer's formulas, so the kernels compute
// exactly what the host facade computes. They hold no state: any thread may
// call them.
#pragma once

#include "extensions/bake/BakeTriangle.h"
#include "geometry/QvGeom.h"
#include "geometry/QvMatrix4.h"

inline BakeVec3 BakeVector(float x, float y, float z) {
  BakeVec3 r;
  r.x = x;
  r.y = y;
  r.z = z;
  return r;
}

// Dot and cross are the facade's own formulas written out here, where the
// workers call them for every texel: the same operations in the same order
// give the same bits without a call that copies two vertex records.
inline float BakeDot(const BakeVec3& a, const BakeVec3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline BakeVec3 BakeCross(const BakeVec3& a, const BakeVec3& b) {
  return BakeVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Scaled by the reciprocal of the length; the zero vector stays zero.
inline BakeVec3 BakeNormalize(const BakeVec3& a) {
  BakeVec3 r = a;
  QvGeom::ScaleToUnit(r.x, r.y, r.z);
  return r;
}

// Turns p by degrees about the axis; the axis is not normalised, so a longer
// axis also scales and shears the result.
inline BakeVec3 BakeRotateAroundAxis(const BakeVec3& p, float degrees, const BakeVec3& axis) {
  Matrix4 rotation;
  rotation.SetRotation(degrees, axis.x, axis.y, axis.z);
  const float in[3] = {p.x, p.y, p.z};
  float out[3];
  rotation.TransformPoint(out, in);
  return BakeVector(out[0], out[1], out[2]);
}
