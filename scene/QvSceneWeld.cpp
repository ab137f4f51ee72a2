// The edits that take topology away or merge it: deleting edges and
// vertices, dissolving, welding, collapsing, removing duplicate edges,
// deleting the selection and clearing the scene. Whatever is removed, every
// index above it is decreased by one wherever the scene holds it, and the
// faces around the touched vertices are re-derived by the geometry update.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/QvGeom.h"
#include "scene/QvScene.h"

namespace {

const char* const kInvalidEdge = "Invalid edge, aborting...\n";
const char* const kInvalidVertex = "Invalid vertex, aborting...\n";
const char* const kUntitled = "untitled";
const char* const kClearSceneCaption = "Clear Scene";
const char* const kClearPlanesQuestion = "Do you want to clear the custom symmetry planes too?";

// The lowest edge that ends at the vertex, -1 if none: the first of its
// sorted list, which names exactly the edges ending there (a scan of every
// edge answers should the list ever disagree).
int LowestEdgeAt(QvScene& scene, int vertex) {
  const std::vector<int>& at = scene.EdgesAtVertex(vertex);
  if (at.empty()) return -1;
  const int e = at.front();
  if (e < scene.m_numEdges && (scene.m_edges[e].v1 == vertex || scene.m_edges[e].v2 == vertex))
    return e;
  for (int f = 0; f < scene.m_numEdges; ++f) {
    if (scene.m_edges[f].v1 == vertex || scene.m_edges[f].v2 == vertex) return f;
  }
  return -1;
}

// Deletes, lowest first, every edge ending at the vertex, clearing the faces
// around both ends of each.
void DeleteAllEdgesAt(QvScene& scene, int vertex, int update) {
  for (int e = LowestEdgeAt(scene, vertex); e != -1; e = LowestEdgeAt(scene, vertex)) {
    const int a = scene.m_edges[e].v1, b = scene.m_edges[e].v2;
    scene.DeleteEdge(e, update);
    scene.DeleteFacesAroundVertex(a);
    scene.DeleteFacesAroundVertex(b);
  }
}

// Removes the entries equal to `gone` from a list of indices and lowers those
// above it by one.
void DropIndex(std::vector<int>& list, int gone) {
  list.erase(std::remove(list.begin(), list.end(), gone), list.end());
  for (int& i : list) {
    if (i > gone) --i;
  }
}

bool IsFinitePosition(const QvVertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float Distance(const QvVertex& a, const QvVertex& b) {
  return std::sqrt(QvVertex::Distance2(a, b));
}

// The first pair i < j, in ascending i then ascending j, whose positions lie
// strictly closer than the tolerance; false when there is none. A grid of
// cells one tolerance wide finds it without comparing every pair: any
// partner of a vertex lies in its own cell or a neighbouring one.
bool FirstCoincidentPair(const QvScene& scene, float tolerance, int& first, int& second) {
  const int n = scene.m_numVertices;
  if (!(tolerance > 0.0f) || n < 2) return false;
  // Cells a little wider than the tolerance, so that rounding in the float
  // distance can never accept a pair two cells apart.
  const double cell = static_cast<double>(tolerance) * 1.001;
  bool gridUsable = std::isfinite(tolerance);
  for (int i = 0; i < n && gridUsable; ++i) {
    const QvVertex& v = scene.m_vertices[i];
    gridUsable = IsFinitePosition(v) && std::fabs(v.x / cell) < 1e15 &&
                 std::fabs(v.y / cell) < 1e15 && std::fabs(v.z / cell) < 1e15;
  }
  if (!gridUsable) {
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        if (Distance(scene.m_vertices[i], scene.m_vertices[j]) < tolerance) {
          first = i;
          second = j;
          return true;
        }
      }
    }
    return false;
  }
  struct Key {
    int64_t x, y, z;
    bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
      h ^= static_cast<uint64_t>(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
      h ^= static_cast<uint64_t>(k.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
      return static_cast<size_t>(h);
    }
  };
  auto keyOf = [cell](const QvVertex& v) {
    return Key{static_cast<int64_t>(std::floor(v.x / cell)),
               static_cast<int64_t>(std::floor(v.y / cell)),
               static_cast<int64_t>(std::floor(v.z / cell))};
  };
  // Cells list their vertices in ascending index.
  std::unordered_map<Key, std::vector<int>, KeyHash> grid;
  grid.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) grid[keyOf(scene.m_vertices[i])].push_back(i);
  for (int i = 0; i < n; ++i) {
    const QvVertex& v = scene.m_vertices[i];
    const Key k = keyOf(v);
    int best = -1;
    for (int64_t dx = -1; dx <= 1; ++dx) {
      for (int64_t dy = -1; dy <= 1; ++dy) {
        for (int64_t dz = -1; dz <= 1; ++dz) {
          const auto it = grid.find(Key{k.x + dx, k.y + dy, k.z + dz});
          if (it == grid.end()) continue;
          for (int j : it->second) {
            if (j <= i || (best != -1 && j >= best)) continue;
            if (Distance(v, scene.m_vertices[j]) < tolerance) best = j;
          }
        }
      }
    }
    if (best != -1) {
      first = i;
      second = best;
      return true;
    }
  }
  return false;
}

}  // namespace

