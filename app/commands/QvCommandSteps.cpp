#include "app/commands/QvCommandSteps.h"

#include "app/QvFrameCore.h"
#include "view/QvView.h"

void QvRecordThenRebuild(QvFrameCore* frame) {
  AddDefaultHistoryStep(1);
  if (QvScene* scene = frame->GetScene()) scene->RebuildDisplayData();
}

void QvRebuildRecordRedraw(QvFrameCore* frame) {
  QvScene* scene = frame->GetScene();
  if (scene) scene->RebuildDisplayData();
  AddDefaultHistoryStep(1);
  if (scene) scene->Render();
  frame->RefreshFrame();
}

QvHistoryPause::QvHistoryPause() { SetHistoryEnabled(0); }

QvHistoryPause::~QvHistoryPause() { End(); }

void QvHistoryPause::End() {
  if (m_ended) return;
  m_ended = true;
  SetHistoryEnabled(1);
}
