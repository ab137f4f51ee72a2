#include "app/commands/QvSceneCommands.h"

#include "app/QvDialogs.h"
#include "app/QvFrameCore.h"
#include "app/commands/QvCommandSteps.h"
#include "geometry/QvObjModel.h"
#include "scene/QvGroupRows.h"
#include "view/QvView.h"

namespace {

void RedrawAndRefresh(QvFrameCore* frame) {
  if (QvView* scene = frame->GetScene()) scene->Render();
  frame->RefreshFrame();
}

// The history commands act on the one main frame's scene, and do nothing
// before there is one.
QvScene* MainScene() {
  QvFrameCore* main = GetMainFrame();
  return main ? main->GetScene() : nullptr;
}

}  // namespace

void cmd_clear_scene(QvFrameCore* frame) {
  if (QvView* scene = frame->GetScene()) scene->ClearScene();
  AddDefaultHistoryStep(1);
  frame->RefreshFrame();
}

void cmd_clear_history(QvFrameCore*) {
  QvScene* scene = MainScene();
  if (!scene) return;
  scene->m_history.Reset();
  GetMainFrame()->RefreshView();
}

void cmd_undo(QvFrameCore*) {
  QvScene* scene = MainScene();
  if (scene && scene->m_history.Undo()) GetMainFrame()->RefreshView();
}

void cmd_redo(QvFrameCore*) {
  QvScene* scene = MainScene();
  if (scene && scene->m_history.Redo()) GetMainFrame()->RefreshView();
}

void cmd_subdivide_all(QvFrameCore* frame) {
  QvView* scene = frame->GetScene();
  if (!scene) return;
  {
    // Nothing run inside records a step; the command records one below.
    QvHistoryPause pause;
    scene->Subdivide();
  }
  AddDefaultHistoryStep(1);
  RedrawAndRefresh(frame);
}

void cmd_subdivide_sel(QvFrameCore* frame) {
  QvView* scene = frame->GetScene();
  if (!scene) return;
  scene->SubdivideShell();
  AddDefaultHistoryStep(1);
  RedrawAndRefresh(frame);
}

void cmd_frame_sel(QvFrameCore* frame) {
  if (QvView* scene = frame->GetScene()) scene->CenterView();
  RedrawAndRefresh(frame);
}

void cmd_frame_all(QvFrameCore* frame) {
  if (QvView* scene = frame->GetScene()) scene->ResetView();
  RedrawAndRefresh(frame);
}

void cmd_delete(QvFrameCore* frame) {
  QvView* scene = frame->GetScene();
  if (!scene) return;
  scene->DeleteSelected();
  scene->UpdateGeometry(0, 0);
  QvRebuildRecordRedraw(frame);
}

void cmd_rename_group(QvFrameCore* frame) {
  QvView* scene = frame->GetScene();
  if (!scene || !scene->m_referenceLoaded || !scene->m_reference) return;
  // The active group by its place among all groups; its row counts only the
  // groups with triangles, after "ALL".
  const int position = scene->GetActiveGroup();
  if (position != 0) {
    QvObjGroup* group = scene->m_reference->groups;
    for (int i = 1; group && i < position; ++i) group = group->next;
    std::string name = group ? group->name : std::string();
    if (group && AskText(frame, name, "Rename Group", "Group Name:")) {
      group->name = name;
      const std::vector<QvObjGroup*> rows = QvGroupsWithRows(scene->m_reference);
      int row = 0;
      for (size_t k = 0; k < rows.size(); ++k)
        if (rows[k] == group) row = static_cast<int>(k) + 1;
      frame->RefreshGroupsWindow(row);
    }
  }
  scene->RebuildDisplayData();
  frame->RefreshFrame();
}
