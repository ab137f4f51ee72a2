// Undo snapshots and the bounded list of them. A step copies the whole scene;
// the bound on the number of steps is what keeps memory in check.
#include "scene/QvHistory.h"

#include <utility>

#include "scene/QvScene.h"

const char* const QvHistory::kStartName = "START";

// ---- snapshots ------------------------------------------------------------------

namespace {

// Copies records with their lists left behind: each list is moved out of the
// live record, the records are copied with empty lists, and the lists go
// back. Every field of the record is copied, whatever fields it has.
template <typename Record, typename Lists>
void CopyWithoutLists(std::vector<Record>& live, std::vector<Record>& copy, Lists lists) {
  std::vector<std::vector<int>> held;
  held.reserve(live.size() * 2);
  for (Record& r : live)
    lists(r, [&held](std::vector<int>& list) {
      held.push_back(std::move(list));
      list.clear();
    });
  auto putBack = [&] {
    size_t next = 0;
    for (Record& r : live)
      lists(r, [&held, &next](std::vector<int>& list) { list = std::move(held[next++]); });
  };
  try {
    copy = live;  // into the storage the copy already has, when it has some
  } catch (...) {
    putBack();  // the scene keeps its lists whatever happens to the step
    throw;
  }
  putBack();
}

}  // namespace

Qv3DHistory::Qv3DHistory(QvScene* view, const std::string& name) { Take(view, name); }

void Qv3DHistory::Take(QvScene* view, const std::string& name) {
  m_name = name;
  m_view = view;
  m_counts[0] = view->m_numVertices;
  m_counts[1] = view->m_numEdges;
  m_counts[2] = view->m_numFaces;
  m_counts[3] = view->m_numUVs;
  const int chain[7] = {view->m_lastVertex,         view->m_chainVertexA,
                        view->m_chainVertexB,       view->m_lastMirrorVertex,
                        view->m_chainMirrorVertexA, view->m_chainMirrorVertexB,
                        view->m_chainVertsAdded};
  for (int k = 0; k < 7; ++k) m_chain[k] = chain[k];
  m_faces = view->m_faces;
  m_uvs = view->m_uvs;
  m_planes = view->m_symPlanes;
  m_saved = 0;

  m_vertexLists.clear();
  m_edgeLists.clear();
  m_vertexFaceCounts.clear();
  m_vertexEdgeCounts.clear();
  m_edgeFaceCounts.clear();
  size_t vertexEntries = 0, edgeEntries = 0;
  for (const QvVertex& v : view->m_vertices) vertexEntries += v.faces.size() + v.edges.size();
  for (const QvEdge& e : view->m_edges) edgeEntries += e.faces.size();
  m_vertexLists.reserve(vertexEntries);
  m_edgeLists.reserve(edgeEntries);
  m_vertexFaceCounts.reserve(view->m_vertices.size());
  m_vertexEdgeCounts.reserve(view->m_vertices.size());
  m_edgeFaceCounts.reserve(view->m_edges.size());
  for (const QvVertex& v : view->m_vertices) {
    m_vertexLists.insert(m_vertexLists.end(), v.faces.begin(), v.faces.end());
    m_vertexLists.insert(m_vertexLists.end(), v.edges.begin(), v.edges.end());
    m_vertexFaceCounts.push_back(static_cast<int>(v.faces.size()));
    m_vertexEdgeCounts.push_back(static_cast<int>(v.edges.size()));
  }
  for (const QvEdge& e : view->m_edges) {
    m_edgeLists.insert(m_edgeLists.end(), e.faces.begin(), e.faces.end());
    m_edgeFaceCounts.push_back(static_cast<int>(e.faces.size()));
  }
  CopyWithoutLists(view->m_vertices, m_vertices, [](QvVertex& v, auto each) {
    each(v.faces);
    each(v.edges);
  });
  CopyWithoutLists(view->m_edges, m_edges, [](QvEdge& e, auto each) { each(e.faces); });
}

std::vector<QvVertex> Qv3DHistory::Vertices() const {
  std::vector<QvVertex> out(m_vertices);
  const int* at = m_vertexLists.data();
  for (size_t i = 0; i < out.size(); ++i) {
    out[i].faces.assign(at, at + m_vertexFaceCounts[i]);
    at += m_vertexFaceCounts[i];
    out[i].edges.assign(at, at + m_vertexEdgeCounts[i]);
    at += m_vertexEdgeCounts[i];
  }
  return out;
}

std::vector<QvEdge> Qv3DHistory::Edges() const {
  std::vector<QvEdge> out(m_edges);
  const int* at = m_edgeLists.data();
  for (size_t i = 0; i < out.size(); ++i) {
    out[i].faces.assign(at, at + m_edgeFaceCounts[i]);
    at += m_edgeFaceCounts[i];
  }
  return out;
}

