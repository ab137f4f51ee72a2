#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/QvSphereSamples.h"

namespace {

TEST(SphereSamples, OneSampleIsTheSouthPole) {
  float out[3] = {7, 7, 7};
  SampleSphereHammersley(out, 1);
  EXPECT_NEAR(out[0], 0.0f, 1e-7f);
  EXPECT_NEAR(out[1], 0.0f, 1e-7f);
  EXPECT_EQ(out[2], -1.0f);
}

TEST(SphereSamples, FourSamplesFollowTheRadicalInverseAndEvenAngles) {
  std::vector<float> out(12);
  SampleSphereHammersley(out.data(), 4);
  const float z[4] = {-1.0f, 0.0f, -0.5f, 0.5f};
  const float pi = 3.14159265f;
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(out[3 * k + 2], z[k]) << k;
    if (k == 0) continue;
    const float angle = std::atan2(out[3 * k + 1], out[3 * k]);
    const float expected = (2 * k + 1) * pi / 4;
    EXPECT_NEAR(std::remainder(angle - expected, 2 * pi), 0.0f, 1e-5f) << k;
  }
}

TEST(SphereSamples, DirectionsAreUnitAndZValuesEvenlySpaced) {
  const int n = 256;
  std::vector<float> out(3 * n);
  SampleSphereHammersley(out.data(), n);
  std::vector<int> seen(n, 0);
  for (int k = 0; k < n; ++k) {
    const float* d = &out[3 * k];
    EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1.0f, 1e-5f);
    const float slot = (d[2] + 1.0f) * n / 2.0f;
    ASSERT_NEAR(slot, std::round(slot), 1e-3f);
    ++seen[static_cast<int>(std::round(slot))];
  }
  for (int s = 0; s < n; ++s) EXPECT_EQ(seen[s], 1) << s;
}

TEST(SphereSamples, NothingIsWrittenForNoSamples) {
  float out[3] = {7, 7, 7};
  SampleSphereHammersley(out, 0);
  SampleSphereHammersley(out, -3);
  EXPECT_EQ(out[0], 7.0f);
}

}  // namespace
