// Faces are derived, not drawn: edits remove the faces around the vertices
// they touch and mark those vertices dirty; the geometry update then walks the
// edge cycles of the dirty vertices and creates a triangle for every 3-cycle
// and a quad for every 4-cycle without a diagonal.
#include <algorithm>
#include <cassert>
#include <cstdio>

#include "scene/QvScene.h"

namespace {
const char* const kUpdatingGeometry = "Updating geometry...";
}

void QvScene::AddVertexAtPick(int update, int) {
  QvVertex v;
  v.x = m_brushHit.x;
  v.y = m_brushHit.y;
  v.z = m_brushHit.z;
  v.nx = m_brushHit.nx;
  v.ny = m_brushHit.ny;
  v.nz = m_brushHit.nz;
  v.selected = 0;
  v.dirty = 0;
  v.group = GetActiveGroup();
  v.visible = 1;
  v.mark = 0;
  v.userFlag = 1;
  m_vertices.push_back(v);
  ++m_numVertices;
  MarkVertexDirty(m_numVertices - 1);
  BroadcastNotify(NOTIFY_VERTEX_ADDED);
  if (update) {
    UpdateGeometry(0, 0);
    if (m_displayHeld <= 0) RebuildDisplayUnlessBatched();
  }
}

void QvScene::AddVertexAtMirrorPick(int update) {
  const QvVertex saved = m_brushHit;
  m_brushHit = m_mirrorBrushHit;
  AddVertexAtPick(update);
  m_brushHit = saved;
}

void QvScene::AddEdge(int a, int b, int update, int) {
  if (a < 0 || b < 0 || a > m_numVertices - 1 || b > m_numVertices - 1) {
    Log("Invalid edge, aborting...\n");
    return;
  }
  EnsureEdgeAdjacency();
  const int existing = FindEdge(a, b);
  if (existing != -1) {
    AddToList(m_vertices[a].edges, existing);
    AddToList(m_vertices[b].edges, existing);
    DeleteFacesAroundVertices(a, b);
  } else if (a != b) {
    QvEdge edge;
    edge.v1 = a;
    edge.v2 = b;
    edge.group = GetActiveGroup();
    edge.selected = 0;
    edge.mark = 0;
    edge.visible = 0;
    const int index = m_numEdges;
    m_edges.push_back(edge);
    m_vertices[a].edges.push_back(index);
    m_vertices[b].edges.push_back(index);
    ++m_numEdges;
    LinkEdgeInAdjacency(index);
    TouchFaces();
    SpatialIndex().EdgeChanged(index);
    DeleteFacesAroundVertices(a, b);
  }
  if (update) {
    UpdateGeometry(0, 0);
    if (m_displayHeld <= 0) RebuildDisplayUnlessBatched();
  }
  BroadcastNotify(NOTIFY_EDGE_ADDED);
  BroadcastNotify(NOTIFY_TOPOLOGY_CHANGED);
}

void QvScene::DeleteFacesAroundVertex(int vertex) {
  if (vertex < 0 || vertex >= static_cast<int>(m_vertices.size())) return;
  DeleteFacesAroundVertices(vertex, vertex);
}

void QvScene::DeleteFace(int face) {
  if (face < 0 || face >= m_numFaces) {
    Log("Invalid face to delete, aborting...\n");
    return;
  }
  EraseFaces({face});
}

void QvScene::DeleteFaceList(std::vector<int> faces) {
  std::sort(faces.begin(), faces.end());
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  faces.erase(std::remove_if(faces.begin(), faces.end(),
                             [this](int f) { return f < 0 || f >= m_numFaces; }),
              faces.end());
  if (!faces.empty()) EraseFaces(faces);
}

void QvScene::UnlistFace(int face) {
  const QvFace& gone = m_faces[face];
  const int corners = gone.numVerts == 4 ? 4 : 3;
  for (int k = 0; k < corners; ++k) {
    const int v = gone.v[k];
    if (v >= 0 && v < m_numVertices) RemoveFromList(m_vertices[v].faces, face);
  }
  for (int k = 0; k < corners; ++k) {
    const int e = gone.e[k];
    if (e >= 0 && e < m_numEdges) RemoveFromList(m_edges[e].faces, face);
  }
  // Every edge between two corners (a quad's diagonal too) lets go of the
  // face. Such an edge ends at a corner, so the corners' edges are all the
  // candidates; each is visited once, from its first end.
  for (int k = 0; k < corners; ++k) {
    const int v = gone.v[k];
    if (v < 0 || v >= static_cast<int>(m_edgeAdj.size())) continue;
    for (int e : m_edgeAdj[v]) {
      if (e < m_numEdges && m_edges[e].v1 == v && IsEdgeOfFace(e, face)) {
        RemoveFromList(m_edges[e].faces, face);
      }
    }
  }
}

