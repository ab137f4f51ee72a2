// The headless half of the graphics-card occlusion: when the card's sums are
// read back, the normals sent up, and how the sums become the map.
#include <gtest/gtest.h>

#include <vector>

#include "BakeRecordingReport.h"
#include "extensions/bake/BakeHardwareOcclusion.h"

namespace {

// Every direction is counted exactly once over the read-backs, and the last
// read-back comes after the last direction, whatever the count.
TEST(BakeHardwareOcclusion, EveryDirectionIsReadBackOnce) {
  struct Case {
    int count;
    std::vector<int> readBacks;
  };
  const Case cases[] = {
      {301, {100, 200, 300}},
      {300, {100, 200, 299}},
      {100, {99}},
      {101, {100}},
      {150, {100, 149}},
      {1, {0}},
      {2, {1}},
      {0, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> readBacks;
    int counted = 0, pending = 0;
    for (int j = 0; j < c.count; ++j) {
      ++pending;
      if (BakeOcclusionReadBackAfter(j, c.count)) {
        readBacks.push_back(j);
        counted += pending;
        pending = 0;
      }
    }
    EXPECT_EQ(readBacks, c.readBacks) << c.count;
    EXPECT_EQ(counted, c.count) << c.count;
  }
}

// A 3 x 1 map: texels 0 and 1 covered, 2 not.
BakeMaps ThreeTexels() {
  BakeMaps maps;
  maps.width = 3;
  maps.height = 1;
  maps.AllocateMask();
  maps.AllocateOcclusion();
  maps.mask[0] = maps.mask[1] = kBakeCovered;
  const float normals[] = {0, 0, 1, 0, 1, 0, 0, 0, -1, 0, 0, 0};
  for (int i = 0; i < 12; ++i) maps.occlusionNormals[i] = normals[i];
  return maps;
}

TEST(BakeHardwareOcclusion, NormalsGoUpAsBytesOfCoveredTexels) {
  const BakeMaps maps = ThreeTexels();
  EXPECT_EQ(BakeOcclusionNormalBytes(maps),
            std::vector<unsigned char>({127, 127, 255, 255, 127, 127, 0, 0, 0}));
}

TEST(BakeHardwareOcclusion, SumsOverDirectionsReadOneOnAnOpenSurface) {
  BakeMaps maps = ThreeTexels();
  // 301 directions: the open texel saw half of them, the other a quarter.
  const std::vector<float> first = {50, 25, 0}, second = {100.5f, 50.25f, 0};
  BakeAddOcclusionReadBack(maps, first.data());
  BakeAddOcclusionReadBack(maps, second.data());
  BakeRecordingReport report;
  ASSERT_TRUE(BakeFinishHardwareOcclusion(maps, 301, false, report));
  EXPECT_NEAR(maps.occlusionNormals[0], 1.0f, 1e-5);
  EXPECT_NEAR(maps.occlusionNormals[1], 0.5f, 1e-5);
  EXPECT_EQ(maps.occlusionNormals[2], kBakeEmptyOcclusion);
  EXPECT_NEAR(maps.occlusionSamples[4], 0.5f, 1e-5);
  EXPECT_NEAR(maps.occlusionSamples[6], 0.5f, 1e-5);
  EXPECT_EQ(maps.occlusionSamples[7], 1.0f);
}

TEST(BakeHardwareOcclusion, NormalizeStretchesTheCoveredValues) {
  BakeMaps maps = ThreeTexels();
  const std::vector<float> sums = {40, 20, 7};
  BakeAddOcclusionReadBack(maps, sums.data());
  BakeRecordingReport report;
  ASSERT_TRUE(BakeFinishHardwareOcclusion(maps, 100, true, report));
  EXPECT_NEAR(maps.occlusionNormals[0], 1.0f, 1e-6);
  EXPECT_NEAR(maps.occlusionNormals[1], 0.0f, 1e-6);
  EXPECT_EQ(maps.occlusionNormals[2], kBakeEmptyOcclusion);
  // Equal values: nothing to stretch; the uncovered texel is still empty.
  BakeMaps flat = ThreeTexels();
  const std::vector<float> same = {30, 30, 0};
  BakeAddOcclusionReadBack(flat, same.data());
  ASSERT_TRUE(BakeFinishHardwareOcclusion(flat, 100, true, report));
  EXPECT_NEAR(flat.occlusionNormals[0], 0.6f, 1e-6);
  EXPECT_NEAR(flat.occlusionNormals[1], 0.6f, 1e-6);
  EXPECT_EQ(flat.occlusionNormals[2], kBakeEmptyOcclusion);
}

TEST(BakeHardwareOcclusion, NoDirectionsMakeNoMap) {
  BakeMaps maps = ThreeTexels();
  BakeRecordingReport report;
  EXPECT_FALSE(BakeFinishHardwareOcclusion(maps, 0, false, report));
  EXPECT_EQ(maps.occlusionNormals[0], 0.0f);
  EXPECT_TRUE(report.Contains("ambient occlusion skipped.\n"));
}

}  // namespace
