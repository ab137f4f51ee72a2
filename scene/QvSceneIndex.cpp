#include "scene/QvSceneIndex.h"

#include "geometry/QvGeom.h"

namespace {

// An edge whose box covers more cells than this is searched in full instead.
constexpr int kMaxEdgeCells = 64;

bool Finite(float x, float y, float z) {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

}  // namespace

void QvSceneIndex::VertexMoved(int vertex) {
  Sync();
  m_edgeGrid.built = m_faceGrid.built = false;
  if (!m_vertexGrid.built) return;
  if (vertex < 0 || vertex >= static_cast<int>(m_stale.size())) return;
  if (!m_stale[static_cast<size_t>(vertex)]) {
    m_stale[static_cast<size_t>(vertex)] = 1;
    m_moved.push_back(vertex);
  }
  // Past a point the full list costs more than a new grid.
  if (m_moved.size() > 64 + m_stale.size() / 16) m_vertexGrid.built = false;
}

void QvSceneIndex::FaceCentresMoved() {
  Sync();
  m_faceGrid.built = false;
}

void QvSceneIndex::Invalidate() {
  m_vertexGrid.built = m_edgeGrid.built = m_faceGrid.built = false;
  m_adjacencyBuilt = false;
}

void QvSceneIndex::Sync() {
  const int records = static_cast<int>(m_mesh.m_vertices.size());
  if (m_vertexCount == m_mesh.m_numVertices && m_vertexRecords == records &&
      m_edgeCount == m_mesh.m_numEdges && m_faceCount == m_mesh.m_numFaces &&
      m_revision == m_mesh.m_geometryRevision)
    return;
  Invalidate();
  m_vertexCount = m_mesh.m_numVertices;
  m_vertexRecords = records;
  m_edgeCount = m_mesh.m_numEdges;
  m_faceCount = m_mesh.m_numFaces;
  m_revision = m_mesh.m_geometryRevision;
}

void QvSceneIndex::FitPoints(Grid& grid, const std::vector<double>& points, int count) {
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  for (size_t i = 0; i + 2 < points.size(); i += 3)
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], points[i + a]);
      hi[a] = std::max(hi[a], points[i + a]);
    }
  grid.empty = points.empty();
  grid.built = true;
  if (grid.empty) return;
  grid.cells.Fit(lo, hi, count, 0.0);
  double extent = 0.0;
  for (int a = 0; a < 3; ++a) {
    grid.lo[a] = lo[a];
    grid.hi[a] = hi[a];
    extent = std::max({extent, std::fabs(lo[a]), std::fabs(hi[a])});
  }
  // Rounding of float positions and of edge feet is far below this.
  grid.slack = 1e-5 * extent;
}

bool QvSceneIndex::StartCell(const Grid& grid, const QvVertex& p, int cell[3],
                             double& boxDistance) {
  if (grid.empty || !Finite(p.x, p.y, p.z)) return false;
  const double c[3] = {p.x, p.y, p.z};
  double q[3], d2 = 0.0;
  for (int a = 0; a < 3; ++a) {
    q[a] = std::min(std::max(c[a], grid.lo[a]), grid.hi[a]);
    d2 += (c[a] - q[a]) * (c[a] - q[a]);
  }
  boxDistance = std::sqrt(d2);
  int unused[3];
  return grid.cells.CellRange(q, q, cell, unused);
}

void QvSceneIndex::BuildVertexGrid() {
  const int n = static_cast<int>(m_mesh.m_vertices.size());
  ++m_vertexBuilds;
  m_stale.assign(static_cast<size_t>(n), 0);
  m_moved.clear();
  std::vector<double> points;
  points.reserve(3 * static_cast<size_t>(n));
  for (const QvVertex& v : m_mesh.m_vertices)
    if (Finite(v.x, v.y, v.z)) points.insert(points.end(), {v.x, v.y, v.z});
  // Vertices that are not finite are never nearer than anything: unlisted.
  FitPoints(m_vertexGrid, points, static_cast<int>(points.size() / 3));
  if (m_vertexGrid.empty) return;
  m_vertexGrid.cells.Fill(n, [&](int v, auto emit) {
    const QvVertex& p = m_mesh.m_vertices[static_cast<size_t>(v)];
    if (!Finite(p.x, p.y, p.z)) return;
    const double c[3] = {p.x, p.y, p.z};
    int cell[3], unused[3];
    if (m_vertexGrid.cells.CellRange(c, c, cell, unused))
      emit(m_vertexGrid.cells.Index(cell[0], cell[1], cell[2]));
  });
}

