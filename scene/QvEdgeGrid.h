// A uniform grid over the scene's edges for the nearest-edge search of the
// edge grab, answering as a scan of every edge does: the smallest distance
// from a point to a segment onto which it projects inside, strictly below a
// bound, the lower index on equal distances. Each edge is listed in the
// cells its bounding box covers; edges spanning too many cells, and edges
// that change or are added after the build, are kept in a short list
// searched in full.
#pragma once

#include <vector>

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
  bool CellRange(const QvVertex& a, const QvVertex& b, int* lo, int* hi) const;
  bool Distance(const QvVertex& p, int edge, float& d) const;

  const QvScene& m_scene;
  bool m_linear = false;
  double m_min[3] = {0, 0, 0};
  double m_cell = 1.0;
  int m_n[3] = {0, 0, 0};
  std::vector<int> m_start;   // per cell, into m_items; one more at the end
  std::vector<int> m_items;   // edge numbers, by cell, ascending within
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
  if (m_items.empty()) return best;
  int lo[3], hi[3];
  if (!CellRange(point, point, lo, hi)) {
    for (int e : m_items)
      if (e >= static_cast<int>(m_stale.size()) || !m_stale[e]) consider(e);
    return best;
  }
  const int ci = lo[0], cj = lo[1], ck = lo[2];
  const int maxRing = std::max(m_n[0], std::max(m_n[1], m_n[2]));
  for (int r = 0; r <= maxRing; ++r) {
    if (r >= 1) {
      // A segment's nearest point to the query lies in one of its cells,
      // and every cell of ring r is at least r - 1 cells away.
      const double reach = static_cast<double>(r - 1) * m_cell;
      if (reach * (1.0 - 1e-6) > static_cast<double>(bestD)) break;
    }
    for (int k = ck - r; k <= ck + r; ++k) {
      if (k < 0 || k >= m_n[2]) continue;
      for (int j = cj - r; j <= cj + r; ++j) {
        if (j < 0 || j >= m_n[1]) continue;
        const bool rim = k == ck - r || k == ck + r || j == cj - r || j == cj + r;
        for (int i = ci - r; i <= ci + r; i += (rim || r == 0) ? 1 : 2 * r) {
          if (i < 0 || i >= m_n[0]) continue;
          const int cell = (k * m_n[1] + j) * m_n[0] + i;
          for (int s = m_start[cell]; s < m_start[cell + 1]; ++s) {
            const int e = m_items[s];
            if (!m_stale[e]) consider(e);
          }
        }
      }
    }
  }
  return best;
}
