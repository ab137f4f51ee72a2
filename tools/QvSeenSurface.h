// The reference surface as a user sees it, for the tools that put vertices
// on a scan: queries that keep to the sides of the reference seen from
// outside (QvSurfaceExposure) and normals turned toward those sides, so
// that a second wall behind the first, the inside of a limb seen through a
// hole and a patch wound the other way neither draw a vertex to them nor
// turn its faces. Each falls back to the plain query when the view has no
// reference octree.
#pragma once

#include "geometry/QvVertex.h"

class QvView;

// The facet normal of a reference triangle turned toward its seen side.
// False (n zero) for a triangle without area or out of range.
bool QvSeenNormal(QvView& view, int triangle, float* n);

// Turns a normal (interpolated over the triangle, say) to the triangle's
// seen side.
void QvTurnToSeenSide(QvView& view, int triangle, float* n);

// QvOctree::RayCastRing where the front face it meets is seen from
// outside; elsewhere the ring again keeping, on each ray, the nearest hit
// on a side seen from outside, and *plain (when given) false.
int QvRingCastSeen(QvView& view, const float* start, const float* up, const float* forward,
                   float distance, int steps, float* outPoint, float* outUp, int* outTriangle,
                   float* outBest, bool* plain = nullptr);

// Conforms a point to the nearest point of the sides seen from outside,
// with the seen normal there; returns the triangle, or -1 (out takes the
// point as it is) when none lies within reach of a conform.
int QvConformSeen(QvView& view, const QvVertex& point, QvVertex* out);

// How far the point stands off the surface at `onSurface` (a point with its
// seen normal, as QvConformSeen gives it) along that normal: positive on
// the seen side, 0 where the normal is zero.
double QvOffSeenSurface(const QvVertex& point, const QvVertex& onSurface);
