// The Brush's work on the mesh: gathering the vertices in reach with their
// falloff weights, and the seven strokes.
#include <algorithm>
#include <cmath>

#include "geometry/QvConformer.h"
#include "geometry/QvOctree.h"
#include "geometry/QvSurfaceExposure.h"
#include "geometry/QvThreadPool.h"
#include "scene/QvEditStep.h"
#include "tools/Brush.h"
#include "tools/QvSeenSurface.h"
#include "view/QvView.h"

namespace {

float Lerp(float a, float b, float t) { return (1.0f - t) * b + t * a; }

void LerpInto(QvVertex& v, const QvVertex& target, float t) {
  v.x = Lerp(target.x, v.x, t);
  v.y = Lerp(target.y, v.y, t);
  v.z = Lerp(target.z, v.z, t);
}

// What the reprojection reads: the octree and its ray settings (its
// queries that take settings may run on many threads at once), and the
// model for the facet normals.
struct ReferenceQuery {
  const QvOctree* octree;
  QvRaySettings settings;
  const QvObjModel* model;
  // The sides seen from outside: a second wall inside the limb, or the
  // inside of its far wall through a hole, is never the surface a vertex
  // goes back to. Null: every side.
  const QvSurfaceExposure* exposure;
};

// The nearest hit along the line through origin (either way, as the query
// settings say) on a side that faces the origin and is seen from outside.
bool NearestSeenHit(const ReferenceQuery& reference, const float* origin, const float* direction,
                    QvOctreeHit* out) {
  if (!reference.exposure)
    return reference.octree->RayCastHit(reference.settings, origin, direction, out) && out->hit;
  std::vector<QvOctreeHit> hits;
  reference.octree->RayCastAll(reference.settings, origin, direction, hits);
  const float maxDistance =
      reference.settings.maxDistance <= 1e-12f ? 1e7f : reference.settings.maxDistance;
  const float back[3] = {-direction[0], -direction[1], -direction[2]};
  const QvOctreeHit* best = nullptr;
  for (const QvOctreeHit& h : hits) {
    const float at = std::fabs(h.t);
    if (!(at < maxDistance)) continue;
    if (best &&
        (at > std::fabs(best->t) || (at == std::fabs(best->t) && h.triangle >= best->triangle)))
      continue;
    // Ahead the ray meets the side facing back along it; behind, the other.
    if (reference.exposure->SeenAlong(h.triangle, h.t >= 0.0f ? direction : back)) best = &h;
  }
  if (!best) return false;
  *out = *best;
  out->hit = 1;
  return true;
}

// The ray along the vertex normal alone fails on thin parts: there the
// normal of a mesh vertex may lie nearly along the surface, so that its
// nearest hit is a far surface, or there is none. The nearest point of the
// reference never strays; the ray's hit is kept only where it is about as
// near, and neither may land on a part of the surface that faces away from
// the part the vertex was on (the other side of a thin shell).
bool BackOnReference(const ReferenceQuery& reference, const QvVertex& was, const QvVertex& placed,
                     const QvVertex& normal, QvVertex& out) {
  const QvObjModel* model = reference.model;
  const float origin[3] = {placed.x, placed.y, placed.z};
  const float direction[3] = {normal.x, normal.y, normal.z};
  QvOctreeHit record;
  const bool rayHit = NearestSeenHit(reference, origin, direction, &record);
  const QvVertex hit(record.point[0], record.point[1], record.point[2]);
  const int hitTriangle = record.triangle;
  auto distance2 = [](const QvVertex& p, const double* q) {
    const double dx = p.x - q[0], dy = p.y - q[1], dz = p.z - q[2];
    return dx * dx + dy * dy + dz * dz;
  };
  // The nearest points come from the octree the ray walks: the same
  // triangles, and no other index to build on the first stroke.
  auto nearestTo = [&](const QvVertex& p, double bound2) {
    const float at[3] = {p.x, p.y, p.z};
    if (!reference.exposure) return reference.octree->NearestPoint(at, bound2);
    const QvSurfaceExposure& exposure = *reference.exposure;
    return reference.octree->NearestPointWhere(
        at, bound2, [&exposure](int triangle) { return exposure.Sides(triangle) != 0; });
  };

  // The normal toward the side seen from outside: an inner wall seen
  // through a slot is seen from the same side as the wall over it, however
  // each is wound.
  auto seenNormal = [&](int triangle, float* n) {
    if (!reference.exposure || !reference.exposure->OutwardNormal(triangle, n))
      QvConformNormal(model, triangle, n);
  };

  // "About as near": within a tenth of the nearest distance, or a hair.
  constexpr double kAboutAsNear2 = 1.1 * 1.1, kHair2 = 1e-5 * 1e-5;
  QvNearestPoint candidate;
  if (rayHit) {
    candidate.triangle = hitTriangle;
    candidate.point[0] = hit.x, candidate.point[1] = hit.y, candidate.point[2] = hit.z;
    candidate.distance2 = distance2(placed, candidate.point);
  }
  // A hit within a hair is as near as any point (the vertex stayed on the
  // surface); otherwise only a point well nearer than the hit replaces it,
  // and none farther is looked for.
  if (!rayHit || candidate.distance2 > kHair2) {
    const QvNearestPoint nearest =
        nearestTo(placed, rayHit ? (candidate.distance2 - kHair2) / kAboutAsNear2
                                 : QvConformJob::kNoPointDistance2);
    if (nearest.triangle >= 0) candidate = nearest;
  }
  if (candidate.triangle < 0) return false;  // no surface in reach

  // Across a thin shell, where the vertex was lies well behind the tangent
  // plane of the candidate (on a gently curved surface only a little): only
  // then is the side of the surface where it was asked for (the facing of
  // its nearest point), and a part facing away from that refused.
  // A vertex that ends within a hair of where it was has crossed nothing.
  constexpr double kBehind = 0.05;
  const double moved2 = distance2(was, candidate.point);
  float n[3] = {0.0f, 0.0f, 0.0f};
  if (moved2 > kHair2) seenNormal(candidate.triangle, n);
  const double back = (was.x - candidate.point[0]) * n[0] + (was.y - candidate.point[1]) * n[1] +
                      (was.z - candidate.point[2]) * n[2];
  if (back < -kBehind * std::sqrt(moved2)) {
    const QvNearestPoint origin = nearestTo(was, QvConformJob::kNoPointDistance2);
    if (origin.triangle >= 0) {
      float side[3];
      seenNormal(origin.triangle, side);
      auto facing = [&](int triangle) {
        float m[3];
        seenNormal(triangle, m);
        return m[0] * side[0] + m[1] * side[1] + m[2] * side[2] >= 0.0f;
      };
      // A side of no length faces every way and never comes here.
      if (!facing(candidate.triangle)) {
        // The stroke took the vertex through a thin part: look again from
        // the level of the surface where it was, and failing that stay
        // there. The origin's point bounds that search.
        const double len2 = side[0] * side[0] + side[1] * side[1] + side[2] * side[2];
        const double rise =
            ((placed.x - origin.point[0]) * side[0] + (placed.y - origin.point[1]) * side[1] +
             (placed.z - origin.point[2]) * side[2]) /
            len2;
        const QvVertex level(static_cast<float>(placed.x - rise * side[0]),
                             static_cast<float>(placed.y - rise * side[1]),
                             static_cast<float>(placed.z - rise * side[2]));
        candidate = nearestTo(level, distance2(level, origin.point));
        if (candidate.triangle < 0 || !facing(candidate.triangle)) candidate = origin;
      }
    }
  }
  // A second wall seen only slantwise through a slot is seen there, not
  // under the wall beside the slot: a point of it that a ray straight out
  // along its seen normal finds a wall over (one seen from the far side)
  // goes up onto that wall, what the user sees there. Only a point seen
  // from one side has a way out.
  if (reference.exposure) {
    const int sides = reference.exposure->Sides(candidate.triangle);
    float up[3];
    if ((sides == QvSurfaceExposure::kFront || sides == QvSurfaceExposure::kBack) &&
        reference.exposure->OutwardNormal(candidate.triangle, up)) {
      constexpr float kLift = 1e-5f;
      const float from[3] = {static_cast<float>(candidate.point[0]) + kLift * up[0],
                             static_cast<float>(candidate.point[1]) + kLift * up[1],
                             static_cast<float>(candidate.point[2]) + kLift * up[2]};
      // Within a couple of facets: farther out the ray has crossed a hollow
      // (into another part through its hole), not a gap under a wall.
      float c[9];
      reference.octree->GetTriangleCorners(candidate.triangle, c);
      float longest2 = 0.0f;
      for (int e = 0; e < 3; ++e) {
        const float* a = c + 3 * e;
        const float* b = c + 3 * ((e + 1) % 3);
        const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
        longest2 = std::max(longest2, dx * dx + dy * dy + dz * dz);
      }
      QvRaySettings ahead = reference.settings;
      ahead.rayMode = RAYMODE_AHEAD;
      ahead.cull = 0;
      ahead.maxDistance = 2.0f * std::sqrt(longest2);
      QvOctreeHit over;
      float overUp[3];
      if (reference.octree->RayCastHit(ahead, from, up, &over) && over.hit &&
          reference.exposure->OutwardNormal(over.triangle, overUp) &&
          overUp[0] * up[0] + overUp[1] * up[1] + overUp[2] * up[2] > 0.0f) {
        for (int k = 0; k < 3; ++k) candidate.point[k] = over.point[k];
        candidate.triangle = over.triangle;
      }
    }
  }
  out = QvVertex(static_cast<float>(candidate.point[0]), static_cast<float>(candidate.point[1]),
                 static_cast<float>(candidate.point[2]));
  return true;
}

}  // namespace

