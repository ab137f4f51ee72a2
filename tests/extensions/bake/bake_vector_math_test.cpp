// The bake's vector helpers, from the geometry layer, give the facade's
// results to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "api/QvAPI.h"
#include "extensions/bake/BakeVectorMath.h"

namespace {

// Compares the representation, not the value: -0.0f and 0.0f are equal under == but differ here,
// and a NaN matches a NaN of the same bits.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

QvVertexView BakeView(const BakeVec3& v) {
  QvVertexView r;
  r.x = v.x;
  r.y = v.y;
  r.z = v.z;
  return r;
}

// A failed ASSERT leaves this helper alone, so the loop of the calling test still goes on to its
// next vector.
void ExpectSameBits(const BakeVec3& bake, const QvVertexView& facade, int i) {
  ASSERT_EQ(Bits(bake.x), Bits(facade.x)) << i;
  ASSERT_EQ(Bits(bake.y), Bits(facade.y)) << i;
  ASSERT_EQ(Bits(bake.z), Bits(facade.z)) << i;
}

// Vectors of every scale the bake meets, signed zeros and tiny values among
// them.
BakeVec3 RandomVector(std::mt19937& random) {
  // Exponents -38 to 20 scale a number from -1 to 1; the two lowest stand for zeros, -40 for -0.0f
  // and -39 for 0.0f. A zero draws no number from unit, so changing this branch shifts every later
  // vector of a seed.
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
    ExpectSameBits(BakeCross(a, b), QvAPI::Cross(BakeView(a), BakeView(b)), i);
  }
}

TEST(BakeVectorMath, NormalizeAndTurnAreTheFacadesToTheBit) {
  std::mt19937 random(43);
  std::uniform_real_distribution<float> angle(-720.0f, 720.0f);
  for (int i = 0; i < 20000; ++i) {
    const BakeVec3 a = RandomVector(random), axis = RandomVector(random);
    ExpectSameBits(BakeNormalize(a), QvAPI::Normalize(BakeView(a)), i);
    const float degrees = angle(random);
    ExpectSameBits(BakeRotateAroundAxis(a, degrees, axis),
                   QvAPI::RotateAroundAxis(BakeView(a), degrees, BakeView(axis)), i);
  }
  // The zero vector stays zero, with its signs dropped.
  ExpectSameBits(BakeNormalize(BakeVector(-0.0f, 0.0f, -0.0f)),
                 QvAPI::Normalize(BakeView(BakeVector(-0.0f, 0.0f, -0.0f))), 0);
  // The comparison above shows that both sides agree; this one pins the result itself to +0, whose
  // bits are 0, where -0.0f would give 0x80000000.
  EXPECT_EQ(Bits(BakeNormalize(BakeVector(-0.0f, 0.0f, 0.0f)).x), 0u);
}

}  // namespace
