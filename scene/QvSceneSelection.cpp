// Selection walks over the mesh: saving and restoring the vertex selection,
// the edge ring, loop and border walks, the shortest edge path and the
// merging of coincident uvs. Each walk follows the vertices' own edge and
// face lists and keeps its pending work in an explicit list, so it costs what
// it visits and cannot run out of stack on a long loop.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "scene/QvScene.h"

namespace {

const std::vector<int> kNoEdges;

// The faces that have the vertex as a corner, in index order.
std::vector<int> CornerFaces(const QvScene& scene, int vertex) {
  std::vector<int> faces;
  if (vertex < 0 || vertex >= scene.m_numVertices) return faces;
  for (int f : scene.m_vertices[vertex].faces) {
    if (f >= 0 && f < scene.m_numFaces && scene.FaceCornerOfVertex(vertex, f)) faces.push_back(f);
  }
  std::sort(faces.begin(), faces.end());
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  return faces;
}

// Where an edge loop goes on through vertex b when it arrives from c: across
// a vertex of exactly four faces, the lowest-index unmarked edge that is a
// side of both of the first two quads (in index order) at b that do not
// touch c; -1 where the loop stops.
template <typename Marks>
int LoopContinuation(QvScene& scene, const Marks& marks, int b, int c) {
  if (scene.CountFacesWithVertex(b) != 4) return -1;
  int q1 = -1, q2 = -1;
  for (int f : CornerFaces(scene, b)) {
    if (scene.m_faces[f].numVerts != 4 || scene.FaceCornerOfVertex(c, f)) continue;
    if (q1 < 0) {
      q1 = f;
    } else {
      q2 = f;
      break;
    }
  }
  if (q2 < 0) return -1;
  // An edge with both ends among q1's corners ends at one of them, so the
  // corners' edge lists hold every candidate.
  int best = -1;
  const QvFace& face = scene.m_faces[q1];
  for (int k = 0; k < 4; ++k) {
    for (int e : scene.EdgesAtVertex(face.v[k])) {
      if (best != -1 && e >= best) break;  // the lists are sorted
      if (marks.Get(e) == 0 && scene.IsEdgeOfFace(e, q1) && scene.IsEdgeOfFace(e, q2)) {
        best = e;
      }
    }
  }
  return best;
}

// Where a walk keeps its marks: on the edge records, or in a set of the
// caller's.
struct RecordMarks {
  QvScene& scene;
  int Get(int e) const { return scene.m_edges[e].mark; }
  void Set(int e, int mark) { scene.m_edges[e].mark = mark; }
};

struct SetMarks {
  QvScene::EdgeMarkSet& marks;
  int Get(int e) const {
    const auto at = marks.find(e);
    return at == marks.end() ? 0 : at->second;
  }
  void Set(int e, int mark) { marks[e] = mark; }
};

template <typename Marks>
void EdgeRing(QvScene& scene, Marks marks, int edge, int mark, std::vector<int>* marked) {
  if (edge < 0 || edge >= scene.m_numEdges) return;
  if (mark == 0) mark = 1;  // a zero mark would let the walk come back forever
  // Every marked edge is expanded exactly once, so the marked set is the
  // whole ring whatever order the edges are taken in.
  std::vector<int> pending{edge};
  marks.Set(edge, mark);
  if (marked) marked->push_back(edge);
  while (!pending.empty()) {
    const int e = pending.back();
    pending.pop_back();
    const int a = scene.m_edges[e].v1, b = scene.m_edges[e].v2;
    for (int f : CornerFaces(scene, a)) {
      const QvFace& face = scene.m_faces[f];
      if (face.numVerts != 4 || !scene.FaceCornerOfVertex(b, f)) continue;
      // The two corners off the edge; the edge across them continues the ring.
      int first = -1, second = -1;
      for (int k = 0; k < 4; ++k) {
        const int v = face.v[k];
        if (v == a || v == b) continue;
        if (first < 0) {
          first = v;
        } else if (v != first) {
          second = v;
          break;
        }
      }
      const int next = scene.FindEdge(first, second);
      if (next != -1 && marks.Get(next) == 0) {
        marks.Set(next, mark);
        if (marked) marked->push_back(next);
        pending.push_back(next);
      }
    }
  }
}

template <typename Marks>
void EdgeLoop(QvScene& scene, Marks marks, int edge, std::vector<int>* marked) {
  if (edge < 0 || edge >= scene.m_numEdges) return;
  // The walk goes on through the first end, and only when that branch has
  // ended through the second; the second branch sees the marks of the
  // first, which is what closes a loop. Each entry remembers how far it got.
  struct Step {
    int edge;
    int phase;  // 0: not started, 1: first end done, 2: both done
  };
  std::vector<Step> pending{{edge, 0}};
  while (!pending.empty()) {
    Step& step = pending.back();
    const int e = step.edge;
    const int b = scene.m_edges[e].v1, c = scene.m_edges[e].v2;
    int next = -1;
    if (step.phase == 0) {
      marks.Set(e, 1);
      if (marked) marked->push_back(e);
      step.phase = 1;
      next = LoopContinuation(scene, marks, b, c);
    } else if (step.phase == 1) {
      step.phase = 2;
      next = LoopContinuation(scene, marks, c, b);
    } else {
      pending.pop_back();
      continue;
    }
    if (next != -1) pending.push_back({next, 0});
  }
}

template <typename Marks>
void BorderLoop(QvScene& scene, Marks marks, int edge, std::vector<int>* marked) {
  if (edge < 0 || edge >= scene.m_numEdges) return;
  // The border edges reachable through shared ends from this one, over edges
  // that were unmarked when the walk began: a set, whatever the order.
  std::vector<int> pending{edge};
  marks.Set(edge, 1);
  if (marked) marked->push_back(edge);
  while (!pending.empty()) {
    const int e = pending.back();
    pending.pop_back();
    const int ends[2] = {scene.m_edges[e].v1, scene.m_edges[e].v2};
    for (int k = 0; k < 2; ++k) {
      if (k == 1 && ends[1] == ends[0]) break;
      for (int other : scene.EdgesAtVertex(ends[k])) {
        if (other == e || marks.Get(other) != 0 || !scene.IsBorderEdge(other)) continue;
        marks.Set(other, 1);
        if (marked) marked->push_back(other);
        pending.push_back(other);
      }
    }
  }
}

}  // namespace

