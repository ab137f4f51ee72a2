// The rows of the groups window and what a click on them does to the
// reference's groups. Row 0 is "ALL"; row k (from 1) is the k-th group of the
// model, in list order, that has at least one triangle. A group's check is
// its visible flag (drawn, in the octree, used for conforming), and "ALL" is
// checked while every group is shown; the selected row makes its group
// active (new topology goes into it).
#pragma once

#include <string>
#include <vector>

struct QvObjModel;
struct QvObjGroup;

struct QvGroupRows {
  std::vector<std::string> names;  // names[0] is "ALL"
  std::vector<int> checked;        // one per row
  int selection = 0;
};

extern const char* const kQvAllGroupsRow;  // "ALL"

// The groups that have rows, in row order (row k is element k - 1).
std::vector<QvObjGroup*> QvGroupsWithRows(QvObjModel* model);

// The rows as the model stands, with `row` selected: a group row is checked
// while its group is shown, "ALL" while every group is. Without a loaded
// model only "ALL" is listed.
QvGroupRows QvBuildGroupRows(QvObjModel* model, int loaded, int row);

// The user toggled the check box of `row`, which rows.checked holds as it
// now shows: a group row shows or hides its group, "ALL" every group. The
// checks then show the groups again. False, and nothing changed, without a
// loaded model or for a row that is not listed.
bool QvCheckGroupRow(QvObjModel* model, int loaded, QvGroupRows& rows, int row);

// The user selected rows.selection: a group row makes its group the only
// active one, "ALL" every group. Which groups are shown does not change.
bool QvSelectGroupRow(QvObjModel* model, int loaded, QvGroupRows& rows);

// A double click: with a group row selected, that group alone is shown and
// active; with "ALL" selected, every group is shown and active.
bool QvSoloGroupRow(QvObjModel* model, int loaded, QvGroupRows& rows);

// The group new topology is assigned to: the 1-based position, counting
// groups without triangles too, of the one active group that has triangles;
// 0 with no reference, no active group or more than one.
int QvActiveGroup(const QvObjModel* model, int loaded);
