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

QvGroupRows QvBuildGroupRows(QvObjModel* model, int loaded, int row) {
  QvGroupRows rows;
  rows.names.push_back(kQvAllGroupsRow);
  rows.checked.push_back(1);
  bool anyActive = false;
  if (model && loaded) {
    for (QvObjGroup* g : QvGroupsWithRows(model)) {
      rows.names.push_back(g->name);
      rows.checked.push_back(g->visible ? 1 : 0);
      if (g->active) anyActive = true;
    }
  }
  rows.selection = row;
  if (!anyActive) rows.checked[0] = 0;
  return rows;
}

bool QvApplyGroupRows(QvObjModel* model, int loaded, QvGroupRows& rows) {
  if (!model || !loaded) return false;
  const std::vector<QvObjGroup*> groups = QvGroupsWithRows(model);
  rows.checked.resize(groups.size() + 1, 0);
  const bool allChecked = rows.checked[0] != 0;
  const bool allSelected = rows.selection == 0;
  for (size_t i = 0; i < groups.size(); ++i) {
    QvObjGroup* g = groups[i];
    const size_t k = i + 1;
    g->visible = 0;
    g->active = 0;
    if (rows.checked[k]) g->visible = 1;
    if (rows.selection == static_cast<int>(k)) {
      g->active = 1;
      g->visible = 1;
      rows.checked[k] = 1;
    }
    if (allChecked) {
      g->visible = 1;
      rows.checked[k] = 1;
    }
    if (allSelected) g->active = 1;
  }
  rows.checked[0] = 0;
  return true;
}

bool QvSoloGroupRow(QvObjModel* model, int loaded, QvGroupRows& rows) {
  if (!model || !loaded) return false;
  const std::vector<QvObjGroup*> groups = QvGroupsWithRows(model);
  rows.checked.resize(groups.size() + 1, 0);
  for (size_t i = 0; i < groups.size(); ++i) {
    QvObjGroup* g = groups[i];
    const size_t k = i + 1;
    if (rows.selection != 0) {
      g->visible = 0;
      g->active = 0;
      rows.checked[k] = 0;
      if (rows.selection == static_cast<int>(k)) {
        g->active = 1;
        g->visible = 1;
        rows.checked[k] = 1;
      }
    } else {
      g->visible = 1;
      g->active = 1;
      rows.checked[k] = 1;
    }
  }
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