void QvScene::SaveVertexSelection(std::vector<int>& flags) const {
  flags.resize(static_cast<size_t>(m_numVertices));
  for (int i = 0; i < m_numVertices; ++i) flags[i] = m_vertices[i].selected;
}

void QvScene::RestoreVertexSelection(const std::vector<int>& flags) {
  const int n = std::min(m_numVertices, static_cast<int>(flags.size()));
  for (int i = 0; i < n; ++i) SetVertexSelected(i, flags[i]);
}

const std::vector<int>& QvScene::EdgesAtVertex(int vertex) {
  EnsureEdgeAdjacency();
  if (vertex < 0 || vertex >= static_cast<int>(m_edgeAdj.size())) return kNoEdges;
  return m_edgeAdj[vertex];
}

void QvScene::WalkEdgeRing(int edge, int mark, std::vector<int>* marked) {
  EdgeRing(*this, RecordMarks{*this}, edge, mark, marked);
}

void QvScene::WalkEdgeLoop(int edge, std::vector<int>* marked) {
  EdgeLoop(*this, RecordMarks{*this}, edge, marked);
}

void QvScene::WalkBorderLoop(int edge, std::vector<int>* marked) {
  BorderLoop(*this, RecordMarks{*this}, edge, marked);
}

void QvScene::WalkEdgeRing(int edge, int mark, EdgeMarkSet& marks, std::vector<int>* marked) {
  EdgeRing(*this, SetMarks{marks}, edge, mark, marked);
}

