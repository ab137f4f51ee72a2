/*
 * Checks the occlusion part of the bake piece by piece: the tables of sample directions, the
 * rotation that carries them onto a surface normal, the evaluation that casts them, and the
 * exaggeration of hit normals. The evaluation tests first build a BakeSampleSets table, then hand
 * EvaluateOcclusion a callable in place of a real ray caster, so the expected value follows from
 * geometry alone. That callable receives origin, direction and least distance, and returns true
 * for a blocked ray. Random input comes from a fixed seed, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "extensions/bake/BakeExaggerate.h"
#include "extensions/bake/BakeOcclusionSamples.h"
#include "extensions/bake/BakeRaster.h"
#include "geometry/QvSphereSamples.h"

namespace {

BakeVec3 Apply(const Matrix4& m, const BakeVec3& p) {
  const float in[3] = {p.x, p.y, p.z};
  float out[3];
  m.TransformPoint(out, in);
  return BakeVec3{out[0], out[1], out[2]};
}

// Determinant of the upper 3x3 block. A rotation gives +1 and a mirror gives -1, which a check on
// where one vector lands cannot tell apart.
float Det3(const Matrix4& m) {
  const float* a = m.m;  // column-major
  return a[0] * (a[5] * a[10] - a[9] * a[6]) - a[4] * (a[1] * a[10] - a[9] * a[2]) +
         a[8] * (a[1] * a[6] - a[5] * a[2]);
}

BakeVec3 Unit(float x, float y, float z) {
  BakeVec3 v{x, y, z};
  NormalizeOrX(v);
  return v;
}

void ExpectNear(const BakeVec3& a, const BakeVec3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(BakeSampleSet, SpreadPullsTheSphereTowardsUp) {
  std::vector<BakeVec3> directions;
  std::vector<float> weights;
  BuildSampleSet(64, 0.0f, 37, directions, weights);  // spread 0: every direction is +y
  ASSERT_EQ(directions.size(), 64u);
  for (size_t i = 0; i < 64; ++i) {
    ExpectNear(directions[i], BakeVec3{0, 1, 0}, 1e-6f);
    EXPECT_FLOAT_EQ(weights[i], 1.0f);
  }
  // Spread 360 keeps the Hammersley directions; the turn about +y keeps
  // their heights and the weights are |y|.
  std::vector<float> points(3 * 64);
  SampleSphereHammersley(points.data(), 64);
  // The angle argument is half the spread, so 180 covers the whole sphere here, just as the
  // occlusion cases below pass 0.5f * spread.
  BuildSampleSet(64, 180.0f, 90, directions, weights);
  for (size_t i = 0; i < 64; ++i) {
    EXPECT_NEAR(directions[i].y, points[3 * i + 1], 1e-6f);
    EXPECT_NEAR(weights[i], std::fabs(points[3 * i + 1]), 1e-6f);
    // 90 degrees about +y takes (x, z) to (-z, x) in this matrix convention.
    EXPECT_NEAR(directions[i].x, -points[3 * i + 2], 1e-5f);
    EXPECT_NEAR(directions[i].z, points[3 * i], 1e-5f);
  }
}

TEST(BakeSampleSet, ThousandSetsDifferOnlyByTheirTurn) {
  BakeSampleSets sets;
  ASSERT_TRUE(sets.Build(16, 90.0f));
  EXPECT_EQ(sets.Count(), 16);
  std::set<int> angles;
  for (int set : {0, 1, 500, 999}) {
    std::vector<BakeVec3> directions;
    std::vector<float> weights;
    BuildSampleSet(16, 90.0f, BakeSampleSets::SetAngle(set), directions, weights);
    for (int i = 0; i < 16; ++i) {
      // Exact equality is meant: a stored set has to be the same as one built directly with that
      // set's angle. x and z are compared because they are what a turn about +y changes.
      EXPECT_EQ(sets.Directions(set)[i].x, directions[i].x);
      EXPECT_EQ(sets.Directions(set)[i].z, directions[i].z);
      EXPECT_EQ(sets.Weights(set)[i], weights[i]);
    }
  }
  for (int set = 0; set < kBakeSampleSetCount; ++set) {
    const int angle = BakeSampleSets::SetAngle(set);
    ASSERT_GE(angle, 0);
    ASSERT_LT(angle, 360);
    angles.insert(angle);
  }
  // Sets may share an angle. A thousand even draws from 360 angles would leave about 338 distinct
  // ones, so 300 allows for chance but still catches a poor spread.
  EXPECT_GT(angles.size(), 300u);
  // A failed build also drops the table from the successful one before it, so Count() goes from 16
  // to 0 and no stale sets remain.
  EXPECT_FALSE(sets.Build(0, 90.0f));
  EXPECT_EQ(sets.Count(), 0);
}

TEST(BakeSampleSet, TexelsDrawTheirSetFromTheirIndex) {
  std::set<int> used;
  for (uint64_t texel = 0; texel < 20000; ++texel) {
    const int set = BakeSampleSets::SetForTexel(texel);
    ASSERT_GE(set, 0);
    ASSERT_LT(set, kBakeSampleSetCount);
    // Asking twice must give the same set, so a texel's samples do not depend on how many texels
    // were handled before it.
    ASSERT_EQ(set, BakeSampleSets::SetForTexel(texel));
    used.insert(set);
  }
  EXPECT_GT(used.size(), 990u);
}

TEST(BakeRotationFromTo, TakesOneUnitVectorOntoAnother) {
  std::mt19937 random(3);
  std::normal_distribution<float> normal;
  for (int i = 0; i < 200; ++i) {
    const BakeVec3 from = Unit(normal(random), normal(random), normal(random));
    const BakeVec3 to = Unit(normal(random), normal(random), normal(random));
    const Matrix4 m = RotationFromTo(from, to);
    ExpectNear(Apply(m, from), to, 1e-5f);
    EXPECT_NEAR(Det3(m), 1.0f, 1e-4f);
    // In column-major order m[3] belongs to the bottom row and m[12] to the translation, so these
    // checks show a pure rotation about the origin.
    EXPECT_EQ(m.m[3], 0.0f);
    EXPECT_EQ(m.m[12], 0.0f);
    EXPECT_EQ(m.m[15], 1.0f);
  }
}

TEST(BakeRotationFromTo, ParallelVectorsTakeTheReflectionForm) {
  const BakeVec3 up{0, 1, 0};
  const Matrix4 same = RotationFromTo(up, up);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(same.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;

  const BakeVec3 down{0, -1, 0};
  const Matrix4 flip = RotationFromTo(up, down);
  ExpectNear(Apply(flip, up), down, 1e-6f);
  // Opposite vectors have no unique rotation axis. A single reflection would also take up onto
  // down, but with determinant -1, so this line is what demands a proper rotation.
  EXPECT_NEAR(Det3(flip), 1.0f, 1e-6f);

  // A dot product that rounds to 1 in float: still onto the target.
  const BakeVec3 near = Unit(1e-4f, 1.0f, 0.0f);
  // The cosine here is about 1 - 5e-9, closer to 1 than float can resolve. Treating the pair as
  // equal and returning the identity would miss the target by 1e-4, a hundred times the tolerance.
  ExpectNear(Apply(RotationFromTo(up, near), up), near, 1e-6f);
  const BakeVec3 x{1, 0, 0};
  const Matrix4 fromX = RotationFromTo(x, Unit(1.0f, 2e-4f, -1e-4f));
  ExpectNear(Apply(fromX, x), Unit(1.0f, 2e-4f, -1e-4f), 1e-6f);
}

TEST(BakeOcclusion, RaysStartAboveTheSurfaceByAScaledOffset) {
  // The offset follows the largest absolute coordinate times 1e-5, with the coordinate taken as at
  // least 1: 0.5 still gives 1e-5, while -200 gives 2e-3.
  EXPECT_FLOAT_EQ(OcclusionRayOffset(BakeVec3{0.1f, -0.5f, 0.3f}), 1e-5f);
  EXPECT_FLOAT_EQ(OcclusionRayOffset(BakeVec3{0, -200.0f, 5}), 2e-3f);
  // Far above the float spacing of the coordinates, wherever the point is.
  for (float c : {0.5f, 1.0f, 7.0f, 300.0f})
    EXPECT_GT(OcclusionRayOffset(BakeVec3{c, 0, 0}), 50.0f * (std::nextafter(c, 1e9f) - c));

  BakeSampleSets sets;
  ASSERT_TRUE(sets.Build(8, 180.0f));
  const BakeVec3 hit{3, 4, 0}, normal{0, 0, 1};
  BakeOcclusionSettings settings;
  settings.samples = 8;
  int calls = 0;
  EvaluateOcclusion(sets, 5, hit, normal, settings,
                    [&](const BakeVec3& origin, const BakeVec3&, float minDistance) {
                      EXPECT_FLOAT_EQ(minDistance, 4e-5f);
                      // The largest coordinate of the hit is 4, so the origin moves 4e-5 along the
                      // normal, and the same length is passed on as the least hit distance. x
                      // stays at 3 because the normal has no x part.
                      EXPECT_FLOAT_EQ(origin.z, 4e-5f);
                      EXPECT_FLOAT_EQ(origin.x, 3.0f);
                      ++calls;
                      return false;
                    });
  EXPECT_EQ(calls, 8);
}

// An infinite plane through the hit point blocks every ray going below it.
struct PlaneBelow {
  BakeVec3 normal;
  bool operator()(const BakeVec3&, const BakeVec3& d, float) const {
    // The origin can be ignored because rays start just above the plane, so the sign of the dot
    // product decides. A ray running parallel to the plane counts as open.
    return d.x * normal.x + d.y * normal.y + d.z * normal.z < 0.0f;
  }
};

TEST(BakeOcclusion, OpenPlaneValuesFollowSpreadAndWeights) {
  struct Case {
    const char* name;
    int spread, lambertian, hemisphere;
    BakeVec3 normal;
    float expected, tolerance;
  };
  const Case cases[] = {
      {"open plane", 180, 0, 0, {0, 1, 0}, 1.0f, 1e-6f},
      {"lambertian", 180, 1, 0, {0, 1, 0}, 2.0f / 3.0f, 0.01f},
      {"whole sphere", 360, 0, 0, {0, 1, 0}, 0.5f, 0.01f},
      {"turned normal", 180, 1, 0, {0.6f, 0, 0.8f}, 2.0f / 3.0f, 0.01f},
      {"facing down, hemisphere", 180, 0, 1, {0, -1, 0}, 0.0f, 0.01f},
      {"facing down, no hemisphere", 180, 0, 0, {0, -1, 0}, 1.0f, 1e-6f},
      {"spread 0", 0, 0, 0, {0, 0, 1}, 1.0f, 1e-6f},
  };
  for (const Case& c : cases) {
    BakeSampleSets sets;
    ASSERT_TRUE(sets.Build(512, 0.5f * c.spread));
    BakeOcclusionSettings settings;
    settings.samples = 512;
    settings.lambertian = c.lambertian;
    // The hemisphere is the one around world +y, not around the normal. With the normal facing
    // down, the turned samples point to -y and are dropped, giving 0; with the setting off the
    // same rays are open and give 1.
    settings.hemisphere = c.hemisphere;
    for (int set : {0, 421}) {
      const float value =
          EvaluateOcclusion(sets, set, BakeVec3{0, 0, 0}, c.normal, settings, PlaneBelow{c.normal});
      EXPECT_NEAR(value, c.expected, c.tolerance) << c.name << " set " << set;
    }
  }
}

TEST(BakeOcclusion, SkippedSamplesStillCountInTheDivisor) {
  // Two samples pointing along +y and -y (spread 360, a 2-point set); with
  // the normal +y and the hemisphere on, the lower one is skipped.
  BakeSampleSets sets;
  ASSERT_TRUE(sets.Build(2, 180.0f));
  BakeOcclusionSettings settings;
  settings.samples = 2;
  settings.hemisphere = 1;
  const float value =
      EvaluateOcclusion(sets, 0, BakeVec3{0, 0, 0}, BakeVec3{0, 1, 0}, settings,
                        [](const BakeVec3&, const BakeVec3&, float) { return false; });
  int below = 0;
  for (int i = 0; i < 2; ++i) below += sets.Directions(0)[i].y < 0.0f ? 1 : 0;
  // One of the two samples is dropped, so the value is (2 - 1) / 2 = 0.5. Dividing by the rays
  // actually cast would give 1 instead.
  EXPECT_FLOAT_EQ(value, (2.0f - below) / 2.0f);
  EXPECT_EQ(below, 1);
}

float AngleDegrees(const BakeVec3& a, const BakeVec3& b) {
  const float c = a.x * b.x + a.y * b.y + a.z * b.z;
  // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns NaN,
  // hence the clamp.
  return std::acos(std::max(-1.0f, std::min(1.0f, c))) * 180.0f / 3.14159265f;
}

TEST(BakeExaggerate, PushesHitNormalsAwayFromTheRay) {
  EXPECT_FLOAT_EQ(ExaggerationFactor(30), 3.0f);
  EXPECT_FLOAT_EQ(ExaggerationFactor(0), 0.0f);
  const BakeVec3 ray{0, 0, -1};
  struct Case {
    int amount;
    float deviation, expected;
  };
  // The push is not proportional: at amount 30, 10 degrees becomes 51.9, while 30 becomes 96.2,
  // past the perpendicular. A normal lying on the ray has no direction to be pushed in and stays,
  // and amount 0 changes nothing.
  const Case cases[] = {{30, 10, 51.9f}, {30, 30, 96.2f}, {30, 0, 0}, {0, 20, 20}};
  for (const Case& c : cases) {
    // A hit normal `deviation` degrees off the ray, in the xz plane.
    const float r = c.deviation * 3.14159265f / 180.0f;
    const BakeVec3 hit{std::sin(r), 0, -std::cos(r)};
    const BakeVec3 out = ExaggerateNormal(ray, hit, ExaggerationFactor(c.amount));
    EXPECT_NEAR(AngleDegrees(ray, out), c.expected, 0.05f) << c.amount << " " << c.deviation;
    EXPECT_NEAR(out.y, 0.0f, 1e-6f);  // turned in the plane of the ray and the normal
    if (c.deviation > 0) {
      // The measured angle has no sign, so this makes sure the normal stayed on its own side of
      // the ray.
      EXPECT_GT(out.x, 0.0f);
    }
  }
}

}  // namespace
