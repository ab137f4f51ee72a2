// A grid over the scene's edges for the nearest-edge search of the edge
// grab, answering as a scan of every edge does: the smallest distance from
// a point to a segment onto which it projects inside, strictly below a
// bound, the lower index on equal distances. Each edge is listed in the
// cells its bounding box covers; edges spanning too many cells, and edges
// that change or are added after the build, are kept in a short list
// searched in full.
#pragma once

#include <vector>

#include "scene/QvCellGrid.h"
#include "scene/QvScene.h"
#include "scene/QvVertexGrid.h"

class QvEdgeGrid {
 public:
  // With no more than kQvScanQueries queries to come the searches scan
  // every edge instead of building the grid.
  QvEdgeGrid(const QvScene& scene, int queries);
  // The edge's ends changed, or it is new.
  void Changed(int edge);
  // The nearest edge to the point among those accept(e) takes; -1 for none.
  template <typename Accept>
  int Nearest(const QvVertex& point, float bound, Accept accept) const;

 private:
  bool Distance(const QvVertex& p, int edge, float& d) const;

  const QvScene& m_scene;
  bool m_linear = false;
  QvCellGrid m_grid;
  std::vector<char> m_stale;  // per edge built: its cells no longer hold it
  std::vector<int> m_loose;   // searched for every query
  mutable std::vector<unsigned> m_seen;
  mutable unsigned m_stamp = 0;
};

template <typename Accept>
int QvEdgeGrid::Nearest(const QvVertex& point, float bound, Accept accept) const {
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
  if (m_linear) {
    for (int e = 0; e < m_scene.m_numEdges; ++e) consider(e);
    return best;
  }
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
