/*
 * Runs whole-scene commands on the scene fetched from the frame. Those that edit it open a step in
 * an inner block, make the change, report its kind through Changed and refresh the windows once
 * the block has closed. Undo, redo and clearing the history work on the scene's history directly,
 * and the two framing commands open no step: they move the view, then redraw.
 */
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

}  // namespace

void cmd_clear_scene(QvFrameCore* frame) {
  {
    QvCommandStep step(frame);
    if (QvView* scene = frame->GetScene()) scene->ClearScene();
    step.Changed(kQvEditRecords);
  }
  frame->RefreshFrame();
}

void cmd_clear_history(QvFrameCore* frame) {
  QvScene* scene = frame->GetScene();
  if (!scene) return;
  scene->m_history.Reset();
  frame->RefreshView();
}

void cmd_undo(QvFrameCore* frame) {
  QvScene* scene = frame->GetScene();
  // HistoryRestored runs only when Undo reports success, so a failed undo leaves the frame
  // untouched.
  if (scene && scene->m_history.Undo()) frame->HistoryRestored();
}

void cmd_redo(QvFrameCore* frame) {
  QvScene* scene = frame->GetScene();
  if (scene && scene->m_history.Redo()) frame->HistoryRestored();
}

void cmd_subdivide_all(QvFrameCore* frame) {
  QvView* scene = frame->GetScene();
  if (!scene) return;
  {
    QvCommandStep step(frame, QvCommandStep::kRunsCommands);
    scene->Subdivide();
    step.Changed(kQvEditRecords);
  }
  frame->RefreshFrame();
}

void cmd_subdivide_sel(QvFrameCore* frame) {
  QvView* scene = frame->GetScene();
  if (!scene) return;
  {
    QvCommandStep step(frame);
    scene->SubdivideShell();
    step.Changed(kQvEditRecords);
  }
  frame->RefreshFrame();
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
  {
    QvCommandStep step(frame);
    scene->DeleteSelected();
    step.Changed(kQvEditTopology);
  }
  frame->RefreshFrame();
}

void cmd_rename_group(QvFrameCore* frame) {
  QvView* scene = frame->GetScene();
  if (!scene || !scene->m_referenceLoaded || !scene->m_reference) return;
  // The active group by its place among all groups; its row counts only the
  // groups with triangles, after "ALL".
  const int position = scene->GetActiveGroup();
  if (position != 0) {
    QvObjGroup* group = scene->m_reference->groups;
    // The list head is position 1, so position 3 follows next twice; a position past the end
    // leaves group null and no dialog opens.
    for (int i = 1; group && i < position; ++i) group = group->next;
    std::string name = group ? group->name : std::string();
    if (group && AskText(frame, name, "Rename Group", "Group Name:")) {
      group->name = name;
      const std::vector<QvObjGroup*> rows = QvGroupsWithRows(scene->m_reference);
      // With groups A (no triangles), B and C, renaming C finds it at k = 1 and gives row 2. A
      // group without a row leaves 0, the "ALL" row.
      int row = 0;
      for (size_t k = 0; k < rows.size(); ++k)
        if (rows[k] == group) row = static_cast<int>(k) + 1;
      frame->RefreshGroupsWindow(row);
    }
  }
  {
    // The groups' names and colours are shown anew.
    QvEditStep step(*scene);
    // Reached after a cancelled dialog or with position 0 as well, not only after a rename.
    step.Changed(kQvEditSelection);
  }
  frame->RefreshFrame();
}
