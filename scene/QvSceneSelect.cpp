// The selection as scene state: every write of a selected flag comes through
// here, and the lists of selected elements follow it.
#include <algorithm>
#include <cassert>
#include <vector>

#include "scene/QvScene.h"

// Keeps the selected flags on vertex, edge and face records in step with one selection list per
// element kind. The flag on the record decides whether an element is selected; the list only has
// to name at least the flagged ones. The setters and toggles go through one shared template that
// tells the list about newly set flags, while the clear and set-all paths update flags and list
// together. The readers hand the list a count and a flag test, and return or measure what it gives
// back.
template <typename Record>
void QvScene::WriteSelected(std::vector<Record>& records, int count, int index, int value,
                            QvSelectionList& list) {
  if (index < 0 || index >= static_cast<int>(records.size())) return;
  QvSelectedFlag& flag = records[index].selected;
  // Read before the overwrite, because only a change from clear to set is reported to the list.
  const bool was = flag != 0;
  flag = value;
  // Clearing leaves the index in the list. Selecting 5, clearing it and selecting it again
  // therefore calls Added(5) twice.
  if (was || value == 0) return;
  list.Added(index);
  if (list.WantsTidy()) list.Read(count, [&records](int i) { return records[i].selected != 0; });
}

template <typename Record>
void QvScene::ClearSelectedOf(std::vector<Record>& records, int count, QvSelectionList& list) {
  const int n = std::min(count, static_cast<int>(records.size()));
  // The flags are reset before the list is emptied, since the list is what names the records to
  // reset.
  for (int i : list.Read(n, [&records](int r) { return records[r].selected != 0; }))
    records[i].selected = 0;
  // Records beyond the count are not listed; their flags are left as they are.
  list.Clear();
}

template <typename Record>
void QvScene::SetAllOf(std::vector<Record>& records, int count, int value, QvSelectionList& list) {
  // Zero takes the clearing path, so the list ends up empty and not filled with unselected
  // records.
  if (value == 0) {
    ClearSelectedOf(records, count, list);
    return;
  }
  // With a count of 10 and 8 records, n is 8, and the flags and the list cover the same 8.
  const int n = std::min(count, static_cast<int>(records.size()));
  for (int i = 0; i < n; ++i) records[i].selected = value;
  list.SetAll(n);
}

namespace {

template <typename Record>
auto FlagReader(const std::vector<Record>& records) {
  // Holds a reference to the vector, so the reader must not outlive it.
  return [&records](int i) { return records[i].selected != 0; };
}

template <typename Record>
int ListedCount(const std::vector<Record>& records, int count) {
  return std::min(count, static_cast<int>(records.size()));
}

// Every selected record among the first `count` is named by the list.
template <typename Record>
bool EveryFlagListed(const std::vector<Record>& records, int count, const QvSelectionList& list) {
  // A list that is not current makes no promise, so there is nothing to check.
  if (!list.Current()) return true;
  // Sorted as a copy for the binary search. Repeated or no longer selected indices pass; only a
  // flagged record absent from the list fails.
  std::vector<int> listed = list.Listed();
  std::sort(listed.begin(), listed.end());
  const int n = ListedCount(records, count);
  for (int i = 0; i < n; ++i) {
    if (records[i].selected && !std::binary_search(listed.begin(), listed.end(), i)) return false;
  }
  return true;
}

}  // namespace

void QvScene::SetVertexSelected(int vertex, int value) {
  WriteSelected(m_vertices, m_numVertices, vertex, value, m_vertexSelection);
}

void QvScene::SetEdgeSelected(int edge, int value) {
  WriteSelected(m_edges, m_numEdges, edge, value, m_edgeSelection);
}

void QvScene::SetFaceSelected(int face, int value) {
  WriteSelected(m_faces, m_numFaces, face, value, m_faceSelection);
}

void QvScene::ToggleVertexSelected(int vertex) {
  // The flag is read here before the setter can check the index, so the range has to be tested
  // first.
  if (vertex >= 0 && vertex < static_cast<int>(m_vertices.size()))
    SetVertexSelected(vertex, m_vertices[vertex].selected ? 0 : 1);
}

void QvScene::ToggleEdgeSelected(int edge) {
  if (edge >= 0 && edge < static_cast<int>(m_edges.size()))
    SetEdgeSelected(edge, m_edges[edge].selected ? 0 : 1);
}

