/*
 * Pins the skylight sample generator against the raw Hammersley points it scales by the radius,
 * for a full sphere, a cap, an exact hundred, two seeds and zero coverage. A recording report is
 * handed to each call, so the tests can check the logged counts next to the directions themselves.
 * The kept count ends on one more than a multiple of a hundred, unless it is already an exact
 * multiple or zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BakeRecordingReport.h"
#include "extensions/bake/BakeSkylight.h"
#include "geometry/QvSphereSamples.h"

namespace {

// Compares exactly, without a tolerance, so a difference in the last bit between two results
// counts as a difference.
bool SameDirection(const BakeVec3& a, const BakeVec3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST(BakeSkylight, WholeSphereOfQualityThreeKeepsAllPoints) {
  BakeRecordingReport report;
  // 301 is already 3 * 100 + 1, so the log reports 0 samples to remove and the full set stays.
  const std::vector<BakeVec3> directions = GenerateSkylightSamples(301, 10.0f, 0, 100, report);
  EXPECT_EQ(directions.size(), 301u);
  EXPECT_EQ(report.log,
            "Skylight coverage set to 100(-1.000000).\n"
            "Generating 301 samples.\n"
            "Generated 301 samples.\n"
            "Decimating 0 samples.\n"
            "Final samples count: 301.\n");
  std::vector<float> points(3 * 301);
  SampleSphereHammersley(points.data(), 301);
  for (size_t i = 0; i < directions.size(); ++i) {
    const BakeVec3& d = directions[i];
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 10.0f, 1e-4f);
    EXPECT_NEAR(d.x, 10.0f * points[3 * i], 1e-4f);  // in Hammersley order
  }
  EXPECT_TRUE(BakeHasSkylightDirections(directions, report));
}

TEST(BakeSkylight, CapIsThinnedToOneMoreThanAHundredFold) {
  BakeRecordingReport report;
  const std::vector<BakeVec3> directions = GenerateSkylightSamples(301, 10.0f, 1, 50, report);
  EXPECT_TRUE(report.Contains("Skylight coverage set to 50(0.000000).\n"));
  ASSERT_FALSE(directions.empty());
  EXPECT_EQ(directions.size() % 100, 1u);
  for (const BakeVec3& d : directions) EXPECT_GT(d.y, 0.0f);
  EXPECT_TRUE(report.Contains("Final samples count: " + std::to_string(directions.size()) + ".\n"));

  // The same call gives the same directions; the kept ones are a subset of
  // the cap in their order.
  BakeRecordingReport again;
  const std::vector<BakeVec3> repeat = GenerateSkylightSamples(301, 10.0f, 1, 50, again);
  ASSERT_EQ(repeat.size(), directions.size());
  for (size_t i = 0; i < repeat.size(); ++i) EXPECT_TRUE(SameDirection(repeat[i], directions[i]));
  std::vector<float> points(3 * 301);
  SampleSphereHammersley(points.data(), 301);
  // Walks the raw points once and moves next on at a match, so reaching the end proves that the
  // kept directions are a subsequence of the cap.
  size_t next = 0;
  for (int i = 0; i < 301 && next < directions.size(); ++i) {
    if (points[3 * i + 1] <= 0.0f) continue;
    if (std::fabs(directions[next].x - 10.0f * points[3 * i]) < 1e-4f &&
        std::fabs(directions[next].z - 10.0f * points[3 * i + 2]) < 1e-4f)
      ++next;
  }
  EXPECT_EQ(next, directions.size());
}

TEST(BakeSkylight, RetainedCountOnAHundredIsKept) {
  BakeRecordingReport report;
  // 200 % 100 - 1 gives -1; a negative count removes nothing, and the log still prints it.
  const std::vector<BakeVec3> directions = GenerateSkylightSamples(200, 1.0f, 0, 100, report);
  EXPECT_EQ(directions.size(), 200u);
  EXPECT_TRUE(report.Contains("Decimating -1 samples.\nFinal samples count: 200.\n"));
}

TEST(BakeSkylight, SeedDecidesWhichDirectionsGo) {
  BakeRecordingReport report;
  // 250 % 100 - 1 = 49 directions go, which leaves 201 for either seed.
  const std::vector<BakeVec3> a = GenerateSkylightSamples(250, 1.0f, 0, 100, report, 1);
  const std::vector<BakeVec3> b = GenerateSkylightSamples(250, 1.0f, 0, 100, report, 2);
  ASSERT_EQ(a.size(), 201u);
  ASSERT_EQ(b.size(), 201u);
  int differing = 0;
  for (size_t i = 0; i < a.size(); ++i) differing += SameDirection(a[i], b[i]) ? 0 : 1;
  EXPECT_GT(differing, 0);
}

TEST(BakeSkylight, NoCoverageLeavesNoDirections) {
  BakeRecordingReport report;
  const std::vector<BakeVec3> directions = GenerateSkylightSamples(301, 10.0f, 1, 0, report);
  EXPECT_TRUE(directions.empty());
  EXPECT_TRUE(
      report.Contains("Generated 0 samples.\nDecimating -1 samples.\n"
                      "Final samples count: 0.\n"));
  // Cleared so that the exact comparison below sees one message alone.
  report.log.clear();
  EXPECT_FALSE(BakeHasSkylightDirections(directions, report));
  EXPECT_EQ(report.log, "No skylight directions, ambient occlusion skipped.\n");
}

}  // namespace
