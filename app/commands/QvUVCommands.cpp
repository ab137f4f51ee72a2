#include "app/commands/QvUVCommands.h"

#include "app/QvFrameCore.h"
#include "view/QvView.h"

void cmd_unify_uvs(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  s->UnifyUVs();
  SetHistoryEnabled(1);
  AddDefaultHistoryStep(1);
  s->RebuildDisplayData();
  frame->RefreshView();
}
