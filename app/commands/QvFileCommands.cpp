#include "app/commands/QvFileCommands.h"

#include "app/QvFrameCore.h"
#include "view/QvView.h"

namespace {

// Only a file that was written makes the undo steps saved: after a
// cancelled or failed save, leaving still asks about the unsaved scene.
void MarkSavedWhenWritten(QvScene* scene, int written) {
  if (written) scene->m_history.MarkAllSaved();
}

}  // namespace

void cmd_load_ref(QvFrameCore* frame) {
  if (QvView* scene = frame->GetScene()) {
    // The skin's "up_axis" button, else the menu item, else the setting the
    // view has now.
    int yUp = scene->m_yUp;
    frame->GetCheckState("up_axis", yUp);
    scene->LoadReferenceMesh(nullptr, yUp);
  }
  frame->RefreshGroupsWindow(0);
  frame->RefreshFrame();
}

void cmd_load_ref_texture(QvFrameCore* frame) {
  frame->LoadReferenceTexture();
  frame->RefreshFrame();
}

void cmd_load_scene(QvFrameCore* frame) {
  if (QvView* scene = frame->GetScene()) scene->LoadSceneDialog(nullptr);
  frame->RefreshGroupsWindow(0);
  frame->RefreshFrame();
  frame->UpdateFileHistoryMenu();
}

void cmd_merge_scene(QvFrameCore* frame) {
  if (QvView* scene = frame->GetScene()) scene->MergeSceneDialog();
  frame->RefreshGroupsWindow(0);
  frame->RefreshFrame();
}

void cmd_load_beta_scene(QvFrameCore* frame) {
  if (QvView* scene = frame->GetScene()) scene->LoadSceneTextDialog();
  frame->RefreshGroupsWindow(0);
  frame->RefreshFrame();
}

void cmd_save_scene(QvFrameCore* frame) {
  if (QvView* scene = frame->GetScene()) MarkSavedWhenWritten(scene, scene->QuickSave());
  frame->UpdateFileHistoryMenu();
}

void cmd_save_beta_scene(QvFrameCore* frame) {
  QvView* scene = frame->GetScene();
  if (!scene) return;
  const int written = scene->m_hasSceneFile && scene->MayReplaceSceneFile()
                          ? scene->SaveSceneText(scene->m_sceneFile.c_str())
                          : scene->SaveSceneAsTextDialog();
  MarkSavedWhenWritten(scene, written);
  frame->BroadcastNotify(NOTIFY_QUICK_SAVED);
}

void cmd_save_scene_as(QvFrameCore* frame) {
  if (QvView* scene = frame->GetScene())
    MarkSavedWhenWritten(scene, scene->SaveSceneAsDialog(nullptr));
  frame->UpdateFileHistoryMenu();
}

// Leaves through the main window's close handling, so the question is asked
// once and the tools' clean-up and the counters file are not skipped.
void cmd_quit(QvFrameCore* frame) { frame->CloseFrame(); }