// Deletes several faces (sorted, distinct, valid) with one renumbering of
// the faces above the lowest of them: the same records and lists as deleting
// them one by one, without paying the renumbering once per face.
void QvScene::EraseFaces(const std::vector<int>& faces) {
  if (m_removalBatch > 0) {
    EraseFacesInBatch(faces);
    return;
  }
  EnsureEdgeAdjacency();
  for (int face : faces) UnlistFace(face);
  ShiftFacesDown(faces);
  for (size_t i = 0; i < faces.size(); ++i) BroadcastNotify(NOTIFY_FACE_DELETED);
}

// The faces around both ends of an edge go in one batch: the same faces as
// two DeleteFacesAroundVertex calls, with one renumbering pass.
void QvScene::DeleteFacesAroundVertices(int a, int b) {
  std::vector<int> around;
  for (int v : {a, b}) {
    for (int f : m_vertices[v].faces) {
      if (f >= 0 && f < m_numFaces && FaceCornerOfVertex(v, f)) around.push_back(f);
    }
  }
  DeleteFaceList(std::move(around));
  MarkVertexDirty(a);
  MarkVertexDirty(b);
}

void QvScene::AddFace(int numVerts, int a, int b, int c, int d, int orient) {
  TouchFaces();
  const bool quad = numVerts == 4;
  const int size = static_cast<int>(m_vertices.size());
  const int corners[4] = {a, b, c, d};
  for (int k = 0; k < (quad ? 4 : 3); ++k) {
    if (corners[k] < 0 || corners[k] > size - 1) {
      Log("Invalid face to add, aborting...\n");
      return;
    }
  }
  QvFace face;
  face.numVerts = quad ? 4 : 3;
  face.v[0] = a;
  face.v[1] = b;
  face.v[2] = c;
  face.v[3] = quad ? d : c;
  face.v[4] = -1;
  for (int k = 0; k < 5; ++k) {
    face.uv[k] = -1;
    face.e[k] = -1;
  }
  face.group = GetActiveGroup();
  face.visited = 0;
  face.flipNeeded = 0;
  face.visible = 1;
  face.selected = 0;
  double sx = 0.0, sy = 0.0, sz = 0.0;
  for (int k = 0; k < face.numVerts; ++k) {
    const QvVertex& p = m_vertices[face.v[k]];
    sx += p.x;
    sy += p.y;
    sz += p.z;
  }
  if (quad) {
    face.cx = static_cast<float>(sx * 0.25);
    face.cy = static_cast<float>(sy * 0.25);
    face.cz = static_cast<float>(sz * 0.25);
  } else {
    face.cx = static_cast<float>(sx / 3.0);
    face.cy = static_cast<float>(sy / 3.0);
    face.cz = static_cast<float>(sz / 3.0);
  }
  face.e[0] = FindEdge(a, b);
  face.e[1] = FindEdge(b, c);
  if (quad) {
    face.e[2] = FindEdge(c, d);
    face.e[3] = FindEdge(d, a);
  } else {
    face.e[2] = FindEdge(c, a);
  }

  const int n = m_numFaces;
  m_faces.push_back(face);
  for (int k = 0; k < face.numVerts; ++k) {
    const int e = face.e[k];
    if (e != -1 && AddToList(m_edges[e].faces, n)) m_touchedEdges.push_back(e);
  }
  for (int k = 0; k < face.numVerts; ++k) AddToList(m_vertices[face.v[k]].faces, n);
  ComputeFaceNormal(n);

  // Turned to agree with the corners' surface normals; the new face is not
  // counted yet, so it cannot find itself as a neighbour.
  if (orient) OrientFaceToVertexNormals(n);
  ++m_numFaces;
  BroadcastNotify(NOTIFY_FACE_ADDED);
  BroadcastNotify(NOTIFY_TOPOLOGY_CHANGED);
}

int QvScene::UpdateGeometry(int, int showProgress) {
  TouchFaces();  // derives and rejects faces only
  ++m_geometryUpdates;
  if (showProgress) SetProgress(0, kUpdatingGeometry);
  EnsureEdgeAdjacency();

  // The dirty vertices in ascending order: a cycle through several of them
  // is created from the lowest, as a scan of the whole array would.
  std::vector<int> todo;
  if (m_dirtyScanAll) {
    for (int i = 0; i < m_numVertices; ++i) {
      if (m_vertices[i].dirty) todo.push_back(i);
    }
  } else {
    todo.swap(m_dirtyHints);
    for (int i = std::max(0, m_vertexCountAtUpdate); i < m_numVertices; ++i) todo.push_back(i);
    std::sort(todo.begin(), todo.end());
    todo.erase(std::unique(todo.begin(), todo.end()), todo.end());
  }
  m_dirtyHints.clear();

  // The walk from a start vertex never steps first to vertex 0: that
  // vertex stands as the "previous" of the first step. Inside a removal
  // batch it is the lowest vertex not removed, the one that is vertex 0
  // once the batch is compacted, so the walk goes as it would after a
  // removal one at a time.
  const int vertexZero = m_removedVertices.FirstKept();
  float last = 0.0f;
  for (int i : todo) {
    if (i < 0 || i >= m_numVertices || !m_vertices[i].dirty) continue;
    m_vertices[i].edges = m_edgeAdj[i];
    const float p = static_cast<float>(i) * 100.0f / static_cast<float>(m_numVertices);
    if (p - last > 5.0f) {
      if (showProgress) SetProgress(static_cast<int>(p), kUpdatingGeometry);
      last = p;
    }
    FillFacesFromEdgeCycles(vertexZero, i, i, 0, 0, 0, 0, 0);
    m_vertices[i].dirty = 0;
  }
  m_dirtyScanAll = false;
  m_vertexCountAtUpdate = m_numVertices;
  if (showProgress) SetProgress(100, kUpdatingGeometry);

  if (m_rejectInner) {
    RejectInnerFaces();
  } else {
    // Inner faces are kept now; once removal is switched on again, any face
    // may be one.
    m_innerCheckAll = true;
    m_touchedEdges.clear();
  }
#ifdef QV_TOPOLOGY_CHECKS
  // Checked builds: every edit leaves the caches as a full rebuild would.
  assert(TopologyCachesConsistent());
  assert(SelectionListsConsistent());
#endif
  BroadcastNotify(NOTIFY_GEOMETRY_UPDATED);
  BroadcastNotify(NOTIFY_TOPOLOGY_CHANGED);
  return 1;
}