void QvScene::WalkEdgeLoop(int edge, EdgeMarkSet& marks, std::vector<int>* marked) {
  EdgeLoop(*this, SetMarks{marks}, edge, marked);
}

void QvScene::WalkBorderLoop(int edge, EdgeMarkSet& marks, std::vector<int>* marked) {
  BorderLoop(*this, SetMarks{marks}, edge, marked);
}

namespace {

// Breadth first, one level at a time. Each level is taken in index order
// and each vertex's edges in index order, so a vertex is first reached from
// its lowest-index neighbour on the level before: the same predecessor as
// finalising the nearest vertex, lower index first. `predecessor` answers
// -2 for a vertex not reached yet. Returns the vertices selected.
template <typename Allowed, typename Predecessors>
std::vector<int> ShortestPath(QvScene& scene, int start, int end, int allowedCount,
                              Allowed isAllowed, Predecessors& predecessor) {
  char line[64];
  std::snprintf(line, sizeof line, "Selected %d verts\n", allowedCount);
  scene.Log(line);
  std::vector<int> selected;
  if (!isAllowed(start) || !isAllowed(end)) return selected;
  predecessor.Set(start, -1);
  std::vector<int> level{start}, nextLevel;
  bool reached = start == end;
  while (!reached && !level.empty()) {
    nextLevel.clear();
    for (int v : level) {
      for (int e : scene.EdgesAtVertex(v)) {
        const int o = scene.EdgeOtherVertex(v, e);
        if (!isAllowed(o) || predecessor.Get(o) != -2) continue;
        predecessor.Set(o, v);
        nextLevel.push_back(o);
        // The end's predecessor is settled once it is reached; the vertices
        // nearer the start all were settled on earlier levels.
        if (o == end) reached = true;
      }
    }
    std::sort(nextLevel.begin(), nextLevel.end());
    level.swap(nextLevel);
  }
  if (!reached) return selected;
  for (int v = end; v != start;) {
    v = predecessor.Get(v);
    scene.SelectVertex(v);
    selected.push_back(v);
  }
  return selected;
}

struct PredecessorTable {
  std::vector<int> table;
  int Get(int v) const { return table[v]; }
  void Set(int v, int p) { table[v] = p; }
};

struct PredecessorMap {
  std::unordered_map<int, int> map;
  int Get(int v) const {
    const auto it = map.find(v);
    return it == map.end() ? -2 : it->second;
  }
  void Set(int v, int p) { map[v] = p; }
};

}  // namespace

void QvScene::SelectShortestPath(int start, int end, const std::vector<int>& allowed) {
  const int n = m_numVertices;
  auto isAllowed = [&](int v) {
    return v >= 0 && v < n && v < static_cast<int>(allowed.size()) && allowed[v] != 0;
  };
  int allowedCount = 0;
  for (int v = 0; v < n && v < static_cast<int>(allowed.size()); ++v)
    allowedCount += allowed[v] ? 1 : 0;
  PredecessorTable predecessor{std::vector<int>(static_cast<size_t>(n), -2)};
  ShortestPath(*this, start, end, allowedCount, isAllowed, predecessor);
}

std::vector<int> QvScene::VertexShell(int vertex) {
  std::vector<int> shell;
  if (vertex < 0 || vertex >= m_numVertices) return shell;
  EnsureEdgeAdjacency();
  std::unordered_set<int> reached{vertex};
  shell.push_back(vertex);
  for (size_t next = 0; next < shell.size(); ++next) {
    const int v = shell[next];
    for (int e : m_edgeAdj[v]) {
      const QvEdge& edge = m_edges[e];
      if (edge.v1 < 0 || edge.v2 < 0 || edge.v1 >= m_numVertices || edge.v2 >= m_numVertices)
        continue;
      const int o = edge.v1 == v ? edge.v2 : edge.v1;
      if (reached.insert(o).second) shell.push_back(o);
    }
  }
  return shell;
}

