// Up to this many queries the searches scan instead of building a grid.
constexpr int kQvScanQueries = 4;

// A uniform grid over the scene's vertices for nearest-vertex searches that
// answer exactly as the linear scans of QvNearestVertex.cpp do (squared
// distance strictly below a bound, the lower index on equal distances,
// hidden vertices never), at the cost of the cells near the query instead
// of the whole mesh. Vertices that move or go away after the build are told
// to the grid; moved ones are kept in a short list searched in full.
#pragma once

#include <algorithm>
#include <vector>

#include "scene/QvScene.h"

// The squared distance below which the vertex searches find a vertex.
constexpr float kQvVertexSearchBound = 100000.0f;

class QvVertexGrid {
 public:
  // With no more than a few queries to come, building the grid costs more
  // than it saves: the searches then scan every vertex.
  QvVertexGrid(const QvScene& scene, int queries);
  // The vertex no longer answers.
  void Remove(int vertex);
  // The vertex's position changed.
  void Moved(int vertex);
  // The nearest other vertex not joined to the given one by an edge (and
  // selected, with selectedOnly) within the vertex searches' bound, as
  // NearestUnconnectedVertex and NearestSelectedUnconnectedVertex answer.
  int NearestUnconnected(int vertex, bool selectedOnly) const;
  // accept(i) filters candidates; -1 when none qualifies.
  template <typename Accept>
  int Nearest(const QvVertex& from, float bound, Accept accept) const;

 private:
  bool CellOf(const QvVertex& p, int& i, int& j, int& k) const;
  template <typename Visit>
  void ForRing(int ci, int cj, int ck, int r, Visit visit) const;

  const QvScene& m_scene;
  bool m_linear = false;
  double m_min[3] = {0, 0, 0};
  double m_cell = 1.0;
  int m_n[3] = {0, 0, 0};
  std::vector<int> m_start;   // per cell, into m_items; one more at the end
  std::vector<int> m_items;   // vertex numbers, by cell, ascending within
  std::vector<char> m_stale;  // per vertex: its grid entry no longer holds
  std::vector<int> m_moved;   // moved vertices, searched in full
};

template <typename Visit>
void QvVertexGrid::ForRing(int ci, int cj, int ck, int r, Visit visit) const {
  for (int k = ck - r; k <= ck + r; ++k) {
    if (k < 0 || k >= m_n[2]) continue;
    for (int j = cj - r; j <= cj + r; ++j) {
      if (j < 0 || j >= m_n[1]) continue;
      const bool edgeJK = k == ck - r || k == ck + r || j == cj - r || j == cj + r;
      for (int i = ci - r; i <= ci + r; i += (edgeJK || r == 0) ? 1 : 2 * r) {
        if (i < 0 || i >= m_n[0]) continue;
        visit((k * m_n[1] + j) * m_n[0] + i);
      }
    }
  }
}

template <typename Accept>
int QvVertexGrid::Nearest(const QvVertex& from, float bound, Accept accept) const {
  int best = -1;
  float bestD = bound;
  auto consider = [&](int v) {
    const QvVertex& p = m_scene.m_vertices[v];
    if (!p.visible || !accept(v)) return;
    const float d = QvVertex::Distance2(from, p);
    if (d < bestD || (best != -1 && d == bestD && v < best)) {
      bestD = d;
      best = v;
    }
  };
  if (m_linear) {
    for (int v = 0; v < m_scene.m_numVertices; ++v) consider(v);
    return best;
  }
  for (int v : m_moved) {
    if (v < m_scene.m_numVertices) consider(v);
  }
  int ci, cj, ck;
  if (m_items.empty() || !CellOf(from, ci, cj, ck)) {
    // Outside the grid or not a finite point: every indexed vertex.
    if (from.x == from.x && from.y == from.y && from.z == from.z) {
      for (int v : m_items)
        if (!m_stale[v]) consider(v);
    }
    return best;
  }
  const int maxRing = std::max(m_n[0], std::max(m_n[1], m_n[2]));
  for (int r = 0; r <= maxRing; ++r) {
    if (r >= 1) {
      // Every point of ring r lies at least (r - 1) cells from the query.
      const double reach = static_cast<double>(r - 1) * m_cell;
      if (reach * reach * (1.0 - 1e-6) > static_cast<double>(bestD)) break;
    }
    ForRing(ci, cj, ck, r, [&](int cell) {
      for (int s = m_start[cell]; s < m_start[cell + 1]; ++s) {
        const int v = m_items[s];
        if (!m_stale[v]) consider(v);
      }
    });
  }
  return best;
}