QvVertex Brush::VertexNormal(int vertex) const {
  const QvVertex& v = m_view->m_vertices[vertex];
  QvVertex n;
  int count = 0;
  for (int f : v.faces) {
    if (f < 0 || f >= m_view->m_numFaces) continue;
    const float* fn = m_view->m_faces[f].normal;
    n.x += fn[0], n.y += fn[1], n.z += fn[2];
    ++count;
  }
  if (count == 0) return QvVertex(1.0f, 0.0f, 0.0f);
  const float c = static_cast<float>(count);
  return QvVertex(n.x / c, n.y / c, n.z / c);
}

QvVertex Brush::NeighbourCentre(int vertex) const {
  const QvView& s = *m_view;
  const QvVertex& v = s.m_vertices[vertex];
  QvVertex c;
  int count = 0;
  for (int e : v.edges) {
    if (e < 0 || e >= s.m_numEdges) continue;
    const int other = s.EdgeOtherVertex(vertex, e);
    if (other < 0 || other >= s.m_numVertices) continue;
    const QvVertex& o = s.m_vertices[other];
    c.x += o.x, c.y += o.y, c.z += o.z;
    ++count;
  }
  if (count == 0) return QvVertex(v.x, v.y, v.z);
  const float k = static_cast<float>(count);
  return QvVertex(c.x / k, c.y / k, c.z / k);
}

