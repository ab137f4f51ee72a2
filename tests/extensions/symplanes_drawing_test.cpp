// What the drawing of the symmetry planes works out: the axes of the plane's
// square, the mirrored normal of the cursor preview and the sparks between
// the cursor point and its mirror image.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "extensions/SymPlanesDrawing.h"

namespace {

void ExpectVec(const QvVertexView& v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-6f) << what;
  EXPECT_NEAR(v.y, y, 1e-6f) << what;
  EXPECT_NEAR(v.z, z, 1e-6f) << what;
}

TEST(SymPlanesDrawing, TheSquaresAxesFollowTheNormal) {
  struct Case {
    float normal[3];
    float up[3], u[3], v[3];
  };
  const Case cases[] = {
      {{0, 1, 0}, {0, 0, -1}, {1, 0, 0}, {0, 0, -1}},
      {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
      // A longer normal spans the same square.
      {{0, 0, 3}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    const QvSymPlaneAxes axes = QvSymPlaneSquareAxes(c.normal);
    ExpectVec(axes.up, c.up[0], c.up[1], c.up[2], "up");
    ExpectVec(axes.u, c.u[0], c.u[1], c.u[2], "u");
    ExpectVec(axes.v, c.v[0], c.v[1], c.v[2], "v");
  }
  const float none[3] = {0, 0, 0};
  const QvSymPlaneAxes flat = QvSymPlaneSquareAxes(none);
  EXPECT_FALSE(std::isnan(flat.u.x) || std::isnan(flat.v.y));
}

TEST(SymPlanesDrawing, ANormalMirrorsAcrossThePlaneWhateverItsLength) {
  const float hn[3] = {0.6f, 0.8f, 0.0f};
  const float normal[3] = {2.0f, 0.0f, 0.0f};
  float out[3];
  QvSymMirrorDirection(hn, normal, out);
  EXPECT_NEAR(out[0], -0.6f, 1e-6f);
  EXPECT_NEAR(out[1], 0.8f, 1e-6f);
  const float none[3] = {0, 0, 0};
  QvSymMirrorDirection(hn, none, out);
  EXPECT_EQ(out[0], 0.6f);
}

TEST(SymPlanesDrawing, SparksOnlyWithinTheSnapDistance) {
  int draws = 0;
  auto random = [&draws] {
    ++draws;
    return 50;
  };
  const float h[3] = {0.004f, 0.0f, 0.0f};
  const float m[3] = {-0.004f, 0.0f, 0.0f};
  EXPECT_EQ(QvSymMakeSparks(h, m, 0.008f, random).count, 0);  // exactly the snap
  EXPECT_EQ(QvSymMakeSparks(h, m, 0.005f, random).count, 0);
  EXPECT_EQ(draws, 0);

  const QvSymSparks sparks = QvSymMakeSparks(h, m, 0.01f, random);
  ASSERT_EQ(sparks.count, kQvSymSparkCount);
  EXPECT_EQ(draws, 2 * kQvSymSparkCount);
  EXPECT_NEAR(sparks.mid[0], 0.0f, 1e-7f);
  // They tile the way from the mirror image to the point.
  EXPECT_NEAR(sparks.sparks[0].from[0], m[0], 1e-7f);
  for (int i = 0; i + 1 < kQvSymSparkCount; ++i)
    EXPECT_NEAR(sparks.sparks[i].to[0], sparks.sparks[i + 1].from[0], 1e-7f);
  EXPECT_NEAR(sparks.sparks[kQvSymSparkCount - 1].to[0], h[0], 1e-7f);
  // Widest and most opaque in the middle: spark 20 starts at mid, where
  // weight 1 gives 0.5 x 30 x (1 - 0.8) + 1 and 0.5 + 0.2.
  EXPECT_NEAR(sparks.sparks[20].width, 4.0f, 1e-4f);
  EXPECT_NEAR(sparks.sparks[20].alpha, 0.7f, 1e-5f);
  EXPECT_LT(sparks.sparks[0].width, sparks.sparks[20].width);
  EXPECT_LT(sparks.sparks[0].alpha, sparks.sparks[20].alpha);
}

}  // namespace
