// A grid over the scene's vertices for nearest-vertex searches that answer
// exactly as the linear scans of QvNearestVertex.cpp do (squared distance
// strictly below a bound, the lower index on equal distances, hidden
// vertices never), at the cost of the cells near the query instead of the
// whole mesh. Vertices that move or go away after the build are told to the
// grid; moved ones are kept in a short list searched in full.
#pragma once

#include <algorithm>
#include <vector>

#include "scene/QvCellGrid.h"
#include "scene/QvScene.h"

// Up to this many queries the searches scan instead of building a grid.
constexpr int kQvScanQueries = 4;
// The squared distance below which the vertex searches find a vertex.
constexpr float kQvVertexSearchBound = 100000.0f;

class QvVertexGrid {
 public:
  // With no more than kQvScanQueries queries to come, building the grid
  // costs more than it saves: the searches then scan every vertex. With
  // throughIndex (for edits that move vertices only through calls that tell
  // the spatial index, Moved included) they go through the scene's spatial
  // index when it is worth using (QvSceneIndex::VertexTreeWorthUsing), or
  // inside a removal batch when its vertex tree is current.
  QvVertexGrid(const QvScene& scene, int queries, bool throughIndex = false);
  // The vertex no longer answers.
  void Remove(int vertex);
  // The vertex's position changed.
  void Moved(int vertex);
  // Hidden vertices answer too (the mirror-partner searches take every vertex).
  void IncludeHidden() { m_hiddenToo = true; }
  // The nearest other vertex not joined to the given one by an edge (and
  // selected, with selectedOnly) within the vertex searches' bound, as
  // NearestUnconnectedVertex and NearestSelectedUnconnectedVertex answer.
  int NearestUnconnected(int vertex, bool selectedOnly) const;
  // accept(i) filters candidates; -1 when none qualifies.
  template <typename Accept>
  int Nearest(const QvVertex& from, float bound, Accept accept) const;

 private:
  const QvScene& m_scene;
  bool m_linear = false;
  bool m_index = false;
  std::vector<int> m_gone;  // removed, when searching through the index
  bool m_hiddenToo = false;
  QvCellGrid m_grid;
  std::vector<char> m_stale;  // per vertex: its grid entry no longer holds
  std::vector<int> m_moved;   // moved vertices, searched in full
};

template <typename Accept>
int QvVertexGrid::Nearest(const QvVertex& from, float bound, Accept accept) const {
  if (m_index) {
    return m_scene.SpatialIndex().NearestVertex(
        from, bound, QvIndexMetric::kSquared, m_scene.m_numVertices,
        [&](int v) {
          return std::find(m_gone.begin(), m_gone.end(), v) == m_gone.end() && accept(v);
        },
        m_hiddenToo);
  }
  int best = -1;
  float bestD = bound;
  auto consider = [&](int v) {
    const QvVertex& p = m_scene.m_vertices[v];
    if (!p.visible && !m_hiddenToo) return;
    // The distance first: most candidates lose on it, and accept() may cost
    // an edge search.
    const float d = QvVertex::Distance2(from, p);
    if (!(d < bestD || (best != -1 && d == bestD && v < best)) || !accept(v)) return;
    bestD = d;
    best = v;
  };
  if (m_linear) {
    for (int v = 0; v < m_scene.m_numVertices; ++v) consider(v);
    return best;
  }
  for (int v : m_moved)
    if (v < m_scene.m_numVertices) consider(v);
  auto listed = [&](int v) {
    if (!m_stale[v]) consider(v);
  };
  const double p[3] = {from.x, from.y, from.z};
  int cell[3], unused[3];
  if (m_grid.Empty() || !m_grid.CellRange(p, p, cell, unused)) {
    // Outside the grid: every listed vertex.
    for (int v : m_grid.Items()) listed(v);
    return best;
  }
  m_grid.Search(cell, listed, [&](double reach) {
    return reach * reach * (1.0 - 1e-6) <= static_cast<double>(bestD);
  });
  return best;
}
