// Picking, projection and the reference octree: the screen, the scene and
// the reference meet here. Every matrix comes from the camera the program
// computes (QvCamera), the same the view loads into GL, so none of this
// needs a context and all of it gives the same answers inside and outside a
// render pass.
#include <cmath>

#include "api/QvAPI.h"
#include "api/QvAPIGraphics.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvOctree.h"
#include "view/QvView.h"

namespace {

// Whether the scene has an octree over a loaded reference to ask.
QvOctree* UsableOctree(QvScene* s) {
  if (!s || !s->m_referenceLoaded || !s->m_reference) return nullptr;
  return s->m_octree;
}

QvVertexView FromVertex(const QvVertex& v) {
  QvVertexView r;
  r.x = v.x;
  r.y = v.y;
  r.z = v.z;
  return r;
}

// One row of the modelview's rotation (column-major storage), normalised.
QvVertexView ModelviewRow(const QvView& s, int row) {
  float mv[16];
  s.Camera().ModelviewMatrix(mv);
  QvVertexView r;
  r.x = mv[row];
  r.y = mv[row + 4];
  r.z = mv[row + 8];
  return QvAPI::Normalize(r);
}

// Runs one of the view's surface picks and copies its hit, or sets valid 0.
int SurfacePick(QvView* s, void (QvView::*pick)(int, int), int x, int y, QvSurfacePoint* out) {
  out->valid = 0;
  if (!s) return 0;
  (s->*pick)(x, y);
  if (!s->m_brushHitValid) return 0;
  out->x = s->m_brushHit.x;
  out->y = s->m_brushHit.y;
  out->z = s->m_brushHit.z;
  out->nx = s->m_brushHit.nx;
  out->ny = s->m_brushHit.ny;
  out->nz = s->m_brushHit.nz;
  out->valid = 1;
  return 1;
}

// Element picks write the distance only where the view does; the vertex
// and face picks leave it alone on an empty scene.
template <typename Pick>
int PickElement(float* distance, Pick pick) {
  float d = distance ? *distance : 0.0f;
  const int result = pick(d);
  if (distance) *distance = d;
  return result;
}

}  // namespace

// ---- surface and element picks ----------------------------------------------------

int QvAPI::PickSurface(int x, int y, QvSurfacePoint* out) {
  return SurfacePick(GetScene(), &QvView::PickSurfaceUnderCursor, x, y, out);
}

int QvAPI::PickReference(int x, int y, QvSurfacePoint* out) {
  return SurfacePick(GetScene(), &QvView::PickReferenceSurfaceColour, x, y, out);
}

int QvAPI::PickVertex(int x, int y, float* distance, int includeBackFacing) {
  QvView* s = GetScene();
  if (!s) return -1;
  return PickElement(distance, [&](float& d) { return s->PickVertex(x, y, d, includeBackFacing); });
}

int QvAPI::PickEdge(int x, int y, float* distance, int includeBackFacing) {
  QvView* s = GetScene();
  if (!s) return -1;
  return PickElement(distance, [&](float& d) { return s->PickEdge(x, y, d, includeBackFacing); });
}

int QvAPI::PickFace(int x, int y, float* distance, int includeBackFacing) {
  QvView* s = GetScene();
  if (!s) return -1;
  return PickElement(distance, [&](float& d) { return s->PickFace(x, y, d, includeBackFacing); });
}

// ---- projection and the camera --------------------------------------------------------

int QvAPI::ProjectVertices(int clamp) {
  QvView* s = GetScene();
  if (!s) return 0;
  s->ProjectVertices(clamp);
  return 1;
}

void QvAPI::ProjectFaceCentres() {
  if (QvView* s = GetScene()) s->ProjectFaceCentres();
}

void QvAPI::ProjectToWindow(QvVertexView p, int* out, int clamp) {
  QvView* s = GetScene();
  if (!s || !out) return;
  QvVertex v(p.x, p.y, p.z);
  v.nx = p.nx;
  v.ny = p.ny;
  v.nz = p.nz;
  s->ProjectPoint(v, clamp, out[0], out[1]);
}

void QvAPI::ProjectVertexToWindow(int vertex, int* out, int clamp) {
  QvView* s = GetScene();
  if (!s || !out || vertex < 0 || vertex >= s->m_numVertices) return;
  s->ProjectPoint(s->m_vertices[static_cast<size_t>(vertex)], clamp, out[0], out[1]);
}

QvVertexView QvAPI::GetPixelRay(int x, int y) {
  // The view's pixel ray is its point ray through the pixel's corner.
  return GetPointRay(static_cast<float>(x), static_cast<float>(y));
}

