#include "scene/QvEdgeGrid.h"

#include <algorithm>
#include <cmath>

#include "geometry/QvGeom.h"

namespace {
constexpr int kMaxCellsPerEdge = 64;

bool Finite(const QvVertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

QvEdgeGrid::QvEdgeGrid(const QvScene& scene, int queries) : m_scene(scene) {
  const int n = scene.m_numEdges;
  m_stale.assign(static_cast<size_t>(n), 0);
  m_seen.assign(static_cast<size_t>(n), 0u);
  m_linear = queries <= kQvScanQueries;
  if (m_linear) return;
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  double length = 0.0;
  int count = 0;
  auto valid = [&](int e) {
    const QvEdge& edge = scene.m_edges[e];
    return edge.v1 >= 0 && edge.v2 >= 0 && edge.v1 < scene.m_numVertices &&
           edge.v2 < scene.m_numVertices && Finite(scene.m_vertices[edge.v1]) &&
           Finite(scene.m_vertices[edge.v2]);
  };
  for (int e = 0; e < n; ++e) {
    if (!valid(e)) continue;
    const QvVertex& a = scene.m_vertices[scene.m_edges[e].v1];
    const QvVertex& b = scene.m_vertices[scene.m_edges[e].v2];
    for (const QvVertex* p : {&a, &b}) {
      const double c[3] = {p->x, p->y, p->z};
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], c[k]);
        hi[k] = std::max(hi[k], c[k]);
      }
    }
    length += std::sqrt(static_cast<double>(QvVertex::Distance2(a, b)));
    ++count;
  }
  if (count == 0) return;
  double ext[3];
  for (int k = 0; k < 3; ++k) ext[k] = hi[k] - lo[k];
  std::sort(ext, ext + 3);
  const double per = 4.0 / count;
  double cell = std::max({length / count, std::cbrt(ext[0] * ext[1] * ext[2] * per),
                          std::sqrt(ext[1] * ext[2] * per), ext[2] * per});
  if (!(cell > 0.0) || !std::isfinite(cell)) cell = 1.0;
  for (;;) {
    double cells = 1.0;
    for (int k = 0; k < 3; ++k) cells *= std::floor((hi[k] - lo[k]) / cell) + 1.0;
    if (cells <= 4.0 * count + 64.0) break;
    cell *= 1.5;
  }
  m_cell = cell;
  for (int k = 0; k < 3; ++k) {
    m_min[k] = lo[k];
    m_n[k] = static_cast<int>(std::floor((hi[k] - lo[k]) / cell)) + 1;
  }
  const size_t cells = static_cast<size_t>(m_n[0]) * m_n[1] * m_n[2];
  m_start.assign(cells + 1, 0);
  // Two passes over the edges: count per cell, then fill, so each cell
  // lists its edges in ascending order.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<int> fill;
    if (pass == 1) {
      for (size_t c = 0; c < cells; ++c) m_start[c + 1] += m_start[c];
      m_items.resize(static_cast<size_t>(m_start[cells]));
      fill.assign(m_start.begin(), m_start.end() - 1);
    }
    for (int e = 0; e < n; ++e) {
      if (!valid(e)) continue;
      int a[3], b[3];
      CellRange(scene.m_vertices[scene.m_edges[e].v1], scene.m_vertices[scene.m_edges[e].v2], a, b);
      const long span = static_cast<long>(b[0] - a[0] + 1) * (b[1] - a[1] + 1) * (b[2] - a[2] + 1);
      if (span > kMaxCellsPerEdge) {
        if (pass == 0) m_loose.push_back(e);
        continue;
      }
      for (int k = a[2]; k <= b[2]; ++k)
        for (int j = a[1]; j <= b[1]; ++j)
          for (int i = a[0]; i <= b[0]; ++i) {
            const int c = (k * m_n[1] + j) * m_n[0] + i;
            if (pass == 0)
              ++m_start[c + 1];
            else
              m_items[fill[c]++] = e;
          }
    }
  }
}

// The cells covered by the box of a and b, clamped to the grid; false when
// the box lies wholly outside it or is not finite.
bool QvEdgeGrid::CellRange(const QvVertex& a, const QvVertex& b, int* lo, int* hi) const {
  if (!Finite(a) || !Finite(b)) return false;
  const double ca[3] = {a.x, a.y, a.z}, cb[3] = {b.x, b.y, b.z};
  for (int k = 0; k < 3; ++k) {
    const double l = std::floor((std::min(ca[k], cb[k]) - m_min[k]) / m_cell);
    const double h = std::floor((std::max(ca[k], cb[k]) - m_min[k]) / m_cell);
    if (h < 0.0 || l >= m_n[k]) return false;
    lo[k] = static_cast<int>(std::max(0.0, l));
    hi[k] = static_cast<int>(std::min<double>(m_n[k] - 1, h));
  }
  return true;
}

bool QvEdgeGrid::Distance(const QvVertex& p, int edge, float& d) const {
  const QvEdge& e = m_scene.m_edges[edge];
  if (e.v1 < 0 || e.v2 < 0 || e.v1 >= m_scene.m_numVertices || e.v2 >= m_scene.m_numVertices)
    return false;
  return QvGeom::PointSegmentDistance(p, m_scene.m_vertices[e.v1], m_scene.m_vertices[e.v2], &d,
                                      nullptr) != 0;
}

void QvEdgeGrid::Changed(int edge) {
  if (edge < 0) return;
  if (edge < static_cast<int>(m_stale.size())) m_stale[edge] = 1;
  if (std::find(m_loose.begin(), m_loose.end(), edge) == m_loose.end()) m_loose.push_back(edge);
}
