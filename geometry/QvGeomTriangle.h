// Triangle tests beneath the octree and the conformer: triangle/box overlap,
// ray/box and ray/triangle intersection, the nearest point of a triangle, and
// the fast square-root helpers. Single precision unless a comment says
// otherwise.
#pragma once

#include "geometry/QvVertex.h"

namespace QvGeom {

// 1 when the triangle (corners: 9 floats) and the axis-aligned box overlap,
// else 0 (separating-axis test). Every rejection is strict, so a triangle that
// only touches the box counts as overlapping it.
int TriBoxOverlap(const float* boxCentre, const float* boxHalfSize, const float* corners);
// 1 when the plane (normal, a point of it relative to the box centre) cuts or
// touches the box of the given half sizes centred on the origin.
int PlaneBoxOverlap(const float* normal, const float* point, const float* halfSize);

// Slab test of the line origin + t direction against the cube centre +-
// halfSize. Writes the parameter stretch inside the cube to tNear/tFar and
// returns 1 when that stretch reaches into (-100, 100). A zero direction
// component keeps the whole line on that axis when the origin lies within
// the slab (faces included), so axis-parallel rays running along cell faces
// still meet the cells they touch.
int RayBox(const float* origin, const float* direction, const float* centre, float halfSize,
           float* tNear = nullptr, float* tFar = nullptr);

// Moeller-Trumbore against the whole line: 1 on a hit with t, u, v written.
// With cull set, triangles seen clockwise from the origin (det < epsilon)
// are not hit.
int RayTriangleEps(const float* origin, const float* direction, const float* p0, const float* p1,
                   const float* p2, float* t, float* u, float* v, int cull, float epsilon);

// The ray/triangle test in a form the octree's inner loop can inline; the
// same arithmetic as RayTriangleEps.
inline double Dot3D(const double* a, const double* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
// The same test on the corner p0 and the edges e1f = p1 - p0, e2f = p2 - p0
// as single precision forms them: stored edges give the very same answer.
inline int RayTriangleEpsEdges(const float* origin, const float* direction, const float* p0,
                               const float* e1f, const float* e2f, float* t, float* u, float* v,
                               int cull, float epsilon) {
  // Double precision: for a ray that grazes the triangle's plane the
  // determinant is a difference of nearly equal products, and in single
  // precision the quotients turn into hits at points nowhere near the
  // triangle.
  const double edge1[3] = {e1f[0], e1f[1], e1f[2]};
  const double edge2[3] = {e2f[0], e2f[1], e2f[2]};
  const double d[3] = {direction[0], direction[1], direction[2]};
  const double p[3] = {d[1] * edge2[2] - d[2] * edge2[1], d[2] * edge2[0] - d[0] * edge2[2],
                       d[0] * edge2[1] - d[1] * edge2[0]};
  const double det = Dot3D(edge1, p);
  const double s[3] = {static_cast<double>(origin[0]) - p0[0],
                       static_cast<double>(origin[1]) - p0[1],
                       static_cast<double>(origin[2]) - p0[2]};
  const double eps = epsilon;
  if (cull) {
    if (det < eps) return 0;
    const double uu = Dot3D(s, p);
    if (uu < 0.0 || uu > det) return 0;
    const double q[3] = {s[1] * edge1[2] - s[2] * edge1[1], s[2] * edge1[0] - s[0] * edge1[2],
                         s[0] * edge1[1] - s[1] * edge1[0]};
    const double vv = Dot3D(d, q);
    if (vv < 0.0 || uu + vv > det) return 0;
    const double inv = 1.0 / det;
    *t = static_cast<float>(Dot3D(edge2, q) * inv);
    *u = static_cast<float>(uu * inv);
    *v = static_cast<float>(vv * inv);
    return 1;
  }
  if (det > -eps && det < eps) return 0;
  const double inv = 1.0 / det;
  const double uu = Dot3D(s, p) * inv;
  if (uu < 0.0 || uu > 1.0) return 0;
  const double q[3] = {s[1] * edge1[2] - s[2] * edge1[1], s[2] * edge1[0] - s[0] * edge1[2],
                       s[0] * edge1[1] - s[1] * edge1[0]};
  const double vv = Dot3D(d, q) * inv;
  if (vv < 0.0 || uu + vv > 1.0) return 0;
  *t = static_cast<float>(Dot3D(edge2, q) * inv);
  *u = static_cast<float>(uu);
  *v = static_cast<float>(vv);
  return 1;
}

inline int RayTriangleEpsInline(const float* origin, const float* direction, const float* p0,
                                const float* p1, const float* p2, float* t, float* u, float* v,
                                int cull, float epsilon) {
  // The edges are formed in single precision as stored.
  const float e1f[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const float e2f[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  return RayTriangleEpsEdges(origin, direction, p0, e1f, e2f, t, u, v, cull, epsilon);
}

// v divided by its length; a vector of length 0 becomes (1, 0, 0).
void NormalizeOrX(float* v);

// The point of the triangle nearest to p, exactly (region test on the
// barycentric coordinates, in double precision). A triangle whose corners
// are collinear or coincide is treated as its three edges. The corners are
// given as p0 and the edges e1 = p1 - p0, e2 = p2 - p0 so that precomputed
// triangle data gives the same answer as the corners. Returns the squared
// distance and writes the point into out (3 doubles).
double TriangleClosestPointExact(const float* p0, const float* e1, const float* e2, const float* p,
                                 double* out);

// The same on records: writes into out's position the point of P0 P1 P2
// nearest to p. The facet normal n is not needed for the exact answer and is
// accepted for the callers that pass it.
void TriangleClosestPoint(const QvVertex& P0, const QvVertex& P1, const QvVertex& P2,
                          const QvVertex& n, const QvVertex& p, QvVertex* out);

// 1 when q lies in the triangle by the angle-sum rule (tolerance 0.005 rad).
int PointInTriangleAngles(const QvVertex& q, const QvVertex& P0, const QvVertex& P1,
                          const QvVertex& P2);
// Writes into out's position the nearest of the three edge points of p
// (fast square roots; ties keep the earlier edge).
void ClosestPointOnEdges(const QvVertex& P0, const QvVertex& P1, const QvVertex& P2,
                         const QvVertex& p, QvVertex* out);
// A record whose position is the point of segment A-B nearest to P, with the
// fast square root.
QvVertex ClosestPointOnSegmentFast(const QvVertex* A, const QvVertex* B, const QvVertex* P);
// v times FastInvSqrt(v . v), in place.
void FastNormalize(float* v);
// 1 / FastInvSqrt(v . v), or the exact root when that is not positive.
float FastLength(const QvVertex& v);
// Bit-trick approximation of 1 / sqrt(x) with one Newton step (0x5f3759d5).
float FastInvSqrt(float x);

}  // namespace QvGeom