// The tail shared by the vertex removals: the vertex leaves the arrays and
// every vertex index above it drops by one.
void QvScene::EraseVertexRecord(int vertex, int update) {
  // Normally no edge is left here; one joining the vertex to itself can be,
  // and it would outlive its end.
  DeleteAllEdgesAt(*this, vertex, 0);
  // A face can hold a corner without the edges around it (loaders add faces
  // directly). Left in place it would name a vertex that no longer exists,
  // so it goes with its corner.
  std::vector<int> orphans;
  for (int f = 0; f < m_numFaces; ++f) {
    if (FaceCornerOfVertex(vertex, f)) orphans.push_back(f);
  }
  DeleteFaces(orphans);

  m_vertices.erase(m_vertices.begin() + vertex);
  --m_numVertices;
  for (int e = 0; e < m_numEdges; ++e) {
    QvEdge& edge = m_edges[e];
    if (edge.v1 > vertex) --edge.v1;
    if (edge.v2 > vertex) --edge.v2;
  }
  for (int f = 0; f < m_numFaces; ++f) {
    QvFace& face = m_faces[f];
    // A triangle's copy of a corner in v[3] follows it: left behind, it
    // would name another vertex, or none.
    const int stored = face.numVerts == 3 ? 4 : face.numVerts;
    for (int k = 0; k < stored; ++k) {
      if (face.v[k] > vertex) --face.v[k];
    }
  }
  SelectionRecordErased(ElementKind::Vertex, vertex);
  ErasedVertexFromCaches(vertex);
  BroadcastNotify(NOTIFY_VERTEX_DELETED);
  if (update) UpdateGeometry(0, 0);
}

// The sorted per-vertex edge lists lose the edge and lower every entry above
// it, through the edges above when they are few, else over every list; the
// edges that gained a face follow. Nothing else the geometry update keeps
// names an edge, so it goes on visiting only what changed.
void QvScene::ErasedEdgeFromCaches(int edge) {
  TouchFaces();  // edge numbers moved: the index rebuilds its edge trees
  DropIndex(m_touchedEdges, edge);
  if (!m_edgeAdjValid) return;
  UnlinkEdgeFromAdjacency(edge);
  const int lists = static_cast<int>(m_edgeAdj.size());
  const long long above = static_cast<long long>(m_numEdges) - edge - 1;
  if (above * 2 <= lists) {
    for (int g = edge + 1; g < m_numEdges; ++g) {
      const QvEdge& moved = m_edges[g];
      for (int v : {moved.v1, moved.v2}) {
        if (v < 0 || v >= lists) continue;
        std::vector<int>& list = m_edgeAdj[v];
        const auto it = std::lower_bound(list.begin(), list.end(), g);
        if (it != list.end() && *it == g) --*it;  // a self-loop is listed once
      }
    }
  } else {
    for (std::vector<int>& list : m_edgeAdj) {
      for (auto it = std::upper_bound(list.begin(), list.end(), edge); it != list.end(); ++it)
        --*it;
    }
  }
}

// The vertex's sorted edge list (empty by now) leaves with it, and the
// vertices marked for the update follow their numbers.
void QvScene::ErasedVertexFromCaches(int vertex) {
  TouchGeometry();  // vertex numbers moved: the index rebuilds its trees
  if (m_edgeAdjValid && vertex < static_cast<int>(m_edgeAdj.size()))
    m_edgeAdj.erase(m_edgeAdj.begin() + vertex);
  DropIndex(m_dirtyHints, vertex);
  if (m_vertexCountAtUpdate > vertex) --m_vertexCountAtUpdate;
}

