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

TEST(GroupRows, RowsListGroupsWithTrianglesAfterAll) {
  auto model = ModelWithGroups();
  QvGroupRows rows = QvBuildGroupRows(model.get(), 1, 2);
  EXPECT_EQ(rows.names, (std::vector<std::string>{"ALL", "legs", "head", "world"}));
  EXPECT_EQ(rows.checked, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(rows.selection, 2);
  for (QvObjGroup* g : QvGroupsWithRows(model.get())) g->active = 0;
  model->groups->visible = 0;
  rows = QvBuildGroupRows(model.get(), 1, 0);
  EXPECT_EQ(rows.checked, (std::vector<int>{0, 0, 1, 1}));
  // Without a loaded reference only "ALL" is listed, and nothing changes.
  rows = QvBuildGroupRows(model.get(), 0, 0);
  EXPECT_EQ(rows.names, std::vector<std::string>{"ALL"});
  EXPECT_FALSE(QvApplyGroupRows(model.get(), 0, rows));
  EXPECT_FALSE(QvSoloGroupRow(nullptr, 1, rows));
}

TEST(GroupRows, SelectingARowMakesItTheOnlyActiveAndVisible) {
  auto model = ModelWithGroups();
  QvGroupRows rows = QvBuildGroupRows(model.get(), 1, 0);
  rows.checked = {0, 0, 0, 1};
  rows.selection = 2;
  ASSERT_TRUE(QvApplyGroupRows(model.get(), 1, rows));
  EXPECT_EQ(Flags(*model, &QvObjGroup::visible), (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(Flags(*model, &QvObjGroup::active), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(rows.checked, (std::vector<int>{0, 0, 1, 1}));
}

TEST(GroupRows, CheckingAllShowsEveryGroupAndUnchecksItself) {
  auto model = ModelWithGroups();
  QvGroupRows rows = QvBuildGroupRows(model.get(), 1, 0);
  rows.checked = {1, 0, 0, 0};
  rows.selection = 1;
  QvApplyGroupRows(model.get(), 1, rows);
  EXPECT_EQ(Flags(*model, &QvObjGroup::visible), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(rows.checked, (std::vector<int>{0, 1, 1, 1}));
  EXPECT_EQ(Flags(*model, &QvObjGroup::active), (std::vector<int>{1, 0, 0}));
}

TEST(GroupRows, UncheckingARowHidesItsGroup) {
  auto model = ModelWithGroups();
  QvGroupRows rows = QvBuildGroupRows(model.get(), 1, 1);
  rows.checked = {0, 1, 0, 1};
  QvApplyGroupRows(model.get(), 1, rows);
  EXPECT_EQ(Flags(*model, &QvObjGroup::visible), (std::vector<int>{1, 0, 1}));
}

TEST(GroupRows, DoubleClickSolosAGroupOrShowsAll) {
  auto model = ModelWithGroups();
  QvGroupRows rows = QvBuildGroupRows(model.get(), 1, 3);
  QvSoloGroupRow(model.get(), 1, rows);
  EXPECT_EQ(Flags(*model, &QvObjGroup::visible), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(Flags(*model, &QvObjGroup::active), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(rows.checked, (std::vector<int>{1, 0, 0, 1}));
  rows.selection = 0;
  QvSoloGroupRow(model.get(), 1, rows);
  EXPECT_EQ(Flags(*model, &QvObjGroup::visible), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(Flags(*model, &QvObjGroup::active), (std::vector<int>{1, 1, 1}));
}

TEST(GroupRows, ActiveGroupCountsGroupsWithoutTriangles) {
  auto model = ModelWithGroups();
  EXPECT_EQ(QvActiveGroup(model.get(), 1), 0);             // every group active
  QvGroupRows rows = QvBuildGroupRows(model.get(), 1, 2);  // "head", after "empty"
  QvApplyGroupRows(model.get(), 1, rows);
  EXPECT_EQ(QvActiveGroup(model.get(), 1), 3);
  rows.selection = 1;
  QvApplyGroupRows(model.get(), 1, rows);
  EXPECT_EQ(QvActiveGroup(model.get(), 1), 1);
  EXPECT_EQ(QvActiveGroup(model.get(), 0), 0);
  EXPECT_EQ(QvActiveGroup(nullptr, 1), 0);
}