// A face is inner when every side is shared by three or more faces. Side
// counts only grow when a face is added, so after a full pass only faces on
// edges that gained a face since can have become inner.
void QvScene::RejectInnerFaces() {
  std::vector<int> candidates;
  if (m_innerCheckAll) {
    candidates.resize(m_numFaces);
    for (int f = 0; f < m_numFaces; ++f) candidates[f] = f;
  } else {
    for (int e : m_touchedEdges) {
      if (e < 0 || e >= m_numEdges) continue;
      for (int f : m_edges[e].faces) {
        if (f >= 0 && f < m_numFaces) candidates.push_back(f);
      }
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  }
  std::vector<int> inner;
  for (int f : candidates) {
    if (IsFaceRemoved(f)) continue;
    const QvFace& face = m_faces[f];
    int shared = 0;
    for (int k = 0; k < face.numVerts; ++k) {
      const int e = face.e[k];
      if (e >= 0 && e < m_numEdges && m_edges[e].faces.size() > 2) ++shared;
    }
    if (shared >= face.numVerts) inner.push_back(f);
  }
  m_touchedEdges.clear();
  m_innerCheckAll = false;
  DeleteFaceList(std::move(inner));
}

void QvScene::FillFacesFromEdgeCycles(int previous, int current, int start, int depth, int c0,
                                      int c1, int c2, int c3) {
  EnsureEdgeAdjacency();
  if (current < 0 || current >= static_cast<int>(m_edgeAdj.size())) return;
  // The walk never adds or removes edges, so the list stays valid while the
  // recursion below adds faces.
  const std::vector<int>& edges = m_edgeAdj[current];
  const int edgeRecords = static_cast<int>(m_edges.size());
  for (size_t i = 0; i < edges.size(); ++i) {
    const int e = edges[i];
    if (e >= m_numEdges) continue;
    // The other end of the edge (EdgeOtherVertex), read in place: this loop
    // is the walk's innermost.
    int d = -1;
    if (e >= 0 && e < edgeRecords) {
      const QvEdge& edge = m_edges[e];
      d = edge.v1 == current ? edge.v2 : (edge.v2 == current ? edge.v1 : -1);
    }
    if (d == previous || depth >= 4) continue;
    if (d != start) {
      switch (depth) {
        case 0:
          c0 = current;
          break;
        case 1:
          c1 = current;
          break;
        case 2:
          c2 = current;
          break;
        default:
          c3 = current;
          break;
      }
      FillFacesFromEdgeCycles(current, d, start, depth + 1, c0, c1, c2, c3);
      continue;
    }
    if (depth == 3) {
      c3 = current;
      depth = 4;
      if (FindEdge(c0, c2) == -1 && FindEdge(c1, current) == -1 &&
          FindQuad(c0, c1, c2, current) == -1) {
        AddFace(4, c0, c1, c2, current, 1);
      }
    } else if (depth == 2) {
      c2 = current;
      depth = 3;
      if (FindTriangle(c0, c1, current) == -1) AddFace(3, c0, c1, current, c3, 1);
    }
  }
}

void QvScene::DeleteUV(int uv) {
  if (m_logLevel > 1) {
    char line[96];
    std::snprintf(line, sizeof line, "Delete uv %d of %d\n", uv, m_numUVs);
    LogVerbose(2, line);
  }
  if (uv < 0 || uv >= m_numUVs) {
    Log("Invalid uv, aborting...\n");
    return;
  }
  m_uvs.erase(m_uvs.begin() + uv);
  --m_numUVs;
  for (int f = 0; f < m_numFaces; ++f) {
    QvFace& face = m_faces[f];
    for (int k = 0; k < face.numVerts; ++k) {
      if (face.uv[k] == uv) {
        face.uv[k] = -1;
      } else if (face.uv[k] > uv) {
        --face.uv[k];
      }
    }
  }
  BroadcastNotify(NOTIFY_UV_DELETED);
}