void Brush::GatherAffected() {
  if (!m_view) return;
  QvView& s = *m_view;
  const int n = s.m_numVertices;
  // A hair wider than the outer radius: the exact test below decides.
  const float outer = std::sqrt(std::max(m_outer2, 0.0f)) * 1.0001f + 1e-7f;
  std::vector<int> candidates;
  // One pass against a hit point; the scene's index gives the vertices near
  // it in index order, taken as a scan of every vertex would take them.
  auto pass = [&](const QvVertex& centre, int mirrored) {
    s.SpatialIndex().VerticesInSphere(centre, outer, candidates, true);
    for (int i : candidates) {
      const QvVertex& v = s.m_vertices[i];
      if (m_useSelection && !v.selected && (mirrored || m_mode != 7)) continue;
      const float d2 = QvVertex::Distance2(v, centre);
      if (!(d2 < m_outer2)) continue;
      const float weight = d2 < m_inner2 ? 1.0f : 1.0f - (d2 - m_inner2) / (m_outer2 - m_inner2);
      if (m_keepBorder && s.IsBorderVertex(i)) continue;
      BrushWeight w;
      w.vertex = i;
      w.weight = weight;
      w.mirrored = mirrored;
      m_affected.push_back(w);
    }
  };
  pass(m_hit, 0);
  if (s.m_symmetryOn && n != 0) pass(m_mirrorHit, 1);
}

