// The bake's vector helpers give the facade's results to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "api/QvAPI.h"
#include "extensions/bake/BakeVectorMath.h"

namespace {

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Vectors of every scale the bake meets, signed zeros and tiny values among
// them.
BakeVec3 RandomVector(std::mt19937& random) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-40, 20);
  BakeVec3 v;
  for (float* c : {&v.x, &v.y, &v.z}) {
    const int e = exponent(random);
    *c = e < -38 ? (e == -40 ? -0.0f : 0.0f) : std::ldexp(unit(random), e);
  }
  return v;
}

TEST(BakeVectorMath, DotAndCrossAreTheFacadesToTheBit) {
  std::mt19937 random(41);
  for (int i = 0; i < 20000; ++i) {
    const BakeVec3 a = RandomVector(random), b = RandomVector(random);
    ASSERT_EQ(Bits(BakeDot(a, b)), Bits(QvAPI::Dot(BakeView(a), BakeView(b)))) << i;
    const BakeVec3 c = BakeCross(a, b);
    const QvVertexView f = QvAPI::Cross(BakeView(a), BakeView(b));
    ASSERT_EQ(Bits(c.x), Bits(f.x)) << i;
    ASSERT_EQ(Bits(c.y), Bits(f.y)) << i;
    ASSERT_EQ(Bits(c.z), Bits(f.z)) << i;
  }
}

}  // namespace
