// The host facade's vector helpers (dot, cross, normalise, turn about an
// axis) on the bake's own vectors, so the kernels compute exactly what the
// facade computes. The facade's helpers hold no state: any thread may call
// these.
#pragma once

#include "api/QvAPI.h"
#include "extensions/bake/BakeTriangle.h"

inline BakeVec3 BakeVector(float x, float y, float z) {
  BakeVec3 r;
  r.x = x;
  r.y = y;
  r.z = z;
  return r;
}

inline QvVertexView BakeView(const BakeVec3& v) {
  QvVertexView r;
  r.x = v.x;
  r.y = v.y;
  r.z = v.z;
  return r;
}

inline BakeVec3 BakeVector(const QvVertexView& v) { return BakeVector(v.x, v.y, v.z); }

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
  return BakeVector(QvAPI::Normalize(BakeView(a)));
}

// Turns p by degrees about the axis; the axis is not normalised, so a longer
// axis also scales and shears the result.
inline BakeVec3 BakeRotateAroundAxis(const BakeVec3& p, float degrees, const BakeVec3& axis) {
  return BakeVector(QvAPI::RotateAroundAxis(BakeView(p), degrees, BakeView(axis)));
}
