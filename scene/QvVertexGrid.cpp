#include "scene/QvVertexGrid.h"

#include <algorithm>
#include <cmath>

namespace {
bool Finite(const QvVertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

QvVertexGrid::QvVertexGrid(const QvScene& scene, int queries, bool throughIndex) : m_scene(scene) {
  const int n = scene.m_numVertices;
  m_linear = queries <= kQvScanQueries;
  // Inside a removal batch nothing renumbers and the positions stay as the
  // index has them (removed records are hidden), so a current vertex tree
  // answers as the scan would; it is not rebuilt for the batch's sake.
  QvSceneIndex& index = scene.SpatialIndex();
  m_index = throughIndex && (scene.InRemovalBatch() ? index.VertexTreeCurrent()
                                                    : index.VertexTreeWorthUsing(!m_linear));
  if (m_index) return;
  m_stale.assign(static_cast<size_t>(n), 0);
  if (m_linear) return;
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  int count = 0;
  for (int v = 0; v < n; ++v) {
    const QvVertex& p = scene.m_vertices[v];
    if (!Finite(p)) continue;
    const double c[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], c[a]);
      hi[a] = std::max(hi[a], c[a]);
    }
    ++count;
  }
  if (count == 0) return;
  m_grid.Fit(lo, hi, count, 0.0);
  m_grid.Fill(n, [&](int v, auto emit) {
    const QvVertex& p = scene.m_vertices[v];
    const double c[3] = {p.x, p.y, p.z};
    int cell[3], unused[3];
    if (m_grid.CellRange(c, c, cell, unused)) emit(m_grid.Index(cell[0], cell[1], cell[2]));
  });
}

int QvVertexGrid::NearestUnconnected(int vertex, bool selectedOnly) const {
  if (vertex < 0 || vertex >= m_scene.m_numVertices) return -1;
  const QvScene& s = m_scene;
  return Nearest(s.m_vertices[vertex], kQvVertexSearchBound, [&](int i) {
    return i != vertex && (!selectedOnly || s.m_vertices[i].selected) &&
           s.FindEdge(vertex, i) == -1;
  });
}

void QvVertexGrid::Remove(int vertex) {
  if (m_index) {
    m_gone.push_back(vertex);
    return;
  }
  if (vertex < 0 || vertex >= static_cast<int>(m_stale.size())) return;
  m_stale[vertex] = 1;
  m_moved.erase(std::remove(m_moved.begin(), m_moved.end(), vertex), m_moved.end());
}

void QvVertexGrid::Moved(int vertex) {
  if (m_index) {
    m_scene.SpatialIndex().VertexMoved(vertex);
    return;
  }
  if (vertex < 0 || vertex >= static_cast<int>(m_stale.size())) return;
  m_stale[vertex] = 1;
  if (std::find(m_moved.begin(), m_moved.end(), vertex) == m_moved.end()) m_moved.push_back(vertex);
}
