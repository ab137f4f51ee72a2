#include "scene/QvGroupRows.h"

#include "geometry/QvObjModel.h"

const char* const kQvAllGroupsRow = "ALL";

std::vector<QvObjGroup*> QvGroupsWithRows(QvObjModel* model) {
  std::vector<QvObjGroup*> groups;
  if (!model) return groups;
  for (QvObjGroup* g = model->groups; g; g = g->next)
    if (g->triangleCount > 0) groups.push_back(g);
  return groups;
}

namespace {

// The checks from the groups: each row its group's visible flag, "ALL"
// whether every group is shown.
void ShowVisible(const std::vector<QvObjGroup*>& groups, QvGroupRows& rows) {
  rows.checked.assign(groups.size() + 1, 0);
  bool all = !groups.empty();
  for (size_t i = 0; i < groups.size(); ++i) {
    rows.checked[i + 1] = groups[i]->visible ? 1 : 0;
    if (!groups[i]->visible) all = false;
  }
  rows.checked[0] = all ? 1 : 0;
}

}  // namespace

QvGroupRows QvBuildGroupRows(QvObjModel* model, int loaded, int row) {
  QvGroupRows rows;
  rows.names.push_back(kQvAllGroupsRow);
  std::vector<QvObjGroup*> groups;
  if (model && loaded) groups = QvGroupsWithRows(model);
  for (QvObjGroup* g : groups) rows.names.push_back(g->name);
  ShowVisible(groups, rows);
  rows.selection = row;
  return rows;
}

bool QvCheckGroupRow(QvObjModel* model, int loaded, QvGroupRows& rows, int row) {
  if (!model || !loaded) return false;
  const std::vector<QvObjGroup*> groups = QvGroupsWithRows(model);
  if (row < 0 || row > static_cast<int>(groups.size()) ||
      row >= static_cast<int>(rows.checked.size()))
    return false;
  const int shown = rows.checked[static_cast<size_t>(row)] ? 1 : 0;
  if (row == 0) {
    for (QvObjGroup* g : groups) g->visible = shown;
  } else {
    groups[static_cast<size_t>(row - 1)]->visible = shown;
  }
  ShowVisible(groups, rows);
  return true;
}

// Showing is left to the check boxes: a click on a row's box selects the
// row as well (after toggling it, in GTK), and that must not show again the
// group the box just hid.
bool QvSelectGroupRow(QvObjModel* model, int loaded, QvGroupRows& rows) {
  if (!model || !loaded) return false;
  const std::vector<QvObjGroup*> groups = QvGroupsWithRows(model);
  for (size_t i = 0; i < groups.size(); ++i) {
    QvObjGroup* g = groups[i];
    const int k = static_cast<int>(i) + 1;
    g->active = rows.selection == 0 || rows.selection == k ? 1 : 0;
  }
  ShowVisible(groups, rows);
  return true;
}

bool QvSoloGroupRow(QvObjModel* model, int loaded, QvGroupRows& rows) {
  if (!model || !loaded) return false;
  const std::vector<QvObjGroup*> groups = QvGroupsWithRows(model);
  for (size_t i = 0; i < groups.size(); ++i) {
    QvObjGroup* g = groups[i];
    const int k = static_cast<int>(i) + 1;
    const int on = rows.selection == 0 || rows.selection == k ? 1 : 0;
    g->visible = on;
    g->active = on;
  }
  ShowVisible(groups, rows);
  return true;
}

int QvActiveGroup(const QvObjModel* model, int loaded) {
  if (!model || !loaded) return 0;
  int position = 0, found = 0, count = 0;
  for (const QvObjGroup* g = model->groups; g; g = g->next) {
    ++position;
    if (g->triangleCount > 0 && g->active) {
      ++count;
      found = position;
    }
  }
  return count == 1 ? found : 0;
}