void QvScene::ToggleFaceSelected(int face) {
  if (face >= 0 && face < static_cast<int>(m_faces.size()))
    SetFaceSelected(face, m_faces[face].selected ? 0 : 1);
}

void QvScene::ClearVertexSelection() {
  ClearSelectedOf(m_vertices, m_numVertices, m_vertexSelection);
}

void QvScene::ClearEdgeSelection() { ClearSelectedOf(m_edges, m_numEdges, m_edgeSelection); }

void QvScene::ClearFaceSelection() { ClearSelectedOf(m_faces, m_numFaces, m_faceSelection); }

// A kind outside the three enumerators changes nothing.
void QvScene::SetAllSelected(ElementKind kind, int value) {
  switch (kind) {
    case ElementKind::Vertex:
      SetAllOf(m_vertices, m_numVertices, value, m_vertexSelection);
      break;
    case ElementKind::Edge:
      SetAllOf(m_edges, m_numEdges, value, m_edgeSelection);
      break;
    case ElementKind::Face:
      SetAllOf(m_faces, m_numFaces, value, m_faceSelection);
      break;
  }
}

void QvScene::ClearSelection() {
  ClearVertexSelection();
  ClearEdgeSelection();
  ClearFaceSelection();
}

#ifdef QV_TOPOLOGY_CHECKS
// The assert also needs NDEBUG to be undefined, so defining QV_TOPOLOGY_CHECKS alone may not
// enable it.
#define QV_CHECK_SELECTION_LISTS() assert(SelectionListsConsistent())
#else
#define QV_CHECK_SELECTION_LISTS() ((void)0)
#endif

// The result is the caller's own vector, so the selection can be changed while looping over it.
// The check covers all three lists, so an unlisted edge flag also stops a vertex read.
std::vector<int> QvScene::SelectedVertices() {
  QV_CHECK_SELECTION_LISTS();
  return m_vertexSelection.Read(ListedCount(m_vertices, m_numVertices), FlagReader(m_vertices));
}

std::vector<int> QvScene::SelectedEdges() {
  QV_CHECK_SELECTION_LISTS();
  return m_edgeSelection.Read(ListedCount(m_edges, m_numEdges), FlagReader(m_edges));
}

std::vector<int> QvScene::SelectedFaces() {
  QV_CHECK_SELECTION_LISTS();
  return m_faceSelection.Read(ListedCount(m_faces, m_numFaces), FlagReader(m_faces));
}

// Counted from a fresh Read on each call, not from a stored total, and without the consistency
// check.
int QvScene::SelectedVertexCount() {
  return static_cast<int>(
      m_vertexSelection.Read(ListedCount(m_vertices, m_numVertices), FlagReader(m_vertices))
          .size());
}

int QvScene::SelectedEdgeCount() {
  return static_cast<int>(
      m_edgeSelection.Read(ListedCount(m_edges, m_numEdges), FlagReader(m_edges)).size());
}

int QvScene::SelectedFaceCount() {
  return static_cast<int>(
      m_faceSelection.Read(ListedCount(m_faces, m_numFaces), FlagReader(m_faces)).size());
}

void QvScene::MarkSelectionStale() {
  m_vertexSelection.MarkStale();
  m_edgeSelection.MarkStale();
  m_faceSelection.MarkStale();
}

QvSelectionList& QvScene::SelectionOf(ElementKind kind) {
  switch (kind) {
    case ElementKind::Vertex:
      return m_vertexSelection;
    case ElementKind::Edge:
      return m_edgeSelection;
    case ElementKind::Face:
      // Faces share the final return, which also gives every path a list to refer to.
      break;
  }
  return m_faceSelection;
}

// Tells only the list; the record itself is neither removed nor changed here.
void QvScene::SelectionRecordErased(ElementKind kind, int index) {
  SelectionOf(kind).Erased(index);
}

bool QvScene::SelectionListsConsistent() const {
  return EveryFlagListed(m_vertices, m_numVertices, m_vertexSelection) &&
         EveryFlagListed(m_edges, m_numEdges, m_edgeSelection) &&
         EveryFlagListed(m_faces, m_numFaces, m_faceSelection);
}