void QvScene::DeleteEdge(int edge, int update) {
  if (edge < 0 || edge >= static_cast<int>(m_edges.size())) {
    Log(kInvalidEdge);
    return;
  }
  if (m_removalBatch > 0) {
    DeleteEdgeInBatch(edge, update);
    return;
  }
  const int v1 = m_edges[edge].v1, v2 = m_edges[edge].v2;
  m_edges[edge].faces.clear();
  if (v1 >= 0 && v1 < m_numVertices) RemoveFromList(m_vertices[v1].edges, edge);
  if (v2 >= 0 && v2 < m_numVertices) RemoveFromList(m_vertices[v2].edges, edge);

  // The faces that have the edge as a side go, and those around its ends.
  // Doing so before the renumbering below keeps every index the face
  // deletion reads pointing where it did. They go in one removal, the same
  // faces as the sides first and then those around each end.
  std::vector<int> faces;
  for (int f = 0; f < m_numFaces; ++f) {
    QvFace& face = m_faces[f];
    face.deleteMark = 0;
    for (int k = 0; k < face.numVerts; ++k) {
      if (face.e[k] == edge) face.deleteMark = 1;
    }
    if (face.deleteMark) faces.push_back(f);
  }
  const int ends[2] = {v1, v2};
  for (int v : ends) {
    if (v < 0 || v >= static_cast<int>(m_vertices.size())) continue;
    for (int f : m_vertices[v].faces) {
      if (f >= 0 && f < m_numFaces && FaceCornerOfVertex(v, f)) faces.push_back(f);
    }
  }
  DeleteFaceList(std::move(faces));
  for (int v : ends) {
    if (v >= 0 && v < static_cast<int>(m_vertices.size())) MarkVertexDirty(v);
  }

  for (int v = 0; v < m_numVertices; ++v) {
    for (int& e : m_vertices[v].edges) {
      if (e > edge) --e;
    }
  }
  for (int f = 0; f < m_numFaces; ++f) {
    QvFace& face = m_faces[f];
    for (int k = 0; k < face.numVerts; ++k) {
      if (face.e[k] > edge) --face.e[k];
    }
  }
  ErasedEdgeFromCaches(edge);
  m_edges.erase(m_edges.begin() + edge);
  --m_numEdges;
  SelectionRecordErased(ElementKind::Edge, edge);
  BroadcastNotify(NOTIFY_EDGE_DELETED);
  if (update) UpdateGeometry(0, 0);
}

void QvScene::DeleteVertexWithEdges(int vertex, int update) {
  if (vertex < 0 || vertex >= m_numVertices) {
    Log(kInvalidVertex);
    return;
  }
  if (m_removalBatch > 0) {
    DeleteVertexWithEdgesInBatch(vertex, update);
    return;
  }
  // The vertex's face list stays: the face deletions below find the faces
  // around it through it, and the vertex is erased at the end anyway.
  m_vertices[vertex].edges.clear();
  for (int e : std::vector<int>(EdgesAtVertex(vertex))) {
    const int a = m_edges[e].v1, b = m_edges[e].v2;
    DeleteFacesAroundVertex(a);
    DeleteFacesAroundVertex(b);
  }
  DeleteAllEdgesAt(*this, vertex, update);
  EraseVertexRecord(vertex, update);
}

void QvScene::DissolveVertex(int vertex, int update) {
  if (vertex < 0 || vertex >= m_numVertices) {
    Log(kInvalidVertex);
    return;
  }
  if (m_removalBatch > 0) {
    DissolveVertexInBatch(vertex, update);
    return;
  }
  m_vertices[vertex].edges.clear();
  const std::vector<int> at = EdgesAtVertex(vertex);
  for (int e : at) {
    const int a = m_edges[e].v1, b = m_edges[e].v2;
    DeleteFacesAroundVertex(a);
    DeleteFacesAroundVertex(b);
  }
  if (at.size() == 2 && !DissolveDoublesAnEdge(vertex, at)) {
    // The lower edge survives and takes over the far end of the higher one.
    const int first = at[0], second = at[1];
    const int w = EdgeOtherVertex(vertex, second);
    DeleteEdge(second, update);  // first < second keeps its index
    UnlinkEdgeFromAdjacency(first);
    const int o = QvMoveEdgeEndFrom(m_edges[first], vertex, w);
    if (m_edgeAdjValid) LinkEdgeInAdjacency(first);
    TouchFaces();
    SpatialIndex().EdgeChanged(first);
    DeleteFacesAroundVertex(w);
    DeleteFacesAroundVertex(o);
  } else {
    DeleteAllEdgesAt(*this, vertex, update);
  }
  EraseVertexRecord(vertex, update);
}

