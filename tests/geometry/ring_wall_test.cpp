// Filling a ring's wall distances where its directions met no wall.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/QvRingWall.h"

namespace {

constexpr float kTurn = 6.28318531f;

std::vector<float> Angles(int count) {
  std::vector<float> angles;
  for (int k = 0; k < count; ++k) angles.push_back(kTurn * static_cast<float>(k) / count);
  return angles;
}

// The distance from (ox, oy) to the ellipse of half axes (a, b) turned by
// `turn` about the origin, along the direction at angle t.
float ToEllipse(float a, float b, float turn, float ox, float oy, float t) {
  // In the ellipse's frame: the origin and direction turned back.
  const float c = std::cos(-turn), s = std::sin(-turn);
  const float px = c * ox - s * oy, py = s * ox + c * oy;
  const float dx = std::cos(t - turn), dy = std::sin(t - turn);
  // (px + d dx)^2 / a^2 + (py + d dy)^2 / b^2 = 1, the root ahead.
  const float qa = dx * dx / (a * a) + dy * dy / (b * b);
  const float qb = 2.0f * (px * dx / (a * a) + py * dy / (b * b));
  const float qc = px * px / (a * a) + py * py / (b * b) - 1.0f;
  return (-qb + std::sqrt(qb * qb - 4.0f * qa * qc)) / (2.0f * qa);
}

TEST(RingWallTest, NamedCases) {
  struct Case {
    const char* name;
    std::vector<float> distances;
    std::vector<char> known;
    bool filled;
    std::vector<float> expected;
  };
  const std::vector<Case> table = {
      {"none known: unchanged", {0, 0, 0, 0}, {0, 0, 0, 0}, false, {0, 0, 0, 0}},
      {"one known: all at its distance", {0, 2, 0, 0}, {0, 1, 0, 0}, true, {2, 2, 2, 2}},
      {"a circle with a gap",
       {1, 1, 0, 1, 1, 1, 1, 1},
       {1, 1, 0, 1, 1, 1, 1, 1},
       true,
       {1, 1, 1, 1, 1, 1, 1, 1}},
      {"two known opposite: mixed by angle",
       {1, 0, 0, 0, 3, 0, 0, 0},
       {1, 0, 0, 0, 1, 0, 0, 0},
       true,
       {1, 1.5f, 2, 2.5f, 3, 2.5f, 2, 1.5f}},
      {"a known distance of 0 counts as unknown", {1, 1, 0, 1}, {1, 1, 1, 1}, true, {1, 1, 1, 1}},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    std::vector<float> distances = c.distances;
    EXPECT_EQ(QvFillRingWall(Angles(static_cast<int>(distances.size())), distances, c.known),
              c.filled);
    for (size_t k = 0; k < distances.size(); ++k)
      EXPECT_NEAR(distances[k], c.expected[k], 1e-5f) << k;
  }
}

TEST(RingWallTest, NeighboursAreTheNearestKnownRoundTheRing) {
  const std::vector<float> angles = Angles(8);
  const std::vector<char> known = {1, 0, 0, 1, 0, 0, 0, 0};
  int before = 0, after = 0;
  float wb = 0.0f, wa = 0.0f;
  ASSERT_TRUE(QvRingNeighbours(angles, known, 1, before, after, wb, wa));
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, 3);
  EXPECT_NEAR(wb, 2.0f / 3.0f, 1e-5f);
  EXPECT_NEAR(wa, 1.0f / 3.0f, 1e-5f);
  // Round the wrap: five eighths back to 3, three forward to 0.
  ASSERT_TRUE(QvRingNeighbours(angles, known, 5, before, after, wb, wa));
  EXPECT_EQ(before, 3);
  EXPECT_EQ(after, 0);
  EXPECT_NEAR(wb, 0.6f, 1e-5f);
  EXPECT_FALSE(QvRingNeighbours(angles, std::vector<char>(8, 0), 2, before, after, wb, wa));
}

// Random ellipses, random rings and gaps: the filled distances are the
// ellipse's own, round its centre across gaps of up to half the ring, and
// round a point off its centre (a ring's centre off the limb's axis) while
// five directions or more are known.
TEST(RingWallTest, FilledDistancesFollowTheEllipseOfTheKnownOnes) {
  std::mt19937 random(1216u);
  auto uniform = [&random](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  for (int n = 0; n < 400; ++n) {
    const bool offCentre = n % 2 == 1;
    const int count = (offCentre ? 7 : 6) + static_cast<int>(random() % 10u);
    const float a = uniform(0.05f, 0.3f), b = a * uniform(0.5f, 1.0f), turn = uniform(0, kTurn);
    const float ox = offCentre ? uniform(-0.15f, 0.15f) * b : 0.0f;
    const float oy = offCentre ? uniform(-0.15f, 0.15f) * b : 0.0f;
    const std::vector<float> angles = Angles(count);
    std::vector<float> truth, distances;
    std::vector<char> known;
    for (int k = 0; k < count; ++k) {
      truth.push_back(ToEllipse(a, b, turn, ox, oy, angles[static_cast<size_t>(k)]));
      known.push_back(1);
    }
    // One gap of one or two directions off centre; up to half of them round it.
    const int first = static_cast<int>(random() % static_cast<unsigned>(count));
    const int wide = offCentre ? 1 + static_cast<int>(random() % 2u)
                               : 1 + static_cast<int>(random() % static_cast<unsigned>(count / 2));
    for (int k = 0; k < wide; ++k) known[static_cast<size_t>((first + k) % count)] = 0;
    for (int k = 0; k < count; ++k)
      distances.push_back(known[static_cast<size_t>(k)] ? truth[static_cast<size_t>(k)] : 0.0f);
    ASSERT_TRUE(QvFillRingWall(angles, distances, known));
    for (int k = 0; k < count; ++k) {
      const size_t at = static_cast<size_t>(k);
      SCOPED_TRACE(testing::Message() << "case " << n << " direction " << k << " of " << count);
      if (known[at])
        EXPECT_EQ(distances[at], truth[at]);
      else
        EXPECT_NEAR(distances[at], truth[at], 2e-3f * a);
    }
  }
}

}  // namespace
