// The scan-like references the tools' tests are judged on must be what
// their descriptions say, or a tool's test proves nothing: walls where they
// are said to lie and wound the way they are said to be, slits whose sides
// share no vertex, quads left out where the holes are.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "fixtures/QvScanFixture.h"

namespace {

QvVertex Corner(const QvObjModel& m, int index) {
  const size_t at = 3 * static_cast<size_t>(index);
  return QvVertex(m.vertices[at], m.vertices[at + 1], m.vertices[at + 2]);
}

QvVertex Minus(const QvVertex& a, const QvVertex& b) {
  return QvVertex(a.x - b.x, a.y - b.y, a.z - b.z);
}

QvVertex Cross(const QvVertex& a, const QvVertex& b) {
  return QvVertex(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Per triangle of the limb drawn on: which wall its middle lies on and
// whether its facet faces away from the axis.
struct WallCount {
  int outer = 0, inner = 0, off = 0, outward = 0, inward = 0;
};

WallCount CountWalls(const QvScanLimbs& scan, const QvObjModel& model, bool innerOnly) {
  WallCount count;
  const QvHoledTube& limb = scan.limbs[0];
  for (const QvObjTriangle& tri : model.triangles) {
    const QvVertex a = Corner(model, tri.vertexIndices[0]), b = Corner(model, tri.vertexIndices[1]),
                   c = Corner(model, tri.vertexIndices[2]);
    const QvVertex mid((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3);
    const QvScanPlace place = scan.Place(mid);
    if (place.limb != 0) continue;
    const float off = place.wall == QvScanPlace::kInnerWall ? place.inner : place.outer;
    // Facets sag inside the wall by at most a few thousandths here.
    if (std::fabs(off) > 0.01f * limb.r0) ++count.off;
    if (place.wall == QvScanPlace::kInnerWall)
      ++count.inner;
    else
      ++count.outer;
    if (innerOnly != (place.wall == QvScanPlace::kInnerWall)) continue;
    // The side wall only: a cap's facet faces along the axis.
    QvVertex at, tangent, side;
    float radius = 0.0f;
    limb.Axis(place.s, at, tangent, side, radius);
    const QvVertex radial = Minus(mid, at);
    const QvVertex n = Cross(Minus(b, a), Minus(c, a));
    const float along = QvVertex::Dot(n, tangent) / QvVertex::Length(n);
    if (std::fabs(along) > 0.5f) continue;
    (QvVertex::Dot(n, radial) > 0.0f ? count.outward : count.inward)++;
  }
  return count;
}

TEST(ScanReferenceTest, InnerWallLiesAtItsFractionWoundAsSaid) {
  for (const bool inward : {false, true})
    for (const bool caps : {false, true})
      for (const float fraction : {0.3f, 0.75f, 0.991f}) {
        QvScanLimbs scan;
        QvHoledTube limb;
        limb.r0 = limb.r1 = 0.35f;
        limb.inner = fraction;
        limb.innerInward = inward;
        limb.caps = caps;
        scan.limbs = {limb};
        std::unique_ptr<QvObjModel> model(scan.Make());
        const WallCount outer = CountWalls(scan, *model, false);
        const WallCount inner = CountWalls(scan, *model, true);
        SCOPED_TRACE(testing::Message() << "inner " << fraction << (inward ? " inward" : "")
                                        << (caps ? " capped" : ""));
        EXPECT_EQ(outer.off, 0);
        const int side = 2 * limb.around * limb.along;
        const int capTriangles = caps ? 2 * limb.around : 0;
        EXPECT_EQ(outer.outer, side + capTriangles);
        EXPECT_EQ(outer.inner, side + capTriangles);
        EXPECT_EQ(outer.outward, side);
        EXPECT_EQ(inner.outward, inward ? 0 : side);
        EXPECT_EQ(inner.inward, inward ? side : 0);
      }
}

TEST(ScanReferenceTest, SlitSidesShareNoVertexAndACrackStandsOpen) {
  for (const float gap : {0.0f, 0.03f}) {
    QvHoledTube limb;
    limb.caps = false;
    limb.slits.push_back({5, 4, 10, gap});
    std::unique_ptr<QvObjModel> model(QvMakeHoledTubes({limb}));
    // Positions used by more than one vertex: the slit's inner rows.
    std::map<std::tuple<float, float, float>, int> seen;
    int twins = 0;
    for (uint32_t k = 1; k <= model->vertexCount; ++k) {
      const QvVertex p = Corner(*model, static_cast<int>(k));
      twins += seen[std::make_tuple(p.x, p.y, p.z)]++ > 0;
    }
    EXPECT_EQ(twins, gap > 0.0f ? 0 : 9) << "gap " << gap;
    float s = 0.0f, angle = 0.0f, off = 0.0f;
    limb.Locate(limb.WallPoint(0.4f, 6.2832f * 5.0f / 48.0f), s, angle, off);
    EXPECT_EQ(limb.NearHole(s, angle), gap > 0.0f);
  }
}

TEST(ScanReferenceTest, RandomReferencesAreReproducibleAndHoldEveryFault) {
  int inner = 0, open = 0, holes = 0, slits = 0, flipped = 0, crossed = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const QvScanLimbs scan = QvRandomScanLimbs(seed);
    EXPECT_EQ(scan.name, QvRandomScanLimbs(seed).name);
    ASSERT_EQ(scan.limbs.size(), 2u);
    const QvHoledTube& limb = scan.limbs[0];
    inner += limb.inner > 0.0f;
    EXPECT_TRUE(limb.inner == 0.0f || (limb.inner >= 0.3f && limb.inner < 1.0f)) << scan.name;
    open += !limb.caps;
    holes += static_cast<bool>(limb.missing);
    slits += !limb.slits.empty();
    flipped += static_cast<bool>(limb.flipped);
    crossed += scan.limbs[1].lean != 0.0f;
    // Every corner of the limb drawn on lies on one of its walls.
    std::unique_ptr<QvObjModel> model(scan.Make());
    const WallCount count = CountWalls(scan, *model, false);
    EXPECT_EQ(count.off, 0) << scan.name;
  }
  EXPECT_GT(inner, 10);
  EXPECT_GT(open, 5);
  EXPECT_GT(holes, 10);
  EXPECT_GT(slits, 5);
  EXPECT_GT(flipped, 5);
  EXPECT_GT(crossed, 3);
}

}  // namespace
