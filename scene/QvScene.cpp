#include "scene/QvScene.h"

#include <algorithm>

#include "geometry/QvIndexCheck.h"
#include "scene/QvEditStep.h"
#include "scene/QvGroupRows.h"

QvScene::QvScene() = default;
QvScene::~QvScene() = default;

// ---- list helpers -----------------------------------------------------------

int QvScene::IndexInList(const std::vector<int>& list, int value) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == value) return static_cast<int>(i);
  }
  return -1;
}

int QvScene::AddToList(std::vector<int>& list, int value) {
  if (IndexInList(list, value) != -1) return 0;
  list.push_back(value);
  return 1;
}

int QvScene::RemoveFromList(std::vector<int>& list, int value) {
  const int at = IndexInList(list, value);
  if (at == -1) return 0;
  list.erase(list.begin() + at);
  return 1;
}

// ---- seams --------------------------------------------------------------------

// The one active group that has triangles, by its position among all the
// model's groups; 0 without a reference or unless exactly one is active.
int QvScene::GetActiveGroup() const { return QvActiveGroup(m_reference, m_referenceLoaded); }

void QvScene::Render() {
  if (m_openStep) {
    m_openStep->Redraw();
  } else if (m_host) {
    m_host->Render();
  }
}

void QvScene::UpdateDisplay(int mode) {
  TouchSelection();
  if (mode != 1) {
    RebuildDisplayData();
  } else if (m_host) {
    m_host->UpdateDisplayPositions();
  }
}

void QvScene::ShowFileFailure(const char* failure, const std::string& file,
                              const std::string& reason, const char* caption) {
  std::string text = std::string(failure) + "\n\n" + file;
  if (!reason.empty()) text += "\n" + reason;
  ShowMessage(text.c_str(), caption);
}

// ---- topology queries -----------------------------------------------------------

int QvScene::FindEdge(int a, int b) const {
  if (a < 0 || b < 0 || a >= m_numVertices || b >= m_numVertices) return -1;
  for (int which = 0; which < 2; ++which) {
    const int v = which == 0 ? a : b;
    for (int e : m_vertices[v].edges) {
      if (QV_CORRUPT_INDEX(e, m_numEdges)) continue;
      const QvEdge& edge = m_edges[e];
      if ((edge.v1 == a && edge.v2 == b) || (edge.v1 == b && edge.v2 == a)) return e;
    }
  }
  return -1;
}

// The queries below answer "no" for a record outside the arrays. They check
// the arrays' sizes rather than the counts: an edit asks about the record it
// is appending before the count includes it.
bool QvScene::HasEdgeRecord(int edge) const {
  return edge >= 0 && edge < static_cast<int>(m_edges.size());
}

bool QvScene::HasFaceRecord(int face) const {
  return face >= 0 && face < static_cast<int>(m_faces.size());
}

int QvScene::EdgeOtherVertex(int vertex, int edge) const {
  if (!HasEdgeRecord(edge)) return -1;
  const QvEdge& e = m_edges[edge];
  if (e.v1 == vertex) return e.v2;
  if (e.v2 == vertex) return e.v1;
  return -1;
}

int QvScene::EdgeHasVertex(int vertex, int edge) const {
  if (!HasEdgeRecord(edge)) return 0;
  const QvEdge& e = m_edges[edge];
  return (e.v1 == vertex || e.v2 == vertex) ? 1 : 0;
}

int QvScene::FaceCornerOfVertex(int vertex, int face) const {
  if (!HasFaceRecord(face)) return 0;
  const QvFace& f = m_faces[face];
  for (int k = 0; k < f.numVerts; ++k) {
    if (f.v[k] == vertex) return k + 1;
  }
  return 0;
}

int QvScene::IsEdgeOfFace(int edge, int face) const {
  if (!HasEdgeRecord(edge)) return 0;
  const QvEdge& e = m_edges[edge];
  return (FaceCornerOfVertex(e.v1, face) && FaceCornerOfVertex(e.v2, face)) ? 1 : 0;
}