void Qv3DHistory::Restore() {
  QvScene& v = *m_view;
  // Assigning over the scene's arrays, and then refilling each list, reuses
  // the storage the scene already has; the result is the same as emptying
  // the arrays and copying the records back whole.
  v.m_vertices = m_vertices;
  v.m_edges = m_edges;
  v.m_faces = m_faces;
  v.m_uvs = m_uvs;
  v.m_symPlanes = m_planes;
  const int* at = m_vertexLists.data();
  for (size_t i = 0; i < v.m_vertices.size(); ++i) {
    v.m_vertices[i].faces.assign(at, at + m_vertexFaceCounts[i]);
    at += m_vertexFaceCounts[i];
    v.m_vertices[i].edges.assign(at, at + m_vertexEdgeCounts[i]);
    at += m_vertexEdgeCounts[i];
  }
  at = m_edgeLists.data();
  for (size_t i = 0; i < v.m_edges.size(); ++i) {
    v.m_edges[i].faces.assign(at, at + m_edgeFaceCounts[i]);
    at += m_edgeFaceCounts[i];
  }
  v.m_numVertices = m_counts[0];
  v.m_numEdges = m_counts[1];
  v.m_numFaces = m_counts[2];
  v.m_numUVs = m_counts[3];
  v.m_lastVertex = m_chain[0];
  v.m_chainVertexA = m_chain[1];
  v.m_chainVertexB = m_chain[2];
  v.m_lastMirrorVertex = m_chain[3];
  v.m_chainMirrorVertexA = m_chain[4];
  v.m_chainMirrorVertexB = m_chain[5];
  v.m_chainVertsAdded = m_chain[6];
  // The records were replaced wholesale: the acceleration data describes the
  // scene that was there before.
  v.InvalidateTopologyCaches();
  v.UpdateGeometry(0, 0);
  v.RebuildDisplayData();
  // The status bar counts the records, as the overlay does.
  v.UpdateStatusBar(nullptr);
  // The saved mark stays: the scene is again exactly what this step held,
  // and a save marks no step but the one that is the file (MarkAllSaved).
}

// ---- the list ---------------------------------------------------------------------

QvHistory::QvHistory(QvScene* view) : m_view(view) {}

QvHistory::~QvHistory() = default;

void QvHistory::Changed() {
  if (m_onChanged) m_onChanged();
}

void QvHistory::Start() {
  m_view->AddDefaultSymPlanes();
  AddEntry(kStartName);
  MarkAllSaved();
}

void QvHistory::Recycle(std::unique_ptr<Qv3DHistory> entry) { m_spare = std::move(entry); }

void QvHistory::AddEntry(const std::string& name) {
  DropRedoEntries();
  // The oldest steps make room first; the maximum is at least 1, so the
  // entry recorded below always stays.
  while (Count() >= m_maximum) {
    Recycle(std::move(m_entries.front()));
    m_entries.erase(m_entries.begin());
    --m_current;
  }
  // Once the history is full every step drops one: the new snapshot is
  // taken into the storage of a dropped one, memory the process has already
  // touched, rather than into fresh pages.
  std::unique_ptr<Qv3DHistory> entry = std::move(m_spare);
  if (entry) {
    entry->Take(m_view, name);
  } else {
    entry = std::make_unique<Qv3DHistory>(m_view, name);
  }
  m_entries.push_back(std::move(entry));
  m_current = Count() - 1;
  Changed();
}

void QvHistory::AddPendingEntry() { AddEntry(m_pendingName); }

void QvHistory::DropRedoEntries() {
  if (Count() > m_current + 1) {
    Recycle(std::move(m_entries.back()));
    m_entries.erase(m_entries.begin() + (m_current + 1), m_entries.end());
    Changed();
  }
}

int QvHistory::Move(int entry) {
  if (entry < 0 || entry >= Count() || entry == m_current) return 0;
  m_current = entry;
  m_entries[entry]->Restore();
  Changed();
  return 1;
}

int QvHistory::Undo() { return m_current > 0 ? Move(m_current - 1) : 0; }

int QvHistory::Redo() { return m_current + 1 < Count() ? Move(m_current + 1) : 0; }

int QvHistory::Select(int entry) {
  if (entry < 0 || entry >= Count()) return 0;
  // Choosing the current row again still restores it: the scene may have
  // changed since the step was recorded.
  m_current = entry;
  m_entries[entry]->Restore();
  Changed();
  return 1;
}

int QvHistory::RevertTo(int entry) {
  if (entry < 0 || entry >= Count()) return 0;
  m_current = entry;
  DropRedoEntries();
  m_entries[entry]->Restore();
  Changed();
  return 1;
}

void QvHistory::Reset() {
  m_entries.clear();
  m_spare.reset();
  m_current = -1;
  AddEntry(kStartName);
}

void QvHistory::MarkAllSaved() {
  for (int k = 0; k < Count(); ++k) m_entries[k]->m_saved = k == m_current ? 1 : 0;
  Changed();
}

int QvHistory::IsCurrentSaved() const {
  if (m_entries.empty() || m_current < 0) return 1;
  return m_entries[m_current]->m_saved;
}

void QvHistory::SetMaximum(int levels) { m_maximum = levels < 1 ? 1 : levels; }

void QvHistory::Clear() {
  m_entries.clear();
  m_spare.reset();
  m_current = -1;
  Changed();
}

// ---- the scene's side ---------------------------------------------------------------

void QvScene::AddHistoryStep(const std::string& name, int markModified) {
  // Every finished edit passes here (selection steps, unmarked, move
  // nothing): what is kept beside the records follows it.
  if (markModified) TouchGeometry();
  TouchSelection();
  // Steps sent before the scene has a host (while the view is being set up,
  // before the main frame exists) are not recorded.
  if (!m_host || !m_host->RecordsHistory()) return;
  m_history.AddEntry(name);
  if (markModified) m_modified = 1;
  m_host->HistoryStepAdded(name, markModified);
}