void QvSceneIndex::BuildEdgeGrid() {
  const QvSceneMesh& m = m_mesh;
  const int n = m.m_numEdges;
  const int vertices = std::min(m.m_numVertices, static_cast<int>(m.m_vertices.size()));
  m_looseEdges.clear();
  auto ends = [&](int e, const QvVertex*& a, const QvVertex*& b) {
    const QvEdge& edge = m.m_edges[static_cast<size_t>(e)];
    if (edge.v1 < 0 || edge.v2 < 0 || edge.v1 >= vertices || edge.v2 >= vertices) return false;
    a = &m.m_vertices[static_cast<size_t>(edge.v1)];
    b = &m.m_vertices[static_cast<size_t>(edge.v2)];
    return Finite(a->x, a->y, a->z) && Finite(b->x, b->y, b->z);
  };
  std::vector<double> points;
  points.reserve(6 * static_cast<size_t>(n));
  int listed = 0;
  for (int e = 0; e < n; ++e) {
    const QvVertex *a, *b;
    if (!ends(e, a, b)) continue;
    points.insert(points.end(), {a->x, a->y, a->z, b->x, b->y, b->z});
    ++listed;
  }
  FitPoints(m_edgeGrid, points, listed);
  if (m_edgeGrid.empty) return;
  const double pad = m_edgeGrid.slack;
  // An edge's nearest point to a query lies in its box, so the box's cells
  // list it; edges spanning too many cells wait in the full list.
  auto boxCells = [&](int e, int lo[3], int hi[3]) {
    const QvVertex *a, *b;
    if (!ends(e, a, b)) return false;
    const double p0[3] = {std::min(a->x, b->x) - pad, std::min(a->y, b->y) - pad,
                          std::min(a->z, b->z) - pad};
    const double p1[3] = {std::max(a->x, b->x) + pad, std::max(a->y, b->y) + pad,
                          std::max(a->z, b->z) + pad};
    return m_edgeGrid.cells.CellRange(p0, p1, lo, hi);
  };
  std::vector<char> loose(static_cast<size_t>(n), 0);
  for (int e = 0; e < n; ++e) {
    int lo[3], hi[3];
    if (!boxCells(e, lo, hi)) continue;
    const long cells = long(hi[0] - lo[0] + 1) * long(hi[1] - lo[1] + 1) * long(hi[2] - lo[2] + 1);
    if (cells > kMaxEdgeCells) {
      loose[static_cast<size_t>(e)] = 1;
      m_looseEdges.push_back(e);
    }
  }
  m_edgeGrid.cells.Fill(n, [&](int e, auto emit) {
    int lo[3], hi[3];
    if (loose[static_cast<size_t>(e)] || !boxCells(e, lo, hi)) return;
    for (int k = lo[2]; k <= hi[2]; ++k)
      for (int j = lo[1]; j <= hi[1]; ++j)
        for (int i = lo[0]; i <= hi[0]; ++i) emit(m_edgeGrid.cells.Index(i, j, k));
  });
}

void QvSceneIndex::BuildFaceGrid() {
  const int n = m_mesh.m_numFaces;
  std::vector<double> points;
  points.reserve(3 * static_cast<size_t>(n));
  for (int f = 0; f < n; ++f) {
    const QvFace& face = m_mesh.m_faces[static_cast<size_t>(f)];
    if (Finite(face.cx, face.cy, face.cz)) points.insert(points.end(), {face.cx, face.cy, face.cz});
  }
  FitPoints(m_faceGrid, points, static_cast<int>(points.size() / 3));
  if (m_faceGrid.empty) return;
  m_faceGrid.cells.Fill(n, [&](int f, auto emit) {
    const QvFace& face = m_mesh.m_faces[static_cast<size_t>(f)];
    if (!Finite(face.cx, face.cy, face.cz)) return;
    const double c[3] = {face.cx, face.cy, face.cz};
    int cell[3], unused[3];
    if (m_faceGrid.cells.CellRange(c, c, cell, unused))
      emit(m_faceGrid.cells.Index(cell[0], cell[1], cell[2]));
  });
}

int QvSceneIndex::NearestEdge(const QvVertex& p, float bound, float* distance) {
  Sync();
  if (!m_edgeGrid.built) BuildEdgeGrid();
  const QvSceneMesh& m = m_mesh;
  int best = -1;
  float bestD = bound;
  auto consider = [&](int e) {
    const QvEdge& edge = m.m_edges[static_cast<size_t>(e)];
    if (!edge.visible) return;
    float d = 0.0f;
    if (!QvGeom::PointSegmentDistance(p, m.m_vertices[static_cast<size_t>(edge.v1)],
                                      m.m_vertices[static_cast<size_t>(edge.v2)], &d, nullptr))
      return;
    if (d < bestD || (best != -1 && d == bestD && e < best)) bestD = d, best = e;
  };
  for (int e : m_looseEdges) consider(e);
  SearchRings(m_edgeGrid, p, QvIndexMetric::kDistance, consider, [&] { return bestD; });
  if (best != -1 && distance) *distance = bestD;
  return best;
}