// Every face that holds a or b among v[0..3] lists it as a real corner (a
// triangle's v[3] is a copy of one of its corners, renumbered with them), so
// the two vertices' face lists are the only candidates to look at.
int QvScene::FindOtherFaceWithEdge(int face, int a, int b) const {
  if (a == b) return -1;
  if (a < 0 || b < 0 || a >= m_numVertices || b >= m_numVertices) return -1;
  int best = -1;
  for (int which = 0; which < 2; ++which) {
    for (int f : m_vertices[which == 0 ? a : b].faces) {
      if (f == face || f < 0 || f >= m_numFaces) continue;
      if (best != -1 && f >= best) continue;
      const int* v = m_faces[f].v;
      bool hasA = false, hasB = false;
      for (int k = 0; k < 4; ++k) {
        hasA = hasA || v[k] == a;
        hasB = hasB || v[k] == b;
      }
      if (hasA && hasB) best = f;
    }
  }
  return best;
}

int QvScene::FindTriangle(int a, int b, int c) const {
  if (a < 0 || a >= m_numVertices) return -1;
  int best = -1;
  for (int f : m_vertices[a].faces) {
    if (f < 0 || f >= m_numFaces || (best != -1 && f >= best)) continue;
    if (m_faces[f].numVerts != 3) continue;
    if (FaceCornerOfVertex(a, f) && FaceCornerOfVertex(b, f) && FaceCornerOfVertex(c, f)) best = f;
  }
  return best;
}

int QvScene::FindQuad(int a, int b, int c, int d) const {
  if (a < 0 || a >= m_numVertices) return -1;
  int best = -1;
  for (int f : m_vertices[a].faces) {
    if (f < 0 || f >= m_numFaces || (best != -1 && f >= best)) continue;
    if (m_faces[f].numVerts != 4) continue;
    if (FaceCornerOfVertex(a, f) && FaceCornerOfVertex(b, f) && FaceCornerOfVertex(c, f) &&
        FaceCornerOfVertex(d, f)) {
      best = f;
    }
  }
  return best;
}

int QvScene::CountFacesWithVertex(int vertex) const {
  if (vertex < 0 || vertex >= m_numVertices) return 0;
  int count = 0;
  for (int f : m_vertices[vertex].faces) {
    if (f >= 0 && f < m_numFaces && FaceCornerOfVertex(vertex, f)) ++count;
  }
  return count;
}

int QvScene::EdgeOfFaceSide(int face, int side) const {
  if (!HasFaceRecord(face)) return -1;
  const QvFace& f = m_faces[face];
  const bool quad = f.numVerts == 4;
  switch (side) {
    case 0:
      return FindEdge(f.v[0], f.v[1]);
    case 1:
      return FindEdge(f.v[1], f.v[2]);
    case 2:
      return quad ? FindEdge(f.v[2], f.v[3]) : FindEdge(f.v[2], f.v[0]);
    case 3:
      return quad ? FindEdge(f.v[3], f.v[0]) : -1;
    default:
      return -1;
  }
}

int QvScene::IsBorderEdge(int edge) const { return m_edges[edge].faces.size() < 2 ? 1 : 0; }

int QvScene::IsBorderVertex(int vertex) const {
  if (vertex < 0 || vertex >= m_numVertices) return 0;
  const std::vector<int>& edges = m_vertices[vertex].edges;
  if (edges.empty()) return 1;
  for (int e : edges) {
    if (e >= 0 && e < m_numEdges && IsBorderEdge(e)) return 1;
  }
  return 0;
}

int QvScene::VertexOnBorder(int vertex) const {
  // The vertex's sorted edge list, when it is up to date, holds every edge
  // that ends there.
  if (m_edgeAdjValid && vertex >= 0 && vertex < static_cast<int>(m_edgeAdj.size())) {
    for (int e : m_edgeAdj[vertex]) {
      if (e < m_numEdges && m_edges[e].faces.size() < 2) return 1;
    }
    return 0;
  }
  for (int e = 0; e < m_numEdges; ++e) {
    const QvEdge& edge = m_edges[e];
    if ((edge.v1 == vertex || edge.v2 == vertex) && edge.faces.size() < 2) return 1;
  }
  return 0;
}

// ---- cache upkeep -----------------------------------------------------------------

void QvScene::MarkVertexDirty(int vertex) {
  TouchFaces();
  if (vertex < 0 || vertex >= m_numVertices) return;
  if (!m_vertices[vertex].dirty) m_dirtyHints.push_back(vertex);
  m_vertices[vertex].dirty = 1;
}

