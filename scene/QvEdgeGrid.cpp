/*
 * Prepares the nearest-edge search, choosing once, on construction, between a plain scan, the
 * scene's spatial index and a grid of its own. For the grid, edges with usable ends set the box
 * and cell size and are then listed by cell, or as loose when they span too many. Later edits
 * reach the grid through Changed, which puts the edge on the loose list.
 */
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

QvEdgeGrid::QvEdgeGrid(QvScene& scene, int queries, bool throughIndex) : m_scene(scene) {
  const int n = scene.m_numEdges;
  m_linear = queries <= kQvScanQueries;
  m_index = throughIndex && !scene.InRemovalBatch() &&
            scene.SpatialIndex().VertexTreeWorthUsing(!m_linear);
  if (m_linear || m_index) return;
  m_stale.assign(static_cast<size_t>(n), 0);
  m_seen.assign(static_cast<size_t>(n), 0u);
  // Leaves out edges with a missing or non-finite end; one infinite coordinate would stretch the
  // box without limit.
  auto valid = [&](int e) {
    const QvEdge& edge = scene.m_edges[e];
    return edge.v1 >= 0 && edge.v2 >= 0 && edge.v1 < scene.m_numVertices &&
           edge.v2 < scene.m_numVertices && Finite(scene.m_vertices[edge.v1]) &&
           Finite(scene.m_vertices[edge.v2]);
  };
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  double length = 0.0;
  int count = 0;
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
  // Cells about an edge long, so that most edges cover only a few.
  m_grid.Fit(lo, hi, count, length / count);
  // Fill asks for the cells twice, so a flag per edge, rather than a push inside the callback,
  // puts each loose edge in m_loose once.
  std::vector<char> loose(static_cast<size_t>(n), 0);
  m_grid.Fill(n, [&](int e, auto emit) {
    if (!valid(e)) return;
    const QvVertex& a = scene.m_vertices[scene.m_edges[e].v1];
    const QvVertex& b = scene.m_vertices[scene.m_edges[e].v2];
    const double ca[3] = {a.x, a.y, a.z}, cb[3] = {b.x, b.y, b.z};
    int l[3], h[3];
    if (!m_grid.CellRange(ca, cb, l, h)) return;
    // A box of 4 by 4 by 4 cells makes 64 and is still listed; 5 by 4 by 4 makes 80 and goes
    // loose.
    const long span = static_cast<long>(h[0] - l[0] + 1) * (h[1] - l[1] + 1) * (h[2] - l[2] + 1);
    if (span > kMaxCellsPerEdge) {
      loose[e] = 1;
      return;
    }
    for (int k = l[2]; k <= h[2]; ++k)
      for (int j = l[1]; j <= h[1]; ++j)
        for (int i = l[0]; i <= h[0]; ++i) emit(m_grid.Index(i, j, k));
  });
  for (int e = 0; e < n; ++e)
    if (loose[e]) m_loose.push_back(e);
}

bool QvEdgeGrid::Distance(const QvVertex& p, int edge, float& d) const {
  const QvEdge& e = m_scene.m_edges[edge];
  // Checked on each call, as the scene's counts and the edge's ends may have changed since the
  // build.
  if (e.v1 < 0 || e.v2 < 0 || e.v1 >= m_scene.m_numVertices || e.v2 >= m_scene.m_numVertices)
    return false;
  return QvGeom::PointSegmentDistance(p, m_scene.m_vertices[e.v1], m_scene.m_vertices[e.v2], &d,
                                      nullptr) != 0;
}

void QvEdgeGrid::Changed(int edge) {
  if (edge < 0 || m_linear || m_index) return;
  // An edge added after the build lies past the end of m_stale and is in no cell; an older one
  // needs the flag so that its outdated cell entries are passed over.
  if (edge < static_cast<int>(m_stale.size())) m_stale[edge] = 1;
  if (std::find(m_loose.begin(), m_loose.end(), edge) == m_loose.end()) m_loose.push_back(edge);
}
