#include "app/commands/QvCommandSteps.h"

#include "app/QvFrameCore.h"
#include "view/QvView.h"

void QvRecordThenRebuild(QvFrameCore* frame) {
  AddDefaultHistoryStep(1);
  if (QvView* scene = frame->GetScene()) scene->RebuildDisplayData();
}

void QvRebuildRecordRedraw(QvFrameCore* frame) {
  QvView* scene = frame->GetScene();
  if (scene) scene->RebuildDisplayData();
  AddDefaultHistoryStep(1);
  if (scene) scene->Render();
  frame->RefreshFrame();
}

void QvRecordRebuildRefresh(QvFrameCore* frame) {
  AddDefaultHistoryStep(1);
  if (QvView* scene = frame->GetScene()) scene->RebuildDisplayData();
  frame->RefreshFrame();
}

int QvCountSelectedVertices(const QvScene& scene) {
  int count = 0;
  for (int v = 0; v < scene.m_numVertices; ++v) count += scene.m_vertices[v].selected ? 1 : 0;
  return count;
}

QvHistoryPause::QvHistoryPause() { SetHistoryEnabled(0); }

QvHistoryPause::~QvHistoryPause() { End(); }

void QvHistoryPause::End() {
  if (m_ended) return;
  m_ended = true;
  SetHistoryEnabled(1);
}