std::vector<int> QvScene::SelectShortestPathInShell(int start, int end,
                                                    const std::vector<int>& shell) {
  std::unordered_set<int> members(shell.begin(), shell.end());
  const int n = m_numVertices;
  auto isAllowed = [&](int v) { return v >= 0 && v < n && members.count(v) != 0; };
  PredecessorMap predecessor;
  predecessor.map.reserve(shell.size());
  return ShortestPath(*this, start, end, static_cast<int>(members.size()), isAllowed, predecessor);
}

void QvScene::UnifyUVs() {
  // A uv joins the first uv kept before it that lies within the merge
  // distance; the kept uvs are found through a hash of cells a little wider
  // than that distance, so the candidates are in the 3 x 3 cells around it.
  const float kMerge = 0.0001f;
  const double kCell = 0.0001 * 1.01;
  auto cellOf = [&](float u, float v, long long& cu, long long& cv) {
    if (!std::isfinite(u) || !std::isfinite(v) || std::fabs(u) > 1e12f || std::fabs(v) > 1e12f)
      return false;
    cu = static_cast<long long>(std::floor(u / kCell));
    cv = static_cast<long long>(std::floor(v / kCell));
    return true;
  };
  auto key = [](long long cu, long long cv) {
    return static_cast<unsigned long long>(cu) * 0x9E3779B97F4A7C15ull ^
           static_cast<unsigned long long>(cv);
  };
  struct Cell {
    long long cu, cv;
    int head;  // last kept uv of the cell, chained through nextInCell
  };
  std::unordered_multimap<unsigned long long, Cell> cells;
  cells.reserve(static_cast<size_t>(m_numUVs));
  auto findCell = [&](long long cu, long long cv) -> Cell* {
    auto range = cells.equal_range(key(cu, cv));
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second.cu == cu && it->second.cv == cv) return &it->second;
    }
    return nullptr;
  };

  std::vector<QvUV> merged;
  std::vector<int> mergedIndex(static_cast<size_t>(m_numUVs), -1);
  std::vector<int> keptFrom;  // old index of each merged uv
  std::vector<int> nextInCell;
  for (int i = 0; i < m_numUVs; ++i) {
    m_uvs[i].userFlag = 0;
    m_uvs[i].userValue = -1;
  }
  for (int j = 0; j < m_numUVs; ++j) {
    const QvUV& uv = m_uvs[j];
    long long cu = 0, cv = 0;
    const bool hashed = cellOf(uv.u, uv.v, cu, cv);
    int best = -1;  // lowest merged index within the distance
    if (hashed) {
      for (long long du = -1; du <= 1; ++du) {
        for (long long dv = -1; dv <= 1; ++dv) {
          const Cell* cell = findCell(cu + du, cv + dv);
          for (int m = cell ? cell->head : -1; m != -1; m = nextInCell[m]) {
            if (best != -1 && m >= best) continue;
            const QvUV& kept = m_uvs[keptFrom[m]];
            const float a = uv.u - kept.u, b = uv.v - kept.v;
            if (std::sqrt(a * a + b * b) <= kMerge) best = m;
          }
        }
      }
    }
    if (best == -1) {
      best = static_cast<int>(merged.size());
      merged.push_back(uv);
      keptFrom.push_back(j);
      nextInCell.push_back(-1);
      if (hashed) {
        if (Cell* cell = findCell(cu, cv)) {
          nextInCell[best] = cell->head;
          cell->head = best;
        } else {
          cells.emplace(key(cu, cv), Cell{cu, cv, best});
        }
      }
    }
    m_uvs[j].userFlag = 1;
    m_uvs[j].userValue = best;
    mergedIndex[j] = best;
  }
  for (int f = 0; f < m_numFaces; ++f) {
    QvFace& face = m_faces[f];
    for (int k = 0; k < face.numVerts && k < 5; ++k) {
      const int old = face.uv[k];
      if (old >= 0 && old < m_numUVs) face.uv[k] = mergedIndex[old];
    }
  }
  m_uvs.swap(merged);
  m_numUVs = static_cast<int>(m_uvs.size());
}
