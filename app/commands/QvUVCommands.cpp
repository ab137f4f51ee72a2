#include "app/commands/QvUVCommands.h"

#include "app/QvFrameCore.h"
#include "app/commands/QvCommandSteps.h"
#include "view/QvView.h"

void cmd_unify_uvs(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  {
    QvCommandStep step(frame);
    s->UnifyUVs();
    // The flag is set, whatever it was, and the step recorded.
    frame->SetHistoryEnabled(1);
    step.Changed(kQvEditRecords);
  }
  frame->RefreshView();
}
