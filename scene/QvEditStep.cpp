// The end of an edit: geometry, display, undo step, notifications and one
// frame, once, in that order.
#include "scene/QvEditStep.h"

#include <exception>

#include "scene/QvScene.h"

QvEditStep::QvEditStep(QvScene& scene)
    : m_scene(scene), m_outer(scene.m_openStep), m_exceptions(std::uncaught_exceptions()) {
  scene.m_openStep = this;
}

QvEditStep::QvEditStep(QvScene& scene, const std::string& name, int markModified)
    : QvEditStep(scene) {
  m_named = true;
  m_name = name;
  m_mark = markModified;
}

QvEditStep::~QvEditStep() {
  // Left by an exception: the edit is not finished, and its end is not run.
  if (std::uncaught_exceptions() > m_exceptions) {
    m_scene.m_openStep = m_outer;
    return;
  }
  End();
}

void QvEditStep::Changed(unsigned what) {
  if (what == 0) return;
  if (what & kQvEditTopology) m_updatesAtTopology = m_scene.m_geometryUpdates;
  m_changes |= what;
  m_changed = true;
  m_scene.TouchSelection();
}

void QvEditStep::Moved(int vertex) {
  m_scene.SpatialIndex().VertexMoved(vertex);
  Changed(kQvEditPositions);
}

void QvEditStep::RecordWith(Recorder record, std::function<bool()> recording) {
  m_record = std::move(record);
  m_recording = std::move(recording);
}

QvEditStep* QvEditStep::NamedAncestor() const {
  for (QvEditStep* step = m_outer; step; step = step->m_outer)
    if (step->m_named) return step;
  return nullptr;
}

void QvEditStep::Record() {
  if (!MayRecord()) return;
  if (m_record) {
    // As AddHistoryStep does: a marked step may have moved vertices, and
    // the spatial index follows; one that changed only the selection moved
    // none, and the index stays, as it does for joins whose moves it was told.
    const unsigned mayMove = kQvEditPositions | kQvEditRecords | kQvEditTopology;
    if (m_mark && (m_changes & mayMove)) m_scene.TouchGeometry();
    m_record(m_name, m_mark);
  } else {
    m_scene.AddHistoryStep(m_name, m_mark);
  }
}

void QvEditStep::End() {
  QvScene& s = m_scene;
  // What the end calls draws or joins the outer step, not this one.
  s.m_openStep = m_outer;
  if ((m_changes & kQvEditTopology) && s.m_geometryUpdates == m_updatesAtTopology)
    s.UpdateGeometry(0, m_progress ? 1 : 0);
  // From here on the faces are derived: records changed, or joins that
  // stay joins.
  if (m_changes & kQvEditTopology) {
    m_changes &= ~kQvEditTopology;
    if (!(m_changes & kQvEditJoins)) m_changes |= kQvEditRecords;
  }
  const unsigned changes = m_changes;
  const bool named = m_named;
  if (m_outer) {
    m_outer->m_changes |= changes;
    m_outer->m_redraw = m_outer->m_redraw || m_redraw;
    if (named && m_changed) {
      QvEditStep* joined = NamedAncestor();
      if (joined && MayRecord()) {
        joined->m_changed = true;
        joined->m_mark = joined->m_mark || m_mark;
      } else if (!joined) {
        Record();
      }
    }
    for (int code : m_notify) s.BroadcastNotify(code);
    return;
  }
  if (changes & (kQvEditSelection | kQvEditRecords | kQvEditJoins)) {
    s.UpdateDisplay(2);
  } else if (changes & kQvEditPositions) {
    s.UpdateDisplay(1);
  }
  if (named && m_changed) Record();
  for (int code : m_notify) s.BroadcastNotify(code);
  if (changes || m_redraw) s.Render();
}
