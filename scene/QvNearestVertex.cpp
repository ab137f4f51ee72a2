// The vertex nearest to a point or to another vertex, under the filters the
// welding, bridging and snapping edits need. Each query is one pass over the
// vertices comparing squared distances, so the start value bounds the
// distance: about 316 units for the vertex queries, 100 for the point query.
#include "scene/QvScene.h"
#include "scene/QvVertexGrid.h"

namespace {

constexpr float kPointSearchBound = 10000.0f;
constexpr float kVertexSearchBound = kQvVertexSearchBound;

bool InList(int value, int count, const int* list) {
  if (!list) return false;
  for (int i = 0; i < count; ++i) {
    if (list[i] == value) return true;
  }
  return false;
}

// The lowest-indexed vertex below `end` that passes the filter and lies
// strictly nearer than every earlier one, starting from `bound`.
template <typename Filter>
int Nearest(const QvScene& scene, int end, const QvVertex& from, float bound, Filter accept) {
  int result = -1;
  for (int i = 0; i < end; ++i) {
    const QvVertex& v = scene.m_vertices[i];
    if (!v.visible || !accept(i, v)) continue;
    const float d = QvVertex::Distance2(from, v);
    if (d < bound) {
      bound = d;
      result = i;
    }
  }
  return result;
}

}  // namespace

int QvScene::NearestVertexFromPoint(const QvVertex& point) const {
  return Nearest(*this, static_cast<int>(m_vertices.size()), point, kPointSearchBound,
                 [](int, const QvVertex&) { return true; });
}

int QvScene::NearestVertexExcluding(float x, float y, float z, int count, const int* list) const {
  const QvVertex point(x, y, z);
  return Nearest(*this, m_numVertices, point, kVertexSearchBound,
                 [&](int i, const QvVertex&) { return !InList(i, count, list); });
}

int QvScene::NearestVertexNotInList(int vertex, int count, const int* list) const {
  if (vertex < 0 || vertex >= m_numVertices) return -1;
  return Nearest(*this, m_numVertices, m_vertices[vertex], kVertexSearchBound,
                 [&](int i, const QvVertex&) { return i != vertex && !InList(i, count, list); });
}

int QvScene::NearestVertex(int vertex) const {
  if (vertex < 0 || vertex >= m_numVertices) return -1;
  return Nearest(*this, m_numVertices, m_vertices[vertex], kVertexSearchBound,
                 [&](int i, const QvVertex&) { return i != vertex; });
}

int QvScene::NearestVertexWithMark(int vertex, int mark) const {
  if (vertex < 0 || vertex >= m_numVertices) return -1;
  return Nearest(*this, m_numVertices, m_vertices[vertex], kVertexSearchBound,
                 [&](int i, const QvVertex& v) { return i != vertex && v.mark == mark; });
}

int QvScene::NearestSelectedVertex(int vertex) const {
  if (vertex < 0 || vertex >= m_numVertices) return -1;
  return Nearest(*this, m_numVertices, m_vertices[vertex], kVertexSearchBound,
                 [&](int i, const QvVertex& v) { return i != vertex && v.selected; });
}

int QvScene::NearestSelectedUnconnectedVertex(int vertex) const {
  if (vertex < 0 || vertex >= m_numVertices) return -1;
  return Nearest(*this, m_numVertices, m_vertices[vertex], kVertexSearchBound,
                 [&](int i, const QvVertex& v) {
                   return i != vertex && v.selected && FindEdge(vertex, i) == -1;
                 });
}

int QvScene::NearestUnconnectedVertex(int vertex) const {
  if (vertex < 0 || vertex >= m_numVertices) return -1;
  return Nearest(*this, m_numVertices, m_vertices[vertex], kVertexSearchBound,
                 [&](int i, const QvVertex&) { return i != vertex && FindEdge(vertex, i) == -1; });
}

int QvScene::NearestOpenUnconnectedVertex(int vertex) const {
  if (vertex < 0 || vertex >= m_numVertices) return -1;
  return Nearest(*this, m_numVertices, m_vertices[vertex], kVertexSearchBound,
                 [&](int i, const QvVertex&) {
                   // Faces of every visibility count; a vertex already in
                   // three faces is not open.
                   return i != vertex && CountFacesWithVertex(i) <= 2 && FindEdge(vertex, i) == -1;
                 });
}
