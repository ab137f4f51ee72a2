// Scene elements under the pointer, by their projected window positions.
#include <algorithm>

#include "geometry/QvGeom.h"
#include "view/QvView.h"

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

// The candidate below count with the smallest distance; distance(i, d)
// returns false for a candidate that does not take part.
template <typename Distance>
int NearestCandidate(int count, float& bestOut, Distance distance) {
  float best = kNoPick;
  int result = -1;
  for (int i = 0; i < count; ++i) {
    float d = 0.0f;
    if (!distance(i, d)) continue;
    if (d < best) {
      best = d;
      result = i;
    }
  }
  bestOut = best;
  return result;
}

}  // namespace

int QvView::PickVertex(int x, int y, float& sqDist, int includeBackFacing) {
  QvVertex dir;
  PixelRayDirection(x, y, dir);
  if (m_numVertices == 0) return -1;
  ProjectVerticesUnclamped();
  return NearestCandidate(m_numVertices, sqDist, [&](int v, float& d) {
    const QvVertex& p = m_vertices[v];
    if (!p.visible || (!includeBackFacing && FacesAway(p, dir))) return false;
    d = SquaredPixelDistance(p.screenX, p.screenY, x, y);
    return true;
  });
}

int QvView::PickBorderVertex(int x, int y, float& sqDist, int includeBackFacing,
                             std::vector<int> exclude) {
  QvVertex dir;
  PixelRayDirection(x, y, dir);
  if (m_numVertices == 0) return -1;
  ProjectVerticesUnclamped();
  return NearestCandidate(m_numVertices, sqDist, [&](int v, float& d) {
    const QvVertex& p = m_vertices[v];
    if (!p.visible || !IsBorderVertex(v) || p.mark != 0) return false;
    for (int other : exclude) {
      if (other == v || FindEdge(v, other) >= 0) return false;
    }
    if (!includeBackFacing && FacesAway(p, dir)) return false;
    d = SquaredPixelDistance(p.screenX, p.screenY, x, y);
    return true;
  });
}

int QvView::PickFace(int x, int y, float& sqDist, int includeBackFacing) {
  QvVertex dir;
  PixelRayDirection(x, y, dir);
  if (m_numFaces == 0) return -1;
  ProjectFaceCentres();
  return NearestCandidate(m_numFaces, sqDist, [&](int f, float& d) {
    const QvFace& face = m_faces[f];
    if (!face.visible || (!includeBackFacing && FacesAway(face.normal, dir))) return false;
    d = SquaredPixelDistance(face.screenX, face.screenY, x, y);
    return true;
  });
}

int QvView::PickEdge(int x, int y, float& dist, int includeBackFacing) {
  QvVertex dir;
  PixelRayDirection(x, y, dir);
  if (m_numEdges == 0) return -1;
  ProjectVerticesUnclamped();
  return NearestCandidate(m_numEdges, dist, [&](int e, float& d) {
    const QvEdge& edge = m_edges[e];
    if (edge.visible <= 0) return false;
    const QvVertex& a = m_vertices[edge.v1];
    const QvVertex& b = m_vertices[edge.v2];
    if (!includeBackFacing && (FacesAway(a, dir) || FacesAway(b, dir))) return false;
    return PixelSegmentDistance(a, b, x, y, d);
  });
}

int QvView::PickEdgeFiltered(int x, int y, float& dist, QvEdgeFilter filter) {
  QvVertex dir;
  PixelRayDirection(x, y, dir);
  if (m_numEdges == 0) return -1;
  ProjectVerticesUnclamped();
  return NearestCandidate(m_numEdges, dist, [&](int e, float& d) {
    const QvEdge& edge = m_edges[e];
    float onSegment = 0.0f;
    d = PixelSegmentDistance(m_vertices[edge.v1], m_vertices[edge.v2], x, y, onSegment)
            ? onSegment
            : kOffSegment;
    return !filter || filter(this, e, d, x, y);
  });
}
