// Draw's evaluation: the temporary mirrored strokes, the order of the
// creating stages, and the welding of the new vertices among themselves and
// onto the vertices that were there before.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "scene/QvEditStep.h"
#include "tools/Draw.h"
#include "view/QvView.h"

namespace {

// A uniform grid of vertex indices for the welding passes, so that each
// search looks at the neighbouring cells instead of the whole vertex list.
class VertexGrid {
 public:
  explicit VertexGrid(float cell) : m_cell(cell > 1e-6f ? cell : 1e-6f) {}

  void Add(const QvVertex& v, int index) {
    m_cells[Key(Cell(v.x), Cell(v.y), Cell(v.z))].push_back(index);
  }

  // The nearest listed vertex that `accept` allows, within `limit` (the
  // distance computed in single precision, equality included); of equal
  // distances the lower index. -1 for none.
  template <class Accept>
  int Nearest(const std::vector<QvVertex>& vertices, const QvVertex& p, float limit,
              Accept accept) const {
    int best = -1;
    float bestD2 = 0.0f;
    const int64_t cx = Cell(p.x), cy = Cell(p.y), cz = Cell(p.z);
    const int64_t reach = static_cast<int64_t>(std::ceil(limit / m_cell));
    for (int64_t x = cx - reach; x <= cx + reach; ++x)
      for (int64_t y = cy - reach; y <= cy + reach; ++y)
        for (int64_t z = cz - reach; z <= cz + reach; ++z) {
          auto it = m_cells.find(Key(x, y, z));
          if (it == m_cells.end()) continue;
          for (int i : it->second) {
            if (!accept(i)) continue;
            const float d2 = QvVertex::Distance2(p, vertices[i]);
            if (best < 0 || d2 < bestD2 || (d2 == bestD2 && i < best)) best = i, bestD2 = d2;
          }
        }
    return best >= 0 && std::sqrt(bestD2) <= limit ? best : -1;
  }

 private:
  int64_t Cell(float c) const { return static_cast<int64_t>(std::floor(c / m_cell)); }
  static uint64_t Key(int64_t x, int64_t y, int64_t z) {
    const uint64_t m = (1u << 21) - 1;
    return (static_cast<uint64_t>(x) & m) | ((static_cast<uint64_t>(y) & m) << 21) |
           ((static_cast<uint64_t>(z) & m) << 42);
  }

  float m_cell;
  std::unordered_map<uint64_t, std::vector<int>> m_cells;
};

// After a weld onto `to`: the edges that now join the same two vertices
// twice keep the lower index, and an edge from `to` to itself goes. Only the
// edges at `to` can have become duplicates.
void RemoveDuplicateEdgesAt(QvView& v, int to) {
  std::vector<int> edges = v.EdgesAtVertex(to);
  std::vector<int> seen, doomed;
  for (int e : edges) {
    if (v.IsEdgeRemoved(e)) continue;
    const QvEdge& edge = v.m_edges[e];
    const int other = edge.v1 == to ? edge.v2 : edge.v1;
    if (other == to || QvScene::IndexInList(seen, other) >= 0) {
      doomed.push_back(e);
      continue;
    }
    seen.push_back(other);
  }
  for (int e : doomed) v.DeleteEdge(e, 0);
}

void WeldInBatch(QvView& v, int from, int to) {
  v.WeldVertex(from, to, 0);
  RemoveDuplicateEdgesAt(v, to);
}

bool Usable(const QvView& v, int i) { return v.m_vertices[i].visible && !v.IsVertexRemoved(i); }

// The creating stages add their vertices and edges one at a time, each with
// its geometry update (so the faces come as they always have), while the
// display is rebuilt only where a stage or the merge asks for it.
class DisplayHold {
 public:
  explicit DisplayHold(QvScene& scene) : m_scene(scene) { ++m_scene.m_displayHeld; }
  ~DisplayHold() { --m_scene.m_displayHeld; }
  DisplayHold(const DisplayHold&) = delete;
  DisplayHold& operator=(const DisplayHold&) = delete;

 private:
  QvScene& m_scene;
};

}  // namespace

