// The scene's standing spatial index: uniform grids over the vertex
// positions, the edges and the face centres, answering the nearest-element
// and range searches of tools at the cost of the cells near the query
// instead of the whole mesh. Every scene owns one (QvScene::SpatialIndex()).
//
// Answers are exactly those of a scan in index order that replaces the best
// only when strictly nearer: among the elements nearest to the query the
// lowest index wins, and an element counts only when its distance is
// strictly below the bound given. Hidden elements (visible == 0) are skipped
// unless the search says otherwise; the visible and selected flags are read
// at query time, so changing them needs no upkeep.
//
// Upkeep. The grids are rebuilt lazily, at the first query after the scene
// changed: a changed vertex, edge or face count, or a new value of the
// mesh's geometry revision (QvSceneMesh::TouchGeometry), which the scene's
// editing functions, the geometry update, every history step and undo bump.
// A tool that writes vertex positions directly and queries again before its
// edit is recorded (a drag, a brush stroke) says so:
//   VertexMoved(v)  cheap, for a few vertices at a time: v is searched in
//                   full until the next rebuild; the edge and face grids are
//                   rebuilt at their next query;
//   Invalidate()    everything is rebuilt at the next query;
//   FaceCentresMoved()  only the face grid is rebuilt at its next query (the
//                   view recomputes the centres while drawing, after the
//                   vertices moved and were reported).
//
// Queries (p a point; only x, y, z are read):
//   NearestVertex(p, bound, metric, end, accept, includeHidden)
//       the vertex below index `end` nearest to p among those accept(i)
//       takes; metric kSquared compares QvVertex::Distance2, kDistance its
//       float square root (so two squared distances that round to one
//       distance tie); -1 when none is below `bound` (in the metric's unit).
//   NearestEdge(p, bound, &distance)
//       the visible edge whose segment is nearest to p by
//       QvGeom::PointSegmentDistance, counting only edges onto which p
//       projects (ends included); distance := its distance, else unchanged.
//   NearestFace(p, bound, metric, includeHidden)
//       the face whose centre (cx, cy, cz) is nearest to p.
//   VerticesInSphere(c, r, out), VerticesInBox(lo, hi, out)
//       the vertices (visible only unless includeHidden) within distance r
//       of c (Distance2 <= r * r), or inside the box (ends included), in
//       ascending order.
//   EdgesAtVertices(vertices, out), FacesAtVertices(vertices, out)
//       the edges and faces having any of the vertices as an end or corner,
//       ascending, each once.
// The index reads the scene's records through the reference given at
// construction; queries are not thread-safe (they may rebuild).
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "scene/QvCellGrid.h"
#include "scene/QvSceneMesh.h"

enum class QvIndexMetric { kSquared, kDistance };

class QvSceneIndex {
 public:
  explicit QvSceneIndex(const QvSceneMesh& mesh) : m_mesh(mesh) {}
  QvSceneIndex(const QvSceneIndex&) = delete;
  QvSceneIndex& operator=(const QvSceneIndex&) = delete;

  void VertexMoved(int vertex);
  void Invalidate();
  void FaceCentresMoved();

  template <typename Accept>
  int NearestVertex(const QvVertex& p, float bound, QvIndexMetric metric, int end, Accept accept,
                    bool includeHidden = false);
  int NearestVertex(const QvVertex& p, float bound, QvIndexMetric metric) {
    return NearestVertex(p, bound, metric, m_mesh.m_numVertices, [](int) { return true; });
  }
  int NearestEdge(const QvVertex& p, float bound, float* distance);
  int NearestFace(const QvVertex& p, float bound, QvIndexMetric metric, bool includeHidden = false);

  void VerticesInSphere(const QvVertex& c, float r, std::vector<int>& out,
                        bool includeHidden = false);
  void VerticesInBox(const float lo[3], const float hi[3], std::vector<int>& out,
                     bool includeHidden = false);
  void EdgesAtVertices(const std::vector<int>& vertices, std::vector<int>& out);
  void FacesAtVertices(const std::vector<int>& vertices, std::vector<int>& out);

