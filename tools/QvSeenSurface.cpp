/*
 * Answers normal, ring-cast and conform queries on the reference using just the triangle sides
 * that its exposure data marks as seen. The first four functions get that data through ExposureOf,
 * which has the view prepare its octree first, and use a plain query when it returns null.
 * QvOffSeenSurface needs no view: it measures a point against a surface point and normal such as
 * QvConformSeen writes.
 */
#include "tools/QvSeenSurface.h"

#include <cmath>

#include "geometry/QvConformer.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvOctree.h"
#include "geometry/QvSurfaceExposure.h"
#include "view/QvView.h"

namespace {

const QvSurfaceExposure* ExposureOf(QvView& view) {
  if (!view.m_reference || !view.m_referenceLoaded) return nullptr;
  view.EnsureReferenceOctree();
  return view.m_octree ? view.Exposure() : nullptr;
}

}  // namespace

bool QvSeenNormal(QvView& view, int triangle, float* n) {
  n[0] = n[1] = n[2] = 0.0f;
  const QvObjModel* model = view.m_reference;
  if (!model || triangle < 0 || static_cast<size_t>(triangle) >= model->triangles.size())
    return false;
  const QvSurfaceExposure* exposure = ExposureOf(view);
  if (exposure) return exposure->OutwardNormal(triangle, n);
  QvConformNormal(model, triangle, n);
  return n[0] != 0.0f || n[1] != 0.0f || n[2] != 0.0f;
}

void QvTurnToSeenSide(QvView& view, int triangle, float* n) {
  float seen[3];
  if (!QvSeenNormal(view, triangle, seen)) return;
  // A negative dot product means the two normals face opposite ways: (0,0,1) against a seen
  // (0,0,-1) gives -1 and is flipped. A perpendicular normal gives 0 and stays.
  if (n[0] * seen[0] + n[1] * seen[1] + n[2] * seen[2] < 0.0f)
    for (int k = 0; k < 3; ++k) n[k] = -n[k];
}

int QvRingCastSeen(QvView& view, const float* start, const float* up, const float* forward,
                   float distance, int steps, float* outPoint, float* outUp, int* outTriangle,
                   float* outBest, bool* plain) {
  if (plain) *plain = true;
  // This call must come before the octree test, since it is what asks the view to build the
  // octree.
  const QvSurfaceExposure* exposure = ExposureOf(view);
  if (!view.m_octree) return 0;
  // The plain cast, over front faces, serves where the front it meets is
  // seen from outside: on a clean reference that is everywhere, and the
  // walks keep their steps.
  int triangle = -1;
  const int found = view.m_octree->RayCastRing(start, up, forward, distance, steps, outPoint, outUp,
                                               &triangle, outBest);
  if (outTriangle) *outTriangle = triangle;
  // Testing found first keeps a triangle of -1 out of Sides. With exposure data, a miss goes on to
  // the second cast too, because a surface seen from its back has no front face for the plain cast
  // to meet.
  if (!exposure || (found && (exposure->Sides(triangle) & QvSurfaceExposure::kFront))) return found;
  if (plain) *plain = false;
  const QvOctree& octree = exposure->Octree();
  return octree.RayCastRingWhere(octree.Settings(), start, up, forward, distance, steps, outPoint,
                                 outUp, outTriangle, outBest,
                                 [exposure](int triangle, const float* direction) {
                                   return exposure->SeenAlong(triangle, direction);
                                 });
}

int QvConformSeen(QvView& view, const QvVertex& point, QvVertex* out) {
  const QvSurfaceExposure* exposure = ExposureOf(view);
  if (!exposure) {
    *out = point;
    return view.ConformVertex(point, out);
  }
  const float p[3] = {point.x, point.y, point.z};
  // Triangles with no seen side are filtered out during the search, so a nearer hidden wall cannot
  // win over a seen one farther off.
  const QvNearestPoint nearest = exposure->Octree().NearestPointWhere(
      p, QvConformJob::kNoPointDistance2,
      [exposure](int triangle) { return exposure->Sides(triangle) != 0; });
  *out = point;
  if (nearest.triangle < 0) return -1;
  out->x = static_cast<float>(nearest.point[0]);
  out->y = static_cast<float>(nearest.point[1]);
  out->z = static_cast<float>(nearest.point[2]);
  float n[3];
  exposure->OutwardNormal(nearest.triangle, n);
  out->nx = n[0], out->ny = n[1], out->nz = n[2];
  return nearest.triangle;
}

double QvOffSeenSurface(const QvVertex& point, const QvVertex& onSurface) {
  const double n = std::sqrt(onSurface.nx * onSurface.nx + onSurface.ny * onSurface.ny +
                             onSurface.nz * onSurface.nz);
  if (n <= 0.0) return 0.0;
  // Dividing by the length lets the normal be of any scale: an offset of (0,0,3) along (0,0,2)
  // gives 6 / 2 = 3.
  return ((point.x - onSurface.x) * onSurface.nx + (point.y - onSurface.y) * onSurface.ny +
          (point.z - onSurface.z) * onSurface.nz) /
         n;
}
