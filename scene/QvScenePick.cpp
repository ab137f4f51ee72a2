// Scene elements under the pointer, by their projected window positions.
#include <algorithm>

#include "geometry/QvGeom.h"
#include "scene/QvScene.h"

namespace {

// Larger than any squared pixel distance on a real screen.
const float kNoPick = 1000000.0f;
// What an edge whose perpendicular foot misses it offers a filter.
const float kOffSegment = 1000.0f;

bool FacesAway(const float* normal, const QvVertex& dir) {
  return normal[0] * dir.x + normal[1] * dir.y + normal[2] * dir.z > 0.0f;
}

bool FacesAway(const QvVertex& v, const QvVertex& dir) {
  return v.nx * dir.x + v.ny * dir.y + v.nz * dir.z > 0.0f;
}

float SquaredPixelDistance(float sx, float sy, int x, int y) {
  const float dx = sx - static_cast<float>(x), dy = sy - static_cast<float>(y);
  return dx * dx + dy * dy;
}

// Pixel distance from (x, y) to the segment between two projected vertices,
// their positions taken to whole pixels; false when the perpendicular foot
// lies off the segment (or the ends share a pixel).
bool PixelSegmentDistance(const QvVertex& a, const QvVertex& b, int x, int y, float& dist) {
  const QvVertex pa(static_cast<float>(static_cast<int>(a.screenX)),
                    static_cast<float>(static_cast<int>(a.screenY)), 0.0f);
  const QvVertex pb(static_cast<float>(static_cast<int>(b.screenX)),
                    static_cast<float>(static_cast<int>(b.screenY)), 0.0f);
  const QvVertex p(static_cast<float>(x), static_cast<float>(y), 0.0f);
  return QvGeom::PointSegmentDistance(p, pa, pb, &dist, nullptr) != 0;
}

}  // namespace

int QvScene::PickVertex(int x, int y, float& sqDist, int includeBackFacing) {
  QvVertex dir;
  PixelRayDirection(x, y, dir);
  if (m_numVertices == 0) return -1;
  ProjectVerticesUnclamped();
  float best = kNoPick;
  int result = -1;
  for (int v = 0; v < m_numVertices; ++v) {
    const QvVertex& p = m_vertices[v];
    if (!p.visible) continue;
    if (!includeBackFacing && FacesAway(p, dir)) continue;
    const float d = SquaredPixelDistance(p.screenX, p.screenY, x, y);
    if (d < best) {
      best = d;
      result = v;
    }
  }
  sqDist = best;
  return result;
}

int QvScene::PickBorderVertex(int x, int y, float& sqDist, int includeBackFacing,
                              std::vector<int> exclude) {
  QvVertex dir;
  PixelRayDirection(x, y, dir);
  if (m_numVertices == 0) return -1;
  ProjectVerticesUnclamped();
  float best = kNoPick;
  int result = -1;
  for (int v = 0; v < m_numVertices; ++v) {
    const QvVertex& p = m_vertices[v];
    if (!p.visible || !IsBorderVertex(v) || p.mark != 0) continue;
    bool excluded = false;
    for (int other : exclude) {
      if (other == v || FindEdge(v, other) >= 0) {
        excluded = true;
        break;
      }
    }
    if (excluded) continue;
    if (!includeBackFacing && FacesAway(p, dir)) continue;
    const float d = SquaredPixelDistance(p.screenX, p.screenY, x, y);
    if (d < best) {
      best = d;
      result = v;
    }
  }
  sqDist = best;
  return result;
}

int QvScene::PickFace(int x, int y, float& sqDist, int includeBackFacing) {
  QvVertex dir;
  PixelRayDirection(x, y, dir);
  if (m_numFaces == 0) return -1;
  ProjectFaceCentres();
  float best = kNoPick;
  int result = -1;
  for (int f = 0; f < m_numFaces; ++f) {
    const QvFace& face = m_faces[f];
    if (!face.visible) continue;
    if (!includeBackFacing && FacesAway(face.normal, dir)) continue;
    const float d = SquaredPixelDistance(face.screenX, face.screenY, x, y);
    if (d < best) {
      best = d;
      result = f;
    }
  }
  sqDist = best;
  return result;
}

int QvScene::PickEdge(int x, int y, float& dist, int includeBackFacing) {
  QvVertex dir;
  PixelRayDirection(x, y, dir);
  if (m_numEdges == 0) return -1;
  ProjectVerticesUnclamped();
  float best = kNoPick;
  int result = -1;
  for (int e = 0; e < m_numEdges; ++e) {
    const QvEdge& edge = m_edges[e];
    if (edge.visible <= 0) continue;
    const QvVertex& a = m_vertices[edge.v1];
    const QvVertex& b = m_vertices[edge.v2];
    if (!includeBackFacing && (FacesAway(a, dir) || FacesAway(b, dir))) continue;
    float d = 0.0f;
    if (!PixelSegmentDistance(a, b, x, y, d)) continue;
    if (d < best) {
      best = d;
      result = e;
    }
  }
  dist = best;
  return result;
}

int QvScene::PickEdgeFiltered(int x, int y, float& dist, QvEdgeFilter filter) {
  QvVertex dir;
  PixelRayDirection(x, y, dir);
  if (m_numEdges == 0) return -1;
  ProjectVerticesUnclamped();
  float best = kNoPick;
  int result = -1;
  for (int e = 0; e < m_numEdges; ++e) {
    const QvEdge& edge = m_edges[e];
    float d = kOffSegment;
    float onSegment = 0.0f;
    if (PixelSegmentDistance(m_vertices[edge.v1], m_vertices[edge.v2], x, y, onSegment))
      d = onSegment;
    if (filter && !filter(this, e, d, x, y)) continue;
    if (d < best) {
      best = d;
      result = e;
    }
  }
  dist = best;
  return result;
}
