// Removal in batches. Removing one record renumbers every index above it
// wherever the scene holds one, which costs a pass over the whole mesh per
// record. Inside a batch a removed record stays in its array as an empty
// record (no ends, no corners, no lists, unselected, hidden), so nothing is
// renumbered until the batch ends; then one pass drops the empty records and
// renumbers everything. Since the renumbering keeps every index's order, each
// edit inside the batch sees the mesh in the same order as it would after a
// removal one at a time, and makes the same choices.
#include <algorithm>
#include <functional>
#include <vector>

#include "geometry/QvIndexCheck.h"
#include "geometry/QvThreadPool.h"
#include "scene/QvScene.h"

namespace {

const char* const kInvalidEdge = "Invalid edge, aborting...\n";
const char* const kInvalidVertex = "Invalid vertex, aborting...\n";

// Replaces the one entry `from` of a face list by `to`.
void Renumber(std::vector<int>& list, int from, int to) {
  for (int& entry : list) {
    if (entry == from) {
      entry = to;
      return;
    }
  }
}

// Runs the tasks of the spans of several arrays, one span each, on the
// pool; on the caller alone when there are no more than one per array.
void RunSpanTasks(int total, int arrays, const std::function<void(int)>& run) {
  if (total > arrays) {
    QvThreadPool::Shared().Run(total, run);
  } else {
    for (int t = 0; t < total; ++t) run(t);
  }
}

}  // namespace

void QvScene::BeginRemovalBatch() {
  if (m_removalBatch++ > 0) return;
  // The batch keeps the per-vertex edge lists in step instead of dropping
  // them, so they must be whole when it starts.
  EnsureEdgeAdjacency();
  m_removedVertices.Clear();
  m_removedEdges.Clear();
  m_removedFaces.Clear();
  m_removedAny = false;
  m_displayPending = false;
}

void QvScene::EndRemovalBatch() {
  if (m_removalBatch <= 0) return;
  if (--m_removalBatch > 0) return;
  if (m_removedAny) CompactRemovedRecords();
  m_removedVertices.Clear();
  m_removedEdges.Clear();
  m_removedFaces.Clear();
  m_removedAny = false;
  if (m_displayPending) {
    m_displayPending = false;
    RebuildDisplayData();
  }
}

void QvScene::RebuildDisplayUnlessBatched() {
  if (m_removalBatch > 0) {
    m_displayPending = true;
    return;
  }
  RebuildDisplayData();
}

void QvScene::DeleteEdgeList(const std::vector<int>& edges, int update) {
  BeginRemovalBatch();
  for (int e : edges) {
    if (e >= 0 && e < m_numEdges && !IsEdgeRemoved(e)) DeleteEdge(e, 0);
  }
  EndRemovalBatch();
  if (update) UpdateGeometry(0, 0);
}

void QvScene::DeleteVertexList(const std::vector<int>& vertices, int update) {
  BeginRemovalBatch();
  for (int v : vertices) {
    if (v >= 0 && v < m_numVertices && !IsVertexRemoved(v)) DeleteVertexWithEdges(v, 0);
  }
  EndRemovalBatch();
  if (update) UpdateGeometry(0, 0);
}

void QvScene::DeleteFaces(const std::vector<int>& faces) {
  std::vector<int> live;
  for (int f : faces) {
    if (f >= 0 && f < m_numFaces && !IsFaceRemoved(f)) live.push_back(f);
  }
  DeleteFaceList(std::move(live));
}

void QvScene::UnlinkEdgeFromAdjacency(int edge) {
  if (!m_edgeAdjValid) return;
  const int ends[2] = {m_edges[edge].v1, m_edges[edge].v2};
  for (int v : ends) {
    if (v < 0 || v >= static_cast<int>(m_edgeAdj.size())) continue;
    std::vector<int>& list = m_edgeAdj[v];
    const auto it = std::lower_bound(list.begin(), list.end(), edge);
    if (it != list.end() && *it == edge) list.erase(it);
  }
}

void QvScene::DeleteEdgeInBatch(int edge, int update) {
  if (edge < 0 || edge >= m_numEdges || IsEdgeRemoved(edge)) {
    Log(kInvalidEdge);
    return;
  }
  EnsureEdgeAdjacency();
  QvEdge& gone = m_edges[edge];
  const int v1 = gone.v1, v2 = gone.v2;
  // The faces naming the edge as a side: its own list, and those among its
  // ends' faces.
  std::vector<int> sides = gone.faces;
  gone.faces.clear();
  for (int v : {v1, v2}) {
    if (v < 0 || v >= m_numVertices) continue;
    RemoveFromList(m_vertices[v].edges, edge);
    for (int f : m_vertices[v].faces) {
      if (f < 0 || f >= m_numFaces) continue;
      const QvFace& face = m_faces[f];
      if (std::find(face.e, face.e + face.numVerts, edge) != face.e + face.numVerts)
        sides.push_back(f);
    }
  }
  DeleteFaceList(std::move(sides));
  DeleteFacesAroundVertex(v1);
  DeleteFacesAroundVertex(v2);
  UnlinkEdgeFromAdjacency(edge);
  m_edges[edge] = QvEdge();
  m_removedEdges.Add(edge, m_numEdges);
  m_removedAny = true;
  BroadcastNotify(NOTIFY_EDGE_DELETED);
  if (update) UpdateGeometry(0, 0);
}

