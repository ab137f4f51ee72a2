// A single-precision pre-test of one ray against four triangles at once,
// for the octree's leaves. It only rules triangles out: a lane it keeps may
// still be a miss, and the exact double-precision test (RayTriangleEpsEdges)
// decides. A lane it drops is one that test would surely reject, so the pair
// answers exactly as the double test alone.
#pragma once

#include <immintrin.h>

#include <cmath>

namespace QvGeom {

// Four triangles side by side: corner p0 and the edges e1 = p1 - p0,
// e2 = p2 - p0 (formed in single precision), one array of four per
// coordinate.
struct alignas(16) QvTriangle4 {
  float p0[3][4];
  float e1[3][4];
  float e2[3][4];
};

// Bit i set when triangle i may be hit by the line origin + t direction.
// Each float quantity of the Moeller-Trumbore test is kept unless it is
// wrong by more than a margin far above its rounding error (bounded by the
// products of the 1-norms of its factors), so rounding never drops a hit,
// grazing rays included. Overflow or NaN keeps the lane.
__attribute__((always_inline)) inline unsigned RayTriangleCandidates4(const float* origin,
                                                                      const float* direction,
                                                                      const QvTriangle4& tri,
                                                                      int cull) {
  const __m128 signBit = _mm_set1_ps(-0.0f);
  auto absv = [&](__m128 x) { return _mm_andnot_ps(signBit, x); };
  const __m128 dx = _mm_set1_ps(direction[0]), dy = _mm_set1_ps(direction[1]),
               dz = _mm_set1_ps(direction[2]);
  const __m128 p0x = _mm_load_ps(tri.p0[0]), p0y = _mm_load_ps(tri.p0[1]),
               p0z = _mm_load_ps(tri.p0[2]);
  const __m128 e1x = _mm_load_ps(tri.e1[0]), e1y = _mm_load_ps(tri.e1[1]),
               e1z = _mm_load_ps(tri.e1[2]);
  const __m128 e2x = _mm_load_ps(tri.e2[0]), e2y = _mm_load_ps(tri.e2[1]),
               e2z = _mm_load_ps(tri.e2[2]);
  const __m128 sx = _mm_sub_ps(_mm_set1_ps(origin[0]), p0x);
  const __m128 sy = _mm_sub_ps(_mm_set1_ps(origin[1]), p0y);
  const __m128 sz = _mm_sub_ps(_mm_set1_ps(origin[2]), p0z);
  // p = d x e2, q = s x e1
  const __m128 px = _mm_sub_ps(_mm_mul_ps(dy, e2z), _mm_mul_ps(dz, e2y));
  const __m128 py = _mm_sub_ps(_mm_mul_ps(dz, e2x), _mm_mul_ps(dx, e2z));
  const __m128 pz = _mm_sub_ps(_mm_mul_ps(dx, e2y), _mm_mul_ps(dy, e2x));
  const __m128 qx = _mm_sub_ps(_mm_mul_ps(sy, e1z), _mm_mul_ps(sz, e1y));
  const __m128 qy = _mm_sub_ps(_mm_mul_ps(sz, e1x), _mm_mul_ps(sx, e1z));
  const __m128 qz = _mm_sub_ps(_mm_mul_ps(sx, e1y), _mm_mul_ps(sy, e1x));
  auto dot = [](__m128 ax, __m128 ay, __m128 az, __m128 bx, __m128 by, __m128 bz) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(ax, bx), _mm_mul_ps(ay, by)), _mm_mul_ps(az, bz));
  };
  const __m128 det = dot(e1x, e1y, e1z, px, py, pz);
  const __m128 uu = dot(sx, sy, sz, px, py, pz);
  const __m128 vv = dot(dx, dy, dz, qx, qy, qz);

  // Error bounds: each quantity is a sum of products of one coordinate of
  // each of three vectors, so its rounding error is below a few units of
  // 6e-8 times the product of their 1-norms. The margin is 1e-5 of that,
  // with a floor for subnormal products.
  const __m128 na =
      _mm_set1_ps(std::fabs(direction[0]) + std::fabs(direction[1]) + std::fabs(direction[2]));
  const __m128 ns = _mm_add_ps(_mm_add_ps(absv(sx), absv(sy)), absv(sz));
  const __m128 n1 = _mm_add_ps(_mm_add_ps(absv(e1x), absv(e1y)), absv(e1z));
  const __m128 n2 = _mm_add_ps(_mm_add_ps(absv(e2x), absv(e2y)), absv(e2z));
  const __m128 rel = _mm_set1_ps(1e-5f), floor = _mm_set1_ps(1e-30f);
  const __m128 tolD = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(rel, na), _mm_mul_ps(n1, n2)), floor);
  const __m128 tolU = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(rel, na), _mm_mul_ps(ns, n2)), floor);
  const __m128 tolV = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(rel, na), _mm_mul_ps(ns, n1)), floor);

  // With the sign of det known, hit means 0 <= U, 0 <= V, U + V <= |det|
  // for U, V = uu, vv times that sign.
  const __m128 sign = _mm_and_ps(det, signBit);
  const __m128 absDet = absv(det);
  const __m128 u = _mm_xor_ps(uu, sign), v = _mm_xor_ps(vv, sign);
  const __m128 zero = _mm_setzero_ps();
  __m128 out = _mm_cmplt_ps(u, _mm_sub_ps(zero, tolU));
  out = _mm_or_ps(out, _mm_cmplt_ps(v, _mm_sub_ps(zero, tolV)));
  out = _mm_or_ps(out, _mm_cmpgt_ps(u, _mm_add_ps(absDet, _mm_add_ps(tolD, tolU))));
  out = _mm_or_ps(out, _mm_cmpgt_ps(_mm_add_ps(u, v),
                                    _mm_add_ps(_mm_add_ps(absDet, tolD), _mm_add_ps(tolU, tolV))));
  // A determinant within its error of zero has no known sign: kept.
  out = _mm_andnot_ps(_mm_cmple_ps(absDet, tolD), out);
  // Culling hits only a surely positive determinant.
  if (cull) out = _mm_or_ps(out, _mm_cmplt_ps(det, _mm_sub_ps(zero, tolD)));
  return static_cast<unsigned>(~_mm_movemask_ps(out)) & 0xFu;
}

}  // namespace QvGeom
