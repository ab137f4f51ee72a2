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
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/QvGeom.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvOctree.h"
#include "geometry/QvSurfaceExposure.h"
#include "view/QvView.h"

namespace {

// Picks outside this box are never hits: the read-back put misses on the far
// plane, out here.
const float kPickBox = 5.0f;

struct SurfacePoint {
  float point[3];
  float normal[3];
  float t = 0.0f;     // along the ray's unit direction
  int triangle = -1;  // the reference triangle hit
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
bool CastViewRay(QvView& scene, float x, float y, bool farthest, int cull, SurfacePoint& out) {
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
  camera.RayDirection(x, y, dir);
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
  out.t = best->t;
  out.triangle = best->triangle;
  return true;
}

bool InsidePickBox(const float* p) {
  for (int i = 0; i < 3; ++i)
    if (!(p[i] > -kPickBox && p[i] < kPickBox)) return false;
  return true;
}

// The pick's hit into m_brushHit; a miss, or a hit outside the box, leaves
// it as it was and clears m_brushHitValid.
void StorePick(QvView& view, int x, int y, bool found, const SurfacePoint& hit) {
  view.m_brushHitValid = 0;
  if (!found || !InsidePickBox(hit.point)) return;
  QvVertex& h = view.m_brushHit;
  h.x = hit.point[0];
  h.y = hit.point[1];
  h.z = hit.point[2];
  h.nx = hit.normal[0];
  h.ny = hit.normal[1];
  h.nz = hit.normal[2];
  h.screenX = static_cast<float>(x);
  h.screenY = static_cast<float>(y);
  view.m_brushHitValid = 1;
}

// The mirror follows even a miss, from the last hit kept in m_brushHit.
void MirrorPick(QvView& view) {
  if (!view.m_symmetryOn && !view.m_usePlaneShading) return;
  const QvVertex& h = view.m_brushHit;
  view.m_mirrorBrushHit = view.MirrorVertex(h, -1);
  // A normal is a direction: it is reflected without the plane's offset,
  // which mirroring it as a point would add for planes off the origin.
  float n[3] = {h.nx, h.ny, h.nz};
  const int onPlane = view.m_onPlane;
  view.MirrorDirection(n, h.nx, h.ny, h.nz, -1);
  view.m_onPlane = onPlane;
  view.m_mirrorBrushHit.nx = n[0];
  view.m_mirrorBrushHit.ny = n[1];
  view.m_mirrorBrushHit.nz = n[2];
}

// ---- the surface seen -------------------------------------------------------
//
// A scan's view ray may pass its outer wall where the wall is not there: a
// crack, a hole, the gap of an unwelded seam. What it meets behind is what
// the user looks through the opening at, not at: the inside of the limb's
// far wall, its inner shell, the limb behind it. Rings of view rays round
// the pointer, from a few pixels out to many, look for the wall round the
// ray: the first ring whose rays all meet sides seen from outside, lying on
// one smooth wall, tells where that wall runs across the ray. The first hit
// is kept when it lies on that wall (the common case, after one ring); it
// gives way to the wall's point when it lies behind the wall and is either
// no side seen from outside (inside a limb, under a shell) or far behind
// for the size of the ring (the far wall seen through a hole, which light
// through the hole does reach). A hit a ring cannot vouch for (near a
// silhouette, where no ring lies on one wall) is kept.

constexpr float kRingPixels[] = {2.0f, 4.0f, 8.0f, 16.0f, 32.0f, 64.0f};
constexpr int kRingRays = 16;
// A ring counts when this many of its rays meet the wall, with no gap of
// more than a quarter turn between them: the rays along a crack fall into
// it at every size of ring.
constexpr int kRingRaysOnWall = 10;
constexpr int kRingGap = kRingRays / 4;
// How far, in the ring's reach, a side's tangent plane may cross the middle
// ray from the wall fitted there (a limb's bend within a ring moves it).
constexpr double kPlaneSpread = 0.5;
// How far in front of a hit, in the ring's reach, a wall lies when the hit is
// seen through an opening in it rather than lying in a dent of it.
constexpr double kFarInFront = 3.0;

// The first hit of the ray through (x, y) and whether the side it meets is
// seen from outside; dir is the ray's unit direction.
bool CastAndJudge(QvView& scene, const QvSurfaceExposure& exposure, float x, float y, int cull,
                  SurfacePoint& hit, bool& seen, QvVertex& dir) {
  scene.Camera().RayDirection(x, y, dir);
  if (!CastViewRay(scene, x, y, false, cull, hit)) return false;
  const float d[3] = {dir.x, dir.y, dir.z};
  seen = exposure.SeenAlong(hit.triangle, d);
  return true;
}

// Turns a normal to face back along the view ray.
void FaceTheEye(float* n, const QvVertex& dir) {
  if (n[0] * dir.x + n[1] * dir.y + n[2] * dir.z > 0.0f)
    for (int i = 0; i < 3; ++i) n[i] = -n[i];
}

// The depth round a ring as a wave in the ray's angle a: a mean, a tilt
// (the first harmonic) and a limb's bend (the second), fitted to the rays
// that met the wall by least squares. False when they do not fix it.
bool FitRingDepth(const double* angle, const double* depth, int count, double* c) {
  double m[5][6] = {};
  for (int k = 0; k < count; ++k) {
    const double f[5] = {1.0, std::cos(angle[k]), std::sin(angle[k]), std::cos(2.0 * angle[k]),
                         std::sin(2.0 * angle[k])};
    for (int i = 0; i < 5; ++i) {
      for (int j = 0; j < 5; ++j) m[i][j] += f[i] * f[j];
      m[i][5] += f[i] * depth[k];
    }
  }
  for (int col = 0; col < 5; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 5; ++r)
      if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
    if (std::fabs(m[pivot][col]) < 1e-9 * count) return false;
    for (int j = 0; j < 6; ++j) std::swap(m[col][j], m[pivot][j]);
    for (int r = 0; r < 5; ++r) {
      if (r == col) continue;
      const double f = m[r][col] / m[col][col];
      for (int j = col; j < 6; ++j) m[r][j] -= f * m[col][j];
    }
  }
  for (int i = 0; i < 5; ++i) c[i] = m[i][5] / m[i][i];
  return true;
}

double RingDepth(const double* c, double a) {
  return c[0] + c[1] * std::cos(a) + c[2] * std::sin(a) + c[3] * std::cos(2.0 * a) +
         c[4] * std::sin(2.0 * a);
}

// 1 with the surface seen, 0 with none, -1 over an opening (see the view's
// PickSeenSurfaceUnderCursor).
int CastSeenRay(QvView& scene, float x, float y, int cull, SurfacePoint& out) {
  if (!scene.m_referenceLoaded || !scene.m_reference) return 0;
  scene.EnsureReferenceOctree();
  const QvSurfaceExposure* exposure = scene.Exposure();
  if (!exposure) return CastViewRay(scene, x, y, false, cull, out) ? 1 : 0;
  QvVertex eye, dir;
  scene.GetCameraPosition(eye);
  bool firstSeen = false;
  const bool first = CastAndJudge(scene, *exposure, x, y, cull, out, firstSeen, dir);
  // A ray that meets nothing passes no wall: between two limbs the rings
  // would find both and make up a wall in the gap.
  if (!first) return 0;
  auto keepFirst = [&]() {
    if (!first) return 0;
    // Where the reference is wound the other way its vertex normals point
    // in, and along the patch's rim, averaged with its neighbours', any
    // way: there the triangle's own normal, turned to its seen side, serves.
    float seen[3];
    if (exposure->OutwardNormal(out.triangle, seen) &&
        out.normal[0] * seen[0] + out.normal[1] * seen[1] + out.normal[2] * seen[2] < 0.5f)
      for (int i = 0; i < 3; ++i) out.normal[i] = seen[i];
    FaceTheEye(out.normal, dir);
    return 1;
  };
  // Whether some ring found seen walls well in front of an unseen first
  // hit, though none lay round the ray as one wall (beside a silhouette).
  bool wallInFront = false;
  // A side seen from both sides is a sheet, or the far wall of a limb seen
  // from inside through an opening wide enough for light to reach it.
  const bool bothSides = firstSeen && exposure->Sides(out.triangle) ==
                                          (QvSurfaceExposure::kFront | QvSurfaceExposure::kBack);
  bool enclosed = false;
  for (const float pixels : kRingPixels) {
    double angle[kRingRays], depth[kRingRays], crossing[kRingRays];
    float normal[3] = {0.0f, 0.0f, 0.0f};
    double reach = 0.0;
    int count = 0, gap = 0, widest = 0;
    for (int k = 0; k < kRingRays; ++k) {
      const double a = 6.28318530718 * k / kRingRays;
      SurfacePoint h;
      bool seen = false;
      QvVertex d;
      bool onWall = CastAndJudge(scene, *exposure, x + pixels * static_cast<float>(std::cos(a)),
                                 y + pixels * static_cast<float>(std::sin(a)), cull, h, seen, d) &&
                    seen;
      // How far off the middle ray the ring's point lies.
      double px = 0.0, py = 0.0, pz = 0.0, off = 0.0;
      if (onWall) {
        px = h.point[0] - eye.x, py = h.point[1] - eye.y, pz = h.point[2] - eye.z;
        const double along = px * dir.x + py * dir.y + pz * dir.z;
        off = std::sqrt(std::max(0.0, px * px + py * py + pz * pz - along * along));
      }
      // Beside a hit seen from both sides only a wall far in front counts:
      // the rest of the ring falls through the same opening or lies on the
      // same sheet.
      if (onWall && bothSides && h.t >= out.t - kFarInFront * off) onWall = false;
      if (!onWall) {
        widest = std::max(widest, ++gap);
        continue;
      }
      gap = 0;
      angle[count] = a;
      depth[count] = h.t;
      ++count;
      reach += off;
      float n[3] = {h.normal[0], h.normal[1], h.normal[2]};
      FaceTheEye(n, d);
      for (int i = 0; i < 3; ++i) normal[i] += n[i];
      // Where the side's tangent plane crosses the middle ray; sides seen
      // nearly edge-on tell nothing.
      const double facing = -(n[0] * dir.x + n[1] * dir.y + n[2] * dir.z);
      crossing[count - 1] = facing > 0.3 ? (n[0] * px + n[1] * py + n[2] * pz) / -facing : -1.0;
    }
    // The gap may run round past the first ray.
    for (int k = 0; k < kRingRays && count > 0 && 6.28318530718 * k / kRingRays < angle[0]; ++k)
      widest = std::max(widest, ++gap);
    if (count == 0) continue;
    reach /= count;
    if (first && !firstSeen) {
      int inFront = 0;
      for (int k = 0; k < count; ++k) inFront += depth[k] < out.t - 0.5 * reach ? 1 : 0;
      wallInFront = wallInFront || 4 * inFront >= kRingRays;
    }
    if (count < kRingRaysOnWall || widest > kRingGap) continue;
    // Walls far in front all round a hit seen from both sides: it is seen
    // through an opening in them, even where they make no one wall.
    enclosed = enclosed || bothSides;
    double c[5];
    if (!FitRingDepth(angle, depth, count, c)) continue;
    double worst = 0.0;
    for (int k = 0; k < count; ++k)
      worst = std::max(worst, std::fabs(depth[k] - RingDepth(c, angle[k])));
    // One smooth wall: the depths follow the wave, and the normals turn
    // little across the ring (not round a limb's silhouette).
    const float turn =
        std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]) /
        static_cast<float>(count);
    if (worst > 0.25 * reach || turn < 0.7f) continue;
    // A wall bent like a limb's lies nearer at the middle than the mean of
    // the ring by the second harmonic's size.
    const double middle = c[0] - std::sqrt(c[3] * c[3] + c[4] * c[4]);
    // The sides' own tangent planes cross the middle ray by the wall there
    // too. A wave fitted to two surfaces at different depths (the rim of an
    // opening and a limb beside seen through it) tilts to join them across
    // open air, where the sides' planes do not meet it.
    bool planesAgree = true;
    for (int k = 0; k < count && planesAgree; ++k)
      planesAgree = crossing[k] < 0.0 || std::fabs(crossing[k] - middle) <= kPlaneSpread * reach;
    if (!planesAgree) continue;
    const double behind = first ? out.t - middle : 1e30;
    if (behind <= 0.05 * reach) return keepFirst();  // the hit lies on the wall
    if (first && firstSeen && behind <= kFarInFront * reach) return keepFirst();  // a dent in it
    const float m = static_cast<float>(middle);
    out.point[0] = eye.x + m * dir.x;
    out.point[1] = eye.y + m * dir.y;
    out.point[2] = eye.z + m * dir.z;
    for (int i = 0; i < 3; ++i) out.normal[i] = normal[i];
    QvGeom::NormalizeVec3(out.normal);
    out.t = static_cast<float>(middle);
    out.triangle = -1;
    return 1;
  }
  // A hit no one sees from outside, with seen walls in front of it beside
  // the ray, is inside the part: nothing the user points at.
  if (first && ((!firstSeen && wallInFront) || enclosed)) return -1;
  return keepFirst();
}

}  // namespace

void QvView::PickSurfaceUnderCursor(int x, int y) {
  SurfacePoint hit;
  const bool found = CastViewRay(*this, static_cast<float>(x), static_cast<float>(y), false,
                                 m_backfaceCulling, hit);
  StorePick(*this, x, y, found, hit);
  MirrorPick(*this);
}

int QvView::PickSeenSurfaceUnderCursor(int x, int y) {
  SurfacePoint hit;
  const int seen =
      CastSeenRay(*this, static_cast<float>(x), static_cast<float>(y), m_backfaceCulling, hit);
  StorePick(*this, x, y, seen > 0, hit);
  MirrorPick(*this);
  if (seen > 0) return m_brushHitValid ? kSeenHit : kSeenNothing;
  return seen < 0 ? kSeenOpening : kSeenNothing;
}

void QvView::PickFarSurfaceUnderCursor(int x, int y) {
  SurfacePoint hit;
  // The farthest surface ignores culling: its back faces are what it is after.
  const bool found = CastViewRay(*this, static_cast<float>(x), static_cast<float>(y), true, 0, hit);
  StorePick(*this, x, y, found, hit);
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