void QvScene::DissolveVertexInBatch(int vertex, int update) {
  if (vertex < 0 || vertex >= m_numVertices || IsVertexRemoved(vertex)) {
    Log(kInvalidVertex);
    return;
  }
  EnsureEdgeAdjacency();
  m_vertices[vertex].edges.clear();
  // The sorted list holds exactly the edges ending here, in the order a
  // scan of the whole array meets them.
  const std::vector<int> at = m_edgeAdj[vertex];
  for (int e : at) {
    const int a = m_edges[e].v1, b = m_edges[e].v2;
    DeleteFacesAroundVertex(a);
    DeleteFacesAroundVertex(b);
  }
  if (at.size() == 2 && !DissolveDoublesAnEdge(vertex, at)) {
    const int first = at[0], second = at[1];
    const int w = EdgeOtherVertex(vertex, second);
    DeleteEdge(second, update);
    // The lower edge takes over the far end of the higher one.
    UnlinkEdgeFromAdjacency(first);
    const int o = QvMoveEdgeEndFrom(m_edges[first], vertex, w);
    LinkEdgeInAdjacency(first);
    DeleteFacesAroundVertex(w);
    DeleteFacesAroundVertex(o);
  } else {
    for (int e : at) {
      if (IsEdgeRemoved(e)) continue;
      const int a = m_edges[e].v1, b = m_edges[e].v2;
      DeleteEdge(e, update);
      DeleteFacesAroundVertex(a);
      DeleteFacesAroundVertex(b);
    }
  }
  EraseVertexInBatch(vertex, update);
}

void QvScene::DeleteVertexWithEdgesInBatch(int vertex, int update) {
  if (IsVertexRemoved(vertex)) {
    Log(kInvalidVertex);
    return;
  }
  m_vertices[vertex].edges.clear();
  const std::vector<int> at = EdgesAtVertex(vertex);
  for (int e : at) {
    DeleteFacesAroundVertex(m_edges[e].v1);
    DeleteFacesAroundVertex(m_edges[e].v2);
  }
  for (int e : at) {
    const int a = m_edges[e].v1, b = m_edges[e].v2;
    DeleteEdge(e, update);
    DeleteFacesAroundVertex(a);
    DeleteFacesAroundVertex(b);
  }
  EraseVertexInBatch(vertex, update);
}

void QvScene::EraseVertexInBatch(int vertex, int update) {
  EnsureEdgeAdjacency();
  // Normally no edge is left; one joining the vertex to itself can be.
  const std::vector<int> left = m_edgeAdj[vertex];
  for (int e : left) {
    if (IsEdgeRemoved(e)) continue;
    const int a = m_edges[e].v1, b = m_edges[e].v2;
    DeleteEdge(e, 0);
    DeleteFacesAroundVertex(a);
    DeleteFacesAroundVertex(b);
  }
  // Faces holding the vertex as a corner without the edges around it go
  // with it (loaders add faces directly).
  std::vector<int> orphans;
  for (int f : m_vertices[vertex].faces) {
    if (f >= 0 && f < m_numFaces && FaceCornerOfVertex(vertex, f)) orphans.push_back(f);
  }
  DeleteFaceList(std::move(orphans));
  QvVertex empty;
  empty.visible = 0;
  m_vertices[vertex] = empty;
  m_removedVertices.Add(vertex, m_numVertices);
  m_removedAny = true;
  BroadcastNotify(NOTIFY_VERTEX_DELETED);
  if (update) UpdateGeometry(0, 0);
}

void QvScene::EraseFacesInBatch(const std::vector<int>& faces) {
  EnsureEdgeAdjacency();
  for (int face : faces) {
    if (IsFaceRemoved(face)) continue;
    UnlistFace(face);
    QvFace empty;
    empty.numVerts = 0;
    empty.visible = 0;
    m_faces[face] = empty;
    m_removedFaces.Add(face, m_numFaces);
    m_removedAny = true;
    BroadcastNotify(NOTIFY_FACE_DELETED);
  }
}

int QvScene::SpansFor(int count) const {
  const int span = std::max(1, m_compactionSpan);
  return std::max(1, std::min(QvThreadPool::Shared().ThreadCount() + 1, count / span));
}