bool QvScene::DissolveDoublesAnEdge(int vertex, const std::vector<int>& at) {
  const int a = EdgeOtherVertex(vertex, at[0]), b = EdgeOtherVertex(vertex, at[1]);
  if (a == b) return true;
  for (int e : EdgesAtVertex(a)) {
    if (e == at[0] || IsEdgeRemoved(e)) continue;
    if (EdgeOtherVertex(a, e) == b) return true;
  }
  return false;
}

void QvScene::WeldVertex(int from, int to, int update) {
  // Welding a vertex onto itself would remove it with all its edges.
  if (from < 0 || to < 0 || from >= m_numVertices || to >= m_numVertices || from == to) {
    Log(kInvalidVertex);
    return;
  }
  // The joining edge, `from` and any duplicate edges go in one removal
  // batch (or the caller's): the records keep their places until its end,
  // so each step sees them as after a removal one at a time, and one
  // compaction renumbers for all of them.
  BeginRemovalBatch();
  // Every edge between the two goes: a copy left by an earlier weld without
  // the duplicate sweep would otherwise become an edge from `to` to itself,
  // which no reader takes back.
  for (int e : std::vector<int>(EdgesAtVertex(from)))
    if (EdgeOtherVertex(from, e) == to) DeleteEdge(e, 1);
  DeleteFacesAroundVertex(from);
  DeleteFacesAroundVertex(to);
  // The sorted lists stay whole in a batch: they name exactly the edges
  // ending at `from`, in index order, and follow each moved end.
  bool moved = false;
  for (int e : std::vector<int>(EdgesAtVertex(from))) {
    UnlinkEdgeFromAdjacency(e);
    QvMoveEdgeEndFrom(m_edges[e], from, to);
    LinkEdgeInAdjacency(e);
    moved = true;
  }
  if (moved) {
    DeleteFacesAroundVertex(from);
    DeleteFacesAroundVertex(to);
  }
  DeleteFacesAroundVertex(to);
  DissolveVertex(from, 1);  // no edge is left at `from`: it is simply removed
  if (update) {
    RemoveDuplicateEdges(1);
    RebuildDisplayUnlessBatched();
  }
  EndRemovalBatch();
  BroadcastNotify(NOTIFY_TOPOLOGY_CHANGED);
}

void QvScene::CollapseEdge(int a, int b, int, int mode) {
  if (a < 0 || b < 0 || a >= m_numVertices || b >= m_numVertices || a == b) return;
  const QvVertex& va = m_vertices[a];
  const QvVertex& vb = m_vertices[b];
  float target[6];
  const QvVertex& keep = mode == 1 ? va : vb;
  target[0] = keep.x;
  target[1] = keep.y;
  target[2] = keep.z;
  target[3] = keep.nx;
  target[4] = keep.ny;
  target[5] = keep.nz;
  QvVertex midpoint((va.x + vb.x) * 0.5f, (va.y + vb.y) * 0.5f, (va.z + vb.z) * 0.5f);
  if (mode == 3) {
    // Until the conform finds the surface, the midpoint keeps the mean of
    // the two normals.
    QvVertex n(va.nx + vb.nx, va.ny + vb.ny, va.nz + vb.nz);
    QvGeom::Normalize(n);
    midpoint.nx = n.x;
    midpoint.ny = n.y;
    midpoint.nz = n.z;
  }
  for (int v = 0; v < m_numVertices; ++v) m_vertices[v].mark = 0;
  m_vertices[b].mark = 1;
  WeldVertex(a, b, 1);
  if (mode == 3) {
    QvVertex conformed = midpoint;
    ConformVertex(midpoint, &conformed);
    target[0] = conformed.x;
    target[1] = conformed.y;
    target[2] = conformed.z;
    target[3] = conformed.nx;
    target[4] = conformed.ny;
    target[5] = conformed.nz;
  }
  for (int v = 0; v < m_numVertices; ++v) {
    QvVertex& survivor = m_vertices[v];
    if (!survivor.mark) continue;
    survivor.x = target[0];
    survivor.y = target[1];
    survivor.z = target[2];
    survivor.nx = target[3];
    survivor.ny = target[4];
    survivor.nz = target[5];
  }
  BroadcastNotify(NOTIFY_TOPOLOGY_CHANGED);
}