int QvSceneIndex::NearestFace(const QvVertex& p, float bound, QvIndexMetric metric,
                              bool includeHidden) {
  Sync();
  if (!m_faceGrid.built) BuildFaceGrid();
  int best = -1;
  float bestKey = bound;
  auto consider = [&](int f) {
    const QvFace& face = m_mesh.m_faces[static_cast<size_t>(f)];
    if (!face.visible && !includeHidden) return;
    const float key = Key(QvVertex::Distance2(p, QvVertex(face.cx, face.cy, face.cz)), metric);
    if (key < bestKey || (best != -1 && key == bestKey && f < best)) bestKey = key, best = f;
  };
  SearchRings(m_faceGrid, p, metric, consider, [&] { return bestKey; });
  return best;
}

void QvSceneIndex::VerticesInSphere(const QvVertex& c, float r, std::vector<int>& out,
                                    bool includeHidden) {
  out.clear();
  Sync();
  if (!m_vertexGrid.built) BuildVertexGrid();
  if (!(r >= 0.0f)) return;
  const float r2 = r * r;
  auto consider = [&](int v) {
    const QvVertex& q = m_mesh.m_vertices[static_cast<size_t>(v)];
    if ((q.visible || includeHidden) && v < m_mesh.m_numVertices && QvVertex::Distance2(c, q) <= r2)
      out.push_back(v);
  };
  for (int v : m_moved) consider(v);
  SearchRings(
      m_vertexGrid, c, QvIndexMetric::kDistance,
      [&](int v) {
        if (!m_stale[static_cast<size_t>(v)]) consider(v);
      },
      [&] { return r; });
  std::sort(out.begin(), out.end());
}

void QvSceneIndex::VerticesInBox(const float lo[3], const float hi[3], std::vector<int>& out,
                                 bool includeHidden) {
  out.clear();
  // The sphere around the box, then the box itself.
  const QvVertex c((lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f);
  const float r = std::sqrt(QvVertex::Distance2(c, QvVertex(hi[0], hi[1], hi[2])));
  std::vector<int> near;
  VerticesInSphere(c, r * 1.0001f + 1e-6f, near, includeHidden);
  for (int v : near) {
    const QvVertex& q = m_mesh.m_vertices[static_cast<size_t>(v)];
    if (q.x >= lo[0] && q.x <= hi[0] && q.y >= lo[1] && q.y <= hi[1] && q.z >= lo[2] &&
        q.z <= hi[2])
      out.push_back(v);
  }
}

void QvSceneIndex::BuildAdjacency() {
  const int n = m_mesh.m_numVertices;
  auto build = [n](std::vector<int>& start, std::vector<int>& list, int items, auto cornersOf) {
    start.assign(static_cast<size_t>(n) + 1, 0);
    for (int i = 0; i < items; ++i)
      cornersOf(i, [&](int v) { ++start[static_cast<size_t>(v) + 1]; });
    for (int v = 0; v < n; ++v) start[static_cast<size_t>(v) + 1] += start[static_cast<size_t>(v)];
    list.resize(static_cast<size_t>(start[static_cast<size_t>(n)]));
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int i = 0; i < items; ++i)
      cornersOf(i, [&](int v) { list[static_cast<size_t>(fill[static_cast<size_t>(v)]++)] = i; });
  };
  build(m_edgeStart, m_edgeList, m_mesh.m_numEdges, [&](int e, auto emit) {
    const QvEdge& edge = m_mesh.m_edges[static_cast<size_t>(e)];
    if (edge.v1 >= 0 && edge.v1 < n) emit(edge.v1);
    if (edge.v2 >= 0 && edge.v2 < n && edge.v2 != edge.v1) emit(edge.v2);
  });
  build(m_faceStart, m_faceList, m_mesh.m_numFaces, [&](int f, auto emit) {
    const QvFace& face = m_mesh.m_faces[static_cast<size_t>(f)];
    const int corners = std::min(std::max(face.numVerts, 0), 4);
    for (int k = 0; k < corners; ++k) {
      const int v = face.v[k];
      bool repeated = false;
      for (int j = 0; j < k; ++j) repeated = repeated || face.v[j] == v;
      if (v >= 0 && v < n && !repeated) emit(v);
    }
  });
  m_adjacencyBuilt = true;
}

namespace {

void Gather(const std::vector<int>& start, const std::vector<int>& list,
            const std::vector<int>& vertices, std::vector<int>& out) {
  out.clear();
  const int n = static_cast<int>(start.size()) - 1;
  for (int v : vertices) {
    if (v < 0 || v >= n) continue;
    out.insert(out.end(), list.begin() + start[static_cast<size_t>(v)],
               list.begin() + start[static_cast<size_t>(v) + 1]);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace

void QvSceneIndex::EdgesAtVertices(const std::vector<int>& vertices, std::vector<int>& out) {
  Sync();
  if (!m_adjacencyBuilt) BuildAdjacency();
  Gather(m_edgeStart, m_edgeList, vertices, out);
}

void QvSceneIndex::FacesAtVertices(const std::vector<int>& vertices, std::vector<int>& out) {
  Sync();
  if (!m_adjacencyBuilt) BuildAdjacency();
  Gather(m_faceStart, m_faceList, vertices, out);
}
