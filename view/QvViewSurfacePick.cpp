// The reference surface under the pointer.
//
// Rather than drawing the whole reference with its normals as colours and
// reading depth and colour back under the pixel (a full redraw per pick,
// which a million-triangle reference on a software renderer cannot afford
// at every mouse motion), the view ray through the same window point is cast
// through the reference octree. The hit keeps what the read-back gave: only
// visible groups, only surfaces between the near and the far picking plane,
// back faces skipped when culling is on, the nearest (or, for the far pick,
// the farthest) surface, and the vertex normal interpolated at the point,
// which the read-back only had to eight bits.
#include <cmath>
#include <vector>

#include "geometry/QvGeom.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvOctree.h"
#include "view/QvView.h"

namespace {

// Picks outside this box are never hits: the read-back put misses on the far
// plane, out here.
const float kPickBox = 5.0f;

struct SurfacePoint {
  float point[3];
  float normal[3];
};

// The normal of the model at barycentric (u, v) of a triangle: its corner
// normals blended, or the facet normal where the corners have none.
void SurfaceNormal(const QvObjModel& model, const QvOctreeHit& hit, float* n) {
  const QvObjTriangle& tri = model.triangles[hit.triangle];
  const float w[3] = {1.0f - hit.u - hit.v, hit.u, hit.v};
  bool corners = true;
  for (int c = 0; c < 3; ++c) {
    const int k = tri.normalIndices[c];
    if (k <= 0 || 3 * static_cast<size_t>(k) + 2 >= model.normals.size()) corners = false;
  }
  n[0] = n[1] = n[2] = 0.0f;
  if (corners) {
    for (int c = 0; c < 3; ++c) {
      const float* cn = &model.normals[3 * static_cast<size_t>(tri.normalIndices[c])];
      for (int i = 0; i < 3; ++i) n[i] += w[c] * cn[i];
    }
  } else if (tri.facetNormalIndex > 0 &&
             3 * static_cast<size_t>(tri.facetNormalIndex) + 2 < model.facetNormals.size()) {
    const float* fn = &model.facetNormals[3 * static_cast<size_t>(tri.facetNormalIndex)];
    for (int i = 0; i < 3; ++i) n[i] = fn[i];
  } else {
    const float* p[3];
    for (int c = 0; c < 3; ++c)
      p[c] = &model.vertices[3 * static_cast<size_t>(tri.vertexIndices[c])];
    const float a[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const float b[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    n[0] = a[1] * b[2] - a[2] * b[1];
    n[1] = a[2] * b[0] - a[0] * b[2];
    n[2] = a[0] * b[1] - a[1] * b[0];
  }
  QvGeom::NormalizeVec3(n);
}

// Visibility of each group that has triangles, by the ordinal the triangles
// carry.
std::vector<char> VisibleOrdinals(const QvObjModel& model) {
  std::vector<char> visible;
  for (const QvObjGroup* g = model.groups; g; g = g->next)
    if (g->triangleCount > 0) visible.push_back(g->visible ? 1 : 0);
  return visible;
}

// Casts the view ray through window point (x, y); true with the nearest (or
// farthest) visible surface between the picking planes.
bool CastViewRay(QvView& scene, int x, int y, bool farthest, int cull, SurfacePoint& out) {
  if (!scene.m_referenceLoaded || !scene.m_reference) return false;
  // The octree is built on the first query after a reference load.
  scene.EnsureReferenceOctree();
  if (!scene.m_octree || !scene.m_octree->Root()) return false;
  const QvObjModel& model = *scene.m_reference;
  const QvCamera camera = scene.Camera();
  float mv[16];
  camera.ModelviewMatrix(mv);
  QvVertex eye, up, dir;
  QvGeom::CameraFromMatrix(mv, eye, up);
  camera.RayDirection(static_cast<float>(x), static_cast<float>(y), dir);
  const float origin[3] = {eye.x, eye.y, eye.z};
  const float direction[3] = {dir.x, dir.y, dir.z};

  QvRaySettings settings;
  settings.rayMode = RAYMODE_AHEAD;
  settings.cull = cull;
  const std::vector<char> visible = VisibleOrdinals(model);
  // Whether a hit is drawn: its group is visible and the clip planes keep it
  // (depth is the distance along the viewing axis).
  auto drawn = [&](const QvOctreeHit& h) {
    if (h.triangle < 0 || h.triangle >= static_cast<int>(model.triangles.size())) return false;
    const int ordinal = model.triangles[h.triangle].groupOrdinal;
    if (ordinal >= 0 && ordinal < static_cast<int>(visible.size()) && !visible[ordinal])
      return false;
    const float depth = -(mv[2] * h.point[0] + mv[6] * h.point[1] + mv[10] * h.point[2] + mv[14]);
    return depth >= QvCamera::kNear && depth <= QvCamera::kFarPick;
  };

  // The nearest surface is usually the first hit of the ray; only when that
  // one is not drawn (hidden group, before the near plane) are all hits
  // along the ray needed.
  QvOctreeHit first;
  if (!farthest) {
    scene.m_octree->RayCastHit(settings, origin, direction, &first);
    if (!first.hit) return false;
  }
  const QvOctreeHit* best = nullptr;
  std::vector<QvOctreeHit> hits;
  if (!farthest && drawn(first)) {
    best = &first;
  } else {
    scene.m_octree->RayCastAll(settings, origin, direction, hits);
    for (const QvOctreeHit& h : hits) {
      if (!drawn(h)) continue;
      const bool better = !best || (farthest ? h.t > best->t : h.t < best->t) ||
                          (h.t == best->t && h.triangle < best->triangle);
      if (better) best = &h;
    }
  }
  if (!best) return false;
  for (int i = 0; i < 3; ++i) out.point[i] = best->point[i];
  SurfaceNormal(model, *best, out.normal);
  return true;
}

bool InsidePickBox(const float* p) {
  for (int i = 0; i < 3; ++i)
    if (!(p[i] > -kPickBox && p[i] < kPickBox)) return false;
  return true;
}

}  // namespace

void QvView::PickSurfaceUnderCursor(int x, int y) {
  m_brushHitValid = 0;
  SurfacePoint hit;
  if (CastViewRay(*this, x, y, false, m_backfaceCulling, hit) && InsidePickBox(hit.point)) {
    m_brushHit.x = hit.point[0];
    m_brushHit.y = hit.point[1];
    m_brushHit.z = hit.point[2];
    m_brushHit.nx = hit.normal[0];
    m_brushHit.ny = hit.normal[1];
    m_brushHit.nz = hit.normal[2];
    m_brushHit.screenX = static_cast<float>(x);
    m_brushHit.screenY = static_cast<float>(y);
    m_brushHitValid = 1;
  }
  // The mirror follows even a miss, from the last hit kept in m_brushHit.
  if (m_symmetryOn || m_usePlaneShading) {
    m_mirrorBrushHit = MirrorVertex(m_brushHit, -1);
    // A normal is a direction: it is reflected without the plane's offset,
    // which mirroring it as a point would add for planes off the origin.
    float n[3] = {m_brushHit.nx, m_brushHit.ny, m_brushHit.nz};
    const int onPlane = m_onPlane;
    MirrorDirection(n, m_brushHit.nx, m_brushHit.ny, m_brushHit.nz, -1);
    m_onPlane = onPlane;
    m_mirrorBrushHit.nx = n[0];
    m_mirrorBrushHit.ny = n[1];
    m_mirrorBrushHit.nz = n[2];
  }
}

void QvView::PickFarSurfaceUnderCursor(int x, int y) {
  m_brushHitValid = 0;
  SurfacePoint hit;
  // The farthest surface ignores culling: its back faces are what it is after.
  if (CastViewRay(*this, x, y, true, 0, hit) && InsidePickBox(hit.point)) {
    m_brushHit.x = hit.point[0];
    m_brushHit.y = hit.point[1];
    m_brushHit.z = hit.point[2];
    m_brushHit.nx = hit.normal[0];
    m_brushHit.ny = hit.normal[1];
    m_brushHit.nz = hit.normal[2];
    m_brushHit.screenX = static_cast<float>(x);
    m_brushHit.screenY = static_cast<float>(y);
    m_brushHitValid = 1;
  }
}

void QvView::PlaceVertexOnSurface(int vertex) {
  if (vertex < 0 || vertex >= m_numVertices) return;
  QvVertex& v = m_vertices[static_cast<size_t>(vertex)];
  const int x = static_cast<int>(v.screenX), y = static_cast<int>(v.screenY);
  const bool inView = x >= 0 && x <= m_viewportWidth - 1 && y >= 0 && y <= m_viewportHeight - 1;
  QvVertex ray;
  PointRayDirection(static_cast<float>(x), static_cast<float>(y), ray);
  const bool facing = ray.x * v.nx + ray.y * v.ny + ray.z * v.nz <= 0.0f;
  PickSurfaceUnderCursor(x, y);
  QvVertex target;
  if (m_brushHitValid && inView && facing) {
    target = m_brushHit;
  } else {
    target = v;
    // The scene answers 0 both for "no reference" and for triangle 0.
    if (!m_reference || !m_referenceLoaded || ConformVertex(v, &target) < 0) return;
  }
  v.x = target.x, v.y = target.y, v.z = target.z;
  v.nx = target.nx, v.ny = target.ny, v.nz = target.nz;
}