void Draw::Evaluate(int commit) {
  if (!m_view) return;
  QvView& v = *m_view;
  // The evaluation is one edit: one display rebuild and one frame at its
  // end, and one undo step when it made something.
  QvEditStep step(v, "draw", 1);
  m_verticesBefore = v.m_numVertices;
  const int symmetry = v.m_symmetryOn;
  const int userStrokes = m_strokes.GetCount();
  if (symmetry) {
    Log("Creating temporary symmetry strokes...\n");
    for (int i = 0; i < userStrokes; ++i) {
      const int kind = KindOf(i);
      // Sweeps build their mirrored rings themselves.
      if (kind == kSweep) continue;
      const QvSketchLine* source = m_strokes.GetLine(i);
      m_strokes.AddLine(1.5f, 3, nullptr);
      SetKind(m_strokes.GetCount() - 1, kind);
      for (QvSketchPoint p : source->points) {
        const QvVertex position = v.MirrorVertex(QvVertex(p.x, p.y, p.z), -1);
        // A normal is a direction: reflected without the plane's offset.
        float normal[3] = {p.nx, p.ny, p.nz};
        const int onPlane = v.m_onPlane;
        v.MirrorDirection(normal, p.nx, p.ny, p.nz, -1);
        v.m_onPlane = onPlane;
        p.x = position.x, p.y = position.y, p.z = position.z;
        p.nx = normal[0], p.ny = normal[1], p.nz = normal[2];
        m_strokes.AddPointFull(p);
      }
    }
    Log("Done\n");
  }
  RefreshPreview();
  {
    // The merge below always rebuilds the display.
    DisplayHold hold(v);
    DetectAndLoft(commit);
    Intersect(commit);
    DirectLines(commit);
    ProcessSweeps(commit);
  }
  m_verticesAfter = v.m_numVertices;
  MergeResults();
  StitchResults();
  if (symmetry) {
    Log("Deleting temporary symmetry strokes...\n");
    while (m_strokes.GetCount() > userStrokes) m_strokes.RemoveLine(m_strokes.GetCount() - 1);
    Log("Done\n");
  }
  // Only an evaluation that made something is a step of its own; a preview
  // or an evaluation with nothing to build leaves the scene as it was.
  if (commit && m_verticesAfter > m_verticesBefore) step.Changed(kQvEditRecords);
}

void Draw::MergeResults() {
  QvView& v = *m_view;
  Log("Merging Results\n");
  const int before = std::min(m_verticesBefore, v.m_numVertices);
  const int after = std::min(m_verticesAfter, v.m_numVertices);
  for (int i = 0; i < before; ++i) v.m_vertices[i].mark = 0;
  for (int i = before; i < after; ++i) v.m_vertices[i].mark = 1;
  // Every vertex with mark 1 is new, so the search runs over the new ones
  // only. A weld moves nothing: a vertex found too far from its neighbours
  // stays so, and each new vertex needs testing only until it finds none.
  VertexGrid grid(m_mergeTreshold);
  for (int i = before; i < after; ++i) grid.Add(v.m_vertices[i], i);
  {
    QvEditStep step(v);
    v.BeginRemovalBatch();
    for (int j = before; j < after; ++j) {
      if (!Usable(v, j)) continue;
      for (;;) {
        const int a = grid.Nearest(v.m_vertices, v.m_vertices[j], m_mergeTreshold, [&](int i) {
          return i != j && Usable(v, i) && v.m_vertices[i].mark == 1;
        });
        if (a < 0) break;
        WeldInBatch(v, a, j);
      }
    }
    v.EndRemovalBatch();
    step.Changed(kQvEditTopology);
  }
  Log("Done Merging Results\n");
}

void Draw::StitchResults() {
  QvView& v = *m_view;
  Log("Stitching Results\n");
  const float limit = m_mergeTreshold / 10.0f;
  // The new vertices (mark 1) come after the old ones; only the old ones
  // within reach of some new vertex can be welded, so the grid holds those.
  int first = v.m_numVertices;
  for (int i = v.m_numVertices - 1; i >= 0 && v.m_vertices[i].mark == 1; --i) first = i;
  if (first >= v.m_numVertices) {
    Log("Done Stitching Results\n");
    return;
  }
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (int i = first; i < v.m_numVertices; ++i) {
    const float p[3] = {v.m_vertices[i].x, v.m_vertices[i].y, v.m_vertices[i].z};
    for (int k = 0; k < 3; ++k)
      lo[k] = std::min(lo[k], p[k] - limit), hi[k] = std::max(hi[k], p[k] + limit);
  }
  VertexGrid grid(limit);
  for (int i = 0; i < first; ++i) {
    const QvVertex& q = v.m_vertices[i];
    if (q.mark != 0) continue;
    if (q.x < lo[0] || q.y < lo[1] || q.z < lo[2] || q.x > hi[0] || q.y > hi[1] || q.z > hi[2])
      continue;
    grid.Add(q, i);
  }
  const int end = v.m_numVertices;
  int welded = 0;
  {
    QvEditStep step(v);
    v.BeginRemovalBatch();
    for (int i = first; i < end; ++i) {
      if (!Usable(v, i) || v.m_vertices[i].mark != 1) continue;
      for (;;) {
        const int a = grid.Nearest(v.m_vertices, v.m_vertices[i], limit, [&](int k) {
          return Usable(v, k) && v.m_vertices[k].mark == 0;
        });
        if (a < 0) break;
        // The old vertex goes; the new one keeps its evaluated position.
        WeldInBatch(v, a, i);
        welded = 1;
      }
    }
    v.EndRemovalBatch();
    if (welded) step.Changed(kQvEditTopology);
  }
  Log("Done Stitching Results\n");
}