void QvScene::WeldCoincidentVertices(int update) {
  int i = 0, j = 0;
  while (m_numVertices > 0 && FirstCoincidentPair(*this, m_weldTolerance, i, j)) {
    WeldVertex(i, j, 0);
  }
  BroadcastNotify(NOTIFY_VERTICES_WELDED);
  if (update) UpdateGeometry(0, 0);
  RebuildDisplayData();
}

int QvScene::WeldSelected() {
  int i = -1, j = -1;
  for (int v = 0; v < m_numVertices; ++v) {
    if (!m_vertices[v].selected) continue;
    if (i == -1) {
      i = v;
    } else {
      j = v;
      break;
    }
  }
  if (i != -1 && j != -1) {
    WeldVertex(i, j, 1);
    return j + 1;
  }
  BroadcastNotify(NOTIFY_TOPOLOGY_CHANGED);
  return 0;
}

void QvScene::RemoveDuplicateEdges(int update) {
  // Of every set of edges joining the same two vertices only the highest
  // stays unmarked; an edge joining a vertex to itself is marked as soon as
  // there is a second edge to compare it with. The marked edges are listed
  // as they are marked, so the removal below visits only them.
  // Large meshes are swept in spans on the shared pool; each span lists
  // what it found, and the lists are taken in span order.
  const int edgeSpans = SpansFor(m_numEdges);
  std::vector<int> removedIn(static_cast<size_t>(edgeSpans), 0);
  std::vector<char> inRangeIn(static_cast<size_t>(edgeSpans), 1);
  std::vector<std::vector<int>> selfLoopsIn(static_cast<size_t>(edgeSpans));
  RunInSpans(m_numEdges, edgeSpans, [&](int t, int start, int end) {
    int removed = 0;
    bool inRange = true;
    std::vector<int>& selfLoops = selfLoopsIn[static_cast<size_t>(t)];
    for (int e = start; e < end; ++e) {
      QvEdge& edge = m_edges[e];
      if (edge.mark) edge.mark = 0;
      if (IsEdgeRemoved(e)) {
        ++removed;
        continue;
      }
      inRange = inRange && edge.v1 >= 0 && edge.v2 >= 0 && edge.v1 < m_numVertices &&
                edge.v2 < m_numVertices;
      if (edge.v1 == edge.v2) selfLoops.push_back(e);
    }
    removedIn[static_cast<size_t>(t)] = removed;
    inRangeIn[static_cast<size_t>(t)] = inRange;
  });
  int live = m_numEdges;
  bool endsInRange = true;
  std::vector<int> marked;
  for (int t = 0; t < edgeSpans; ++t) {
    live -= removedIn[static_cast<size_t>(t)];
    endsInRange = endsInRange && inRangeIn[static_cast<size_t>(t)];
  }
  auto mark = [this, &marked](int e) {
    if (m_edges[e].mark) return;
    m_edges[e].mark = 1;
    marked.push_back(e);
  };
  if (live >= 2)
    for (const std::vector<int>& selfLoops : selfLoopsIn)
      for (int e : selfLoops) mark(e);
  if (endsInRange) {
    // Every copy of an edge is in its lower end's sorted list, so each list
    // is searched for later entries with the same far end.
    EnsureEdgeAdjacency();
    const int edgeRecords = static_cast<int>(m_edges.size());
    auto farEnd = [this, edgeRecords](int v, int e) {
      if (e < 0 || e >= edgeRecords) return -1;
      const QvEdge& edge = m_edges[e];
      return edge.v1 == v ? edge.v2 : (edge.v2 == v ? edge.v1 : -1);
    };
    const int vertexSpans = SpansFor(m_numVertices);
    std::vector<std::vector<int>> copiesIn(static_cast<size_t>(vertexSpans));
    RunInSpans(m_numVertices, vertexSpans, [&](int t, int start, int end) {
      std::vector<int>& copies = copiesIn[static_cast<size_t>(t)];
      for (int v = start; v < end; ++v) {
        const std::vector<int>& at = m_edgeAdj[v];
        if (at.size() < 2) continue;
        for (size_t i = 0; i + 1 < at.size(); ++i) {
          const int far = farEnd(v, at[i]);
          if (far <= v) continue;
          for (size_t j = i + 1; j < at.size(); ++j) {
            if (farEnd(v, at[j]) == far) {
              copies.push_back(at[i]);
              break;
            }
          }
        }
      }
    });
    for (const std::vector<int>& copies : copiesIn)
      for (int e : copies) mark(e);
  } else {
    std::unordered_map<uint64_t, int> later;
    later.reserve(static_cast<size_t>(m_numEdges));
    for (int e = m_numEdges - 1; e >= 0; --e) {
      QvEdge& edge = m_edges[e];
      if (IsEdgeRemoved(e) || edge.v1 == edge.v2) continue;
      const uint32_t lo = static_cast<uint32_t>(std::min(edge.v1, edge.v2));
      const uint32_t hi = static_cast<uint32_t>(std::max(edge.v1, edge.v2));
      const uint64_t key = (static_cast<uint64_t>(lo) << 32) | hi;
      if (!later.emplace(key, e).second) mark(e);
    }
  }
  // The marked edges go in one removal batch, lowest first: inside it a
  // removed edge keeps its place as an empty record, so the others keep
  // their numbers, and the renumbering is paid once instead of once per
  // edge. Each removal still updates the geometry as it would one at a
  // time; nothing it does marks an edge.
  std::sort(marked.begin(), marked.end());
  BeginRemovalBatch();
  for (int e : marked) {
    if (!IsEdgeRemoved(e)) DeleteEdge(e, 1);
  }
  EndRemovalBatch();
  BroadcastNotify(NOTIFY_DUPLICATE_EDGES_REMOVED);
  if (update) UpdateGeometry(0, 0);
  RebuildDisplayUnlessBatched();
}

