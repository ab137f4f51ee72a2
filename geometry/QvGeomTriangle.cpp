/*
 * Decides whether triangles, planes and lines meet boxes, and finds the points of a triangle or
 * its edges nearest to a given point. The overlap test works in single precision and ends in
 * PlaneBoxOverlap once the other axes fail to separate the shapes. The nearest-point search on the
 * whole triangle runs in double and narrows only when a record is written. A separate family built
 * on FastInvSqrt trades accuracy for speed, so its results need not match the exact routines bit
 * for bit. No state is kept between calls.
 */
#include "geometry/QvGeomTriangle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace QvGeom {

namespace {

inline void Cross3(float* out, const float* a, const float* b) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

inline float Dot3(const float* a, const float* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline double DotD(const double* a, const double* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Squared distance from p to the segment a + s ab, s in [0, 1]; writes the
// point. Used for triangles without area, where the face region is empty.
double SegmentClosest(const double* a, const double* ab, const double* p, double* out) {
  const double ap[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
  const double len2 = DotD(ab, ab);
  // A segment of zero length takes s = 0, so its start point is used and nothing is divided by
  // zero.
  double s = len2 > 0.0 ? DotD(ap, ab) / len2 : 0.0;
  if (s < 0.0) s = 0.0;
  if (s > 1.0) s = 1.0;
  double d2 = 0.0;
  for (int k = 0; k < 3; ++k) {
    out[k] = a[k] + s * ab[k];
    const double d = p[k] - out[k];
    d2 += d * d;
  }
  return d2;
}

}  // namespace

int PlaneBoxOverlap(const float* normal, const float* point, const float* halfSize) {
  float vmin[3], vmax[3];
  for (int q = 0; q < 3; ++q) {
    const float v = point[q];
    // For each axis, vmin takes the box face furthest against the normal and vmax the one furthest
    // along it, both relative to the plane's point. The plane misses the box when both corners lie
    // on the same side. With normal +z, point z = 2 and half size 1, vmax.z is -1, so the result
    // is 0.
    if (normal[q] > 0.0f) {
      vmin[q] = -halfSize[q] - v;
      vmax[q] = halfSize[q] - v;
    } else {
      vmin[q] = halfSize[q] - v;
      vmax[q] = -halfSize[q] - v;
    }
  }
  if (Dot3(normal, vmin) > 0.0f) return 0;
  if (Dot3(normal, vmax) >= 0.0f) return 1;
  return 0;
}

int TriBoxOverlap(const float* boxCentre, const float* h, const float* corners) {
  // Moving the box centre to the origin makes the box's projection on each axis the symmetric
  // interval [-r, r]. Thirteen axes follow: nine edge cross products, three box axes and the
  // triangle's normal. One separating axis is enough to reject, so their order does not affect the
  // answer.
  const float v0[3] = {corners[0] - boxCentre[0], corners[1] - boxCentre[1],
                       corners[2] - boxCentre[2]};
  const float v1[3] = {corners[3] - boxCentre[0], corners[4] - boxCentre[1],
                       corners[5] - boxCentre[2]};
  const float v2[3] = {corners[6] - boxCentre[0], corners[7] - boxCentre[1],
                       corners[8] - boxCentre[2]};
  const float e0[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
  const float e1[3] = {v2[0] - v1[0], v2[1] - v1[1], v2[2] - v1[2]};
  const float e2[3] = {v0[0] - v2[0], v0[1] - v2[1], v0[2] - v2[2]};

  float pa, pb, mn, mx, rad;
  // Each axis test projects the two corners whose projections can differ
  // (the edge's ends project alike) and compares with the box's radius.
  auto test = [&](float p, float q, float r) {
    // An edge parallel to the box axis gives a zero cross product; projections and radius are then
    // all 0, and the strict comparisons let it pass without rejecting.
    if (p < q) {
      mn = p;
      mx = q;
    } else {
      mn = q;
      mx = p;
    }
    rad = r;
    return !(mn > rad || mx < -rad);
  };
  const int X = 0, Y = 1, Z = 2;
  // Cross products of the edges with the x axis: (0, -e.z, e.y).
  auto axisX = [&](const float* e, const float* va, const float* vb) {
    // The projections in these three helpers carry the opposite sign to the axis named above them,
    // which is harmless because the box interval is symmetric.
    const float a = e[Z], b = e[Y];
    pa = a * va[Y] - b * va[Z];
    pb = a * vb[Y] - b * vb[Z];
    return test(pa, pb, std::fabs(a) * h[Y] + std::fabs(b) * h[Z]);
  };
  // With the y axis: (e.z, 0, -e.x).
  auto axisY = [&](const float* e, const float* va, const float* vb) {
    const float a = e[Z], b = e[X];
    pa = -a * va[X] + b * va[Z];
    pb = -a * vb[X] + b * vb[Z];
    return test(pa, pb, std::fabs(a) * h[X] + std::fabs(b) * h[Z]);
  };
  // With the z axis: (-e.y, e.x, 0).
  auto axisZ = [&](const float* e, const float* va, const float* vb) {
    const float a = e[Y], b = e[X];
    pa = a * va[X] - b * va[Y];
    pb = a * vb[X] - b * vb[Y];
    return test(pa, pb, std::fabs(a) * h[X] + std::fabs(b) * h[Y]);
  };

  // The corner pairs depend on the edge: e0 joins v0 and v1, so v2 must be in each pair, while e1
  // needs v0 and e2 needs v1. Pairing an edge's own two ends would lose the triangle's extent.
  if (!axisX(e0, v0, v2) || !axisY(e0, v0, v2) || !axisZ(e0, v1, v2)) return 0;
  if (!axisX(e1, v0, v2) || !axisY(e1, v0, v2) || !axisZ(e1, v0, v1)) return 0;
  if (!axisX(e2, v0, v1) || !axisY(e2, v0, v1) || !axisZ(e2, v1, v2)) return 0;

  for (int k = 0; k < 3; ++k) {
    const float lo = std::min(v0[k], std::min(v1[k], v2[k]));
    const float hi = std::max(v0[k], std::max(v1[k], v2[k]));
    if (lo > h[k] || hi < -h[k]) return 0;
  }

  float normal[3];
  Cross3(normal, e0, e1);
  // Any corner would serve as the plane's point. A triangle without area has a zero normal, which
  // PlaneBoxOverlap accepts, leaving the decision to the earlier axes.
  return PlaneBoxOverlap(normal, v0, h);
}

int RayBox(const float* origin, const float* direction, const float* centre, float halfSize,
           float* tNear, float* tFar) {
  // The stretch starts as the whole line and each axis narrows it. From x = -5 along +x against a
  // cube of half size 1 at the origin, the x slab leaves 4 to 6.
  float tmin = -std::numeric_limits<float>::infinity();
  float tmax = std::numeric_limits<float>::infinity();
  for (int k = 0; k < 3; ++k) {
    const float lo = centre[k] - halfSize;
    const float hi = centre[k] + halfSize;
    if (direction[k] == 0.0f) {
      // 1/0 would give (0 x infinity) = NaN on the slab's faces; the line
      // either stays within the slab for every t or never enters it.
      if (origin[k] < lo || origin[k] > hi) return 0;
      continue;
    }
    const float inv = 1.0f / direction[k];
    float t0 = (lo - origin[k]) * inv;
    float t1 = (hi - origin[k]) * inv;
    // A negative direction meets the high face first, so the two parameters are swapped to keep t0
    // as the entry.
    if (inv < 0.0f) {
      const float s = t0;
      t0 = t1;
      t1 = s;
    }
    if (t1 < tmin || tmax < t0) return 0;
    if (t0 > tmin) tmin = t0;
    if (t1 < tmax) tmax = t1;
  }
  // Both outputs are written even when the range test below returns 0, but they stay untouched
  // after an early return.
  if (tNear) *tNear = tmin;
  if (tFar) *tFar = tmax;
  return tmin < 100.0f && tmax > -100.0f;
}

int RayTriangleEps(const float* origin, const float* direction, const float* p0, const float* p1,
                   const float* p2, float* t, float* u, float* v, int cull, float epsilon) {
  return RayTriangleEpsInline(origin, direction, p0, p1, p2, t, u, v, cull, epsilon);
}

void NormalizeOrX(float* v) {
  const float len = std::sqrt(Dot3(v, v));
  // Unlike NormalizeVec3, which leaves a zero vector alone, this substitutes a unit vector.
  if (len == 0.0f) {
    v[0] = 1.0f;
    v[1] = 0.0f;
    v[2] = 0.0f;
    return;
  }
  v[0] /= len;
  v[1] /= len;
  v[2] /= len;
}

double TriangleClosestPointExact(const float* p0, const float* e1, const float* e2, const float* pf,
                                 double* out) {
  const double a[3] = {p0[0], p0[1], p0[2]};
  const double ab[3] = {e1[0], e1[1], e1[2]};
  const double ac[3] = {e2[0], e2[1], e2[2]};
  const double p[3] = {pf[0], pf[1], pf[2]};
  auto finish = [&](double x, double y, double z) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    const double dx = p[0] - x, dy = p[1] - y, dz = p[2] - z;
    return dx * dx + dy * dy + dz * dz;
  };

  const double n[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
                       ab[0] * ac[1] - ab[1] * ac[0]};
  const double abab = DotD(ab, ab), acac = DotD(ac, ac);
  // The squared cross product is |ab|^2 |ac|^2 sin^2 of the angle at the corner, so the bound is
  // relative to size and means a sine of at most 1e-10. The <= also catches edges of zero length,
  // keeping the divisions below away from zero.
  if (DotD(n, n) <= 1e-20 * abab * acac) {
    // No area: the nearest point lies on one of the three edges.
    double best[3], cand[3];
    const double b[3] = {a[0] + ab[0], a[1] + ab[1], a[2] + ab[2]};
    const double bc[3] = {ac[0] - ab[0], ac[1] - ab[1], ac[2] - ab[2]};
    double d2 = SegmentClosest(a, ab, p, best);
    double e = SegmentClosest(a, ac, p, cand);
    if (e < d2) {
      d2 = e;
      std::memcpy(best, cand, sizeof best);
    }
    e = SegmentClosest(b, bc, p, cand);
    // d2 is not refreshed after the last candidate because finish measures the distance again.
    if (e < d2) std::memcpy(best, cand, sizeof best);
    return finish(best[0], best[1], best[2]);
  }

  // Regions of the triangle's plane by barycentric signs (vertex, edge, face).
  const double ap[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
  // The signs of these dot products tell on which side of corner a the point lies along each edge;
  // the same pair is formed for b and c below.
  const double d1 = DotD(ab, ap), d2 = DotD(ac, ap);
  if (d1 <= 0.0 && d2 <= 0.0) return finish(a[0], a[1], a[2]);

  const double bp[3] = {ap[0] - ab[0], ap[1] - ab[1], ap[2] - ab[2]};
  const double d3 = DotD(ab, bp), d4 = DotD(ac, bp);
  if (d3 >= 0.0 && d4 <= d3) return finish(a[0] + ab[0], a[1] + ab[1], a[2] + ab[2]);

  // vc is the unscaled weight of corner c; when it is not positive, p lies beyond edge ab. The
  // divisor d1 - d3 equals |ab|^2. With ab = (2, 0, 0), ac = (0, 2, 0), a at the origin and p =
  // (1, -1, 0), vc is -8 and s is 0.5, giving (1, 0, 0).
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) {
    const double s = d1 / (d1 - d3);
    return finish(a[0] + s * ab[0], a[1] + s * ab[1], a[2] + s * ab[2]);
  }

  const double cp[3] = {ap[0] - ac[0], ap[1] - ac[1], ap[2] - ac[2]};
  const double d5 = DotD(ab, cp), d6 = DotD(ac, cp);
  if (d6 >= 0.0 && d5 <= d6) return finish(a[0] + ac[0], a[1] + ac[1], a[2] + ac[2]);

  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) {
    const double s = d2 / (d2 - d6);
    return finish(a[0] + s * ac[0], a[1] + s * ac[1], a[2] + s * ac[2]);
  }

  const double va = d3 * d6 - d5 * d4;
  if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0) {
    // The two differences add up to the squared length of the edge from b to c, and s runs from b
    // towards c.
    const double s = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    return finish(a[0] + ab[0] + s * (ac[0] - ab[0]), a[1] + ab[1] + s * (ac[1] - ab[1]),
                  a[2] + ab[2] + s * (ac[2] - ab[2]));
  }

  // Only the face region is left. The three weights sum to the squared length of n, which the area
  // test has shown to be above zero.
  const double inv = 1.0 / (va + vb + vc);
  const double v = vb * inv, w = vc * inv;
  return finish(a[0] + ab[0] * v + ac[0] * w, a[1] + ab[1] * v + ac[1] * w,
                a[2] + ab[2] * v + ac[2] * w);
}

void TriangleClosestPoint(const QvVertex& P0, const QvVertex& P1, const QvVertex& P2,
                          const QvVertex& /*n*/, const QvVertex& p, QvVertex* out) {
  const float a[3] = {P0.x, P0.y, P0.z};
  const float e1[3] = {P1.x - P0.x, P1.y - P0.y, P1.z - P0.z};
  const float e2[3] = {P2.x - P0.x, P2.y - P0.y, P2.z - P0.z};
  const float q[3] = {p.x, p.y, p.z};
  double r[3];
  // The inputs have been copied into arrays, so out may be one of the corners or p; the returned
  // squared distance is not used.
  TriangleClosestPointExact(a, e1, e2, q, r);
  out->x = static_cast<float>(r[0]);
  out->y = static_cast<float>(r[1]);
  out->z = static_cast<float>(r[2]);
}

float FastInvSqrt(float x) {
  int32_t i;
  std::memcpy(&i, &x, sizeof i);
  // The constant differs from the one in InvSqrt, so the two functions can disagree in the low
  // bits. Zero yields a large finite number, not infinity.
  i = 0x5f3759d5 - (i >> 1);
  float y;
  std::memcpy(&y, &i, sizeof y);
  return y * (1.5f - 0.5f * x * y * y);
}

void FastNormalize(float* v) {
  // Because that factor is finite for zero input, a zero vector stays zero instead of turning into
  // NaNs.
  const float s = FastInvSqrt(Dot3(v, v));
  v[0] *= s;
  v[1] *= s;
  v[2] *= s;
}

float FastLength(const QvVertex& v) {
  const float d = v.x * v.x + v.y * v.y + v.z * v.z;
  const float y = FastInvSqrt(d);
  // An infinite d drives the Newton step to minus infinity and a NaN fails the comparison; both
  // fall through to the exact root. A zero vector yields a tiny positive length, not 0.
  if (y > 0.0f) return 1.0f / y;
  return std::sqrt(d);
}

int PointInTriangleAngles(const QvVertex& q, const QvVertex& P0, const QvVertex& P1,
                          const QvVertex& P2) {
  float a[3] = {q.x - P0.x, q.y - P0.y, q.z - P0.z};
  float b[3] = {q.x - P1.x, q.y - P1.y, q.z - P1.z};
  float c[3] = {q.x - P2.x, q.y - P2.y, q.z - P2.z};
  FastNormalize(a);
  FastNormalize(b);
  FastNormalize(c);
  // Seen from a point inside the triangle, the three corners span a full turn; from outside it or
  // off its plane the angles add up to less.
  const float sum = static_cast<float>(static_cast<float>(std::acos(Dot3(a, b))) +
                                       static_cast<float>(std::acos(Dot3(b, c))) +
                                       static_cast<float>(std::acos(Dot3(c, a))));
  // acos gives NaN for an argument outside [-1, 1], and such a case is reported as not inside.
  if (std::isnan(sum)) return 0;
  return std::fabs(static_cast<double>(sum) - 6.283185307179586) <= 0.005 ? 1 : 0;
}

QvVertex ClosestPointOnSegmentFast(const QvVertex* A, const QvVertex* B, const QvVertex* P) {
  QvVertex ab(B->x - A->x, B->y - A->y, B->z - A->z);
  const float len = FastLength(ab);
  float u[3] = {ab.x, ab.y, ab.z};
  FastNormalize(u);
  const float ap[3] = {P->x - A->x, P->y - A->y, P->z - A->z};
  const float s = Dot3(u, ap);
  // Beyond an end the whole record of that end is returned. When A and B coincide, u is zero and s
  // is 0, so the last return gives a new record at A's position.
  if (s < 0.0f) return *A;
  if (s > len) return *B;
  return QvVertex(A->x + s * u[0], A->y + s * u[1], A->z + s * u[2]);
}

void ClosestPointOnEdges(const QvVertex& P0, const QvVertex& P1, const QvVertex& P2,
                         const QvVertex& p, QvVertex* out) {
  // The edge points are held as copies before out is written, so out may be a corner or p. The
  // result lies on the outline even when p projects into the interior.
  const QvVertex r[3] = {ClosestPointOnSegmentFast(&P0, &P1, &p),
                         ClosestPointOnSegmentFast(&P1, &P2, &p),
                         ClosestPointOnSegmentFast(&P2, &P0, &p)};
  float d[3];
  for (int k = 0; k < 3; ++k) d[k] = FastLength(QvVertex(r[k].x - p.x, r[k].y - p.y, r[k].z - p.z));
  int best = 0;
  if (d[1] < d[0]) best = 1;
  if (d[2] < std::fmin(d[0], d[1])) best = 2;
  out->x = r[best].x;
  out->y = r[best].y;
  out->z = r[best].z;
}

}  // namespace QvGeom
