// The main window's close: the one question about unsaved work, the tools'
// clean-up and the last counters file, whether the close box, a termination
// signal or the "quit" command asked for it.
#include "app/QvDialogs.h"
#include "app/QvFrameCore.h"
#include "view/QvView.h"
#include "tools/QvToolBox.h"

namespace {

const char kQuitQuestion[] = "The scene is not saved, quit anyway?";
const char kQuitCaption[] = "Qorvane";

}  // namespace

int QvFrameCore::PrepareClose(int mayAsk) {
  if (mayAsk && m_scene && !m_scene->m_history.IsCurrentSaved() &&
      !AskYesNo(kQuitQuestion, kQuitCaption)) {
    return 0;
  }
  // From here there is no way back: the tools are gone from the palette.
  m_toolBox->CleanupTools();
  if (m_scene) {
    m_scene->WriteCountersFile(m_scene->m_sceneFile.empty() ? 0 : 1);
    // A close that could not ask (the end of the session, a termination
    // signal) leaves unsaved work marked, so that the next start offers its
    // backup as after a crash; one the user agreed to leaves nothing to
    // recover.
    m_scene->MarkUnsavedWork(!mayAsk && m_scene->HasUnsavedWork(), m_scene->BackupFileName(),
                             m_scene->m_sceneFile);
  }
  return 1;
}

void QvFrameCore::CloseFrame() {
  if (PrepareClose(1)) DestroyFrame();
}
