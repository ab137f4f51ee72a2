// The octree build under settings that would split cells without end: its
// size stays in proportion to the triangle count, and its answers stay
// those of a tree built with sensible settings.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fixtures/QvMeshFixtures.h"
#include "geometry/QvOctree.h"

namespace {

using ModelPtr = std::unique_ptr<QvObjModel>;

struct Settings {
  int maxTriangles;
  float minHalfSize;
};

TEST(OctreeLimits, SettingsThatWouldSplitWithoutEndBuildABoundedTree) {
  // With 0 or 1 triangles per leaf and a tiny smallest cell, 12 triangles
  // once took 24 GB; 80 take here what a budget per triangle allows.
  ModelPtr model(QvMakeBumpySphere(1));
  std::vector<unsigned char> mask(model->triangleCount, 1);
  QvOctree sensible(model.get(), mask.data());
  ASSERT_TRUE(sensible.Build(nullptr, model->triangleCount, 1.5f, 8, 1.0f / 256));
  // Nodes come eight to a split, and a split costs at least nine of the
  // budget of 24 per triangle and 2^18 besides.
  const long long bound = (24LL * model->triangleCount + (1 << 18)) * 8 / 9 + 1;
  for (const Settings& s : {Settings{0, 1e-30f}, Settings{1, 1.0f / 65536}, Settings{-5, 0.0f}}) {
    QvOctree tree(model.get(), mask.data());
    ASSERT_TRUE(tree.Build(nullptr, model->triangleCount, 1.5f, s.maxTriangles, s.minHalfSize));
    EXPECT_LE(tree.nodeCount, bound) << s.maxTriangles;
    QvTestRandom random(7);
    for (int i = 0; i < 200; ++i) {
      const float o[3] = {random.Uniform(-2, 2), random.Uniform(-2, 2), random.Uniform(-2, 2)};
      const float d[3] = {-o[0] + random.Uniform(-0.3f, 0.3f), -o[1], -o[2]};
      QvOctreeHit want, got;
      sensible.RayCastHit(sensible.Settings(), o, d, &want);
      tree.RayCastHit(tree.Settings(), o, d, &got);
      ASSERT_EQ(got.hit, want.hit) << i;
      EXPECT_EQ(got.triangle, want.triangle) << i;
      EXPECT_EQ(got.t, want.t) << i;
    }
  }
}

TEST(OctreeLimits, EmptyCellsAreLeavesWhateverTheLeafSize) {
  // One small triangle: with 0 triangles per leaf only the cells on its path
  // split, down to the smallest size, eight children at a time.
  ModelPtr model(QvMakeModel({0.3f, 0.3f, 0.3f, 0.31f, 0.3f, 0.3f, 0.3f, 0.31f, 0.3f}, {0, 1, 2}));
  std::vector<unsigned char> mask(1, 1);
  QvOctree tree(model.get(), mask.data());
  ASSERT_TRUE(tree.Build(nullptr, 1, 1.0f, 0, 1.0f / 64));
  for (const QvOctreeNode& n : tree.Nodes()) {
    if (!n.IsLeaf()) {
      EXPECT_NE(n.entryCount, 0);
    }
  }
  EXPECT_LT(tree.nodeCount, 1000);
}

}  // namespace