void QvScene::DeleteSelected() {
  // The faces, the edges and the vertices go in one removal batch: inside
  // it a removed record keeps its place, so the walk over each kind in index
  // order meets the selected records in the order a walk that renumbers
  // after every removal would, and each removal still updates the geometry
  // as it would one at a time; one compaction at the end renumbers for all.
  // Deleting and dissolving select nothing, and a record is removed only by
  // its own removal, so the selected records listed now are those to visit.
  BeginRemovalBatch();
  DeleteFaceList(SelectedFaces());
  for (int e : SelectedEdges()) {
    if (!IsEdgeRemoved(e) && m_edges[e].selected) DeleteEdge(e, 1);
  }
  // Dissolved, not deleted with their edges: a selected vertex in the middle
  // of a chain leaves one edge joining its neighbours.
  for (int v : SelectedVertices()) {
    if (!IsVertexRemoved(v) && m_vertices[v].selected) DissolveVertex(v, 1);
  }
  EndRemovalBatch();
  BroadcastNotify(NOTIFY_SELECTION_DELETED);
  BroadcastNotify(NOTIFY_TOPOLOGY_CHANGED);
}

void QvScene::ClearScene() {
  m_numVertices = m_numEdges = m_numFaces = m_numUVs = 0;
  m_renderSuspended = 1;
  m_vertices.clear();
  m_edges.clear();
  m_faces.clear();
  m_uvs.clear();
  InvalidateTopologyCaches();
  m_lastVertex = 0;
  m_chainVertsAdded = 0;
  m_hasSceneFile = 0;
  UpdateStatusBar(nullptr);
  BroadcastNotify(NOTIFY_SCENE_CLEARED);
  BroadcastNotify(NOTIFY_TOPOLOGY_CHANGED);
  RebuildDisplayData();
  m_renderSuspended = 0;
  m_sceneFile.clear();
  m_sceneName.clear();
  m_partlyLoaded = 0;
  SetSceneName(kUntitled);
  if (static_cast<int>(m_symPlanes.size()) > kQvDefaultSymPlaneCount &&
      AskYesNo(kClearSceneCaption, kClearPlanesQuestion)) {
    ClearSymmetryPlanes();
    AddDefaultSymPlanes();
  }
  WriteCountersFile(0);
}
