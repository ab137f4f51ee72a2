// The groups window's rows and what selecting, checking and double clicking
// them does to the reference's groups.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry/QvObjModel.h"
#include "scene/QvGroupRows.h"

namespace {

// A model whose group list reads, head first: "legs" (2 triangles),
// "empty" (none), "head" (1), "world" (1).
std::unique_ptr<QvObjModel> ModelWithGroups() {
  auto model = std::make_unique<QvObjModel>();
  model->triangles.resize(4);
  model->triangleCount = 4;
  struct Spec {
    const char* name;
    std::vector<int> tris;
  } specs[] = {{"world", {3}}, {"head", {2}}, {"empty", {}}, {"legs", {0, 1}}};
  for (const Spec& s : specs) {
    QvObjGroup* g = QvObjModel::FindOrAddGroup(model.get(), s.name);
    g->triangles = s.tris;
    g->triangleCount = static_cast<uint32_t>(s.tris.size());
  }
  return model;
}

std::vector<int> Flags(QvObjModel& m, int QvObjGroup::*flag) {
  std::vector<int> out;
  for (QvObjGroup* g : QvGroupsWithRows(&m)) out.push_back(g->*flag);
  return out;
}

}  // namespace

TEST(GroupRows, RowsListGroupsWithTrianglesAfterAllCheckedWhileAllAreShown) {
  auto model = ModelWithGroups();
  QvGroupRows rows = QvBuildGroupRows(model.get(), 1, 2);
  EXPECT_EQ(rows.names, (std::vector<std::string>{"ALL", "legs", "head", "world"}));
  EXPECT_EQ(rows.checked, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(rows.selection, 2);
  // Which groups are active does not tick "ALL": only all of them shown does.
  for (QvObjGroup* g : QvGroupsWithRows(model.get())) g->active = 0;
  rows = QvBuildGroupRows(model.get(), 1, 0);
  EXPECT_EQ(rows.checked, (std::vector<int>{1, 1, 1, 1}));
  model->groups->visible = 0;
  rows = QvBuildGroupRows(model.get(), 1, 0);
  EXPECT_EQ(rows.checked, (std::vector<int>{0, 0, 1, 1}));
  // Without a loaded reference only "ALL" is listed, and nothing changes.
  rows = QvBuildGroupRows(model.get(), 0, 0);
  EXPECT_EQ(rows.names, std::vector<std::string>{"ALL"});
  EXPECT_EQ(rows.checked, std::vector<int>{0});
  EXPECT_FALSE(QvCheckGroupRow(model.get(), 0, rows, 0));
  EXPECT_FALSE(QvSelectGroupRow(model.get(), 0, rows));
  EXPECT_FALSE(QvSoloGroupRow(nullptr, 1, rows));
}

// Each toggle of a check box, from the groups' shown state before it: the
// groups shown after it and the checks the window then shows ("ALL" first).
TEST(GroupRows, EachCheckBoxShowsAndHidesItsGroupsAndTheChecksFollow) {
  struct Case {
    const char* what;
    std::vector<int> visibleBefore;  // legs, head, world
    int row;
    int checkedAfterClick;  // what the clicked box shows once toggled
    std::vector<int> visibleAfter;
    std::vector<int> checkedAfter;
  };
  const std::vector<Case> cases = {
      {"untick a shown group", {1, 1, 1}, 2, 0, {1, 0, 1}, {0, 1, 0, 1}},
      {"tick a hidden group", {1, 0, 1}, 2, 1, {1, 1, 1}, {1, 1, 1, 1}},
      {"tick the last hidden group ticks ALL", {0, 1, 1}, 1, 1, {1, 1, 1}, {1, 1, 1, 1}},
      {"untick ALL hides every group", {1, 1, 1}, 0, 0, {0, 0, 0}, {0, 0, 0, 0}},
      {"tick ALL shows every group", {0, 1, 0}, 0, 1, {1, 1, 1}, {1, 1, 1, 1}},
      {"a group's tick leaves the other groups", {0, 0, 0}, 3, 1, {0, 0, 1}, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto model = ModelWithGroups();
    const std::vector<QvObjGroup*> groups = QvGroupsWithRows(model.get());
    for (size_t i = 0; i < groups.size(); ++i) groups[i]->visible = c.visibleBefore[i];
    // The clicked box's row is selected too, as a click on it may do.
    QvGroupRows rows = QvBuildGroupRows(model.get(), 1, c.row);
    rows.checked[static_cast<size_t>(c.row)] = c.checkedAfterClick;
    ASSERT_TRUE(QvCheckGroupRow(model.get(), 1, rows, c.row));
    EXPECT_EQ(Flags(*model, &QvObjGroup::visible), c.visibleAfter);
    EXPECT_EQ(rows.checked, c.checkedAfter);
    // The active flags are the selection's business.
    EXPECT_EQ(Flags(*model, &QvObjGroup::active), (std::vector<int>{1, 1, 1}));
  }
  auto model = ModelWithGroups();
  QvGroupRows rows = QvBuildGroupRows(model.get(), 1, 0);
  EXPECT_FALSE(QvCheckGroupRow(model.get(), 1, rows, 4));
  EXPECT_FALSE(QvCheckGroupRow(model.get(), 1, rows, -1));
}

// A click on a box selects its row too: the selection must not show again
// the group the box has just hidden.
TEST(GroupRows, SelectingARowMakesItTheOnlyActiveAndLeavesWhatIsShown) {
  auto model = ModelWithGroups();
  const std::vector<QvObjGroup*> groups = QvGroupsWithRows(model.get());
  groups[1]->visible = 0;
  groups[2]->visible = 0;
  QvGroupRows rows = QvBuildGroupRows(model.get(), 1, 0);
  rows.selection = 2;
  ASSERT_TRUE(QvSelectGroupRow(model.get(), 1, rows));
  EXPECT_EQ(Flags(*model, &QvObjGroup::visible), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(Flags(*model, &QvObjGroup::active), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(rows.checked, (std::vector<int>{0, 1, 0, 0}));
  // "ALL" selected: every group active, none shown or hidden by it.
  rows.selection = 0;
  ASSERT_TRUE(QvSelectGroupRow(model.get(), 1, rows));
  EXPECT_EQ(Flags(*model, &QvObjGroup::visible), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(Flags(*model, &QvObjGroup::active), (std::vector<int>{1, 1, 1}));
}

TEST(GroupRows, DoubleClickSolosAGroupOrShowsAll) {
  auto model = ModelWithGroups();
  QvGroupRows rows = QvBuildGroupRows(model.get(), 1, 3);
  QvSoloGroupRow(model.get(), 1, rows);
  EXPECT_EQ(Flags(*model, &QvObjGroup::visible), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(Flags(*model, &QvObjGroup::active), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(rows.checked, (std::vector<int>{0, 0, 0, 1}));
  rows.selection = 0;
  QvSoloGroupRow(model.get(), 1, rows);
  EXPECT_EQ(Flags(*model, &QvObjGroup::visible), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(Flags(*model, &QvObjGroup::active), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(rows.checked, (std::vector<int>{1, 1, 1, 1}));
}

TEST(GroupRows, ActiveGroupCountsGroupsWithoutTriangles) {
  auto model = ModelWithGroups();
  EXPECT_EQ(QvActiveGroup(model.get(), 1), 0);             // every group active
  QvGroupRows rows = QvBuildGroupRows(model.get(), 1, 2);  // "head", after "empty"
  QvSelectGroupRow(model.get(), 1, rows);
  EXPECT_EQ(QvActiveGroup(model.get(), 1), 3);
  rows.selection = 1;
  QvSelectGroupRow(model.get(), 1, rows);
  EXPECT_EQ(QvActiveGroup(model.get(), 1), 1);
  EXPECT_EQ(QvActiveGroup(model.get(), 0), 0);
  EXPECT_EQ(QvActiveGroup(nullptr, 1), 0);
}
