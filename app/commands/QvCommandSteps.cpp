/*
 * Begins an edit step on the frame's view and hands it the callbacks that record it; destruction
 * ends it.
 */
#include "app/commands/QvCommandSteps.h"

#include "app/QvFrameCore.h"
#include "view/QvView.h"

QvCommandStep::QvCommandStep(QvFrameCore* frame, Kind kind) : m_frame(frame), m_kind(kind) {
  QvView* scene = frame ? frame->GetScene() : nullptr;
  // Precedes the return for a missing view, because the destructor enables the history with or
  // without one.
  if (m_kind == kRunsCommands && frame) frame->SetHistoryEnabled(0);
  if (!scene) return;
  m_step.emplace(*scene, scene->m_history.PendingName(), 1);
  // Both callbacks keep raw pointers, so frame and view must outlive the step.
  m_step->RecordWith(
      [frame, scene](const std::string&, int markModified) {
        frame->RecordPendingHistoryStep();
        frame->RefreshView();
        if (markModified) scene->m_modified = 1;
      },
      [frame] { return frame->HistoryEnabled() != 0; });
}

QvCommandStep::~QvCommandStep() {
  // Before the step ends, so that it may record.
  if (m_kind == kRunsCommands && m_frame) m_frame->SetHistoryEnabled(1);
}

int QvCountSelectedVertices(QvScene& scene) { return scene.SelectedVertexCount(); }