void QvScene::InvalidateTopologyCaches(bool keepSelectionLists) {
  TouchGeometry();
  if (!keepSelectionLists) MarkSelectionStale();
  m_edgeAdjValid = false;
  m_dirtyScanAll = true;
  m_innerCheckAll = true;
  m_dirtyHints.clear();
  m_touchedEdges.clear();
  m_vertexCountAtUpdate = 0;
}

void QvScene::EnsureEdgeAdjacency() {
  if (m_edgeAdjValid && static_cast<int>(m_edgeAdj.size()) >= m_numVertices) return;
  if (m_edgeAdjValid) {  // vertices were appended; they have no edges yet
    m_edgeAdj.resize(m_numVertices);
    return;
  }
  m_edgeAdj.assign(m_numVertices, {});
  for (int e = 0; e < m_numEdges; ++e) LinkEdgeInAdjacency(e);
  m_edgeAdjValid = true;
}

void QvScene::LinkEdgeInAdjacency(int e) {
  const QvEdge& edge = m_edges[e];
  const int ends[2] = {edge.v1, edge.v2};
  for (int k = 0; k < 2; ++k) {
    const int v = ends[k];
    if (v < 0 || v >= static_cast<int>(m_edgeAdj.size())) continue;
    if (k == 1 && ends[1] == ends[0]) continue;  // a self-loop is listed once
    std::vector<int>& list = m_edgeAdj[v];
    // Edges are linked in ascending order, so appending keeps the list sorted.
    if (list.empty() || list.back() < e) {
      list.push_back(e);
    } else if (!std::binary_search(list.begin(), list.end(), e)) {
      list.insert(std::lower_bound(list.begin(), list.end(), e), e);
    }
  }
}

bool QvScene::TopologyCachesConsistent() const {
  if (static_cast<int>(m_vertices.size()) != m_numVertices ||
      static_cast<int>(m_edges.size()) != m_numEdges ||
      static_cast<int>(m_faces.size()) != m_numFaces ||
      static_cast<int>(m_uvs.size()) != m_numUVs) {
    return false;
  }
  if (m_edgeAdjValid) {
    std::vector<std::vector<int>> expect(m_numVertices);
    for (int e = 0; e < m_numEdges; ++e) {
      const QvEdge& edge = m_edges[e];
      if (edge.v1 >= 0 && edge.v1 < m_numVertices) expect[edge.v1].push_back(e);
      if (edge.v2 >= 0 && edge.v2 < m_numVertices && edge.v2 != edge.v1)
        expect[edge.v2].push_back(e);
    }
    for (int v = 0; v < m_numVertices; ++v) {
      const std::vector<int> have =
          v < static_cast<int>(m_edgeAdj.size()) ? m_edgeAdj[v] : std::vector<int>();
      if (have != expect[v]) return false;
    }
  }
  // Every face is listed exactly once by each of its corners, and nowhere
  // else. A vertex's face list is a set, so a face naming a vertex twice (a
  // cycle through duplicate edges) is listed by it once.
  std::vector<std::vector<int>> cornerOf(m_numVertices);
  for (int f = 0; f < m_numFaces; ++f) {
    const QvFace& face = m_faces[f];
    for (int k = 0; k < face.numVerts; ++k) {
      const int v = face.v[k];
      if (v < 0 || v >= m_numVertices) return false;
      if (std::find(face.v, face.v + k, v) == face.v + k) cornerOf[v].push_back(f);
    }
  }
  for (int v = 0; v < m_numVertices; ++v) {
    std::vector<int> have = m_vertices[v].faces;
    std::sort(have.begin(), have.end());
    if (have != cornerOf[v]) return false;
  }
  // An edge lists only faces that name it as a side.
  for (int e = 0; e < m_numEdges; ++e) {
    for (int f : m_edges[e].faces) {
      if (f < 0 || f >= m_numFaces) return false;
      const QvFace& face = m_faces[f];
      if (std::find(face.e, face.e + face.numVerts, e) == face.e + face.numVerts) return false;
    }
  }
  if (!m_dirtyScanAll) {
    for (int v = 0; v < std::min(m_vertexCountAtUpdate, m_numVertices); ++v) {
      if (m_vertices[v].dirty &&
          std::find(m_dirtyHints.begin(), m_dirtyHints.end(), v) == m_dirtyHints.end()) {
        return false;
      }
    }
  }
  return true;
}