bool Brush::CastReference(const QvVertex& from, const QvVertex& direction, QvVertex& hit) const {
  QvOctree* octree = m_view->m_octree;
  if (!octree || !m_view->m_referenceLoaded) return false;
  const float o[3] = {from.x, from.y, from.z};
  const float d[3] = {direction.x, direction.y, direction.z};
  if (octree->maxDistance <= 1e-12f) octree->maxDistance = 1e7f;
  const ReferenceQuery reference{octree, octree->Settings(), m_view->m_reference,
                                 m_view->Exposure()};
  QvOctreeHit record;
  if (!NearestSeenHit(reference, o, d, &record)) return false;
  hit = QvVertex(record.point[0], record.point[1], record.point[2]);
  return true;
}

// A vertex spanning a hole or a slot stands where the wall would be; along
// its normal, or the eye's ray, it meets the inside of the part, a wall
// behind it seen from outside through the opening, or another part in
// front: farther than the rim it stands beside, and off the rim's surface
// by more than half of that way. It stays where the wall would be. Over
// the wall itself the hit and the nearest point lie on one surface, side by
// side; a dent deeper than it is wide reads as an opening too, and is
// spanned.
bool Brush::ThroughAnOpening(const QvVertex& from, const QvVertex& hit) const {
  constexpr double kHair = 1e-5;
  const double toHit = std::sqrt(QvVertex::Distance2(from, hit));
  // A vertex on the surface already (most of a stroke's, after its first
  // dabs) needs no nearest-point query: no rim is nearer than its hit.
  if (toHit <= kHair || !m_view->Exposure()) return false;
  QvVertex nearest;
  if (QvConformSeen(*m_view, from, &nearest) < 0) return false;
  const double toRim = std::sqrt(QvVertex::Distance2(from, nearest));
  if (toHit <= toRim + kHair) return false;
  return std::fabs(QvOffSeenSurface(hit, nearest)) > 0.5 * toHit;
}

std::vector<QvVertex> Brush::AffectedPositions() const {
  std::vector<QvVertex> positions;
  positions.reserve(m_affected.size());
  for (const BrushWeight& w : m_affected) {
    const QvVertex& v = m_view->m_vertices[w.vertex];
    positions.emplace_back(v.x, v.y, v.z);
  }
  return positions;
}

// Puts the moved vertices back on the reference near where the stroke put
// them, each on the side of the surface it was on. Each entry is found on
// its own from what the stroke left (the queries run on the shared pool);
// the positions are then written in list order.
void Brush::Reproject(QvEditStep& step, const std::vector<QvVertex>& before) {
  QvView* view = m_view;
  const size_t n = m_affected.size();
  if (view->m_octree && view->m_referenceLoaded && n > 0) {
    const ReferenceQuery reference{view->m_octree, view->m_octree->Settings(), view->m_reference,
                                   view->Exposure()};
    std::vector<QvVertex> placed, normals, onSurface(n);
    placed.reserve(n);
    normals.reserve(n);
    for (const BrushWeight& w : m_affected) {
      const QvVertex& v = view->m_vertices[w.vertex];
      placed.emplace_back(v.x, v.y, v.z);
      normals.push_back(VertexNormal(w.vertex));
    }
    std::vector<char> found(n, 0);
    auto work = [&](size_t first, size_t end) {
      for (size_t k = first; k < end; ++k)
        found[k] = BackOnReference(reference, before[k], placed[k], normals[k], onSurface[k]);
    };
    constexpr size_t kPerTask = 64;
    const int tasks = static_cast<int>((n + kPerTask - 1) / kPerTask);
    // A batch whose workers failed is worked through here.
    if (tasks < 2 || !QvThreadPool::Shared().Run(tasks, [&](int t) {
          const size_t first = static_cast<size_t>(t) * kPerTask;
          work(first, std::min(n, first + kPerTask));
        }))
      work(0, n);
    for (size_t k = 0; k < n; ++k) {
      if (!found[k]) continue;
      QvVertex& v = view->m_vertices[m_affected[k].vertex];
      v.x = onSurface[k].x, v.y = onSurface[k].y, v.z = onSurface[k].z;
    }
  }
  for (const BrushWeight& w : m_affected) step.Moved(w.vertex);
}

void Brush::StrokeMove(const QvVertex& delta, const QvVertex& mirrorDelta) {
  QvEditStep step(*m_view);
  const std::vector<QvVertex> before = AffectedPositions();
  for (const BrushWeight& w : m_affected) {
    QvVertex& v = m_view->m_vertices[w.vertex];
    const QvVertex& d = w.mirrored ? mirrorDelta : delta;
    LerpInto(v, QvVertex(v.x + d.x, v.y + d.y, v.z + d.z), m_effStrength * w.weight);
    m_painted = 1;
  }
  Reproject(step, before);
}