  // How often each grid was built (for tests of the upkeep).
  int VertexBuilds() const { return m_vertexBuilds; }

 private:
  // A grid of points or boxes with the box it was fitted to and the slack
  // its distance bounds allow for rounding.
  struct Grid {
    QvCellGrid cells;
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    double slack = 0.0;
    bool built = false;
    bool empty = true;
  };

  // Drops what no longer agrees with the scene.
  void Sync();
  void BuildVertexGrid();
  void BuildEdgeGrid();
  void BuildFaceGrid();
  void BuildAdjacency();
  static void FitPoints(Grid& grid, const std::vector<double>& points, int count);
  // The cell of the grid nearest to p, and the least distance from p to the
  // fitted box; false when p is not finite or the grid is empty.
  static bool StartCell(const Grid& grid, const QvVertex& p, int cell[3], double& boxDistance);
  // Visits the items of grid's rings around p while the least distance of
  // the next ring, in the metric, could still beat best().
  template <typename Visit, typename Best>
  static void SearchRings(const Grid& grid, const QvVertex& p, QvIndexMetric metric, Visit visit,
                          Best best);
  static float Key(float distance2, QvIndexMetric metric) {
    return metric == QvIndexMetric::kDistance ? std::sqrt(distance2) : distance2;
  }

  const QvSceneMesh& m_mesh;
  // What the grids were built from.
  int m_vertexCount = -1, m_vertexRecords = -1, m_edgeCount = -1, m_faceCount = -1;
  unsigned m_revision = 0;

  Grid m_vertexGrid, m_edgeGrid, m_faceGrid;
  int m_vertexBuilds = 0;
  std::vector<char> m_stale;      // per vertex: its cell no longer holds it
  std::vector<int> m_moved;       // moved since the build, searched in full
  std::vector<int> m_looseEdges;  // edges too long for the grid, searched in full
  // Vertex to edges and faces, built on demand.
  bool m_adjacencyBuilt = false;
  std::vector<int> m_edgeStart, m_edgeList, m_faceStart, m_faceList;
};

template <typename Visit, typename Best>
void QvSceneIndex::SearchRings(const Grid& grid, const QvVertex& p, QvIndexMetric metric,
                               Visit visit, Best best) {
  int cell[3];
  double boxDistance = 0.0;
  if (!StartCell(grid, p, cell, boxDistance)) return;
  // Whatever lies beyond the least distance the metric can still beat is
  // not visited: the whole grid when the query is far outside it.
  auto reachable = [&](double reach) {
    const double d = std::max(reach, boxDistance) - grid.slack;
    if (d <= 0.0) return true;
    const double key = metric == QvIndexMetric::kDistance ? d : d * d;
    return key <= static_cast<double>(best()) * (1.0 + 1e-5);
  };
  if (!reachable(0.0)) return;
  grid.cells.Search(cell, visit, reachable);
}

template <typename Accept>
int QvSceneIndex::NearestVertex(const QvVertex& p, float bound, QvIndexMetric metric, int end,
                                Accept accept, bool includeHidden) {
  Sync();
  if (m_vertexGrid.built == false) BuildVertexGrid();
  end = std::min(end, static_cast<int>(m_mesh.m_vertices.size()));
  int best = -1;
  float bestKey = bound;
  auto consider = [&](int v) {
    if (v >= end) return;
    const QvVertex& q = m_mesh.m_vertices[static_cast<size_t>(v)];
    if (!q.visible && !includeHidden) return;
    const float key = Key(QvVertex::Distance2(p, q), metric);
    if (!(key < bestKey || (best != -1 && key == bestKey && v < best)) || !accept(v)) return;
    bestKey = key;
    best = v;
  };
  for (int v : m_moved) consider(v);
  SearchRings(
      m_vertexGrid, p, metric,
      [&](int v) {
        if (!m_stale[static_cast<size_t>(v)]) consider(v);
      },
      [&] { return bestKey; });
  return best;
}
