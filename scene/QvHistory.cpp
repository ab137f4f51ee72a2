// Undo snapshots and the bounded list of them. A step copies the whole scene;
// the bound on the number of steps is what keeps memory in check.
#include "scene/QvHistory.h"

#include "scene/QvScene.h"

const char* const QvHistory::kStartName = "START";

// ---- snapshots ------------------------------------------------------------------

Qv3DHistory::Qv3DHistory(QvScene* view, const std::string& name)
    : m_name(name),
      m_view(view),
      m_counts{view->m_numVertices, view->m_numEdges, view->m_numFaces, view->m_numUVs},
      m_chain{view->m_lastVertex,       view->m_chainVertexA,       view->m_chainVertexB,
              view->m_lastMirrorVertex, view->m_chainMirrorVertexA, view->m_chainMirrorVertexB},
      m_vertices(view->m_vertices),
      m_edges(view->m_edges),
      m_faces(view->m_faces),
      m_uvs(view->m_uvs),
      m_planes(view->m_symPlanes) {}

void Qv3DHistory::Restore() {
  QvScene& v = *m_view;
  // Assigning over the scene's arrays reuses their storage; the result is
  // the same as emptying them first.
  v.m_vertices = m_vertices;
  v.m_edges = m_edges;
  v.m_faces = m_faces;
  v.m_uvs = m_uvs;
  v.m_symPlanes = m_planes;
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
  // The records were replaced wholesale: the acceleration data describes the
  // scene that was there before.
  v.InvalidateTopologyCaches();
  v.UpdateGeometry(0, 0);
  v.RebuildDisplayData();
  m_saved = 0;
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

void QvHistory::AddEntry(const std::string& name) {
  DropRedoEntries();
  m_entries.push_back(std::make_unique<Qv3DHistory>(m_view, name));
  m_current = Count() - 1;
  // The maximum is at least 1, so the entry just recorded always stays.
  while (Count() > m_maximum) {
    m_entries.erase(m_entries.begin());
    --m_current;
  }
  Changed();
}

void QvHistory::AddPendingEntry() { AddEntry(m_pendingName); }

void QvHistory::DropRedoEntries() {
  if (Count() > m_current + 1) {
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
  m_current = -1;
  AddEntry(kStartName);
}

void QvHistory::MarkAllSaved() {
  for (auto& entry : m_entries) entry->m_saved = 1;
  Changed();
}

int QvHistory::IsCurrentSaved() const {
  if (m_entries.empty() || m_current < 0) return 1;
  return m_entries[m_current]->m_saved;
}

void QvHistory::SetMaximum(int levels) { m_maximum = levels < 1 ? 1 : levels; }

void QvHistory::Clear() {
  m_entries.clear();
  m_current = -1;
  Changed();
}

// ---- the scene's side ---------------------------------------------------------------

void QvScene::AddHistoryStep(const std::string& name, int markModified) {
  // Steps sent before the main frame exists (while the view is being set up)
  // are not recorded.
  if (!m_host) return;
  m_history.AddEntry(name);
  if (markModified) m_modified = 1;
  m_host->AddHistoryStep(name, markModified);
}
