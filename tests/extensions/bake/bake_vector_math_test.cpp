// The bake's vector helpers give the host facade's results bit for bit.
#include <gtest/gtest.h>

#include <random>

#include "extensions/bake/BakeVectorMath.h"
#if __has_include("api/QvAPI.h")
#include "api/QvAPI.h"
#else
#include "app/api/QvAPI.h"
#endif

namespace {

QvVertexView View(const BakeVec3& v) {
  QvVertexView r;
  r.x = v.x;
  r.y = v.y;
  r.z = v.z;
  return r;
}

void ExpectSame(const BakeVec3& ours, const QvVertexView& facade) {
  EXPECT_EQ(ours.x, facade.x);
  EXPECT_EQ(ours.y, facade.y);
  EXPECT_EQ(ours.z, facade.z);
}

TEST(BakeVectorMath, MatchesTheFacadeBitForBit) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f);
  std::uniform_real_distribution<float> angle(-400.0f, 400.0f);
  for (int i = 0; i < 2000; ++i) {
    const BakeVec3 a{coordinate(random), coordinate(random), coordinate(random)};
    const BakeVec3 b{coordinate(random), coordinate(random), coordinate(random)};
    const float degrees = angle(random);
    EXPECT_EQ(BakeDot(a, b), QvAPI::Dot(View(a), View(b)));
    ExpectSame(BakeCross(a, b), QvAPI::Cross(View(a), View(b)));
    ExpectSame(BakeNormalize(a), QvAPI::Normalize(View(a)));
    // An unnormalised axis, as the normal exaggeration passes it.
    ExpectSame(BakeRotateAroundAxis(a, degrees, b),
               QvAPI::RotateAroundAxis(View(a), degrees, View(b)));
  }
  ExpectSame(BakeNormalize(BakeVec3{0, 0, 0}), QvAPI::Normalize(View(BakeVec3{0, 0, 0})));
}

}  // namespace