QvVertexView QvAPI::GetPointRay(float x, float y) {
  QvView* s = GetScene();
  if (!s) return QvVertexView();
  QvVertex dir;
  s->PointRayDirection(x, y, dir);
  return FromVertex(dir);
}

QvVertexView QvAPI::GetCameraPosition() {
  QvView* s = GetScene();
  if (!s) return QvVertexView();
  QvVertex eye;
  s->GetCameraPosition(eye);
  return FromVertex(eye);
}

QvVertexView QvAPI::GetViewUp() {
  const QvView* s = GetScene();
  return s ? ModelviewRow(*s, 1) : QvVertexView();
}

QvVertexView QvAPI::GetViewRight() {
  const QvView* s = GetScene();
  return s ? ModelviewRow(*s, 0) : QvVertexView();
}

QvVertexView QvAPI::GetViewForward() {
  // up x right: the direction the camera looks.
  return Normalize(Cross(GetViewUp(), GetViewRight()));
}

Matrix4 QvAPI::GetViewMatrix() {
  const QvVertexView rows[3] = {GetViewRight(), GetViewUp(), GetViewForward()};
  Matrix4 m(1);
  for (int r = 0; r < 3; ++r) {
    m.m[4 * r + 0] = rows[r].x;
    m.m[4 * r + 1] = rows[r].y;
    m.m[4 * r + 2] = rows[r].z;
    m.m[4 * r + 3] = 0.0f;
  }
  m.m[12] = m.m[13] = m.m[14] = 0.0f;
  m.m[15] = 1.0f;
  return m;
}

int QvAPI::UnprojectToPlane(int x, int y, QvVertexView planeNormal, QvVertexView planePoint,
                            QvVertexView* out) {
  QvView* s = GetScene();
  if (!s || !out) return 0;
  const QvCameraFrame frame = s->Camera().Frame(QvCamera::kFarDraw);
  const double wx = x, wy = static_cast<double>(s->m_viewportHeight) - y;
  QvVertex nearPoint, farPoint;
  if (!QvCamera::UnprojectGL(frame, wx, wy, 0.0, nearPoint) ||
      !QvCamera::UnprojectGL(frame, wx, wy, 1.0, farPoint))
    return 0;
  const QvVertexView origin = FromVertex(nearPoint);
  const QvVertexView direction = Normalize(Sub(FromVertex(farPoint), origin));
  float t = 0.0f;
  return IntersectRayPlane(origin, direction, planePoint, planeNormal, out, &t);
}

void QvAPI::PushCameraTransform(float x, float y, float z, int push) {
  if (GetScene()) Graphics().PushCameraTransform(x, y, z, push);
}

// ---- the reference and its octree ----------------------------------------------------------

void QvAPI::EnsureReferenceOctree() {
  if (QvView* s = GetScene()) s->EnsureReferenceOctree();
}

QvVertexView QvAPI::GetReferenceVertex(int index) {
  QvVertexView r;
  const QvView* s = GetScene();
  if (!s || !s->m_reference || !s->m_referenceLoaded) return r;
  const QvObjModel& model = *s->m_reference;
  // 1-based: slot 0 of the arrays is no vertex.
  const size_t at = 3 * static_cast<size_t>(index);
  if (index < 1 || static_cast<uint32_t>(index) > model.vertexCount ||
      at + 2 >= model.vertices.size())
    return r;
  r.x = model.vertices[at];
  r.y = model.vertices[at + 1];
  r.z = model.vertices[at + 2];
  if (at + 2 < model.normals.size()) {
    r.nx = model.normals[at];
    r.ny = model.normals[at + 1];
    r.nz = model.normals[at + 2];
  }
  return r;
}

QvFaceView QvAPI::GetReferenceTriangle(int index) {
  QvFaceView r;
  r.corners = 3;
  const QvView* s = GetScene();
  if (!s || !s->m_reference || !s->m_referenceLoaded) return r;
  const QvObjModel& model = *s->m_reference;
  if (index < 0 || static_cast<size_t>(index) >= model.triangles.size()) return r;
  const QvObjTriangle& tri = model.triangles[static_cast<size_t>(index)];
  for (int k = 0; k < 3; ++k) r.v[k] = static_cast<int>(tri.vertexIndices[k]);
  const size_t n = 3 * static_cast<size_t>(tri.facetNormalIndex);
  if (tri.facetNormalIndex > 0 && n + 2 < model.facetNormals.size()) {
    r.nx = model.facetNormals[n];
    r.ny = model.facetNormals[n + 1];
    r.nz = model.facetNormals[n + 2];
  }
  return r;
}

