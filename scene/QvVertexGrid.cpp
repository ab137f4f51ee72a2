#include "scene/QvVertexGrid.h"

#include <algorithm>
#include <cmath>

namespace {
bool Finite(const QvVertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

QvVertexGrid::QvVertexGrid(const QvScene& scene, int queries) : m_scene(scene) {
  const int n = scene.m_numVertices;
  m_stale.assign(static_cast<size_t>(n), 0);
  m_linear = queries <= kQvScanQueries;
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
  double ext[3];
  for (int a = 0; a < 3; ++a) ext[a] = hi[a] - lo[a];
  std::sort(ext, ext + 3);
  // About a few vertices per occupied cell, whether they fill a volume, a
  // sheet or a line.
  const double per = 4.0 / count;
  double cell = std::max(
      {std::cbrt(ext[0] * ext[1] * ext[2] * per), std::sqrt(ext[1] * ext[2] * per), ext[2] * per});
  if (!(cell > 0.0) || !std::isfinite(cell)) cell = 1.0;
  for (;;) {
    double cells = 1.0;
    for (int a = 0; a < 3; ++a) cells *= std::floor((hi[a] - lo[a]) / cell) + 1.0;
    if (cells <= 4.0 * count + 64.0) break;
    cell *= 1.5;
  }
  m_cell = cell;
  for (int a = 0; a < 3; ++a) {
    m_min[a] = lo[a];
    m_n[a] = static_cast<int>(std::floor((hi[a] - lo[a]) / cell)) + 1;
  }
  const size_t cells = static_cast<size_t>(m_n[0]) * m_n[1] * m_n[2];
  m_start.assign(cells + 1, 0);
  std::vector<int> cellOf(static_cast<size_t>(n), -1);
  for (int v = 0; v < n; ++v) {
    int i, j, k;
    if (!Finite(scene.m_vertices[v]) || !CellOf(scene.m_vertices[v], i, j, k)) continue;
    cellOf[v] = (k * m_n[1] + j) * m_n[0] + i;
    ++m_start[cellOf[v] + 1];
  }
  for (size_t c = 0; c < cells; ++c) m_start[c + 1] += m_start[c];
  m_items.resize(static_cast<size_t>(m_start[cells]));
  std::vector<int> fill(m_start.begin(), m_start.end() - 1);
  for (int v = 0; v < n; ++v) {
    if (cellOf[v] >= 0) m_items[fill[cellOf[v]]++] = v;
  }
}

bool QvVertexGrid::CellOf(const QvVertex& p, int& i, int& j, int& k) const {
  if (!Finite(p)) return false;
  const double c[3] = {p.x, p.y, p.z};
  int out[3];
  for (int a = 0; a < 3; ++a) {
    const double t = std::floor((c[a] - m_min[a]) / m_cell);
    if (t < 0.0 || t >= m_n[a]) return false;
    out[a] = static_cast<int>(t);
  }
  i = out[0];
  j = out[1];
  k = out[2];
  return true;
}

void QvVertexGrid::Remove(int vertex) {
  if (vertex < 0 || vertex >= static_cast<int>(m_stale.size())) return;
  m_stale[vertex] = 1;
  m_moved.erase(std::remove(m_moved.begin(), m_moved.end(), vertex), m_moved.end());
}

void QvVertexGrid::Moved(int vertex) {
  if (vertex < 0 || vertex >= static_cast<int>(m_stale.size())) return;
  m_stale[vertex] = 1;
  if (std::find(m_moved.begin(), m_moved.end(), vertex) == m_moved.end()) m_moved.push_back(vertex);
}

int QvVertexGrid::NearestUnconnected(int vertex, bool selectedOnly) const {
  if (vertex < 0 || vertex >= m_scene.m_numVertices) return -1;
  const QvScene& s = m_scene;
  return Nearest(s.m_vertices[vertex], kQvVertexSearchBound, [&](int i) {
    return i != vertex && (!selectedOnly || s.m_vertices[i].selected) &&
           s.FindEdge(vertex, i) == -1;
  });
}
