// A grid over the scene's edges for the nearest-edge search of the edge
// grab, answering as a scan of every edge does: the smallest distance from
// a point to a segment onto which it projects inside, strictly below a
// bound, the lower index on equal distances. Each edge is listed in the
// cells its bounding box covers; edges spanning too many cells, and edges
// that change or are added after the build, are kept in a short list
// searched in full.
//
// Through the scene's spatial index instead (when asked, and when the index
// is worth using): an edge nearer than d to the point has an end within d
// plus half the longest edge's length of it, so the edges at the vertices
// the index finds that near (and at the vertices it lists as moved) are
// every candidate. No grid is built, and edges made or re-joined through
// the scene's calls need no telling.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "scene/QvCellGrid.h"
#include "scene/QvScene.h"
#include "scene/QvVertexGrid.h"

class QvEdgeGrid {
 public:
  // With no more than kQvScanQueries queries to come the searches scan
  // every edge instead of building the grid. With throughIndex (for edits
  // that move vertices only through calls that tell the spatial index, and
  // change edges only through the scene's calls, outside a removal batch)
  // they go through the scene's spatial index when it is worth using.
  QvEdgeGrid(QvScene& scene, int queries, bool throughIndex = false);
  // The edge's ends changed, or it is new.
  void Changed(int edge);
  // The nearest edge to the point among those accept(e) takes; -1 for none.
  template <typename Accept>
  int Nearest(const QvVertex& point, float bound, Accept accept) const;

 private:
  bool Distance(const QvVertex& p, int edge, float& d) const;
  template <typename Accept>
  int Scan(const QvVertex& point, float bound, Accept accept) const;
  template <typename Accept>
  int ThroughIndex(const QvVertex& point, float bound, Accept accept) const;

  QvScene& m_scene;
  bool m_linear = false;
  bool m_index = false;
  mutable std::vector<int> m_near;
  QvCellGrid m_grid;
  std::vector<char> m_stale;  // per edge built: its cells no longer hold it
  std::vector<int> m_loose;   // searched for every query
  mutable std::vector<unsigned> m_seen;
  mutable unsigned m_stamp = 0;
};

// The smallest distance strictly below the bound, the lower index on equal
// distances, in index order.
template <typename Accept>
int QvEdgeGrid::Scan(const QvVertex& point, float bound, Accept accept) const {
  int best = -1;
  float bestD = bound;
  for (int e = 0; e < m_scene.m_numEdges; ++e) {
    float d = 0.0f;
    if (accept(e) && Distance(point, e, d) && d < bestD) {
      bestD = d;
      best = e;
    }
  }
  return best;
}

template <typename Accept>
int QvEdgeGrid::ThroughIndex(const QvVertex& p, float bound, Accept accept) const {
  QvSceneIndex& index = m_scene.SpatialIndex();
  const float longest = index.EdgeLengthBound();
  if (!std::isfinite(longest) || !std::isfinite(p.x) || !std::isfinite(p.y) ||
      !std::isfinite(p.z) || !(bound < 1e30f))
    return Scan(p, bound, accept);
  int best = -1;
  float bestD = bound;
  // Edges met twice (from both ends, or in a wider ring) answer alike.
  auto consider = [&](int e) {
    if (e < 0 || e >= m_scene.m_numEdges || !accept(e)) return;
    float d = 0.0f;
    if (!Distance(p, e, d)) return;
    if (d < bestD || (best != -1 && d == bestD && e < best)) {
      bestD = d;
      best = e;
    }
  };
  for (int v : index.MovedVertices())
    for (int e : m_scene.EdgesAtVertex(v)) consider(e);
  const double scale = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  // Rings of vertices around the point, wider until the nearest edge found
  // is nearer than any edge without an end in the ring could be (with room
  // for rounding in the foot and the distances).
  double reach = 1.5 * longest;
  for (;;) {
    index.VerticesInSphere(p, static_cast<float>(reach), m_near, true);
    // Most of the mesh in reach: the scan costs less.
    if (m_near.size() > static_cast<size_t>(m_scene.m_numVertices / 8) + 64)
      return Scan(p, bound, accept);
    for (int v : m_near)
      for (int e : m_scene.EdgesAtVertex(v)) consider(e);
    const double d = static_cast<double>(bestD) + 0.5 * longest;
    const double needed = d * (1.0 + 1e-4) + (scale + d) * 1e-5;
    if (needed <= reach) return best;
    reach = std::min(needed, std::max(4.0 * reach, needed * 1e-3));
  }
}

template <typename Accept>
int QvEdgeGrid::Nearest(const QvVertex& point, float bound, Accept accept) const {
  if (m_index) return ThroughIndex(point, bound, accept);
  if (m_linear) return Scan(point, bound, accept);
  int best = -1;
  float bestD = bound;
  if (++m_stamp == 0) {
    std::fill(m_seen.begin(), m_seen.end(), 0u);
    m_stamp = 1;
  }
  if (static_cast<int>(m_seen.size()) < m_scene.m_numEdges) m_seen.resize(m_scene.m_numEdges, 0u);
  // An edge listed in several cells is measured once.
  auto consider = [&](int e) {
    if (e >= m_scene.m_numEdges || m_seen[e] == m_stamp) return;
    m_seen[e] = m_stamp;
    if (!accept(e)) return;
    float d = 0.0f;
    if (!Distance(point, e, d)) return;
    if (d < bestD || (best != -1 && d == bestD && e < best)) {
      bestD = d;
      best = e;
    }
  };
  for (int e : m_loose) consider(e);
  auto listed = [&](int e) {
    if (!m_stale[e]) consider(e);
  };
  const double p[3] = {point.x, point.y, point.z};
  int cell[3], unused[3];
  if (m_grid.Empty() || !m_grid.CellRange(p, p, cell, unused)) {
    for (int e : m_grid.Items()) listed(e);
    return best;
  }
  // A segment's nearest point to the query lies in one of its cells.
  m_grid.Search(cell, listed,
                [&](double reach) { return reach * (1.0 - 1e-6) <= static_cast<double>(bestD); });
  return best;
}