void QvScene::RunInSpans(int count, int spans, const std::function<void(int, int, int)>& run) {
  const auto spanStart = [count, spans](int t) {
    return static_cast<int>(static_cast<long long>(count) * t / spans);
  };
  const auto task = [&](int t) { run(t, spanStart(t), spanStart(t + 1)); };
  if (spans < 2) {
    for (int t = 0; t < spans; ++t) task(t);
  } else {
    QvThreadPool::Shared().Run(spans, task);
  }
}

void QvScene::CompactRemovedRecords() {
  TouchGeometry();
  const QvRenumbering vertexNo(m_removedVertices.SortedBelow(m_numVertices));
  const QvRenumbering edgeNo(m_removedEdges.SortedBelow(m_numEdges));
  const QvRenumbering faceNo(m_removedFaces.SortedBelow(m_numFaces));
  if (vertexNo.Identity() && edgeNo.Identity()) {
    // Only faces went: vertices, edges and what names them keep their
    // numbers, and only the lists naming a moved face change.
    const int oldVertices = m_numVertices;
    if (m_edgeAdjValid && static_cast<int>(m_edgeAdj.size()) > oldVertices)
      m_edgeAdj.resize(static_cast<size_t>(oldVertices));
    m_numVertices = static_cast<int>(m_vertices.size());
    m_numEdges = static_cast<int>(m_edges.size());
    m_vertexCountAtUpdate = std::min(m_vertexCountAtUpdate, oldVertices);
    if (!faceNo.Identity()) ShiftFacesDown(faceNo.Removed());
    return;
  }
  // Every index is written only when its number changes: the records below
  // the first removed of each kind, which stay in place, are then only read
  // unless they name a record that moves.
  const auto renumberEnd = [](int& end, const QvRenumbering& no) {
    const int to = no(end);
    if (to != end) end = to;
  };

  // What a removal one at a time renumbers: vertex numbers in the edges'
  // ends and the faces' corners (a triangle's copy in v[3] too), edge
  // numbers in the vertices' edge lists and the faces' sides, and face
  // numbers in the lists that name them. Each kept record is renumbered and
  // moved down in the same pass; a kind with nothing removed keeps its
  // numbers, so nothing naming it is rewritten.
  const int oldVertices = m_numVertices;
  const int lists = m_edgeAdjValid ? std::min(static_cast<int>(m_edgeAdj.size()), oldVertices) : 0;
  // Large arrays are cut into spans, and every span of the four arrays is
  // compacted at once on the shared pool.
  const auto spans = [this](int count) { return SpansFor(count); };
  auto vertices = QvMakeCompaction(
      m_vertices, oldVertices, vertexNo,
      [&](QvVertex& vertex) {
        edgeNo.RenumberList(vertex.edges);
        faceNo.RenumberList(vertex.faces);
      },
      spans(oldVertices));
  auto edges = QvMakeCompaction(
      m_edges, m_numEdges, edgeNo,
      [&](QvEdge& edge) {
        renumberEnd(edge.v1, vertexNo);
        renumberEnd(edge.v2, vertexNo);
        faceNo.RenumberList(edge.faces);
      },
      spans(m_numEdges));
  auto faces = QvMakeCompaction(
      m_faces, m_numFaces, faceNo,
      [&](QvFace& face) {
        for (int k = 0; k < face.numVerts; ++k) {
          renumberEnd(face.v[k], vertexNo);
          renumberEnd(face.e[k], edgeNo);
        }
        if (face.numVerts == 3) renumberEnd(face.v[3], vertexNo);
      },
      spans(m_numFaces));
  // The caches follow, so the next update need not rebuild them. The sorted
  // per-vertex edge lists lose their removed edges (normally unlinked
  // already) and any list beyond the vertices.
  if (m_edgeAdjValid) m_edgeAdj.resize(static_cast<size_t>(lists));
  auto adjacency = QvMakeCompaction(
      m_edgeAdj, lists, vertexNo,
      [&](std::vector<int>& list) { edgeNo.DropRemovedAndRenumber(list); }, spans(lists));
  const int a = vertices.Spans(), b = a + edges.Spans(), c = b + faces.Spans();
  const int total = c + adjacency.Spans();
  const auto runSpan = [&](int t) {
    if (t < a) {
      vertices.RunSpan(t);
    } else if (t < b) {
      edges.RunSpan(t - a);
    } else if (t < c) {
      faces.RunSpan(t - b);
    } else {
      adjacency.RunSpan(t - c);
    }
  };
  RunSpanTasks(total, 4, runSpan);
  m_numVertices = vertices.Finish();
  m_numEdges = edges.Finish();
  m_numFaces = faces.Finish();
  adjacency.Finish();

  auto renumberList = [](std::vector<int>& list, const QvRemovedSet& removed,
                         const QvRenumbering& no) {
    list.erase(
        std::remove_if(list.begin(), list.end(), [&removed](int i) { return removed.Has(i); }),
        list.end());
    for (int& i : list) i = no(i);
  };
  renumberList(m_dirtyHints, m_removedVertices, vertexNo);
  renumberList(m_touchedEdges, m_removedEdges, edgeNo);
  m_vertexCountAtUpdate = vertexNo(std::min(m_vertexCountAtUpdate, oldVertices));

  auto renumberSelection = [](QvSelectionList& list, const QvRemovedSet& removed,
                              const QvRenumbering& no) {
    list.Renumber([&](int i) { return removed.Has(i) ? -1 : no(i); });
  };
  renumberSelection(m_vertexSelection, m_removedVertices, vertexNo);
  renumberSelection(m_edgeSelection, m_removedEdges, edgeNo);
  renumberSelection(m_faceSelection, m_removedFaces, faceNo);
}