void Brush::StrokeRelax() {
  QvEditStep step(*m_view);
  const std::vector<QvVertex> before = AffectedPositions();
  // Every target from the positions before this motion moves anything.
  std::vector<QvVertex> targets;
  targets.reserve(m_affected.size());
  for (const BrushWeight& w : m_affected) targets.push_back(NeighbourCentre(w.vertex));
  for (size_t k = 0; k < m_affected.size(); ++k) {
    const BrushWeight& w = m_affected[k];
    LerpInto(m_view->m_vertices[w.vertex], targets[k], m_effStrength * w.weight);
    m_painted = 1;
  }
  Reproject(step, before);
}

// Moves each entry by l^2 along its direction, l = 0.1 S weight: at full
// strength a step of 0.01 per motion.
void Brush::StrokeAlong(const std::vector<QvVertex>& directions, bool perVertex) {
  QvEditStep step(*m_view);
  for (size_t k = 0; k < m_affected.size(); ++k) {
    const BrushWeight& w = m_affected[k];
    const QvVertex& d = directions[perVertex ? k : 0];
    QvVertex& v = m_view->m_vertices[w.vertex];
    const float l = 0.1f * m_effStrength * w.weight;
    LerpInto(v, QvVertex(v.x + l * d.x, v.y + l * d.y, v.z + l * d.z), l);
    step.Moved(w.vertex);
    m_painted = 1;
  }
}

void Brush::StrokeInflate() {
  const float sign = KeysNow().ctrl ? -1.0f : 1.0f;
  std::vector<QvVertex> normals;
  normals.reserve(m_affected.size());
  for (const BrushWeight& w : m_affected) {
    const QvVertex n = VertexNormal(w.vertex);
    normals.emplace_back(sign * n.x, sign * n.y, sign * n.z);
  }
  StrokeAlong(normals, true);
}

void Brush::StrokeStandard() {
  // Up x right of the view's rotation: the viewing direction into the scene.
  float mv[16];
  m_view->Camera().ModelviewMatrix(mv);
  QvVertex right(mv[0], mv[4], mv[8]), up(mv[1], mv[5], mv[9]);
  auto normalize = [](QvVertex& a) {
    const float len = std::sqrt(QvVertex::Dot(a, a));
    if (len > 0.0f) a.x /= len, a.y /= len, a.z /= len;
  };
  normalize(right);
  normalize(up);
  QvVertex forward(up.y * right.z - up.z * right.y, up.z * right.x - up.x * right.z,
                   up.x * right.y - up.y * right.x);
  normalize(forward);
  // Toward the viewer; Ctrl pushes into the screen.
  const float sign = KeysNow().ctrl ? 1.0f : -1.0f;
  StrokeAlong({QvVertex(sign * forward.x, sign * forward.y, sign * forward.z)}, false);
}

void Brush::StrokeProject(bool alongNormal) {
  QvEditStep step(*m_view);
  QvVertex eye;
  m_view->GetCameraPosition(eye);
  for (const BrushWeight& w : m_affected) {
    QvVertex& v = m_view->m_vertices[w.vertex];
    QvVertex direction = VertexNormal(w.vertex);
    if (!alongNormal) {
      direction = QvVertex(v.x - eye.x, v.y - eye.y, v.z - eye.z);
      const float len = std::sqrt(QvVertex::Dot(direction, direction));
      direction.x /= len, direction.y /= len, direction.z /= len;
    }
    QvVertex hit;
    if (CastReference(v, direction, hit) && !ThroughAnOpening(v, hit)) {
      LerpInto(v, hit, m_effStrength * w.weight);
      step.Moved(w.vertex);
    }
    m_painted = 1;
  }
}

void Brush::StrokeScreenProject() { StrokeProject(false); }

void Brush::StrokeNormalProject() { StrokeProject(true); }

void Brush::StrokeSelect() {
  QvEditStep step(*m_view);
  const int selected = KeysNow().ctrl ? 0 : 1;
  for (const BrushWeight& w : m_affected) {
    m_view->SetVertexSelected(w.vertex, selected);
    m_painted = 1;
  }
  if (!m_affected.empty()) step.Changed(kQvEditSelection);
}