int QvAPI::GetOctreeTriangleRefs() {
  const QvOctree* o = UsableOctree(GetScene());
  return o ? static_cast<int>(o->placedCount) : -1;
}

int QvAPI::GetOctreeNodeCount() {
  const QvOctree* o = UsableOctree(GetScene());
  return o ? o->nodeCount : -1;
}

int QvAPI::GetOctreeNodeTotal() { return GetOctreeNodeCount(); }

int QvAPI::GetOctreeStat() { return UsableOctree(GetScene()) ? 0 : -1; }

int QvAPI::GetOctreeRayQueries() {
  const QvOctree* o = UsableOctree(GetScene());
  return o ? o->rayQueries : -1;
}

float QvAPI::GetOctreeMaxDistance() {
  const QvOctree* o = UsableOctree(GetScene());
  return o ? o->maxDistance : -1.0f;
}

void QvAPI::SetOctreeMaxDistance(float distance) {
  // Any octree the view holds, loaded reference or not.
  QvView* s = GetScene();
  if (s && s->m_octree) s->m_octree->maxDistance = distance;
}

int QvAPI::GetOctreeRayMode() {
  const QvOctree* o = UsableOctree(GetScene());
  return o ? o->rayMode : -1;
}

void QvAPI::SetOctreeRayMode(int mode) {
  if (QvOctree* o = UsableOctree(GetScene())) o->rayMode = mode;
}

int QvAPI::GetOctreeCull() {
  const QvOctree* o = UsableOctree(GetScene());
  return o ? o->cull : -1;
}

void QvAPI::SetOctreeCull(int cull) {
  if (QvOctree* o = UsableOctree(GetScene())) o->cull = cull;
}

int QvAPI::RayCastReference(QvVertexView origin, QvVertexView direction, QvRayHit* out) {
  QvOctree* o = UsableOctree(GetScene());
  if (!o || !out) return 0;
  const float from[3] = {origin.x, origin.y, origin.z};
  const float along[3] = {direction.x, direction.y, direction.z};
  const int result = o->RayCast(from, along);
  if (!result) return 0;
  const QvOctreeHit& h = o->lastHit;
  out->t = h.t;
  out->u = h.u;
  out->v = h.v;
  out->hit = h.hit;
  out->point.x = h.point[0];
  out->point.y = h.point[1];
  out->point.z = h.point[2];
  out->triangle = h.triangle;
  out->red = h.colour[0];
  out->green = h.colour[1];
  out->blue = h.colour[2];
  out->group = h.groupOrdinal;
  return result;
}

int QvAPI::RayCastReferenceFromVertex(QvVertexView ray, QvRayHit* out) {
  QvVertexView direction;
  direction.x = ray.nx;
  direction.y = ray.ny;
  direction.z = ray.nz;
  return RayCastReference(ray, direction, out);
}

int QvAPI::RayCastRing(QvVertexView start, QvVertexView axis, QvVertexView side, float distance,
                       int steps, QvVertexView* out, QvVertexView* direction, float* best,
                       int* triangle) {
  QvView* s = GetScene();
  // Without an octree there is nothing to cast at, and the extensions are
  // never shut out.
  if (!s || !s->m_octree) return 0;
  const int wasOff = s->m_extensionInputOff;
  s->m_extensionInputOff = 1;
  const float from[3] = {start.x, start.y, start.z};
  const float up[3] = {axis.x, axis.y, axis.z};
  const float forward[3] = {side.x, side.y, side.z};
  float point[3] = {0.0f, 0.0f, 0.0f}, along[3] = {0.0f, 0.0f, 0.0f};
  float bestValue = 0.0f;
  int hitTriangle = -1;
  const int found = s->m_octree->RayCastRing(from, up, forward, distance, steps, point, along,
                                             &hitTriangle, &bestValue);
  if (best) *best = bestValue;
  if (triangle) *triangle = hitTriangle;
  if (found) {
    if (out) {
      const QvFaceView facet = GetReferenceTriangle(hitTriangle);
      out->x = point[0];
      out->y = point[1];
      out->z = point[2];
      out->nx = facet.nx;
      out->ny = facet.ny;
      out->nz = facet.nz;
    }
    if (direction) {
      direction->x = along[0];
      direction->y = along[1];
      direction->z = along[2];
    }
  }
  s->m_extensionInputOff = wasOff;
  return found;
}