void QvScene::ShiftFacesDown(const std::vector<int>& removed) {
  const int first = removed.front();
  const long long moved = static_cast<long long>(m_numFaces) - first - removed.size();
  const QvRenumbering faceNo(removed);
  // A face is listed only by its own corners and by the edges it names as
  // sides, so renumbering those lists for each moved face is the same as
  // renumbering every list in the scene. Through a moved face that costs
  // about eight short lists looked up; a pass costs one list per vertex
  // and per edge, in order and on the pool, and pays once many faces move.
  if (moved * 12 <= static_cast<long long>(m_numVertices) + m_numEdges) {
    // In ascending order a new index is always below the old one, so no
    // entry is renumbered twice.
    size_t below = 0;
    for (int g = first + 1; g < m_numFaces; ++g) {
      while (below < removed.size() && removed[below] < g) ++below;
      if (below < removed.size() && removed[below] == g) continue;
      const int to = g - static_cast<int>(below);
      const QvFace& face = m_faces[g];
      const int n = face.numVerts == 4 ? 4 : 3;
      for (int k = 0; k < n; ++k) {
        const int v = face.v[k];
        if (QV_CORRUPT_INDEX(v, m_numVertices)) continue;
        bool repeated = false;
        for (int j = 0; j < k; ++j) repeated = repeated || face.v[j] == v;
        if (!repeated) Renumber(m_vertices[v].faces, g, to);
      }
      for (int k = 0; k < n; ++k) {
        const int e = face.e[k];
        if (e < 0 || e >= m_numEdges) continue;
        bool repeated = false;
        for (int j = 0; j < k; ++j) repeated = repeated || face.e[j] == e;
        if (!repeated) Renumber(m_edges[e].faces, g, to);
      }
    }
    m_numFaces = QvCompactRecords(m_faces, m_numFaces, faceNo, [](QvFace&) {});
  } else {
    // Most entries lie above every removed face and drop by their count.
    const int last = removed.back(), count = static_cast<int>(removed.size());
    const auto renumber = [&faceNo, first, last, count](std::vector<int>& list) {
      for (int& f : list) {
        if (f > last) {
          f -= count;
        } else if (f > first) {
          f = faceNo(f);
        }
      }
    };
    const int vertexCount = m_numVertices, edgeCount = m_numEdges;
    const int vertexSpans = SpansFor(vertexCount), edgeSpans = SpansFor(edgeCount);
    auto faces = QvMakeCompaction(
        m_faces, m_numFaces, faceNo, [](QvFace&) {}, SpansFor(m_numFaces));
    const auto spanStart = [](int count, int spans, int t) {
      return static_cast<int>(static_cast<long long>(count) * t / spans);
    };
    const int a = vertexSpans, b = a + edgeSpans, total = b + faces.Spans();
    const auto runSpan = [&](int t) {
      if (t < a) {
        const int end = spanStart(vertexCount, vertexSpans, t + 1);
        for (int v = spanStart(vertexCount, vertexSpans, t); v < end; ++v)
          renumber(m_vertices[v].faces);
      } else if (t < b) {
        const int end = spanStart(edgeCount, edgeSpans, t - a + 1);
        for (int e = spanStart(edgeCount, edgeSpans, t - a); e < end; ++e)
          renumber(m_edges[e].faces);
      } else {
        faces.RunSpan(t - b);
      }
    };
    RunSpanTasks(total, 3, runSpan);
    m_numFaces = faces.Finish();
  }
  m_faceSelection.Renumber([&removed, &faceNo](int f) {
    const auto at = std::lower_bound(removed.begin(), removed.end(), f);
    return at != removed.end() && *at == f ? -1 : faceNo(f);
  });
}
