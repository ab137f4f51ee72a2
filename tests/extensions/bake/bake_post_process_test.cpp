/*
 * Checks the passes that turn raw baked texels into finished maps: filling gaps around islands, 3
 * x 3 filtering, cavity, normal encoding, and the Finish functions that chain them. Maps are flat
 * row-major arrays with a coverage mask beside them, and an empty marker in the map stands for
 * texels the bake did not hit; some passes go by the mask, others by the marker. Small maps have
 * expected values worked out by hand. The Finish tests start from CoveredMaps, allocate and fill
 * one buffer, then check values, mask, log and progress. The last test hashes the passes' results
 * on a larger map.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BakeRecordingReport.h"
#include "extensions/bake/BakePostProcess.h"

namespace {

// A one-channel map from rows of text: '#' a covered texel with the given
// value, '.' an empty one with the empty marker.
struct Island {
  int width = 0, height = 0;
  // Texel (x, y) is at y * width + x in both vectors, which have the same length.
  std::vector<float> map;
  std::vector<unsigned char> mask;
};

// Needs at least one row, and rows as long as the first, since the width is taken from it. Passing
// the same number for value and empty gives a flat map in which only the mask shows the island.
Island MakeIsland(const std::vector<std::string>& rows, float value, float empty) {
  Island island;
  island.height = static_cast<int>(rows.size());
  island.width = static_cast<int>(rows[0].size());
  for (const std::string& row : rows) {
    for (char c : row) {
      island.map.push_back(c == '#' ? value : empty);
      island.mask.push_back(c == '#' ? kBakeCovered : 0);
    }
  }
  return island;
}

// Chebyshev distance from texel (x, y) to the nearest covered texel of the
// mask, with wrap-around on both axes.
int WrappedDistance(const Island& island, int x, int y) {
  // Stays at this value, larger than the extents tested, when the mask has no covered texel.
  int best = 1 << 20;
  for (int j = 0; j < island.height; ++j) {
    for (int i = 0; i < island.width; ++i) {
      if (!island.mask[j * island.width + i]) continue;
      int dx = std::abs(i - x), dy = std::abs(j - y);
      // Takes the shorter way round: at width 12, columns 0 and 11 are 11 apart directly but 1
      // through the wrap.
      dx = std::min(dx, island.width - dx);
      dy = std::min(dy, island.height - dy);
      // The larger of the two axis distances counts a diagonal step as one, as a fill pass does
      // when it reads all eight neighbours.
      best = std::min(best, std::max(dx, dy));
    }
  }
  return best;
}

TEST(BakeGapFill, ExtentGrowsIslandsByThatManyTexels) {
  const Island island =
      MakeIsland({"............", "............", "............", "............", ".....##.....",
                  ".....##.....", "............", "............", "............", "............"},
                 0.5f, kBakeEmptyOcclusion);
  for (int extent : {0, 1, 3}) {
    // Starts again from the unfilled island, so the extents don't add up from one turn to the
    // next.
    std::vector<float> map = island.map, scratch;
    ASSERT_TRUE(FillOcclusionGaps(island.width, island.height, extent, map, scratch));
    for (int y = 0; y < island.height; ++y) {
      for (int x = 0; x < island.width; ++x) {
        const bool filled = WrappedDistance(island, x, y) <= extent;
        // All sources hold 0.5, so their mean is exactly 0.5 and can be compared without a
        // tolerance.
        EXPECT_EQ(map[y * island.width + x], filled ? 0.5f : -1.0f)
            << "extent " << extent << " at " << x << ", " << y;
      }
    }
  }
}

TEST(BakeGapFill, IslandAtTheRightEdgeFillsColumnZero) {
  const Island island =
      MakeIsland({"......", "....##", "....##", "......"}, 2.0f, kBakeEmptyDisplacement);
  std::vector<float> map = island.map, scratch;
  std::vector<unsigned char> mask = island.mask;
  ASSERT_TRUE(FillMaskedGaps(kBakeFillScalars, 6, 4, 1, map, scratch, mask));
  for (int y : {1, 2}) {
    // Column 0 borders column 5 through the wrap. The scalar fill also marks the texel as covered,
    // so the mask grows with the map.
    EXPECT_EQ(map[y * 6 + 0], 2.0f) << y;
    EXPECT_EQ(mask[y * 6 + 0], kBakeCovered) << y;
  }
  // Column 1 is two texels from the island through the wrap, out of reach of a single pass.
  EXPECT_EQ(map[1 * 6 + 1], kBakeEmptyDisplacement);
  EXPECT_EQ(mask[1 * 6 + 1], 0);
  // The rows above and below the island, and row 3 wraps onto row 0.
  EXPECT_EQ(map[0 * 6 + 5], 2.0f);
  EXPECT_EQ(map[3 * 6 + 0], 2.0f);
}

TEST(BakeGapFill, EachPassReadsOnlyThePreviousOne) {
  // One row of seven: a source at 0 and values that a pass must not chain.
  std::vector<float> map = {1, -1, -1, -1, -1, -1, 3}, scratch;
  ASSERT_TRUE(FillOcclusionGaps(7, 1, 1, map, scratch));
  // Column 1 sees 1 (and the row above and below itself, empty); column 5
  // sees 3; columns 0 and 6 are neighbours through the wrap but both full.
  EXPECT_EQ(map, (std::vector<float>{1, 1, -1, -1, -1, 3, 3}));
  // Runs another pass on the last result. If a pass read its own writes, the 1 would run along the
  // row in one call instead of moving one column per pass.
  ASSERT_TRUE(FillOcclusionGaps(7, 1, 1, map, scratch));
  EXPECT_EQ(map, (std::vector<float>{1, 1, 1, -1, 3, 3, 3}));
  ASSERT_TRUE(FillOcclusionGaps(7, 1, 1, map, scratch));
  // Column 3 now sees 1 on its left and 3 on its right and takes their mean, 2.
  EXPECT_EQ(map, (std::vector<float>{1, 1, 1, 2, 3, 3, 3}));
}

TEST(BakeGapFill, VariantsDifferInWhatCountsAsEmptyAndAsSource) {
  // Texel 1 of each three-texel row is empty; 0 and 2 are its neighbours.
  {  // Colour: a first channel of exactly 0 is neither empty nor a source.
    std::vector<float> map = {0, 9, 9, -1, -1, -1, 4, 2, 6}, scratch;
    // The left texel starts with 0, so the empty one copies (4, 2, 6) alone; averaging both would
    // give (2, 5.5, 7.5).
    ASSERT_TRUE(FillMapGaps(3, 1, 3, 1, map, scratch));
    EXPECT_EQ(map, (std::vector<float>{0, 9, 9, 4, 2, 6, 4, 2, 6}));
  }
  {  // Occlusion: 0 is a source.
    std::vector<float> map = {0, -1, 1}, scratch;
    ASSERT_TRUE(FillOcclusionGaps(3, 1, 1, map, scratch));
    EXPECT_EQ(map[1], 0.5f);
  }
  {  // Vectors: the normalised sum; opposite vectors cancel to (1, 0, 0).
    std::vector<float> map = {0, 3, 0, 0, 0, 0, 0, 0, 4}, scratch;
    std::vector<unsigned char> mask(3, 0);
    // The neighbours add up to a multiple of (0, 3, 4), whose length is 5, so the unit vector is
    // (0, 0.6, 0.8).
    ASSERT_TRUE(FillMaskedGaps(kBakeFillVectors, 3, 1, 1, map, scratch, mask));
    EXPECT_FLOAT_EQ(map[3], 0.0f);
    EXPECT_FLOAT_EQ(map[4], 0.6f);
    EXPECT_FLOAT_EQ(map[5], 0.8f);
    // The vector fill leaves the mask as it was, unlike the scalar fill below, which sets filled
    // texels to 255.
    EXPECT_EQ(mask, std::vector<unsigned char>(3, 0));
    // The middle vector is 1e-8 long and still counts as empty, so the test for emptiness is a
    // small threshold, not equality with zero.
    std::vector<float> opposite = {0, 0, 1, 0, 0, 1e-8f, 0, 0, -1};
    ASSERT_TRUE(FillMaskedGaps(kBakeFillVectors, 3, 1, 1, opposite, scratch, mask));
    EXPECT_EQ(opposite[3], 1.0f);
    EXPECT_EQ(opposite[4], 0.0f);
    EXPECT_EQ(opposite[5], 0.0f);
  }
  {  // Scalars: only exactly -1000 is empty; only values above -900 are sources.
    // -950 and -999 are neither empty nor sources: they keep their values, and both gaps take 4
    // from the middle texel alone.
    std::vector<float> map = {-950, -1000, 4, -1000, -999}, scratch;
    std::vector<unsigned char> mask(5, 0);
    ASSERT_TRUE(FillMaskedGaps(kBakeFillScalars, 5, 1, 1, map, scratch, mask));
    EXPECT_EQ(map, (std::vector<float>{-950, 4, 4, 4, -999}));
    EXPECT_EQ(mask, (std::vector<unsigned char>{0, 255, 0, 255, 0}));
  }
}

TEST(BakeGapFill, ShortMapsAreRefused) {
  std::vector<float> map(5, -1.0f), scratch;
  // A 3 x 2 map needs 6 floats and has 5. With an extent of 0 there is no pass to run, and the
  // same map is accepted.
  EXPECT_FALSE(FillOcclusionGaps(3, 2, 1, map, scratch));
  EXPECT_TRUE(FillOcclusionGaps(3, 2, 0, map, scratch));
}

// A 6 x 5 map of value v everywhere with a covered 4 x 3 block; the texel
// (2, 2) inside it and (1, 1) at its corner.
Island Block(float value) {
  return MakeIsland({"......", ".####.", ".####.", ".####.", "......"}, value, value);
}

TEST(BakeMapFilter, SharpenLeavesFlatAreasAndBordersAlone) {
  Island island = Block(0.25f);
  std::vector<float> map = island.map;
  // The sharpen weights add up to the divisor, (11 - 8) / 3 = 1, so a flat area keeps its value.
  ASSERT_TRUE(ApplyMapFilter(6, 5, 1, map, island.mask, 1.0f, BakeSharpenKernel()));
  for (float v : map) EXPECT_FLOAT_EQ(v, 0.25f);

  // A bump at (2, 2): only texels whose whole neighbourhood is covered
  // change; (1, 1) at the block's corner keeps its value.
  map = island.map;
  map[2 * 6 + 2] = 1.0f;
  const std::vector<float> before = map;
  ASSERT_TRUE(ApplyMapFilter(6, 5, 1, map, island.mask, 1.0f, BakeSharpenKernel()));
  // Gives 9 / 3 = 3, above the bump's own 1: the filter doesn't clamp its result.
  EXPECT_FLOAT_EQ(map[2 * 6 + 2], (11 * 1.0f - 8 * 0.25f) / 3);
  // The bump is now a side neighbour with weight -2 and the other neighbours weigh -6 together:
  // (2.75 - 2 - 1.5) / 3 = -0.25.
  EXPECT_FLOAT_EQ(map[2 * 6 + 3], (11 * 0.25f - 2 * 1.0f - 6 * 0.25f) / 3);
  EXPECT_EQ(map[1 * 6 + 1], before[1 * 6 + 1]);
  EXPECT_EQ(map[1 * 6 + 2], before[1 * 6 + 2]);
}

TEST(BakeMapFilter, GaussianAtHalfPowerIsTheMeanOfOldAndBlurred) {
  Island island = Block(0.0f);
  std::vector<float> map = island.map;
  // A repeating ramp makes neighbouring texels differ, so that the blurred value can be told from
  // the old one.
  for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<float>(i % 7);
  const std::vector<float> old = map;
  ASSERT_TRUE(ApplyMapFilter(6, 5, 1, map, island.mask, 0.5f, BakeGaussianKernel()));
  // The block spans columns 1 to 4 and rows 1 to 3, so these two are the only texels whose eight
  // neighbours are all covered.
  const int inside[][2] = {{2, 2}, {3, 2}};
  for (const auto& p : inside) {
    // The expected blur is summed from the untouched copy, because the filter must read unfiltered
    // neighbours even after it has written some results.
    float blurred = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        blurred +=
            BakeGaussianKernel().weights[(dy + 1) * 3 + dx + 1] * old[(p[1] + dy) * 6 + p[0] + dx];
    blurred /= 16;
    EXPECT_FLOAT_EQ(map[p[1] * 6 + p[0]], (old[p[1] * 6 + p[0]] + blurred) / 2);
  }
  for (int x = 0; x < 6; ++x) EXPECT_EQ(map[x], old[x]);  // first row
  EXPECT_EQ(map[1 * 6 + 3], old[1 * 6 + 3]);              // island edge
}

TEST(BakeMapFilter, ChannelsAreFilteredEachOnItsOwn) {
  Island island = Block(0.0f);
  std::vector<float> map(island.map.size() * 3);
  for (size_t i = 0; i < island.map.size(); ++i) {
    map[3 * i] = 1;
    map[3 * i + 1] = 2;
    // One spike in the third channel shows the weights: 16 * 4 / 16 = 4 at the centre and 16 * 2 /
    // 16 = 2 beside it. The constant first two channels would change if values leaked between
    // channels.
    map[3 * i + 2] = (i == 2 * 6 + 2) ? 16.0f : 0.0f;
  }
  ASSERT_TRUE(ApplyMapFilter(6, 5, 3, map, island.mask, 1.0f, BakeGaussianKernel()));
  const size_t centre = 3 * (2 * 6 + 2);
  EXPECT_FLOAT_EQ(map[centre], 1);
  EXPECT_FLOAT_EQ(map[centre + 1], 2);
  EXPECT_FLOAT_EQ(map[centre + 2], 4);
  EXPECT_FLOAT_EQ(map[3 * (2 * 6 + 3) + 2], 2);
  // No filter and an unknown number both give null, so a caller has to check before using the
  // kernel. The known kernels are shared objects, compared by address.
  EXPECT_EQ(BakeFilterKernel(kBakeFilterNone), nullptr);
  EXPECT_EQ(BakeFilterKernel(kBakeFilterSharpen), &BakeSharpenKernel());
  EXPECT_EQ(BakeFilterKernel(9), nullptr);
}

TEST(BakeCavity, TexelRelativeToItsCoveredNeighbours) {
  // 4 x 3, all covered but (3, 2); values chosen per case at texel (1, 1).
  struct Case {
    float own, neighbours, expected;
  };
  // The result is the texel divided by its neighbours' mean, held to 0..1: 0.2 / 0.4 = 0.5, while
  // 0.8 / 0.4 = 2 becomes 1. A mean of 0 or less gives 0, which also avoids dividing by zero.
  const Case cases[] = {{0.2f, 0.4f, 0.5f},
                        {0.8f, 0.4f, 1.0f},
                        {0.3f, 0.0f, 0.0f},
                        {0.3f, -0.5f, 0.0f},
                        {-0.2f, 0.4f, 0.0f}};
  for (const Case& c : cases) {
    std::vector<unsigned char> mask(12, kBakeCovered);
    mask[2 * 4 + 3] = 0;
    std::vector<float> input(12, c.neighbours), cavity;
    input[1 * 4 + 1] = c.own;
    input[2 * 4 + 3] = 100.0f;  // not covered: never averaged
    ASSERT_TRUE(ComputeCavityMap(4, 3, input, mask, cavity));
    EXPECT_FLOAT_EQ(cavity[1 * 4 + 1], c.expected) << c.own << " " << c.neighbours;
    EXPECT_EQ(cavity[2 * 4 + 3], -1000.0f);
  }
}

TEST(BakeCavity, NeighboursPastTheEdgeDoNotCount) {
  // Row of three, all covered: the left texel's only neighbour is the middle
  // one (no wrap onto the right texel).
  std::vector<unsigned char> mask(3, kBakeCovered);
  std::vector<float> input = {0.25f, 0.5f, 0.05f}, cavity;
  ASSERT_TRUE(ComputeCavityMap(3, 1, input, mask, cavity));
  // 0.25 / 0.5 = 0.5. With a wrap the mean would take in 0.05 as well, and the result would be
  // about 0.91.
  EXPECT_FLOAT_EQ(cavity[0], 0.5f);
  // A lone covered texel has no covered neighbour.
  mask = {0, kBakeCovered, 0};
  ASSERT_TRUE(ComputeCavityMap(3, 1, input, mask, cavity));
  // With no neighbours to compare against, the texel gets 1, the top of the range; uncovered
  // texels hold the -1000 marker.
  EXPECT_EQ(cavity, (std::vector<float>{-1000, 1, -1000}));
}

TEST(BakeNormalEncoding, FlipsSwapsAndEmptyTexels) {
  struct Case {
    const char* name;
    int tangentSpace, flipRed, flipGreen, swap;
    float in[3], out[3];
  };
  // A component v is stored as (v + 1) / 2, after the flips and the swap: 0.3 gives 0.65, and -0.2
  // flipped gives 0.6. An empty normal is read as (0, 0, 1) in tangent space, which gives (0.5,
  // 0.5, 1), but stays zero in object space.
  const Case cases[] = {
      {"flip green", 1, 0, 1, 0, {0.3f, -0.2f, 0.9f}, {0.65f, 0.6f, 0.95f}},
      {"flip red", 1, 1, 0, 0, {0.3f, -0.2f, 0.9f}, {0.35f, 0.4f, 0.95f}},
      {"swap after flip", 1, 1, 0, 1, {0.3f, -0.2f, 0.9f}, {0.4f, 0.35f, 0.95f}},
      {"empty in tangent space", 1, 0, 0, 0, {0, 0, 0}, {0.5f, 0.5f, 1.0f}},
      {"empty in object space", 0, 0, 0, 0, {0, 0, 0}, {0.5f, 0.5f, 0.5f}},
      // A baked normal pointing away keeps its direction.
      {"all negative", 1, 0, 0, 0, {-0.6f, -0.64f, -0.48f}, {0.2f, 0.18f, 0.26f}},
      {"tiny but not empty", 1, 0, 0, 0, {0, 0, -2e-7f}, {0.5f, 0.5f, 0.4999999f}},
  };
  for (const Case& c : cases) {
    BakeMapOptions options;
    options.tangentSpace = c.tangentSpace;
    options.flipRed = c.flipRed;
    options.flipGreen = c.flipGreen;
    options.swapRedGreen = c.swap;
    std::vector<float> normal(c.in, c.in + 3);
    EncodeNormalMap(normal, 1, options);
    // The tolerance still separates the tiny vector from an empty one, whose blue would be 1
    // instead of about 0.5.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(normal[k], c.out[k], 1e-6f) << c.name << " " << k;
  }
}

// A 6 x 5 bake with the block of Block() covered.
BakeMaps CoveredMaps() {
  // Sets only the size and the mask; a test must allocate the buffer it needs before filling it.
  BakeMaps maps;
  maps.width = 6;
  maps.height = 5;
  maps.mask = Block(0).mask;
  return maps;
}

TEST(BakeMapTreatment, DisplacementInModelUnitsCentredAndMaskKept) {
  BakeMaps maps = CoveredMaps();
  ASSERT_TRUE(maps.AllocateDisplacement());
  for (size_t i = 0; i < maps.TexelCount(); ++i) {
    // The width is even, so odd texel numbers are odd columns and the values alternate along a
    // row.
    if (maps.mask[i]) maps.displacement[i] = (i % 2) ? -0.02f : -0.01f;
  }
  // Filling marks the texels it reaches as covered, so the mask is copied here to show that the
  // call puts the original back.
  const std::vector<unsigned char> mask = maps.mask;
  BakeMapOptions options;
  options.cageDistance = 0.05f;
  options.edgeExtent = 1;
  BakeRecordingReport report;
  const BakeValueRange range = FinishDisplacementMap(maps, options, 0.5f, report);
  EXPECT_FLOAT_EQ(range.minimum, 0.06f);  // (-0.02 + 0.05) / 0.5
  EXPECT_FLOAT_EQ(range.maximum, 0.08f);
  EXPECT_EQ(maps.mask, mask);
  EXPECT_FLOAT_EQ(maps.displacement[1 * 6 + 1], 0.06f);  // texel 7, odd
  EXPECT_FLOAT_EQ(maps.displacement[1 * 6 + 2], 0.08f);
  // Every other texel lies within one texel of the block (the map wraps), so
  // the fill reaches it: (0, 0) touches only (1, 1).
  EXPECT_FLOAT_EQ(maps.displacement[0], 0.06f);
  // Filled texels are means of covered ones, so they can't leave the range; a leftover -1000 would
  // fail here.
  for (float v : maps.displacement) {
    EXPECT_GE(v, 0.06f - 1e-6f);
    EXPECT_LE(v, 0.08f + 1e-6f);
  }
  EXPECT_EQ(report.log,
            "Post processing displacement...\n"
            "Displacement max value is 0.080000\nDisplacement min value is 0.060000\n"
            "Displacement value is 0.020000\nDisplacement offset is 0.060000\n");
  ASSERT_EQ(report.progress.size(), 4u);
  EXPECT_EQ(report.progress[3], std::make_pair(95, std::string("Post process displacement...")));

  NormalizeDisplacementMap(maps, range, report);
  // Normalising maps v to (v - minimum) / (maximum - minimum), so 0.06 becomes 0 and 0.08 becomes
  // 1. The small divisor, 0.02, magnifies rounding, hence the wider tolerance.
  EXPECT_NEAR(maps.displacement[1 * 6 + 1], 0.0f, 1e-5f);
  EXPECT_NEAR(maps.displacement[1 * 6 + 2], 1.0f, 1e-5f);
  EXPECT_EQ(report.progress.back().first, 100);
}

TEST(BakeMapTreatment, DisplacementWithoutExtentCentresEveryEmptyTexel) {
  BakeMaps maps = CoveredMaps();
  ASSERT_TRUE(maps.AllocateDisplacement());
  for (size_t i = 0; i < maps.TexelCount(); ++i) {
    if (maps.mask[i]) maps.displacement[i] = 0.1f;
  }
  BakeMapOptions options;
  BakeRecordingReport report;
  const BakeValueRange range = FinishDisplacementMap(maps, options, 1.0f, report);
  // With the default options the texels outside the block end at 0.1 like the covered ones, not at
  // the -1000 marker.
  for (float v : maps.displacement) EXPECT_FLOAT_EQ(v, 0.1f);
  // Here maximum equals minimum, and scaling would divide by zero.
  NormalizeDisplacementMap(maps, range, report);  // a flat map is not normalised
  for (float v : maps.displacement) EXPECT_FLOAT_EQ(v, 0.1f);
}

TEST(BakeMapTreatment, CavityRestoresTheMaskAndFreesItsInput) {
  BakeMaps maps = CoveredMaps();
  ASSERT_TRUE(maps.AllocateCavityInput());
  // Uncovered texels get input values too, so the mask alone decides which of them take part.
  for (size_t i = 0; i < maps.TexelCount(); ++i) maps.cavityInput[i] = 0.5f + 0.01f * (i % 3);
  const std::vector<unsigned char> mask = maps.mask;
  BakeMapOptions options;
  options.edgeExtent = 2;
  BakeRecordingReport report;
  ASSERT_TRUE(FinishCavityMap(maps, options, report));
  EXPECT_EQ(maps.mask, mask);
  // The input is gone after the call, so making the cavity map again needs a new allocation and
  // new values.
  EXPECT_TRUE(maps.cavityInput.empty());
  ASSERT_EQ(maps.cavity.size(), maps.TexelCount());
  // An extent of 2 reaches the whole 6 x 5 map from the block, so no -1000 marker may remain.
  for (float v : maps.cavity) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
  EXPECT_TRUE(report.Contains("Min cavity value: "));
  EXPECT_EQ(report.progress.back(),
            std::make_pair(75, std::string("Post processing cavity map...")));
}

TEST(BakeMapTreatment, SoftOcclusionNormalisesAndZeroesTheEmpties) {
  BakeMaps maps = CoveredMaps();
  ASSERT_TRUE(maps.AllocateSoftOcclusion());
  for (size_t i = 0; i < maps.TexelCount(); ++i) {
    if (maps.mask[i]) maps.softOcclusion[i] = (i % 2) ? 0.75f : 0.25f;
  }
  BakeMapOptions options;
  options.softOcclusionNormalize = 1;
  BakeRecordingReport report;
  FinishSoftOcclusionMap(maps, options, report);
  // The range comes from the covered texels alone: (0.75 - 0.25) / 0.5 = 1 and 0.25 becomes 0. If
  // the empty marker -1 counted as the minimum, 0.25 would end near 0.71.
  EXPECT_FLOAT_EQ(maps.softOcclusion[1 * 6 + 1], 1.0f);
  EXPECT_FLOAT_EQ(maps.softOcclusion[1 * 6 + 2], 0.0f);
  EXPECT_EQ(maps.softOcclusion[0], 0.0f);  // still empty: 0
  EXPECT_EQ(report.log, "Post processing software occlusion...\ndone\n");
}

TEST(BakeMapTreatment, OcclusionResultIsFilledInItsBuffer) {
  BakeMaps maps = CoveredMaps();
  // The buffer has room for four floats per texel, but the result is one float per texel packed at
  // its start, which is the part filled and checked.
  std::vector<float> result(4 * maps.TexelCount(), 0.0f);
  for (size_t i = 0; i < maps.TexelCount(); ++i) result[i] = maps.mask[i] ? 0.6f : -1.0f;
  BakeMapOptions options;
  options.edgeExtent = 1;
  BakeRecordingReport report;
  FinishOcclusionMap(maps, result, options, report);
  ASSERT_GE(result.size(), maps.TexelCount());
  for (size_t i = 0; i < maps.TexelCount(); ++i) EXPECT_EQ(result[i], 0.6f) << i;
  // The working buffer the fill uses must be released again by the end of the call.
  EXPECT_TRUE(maps.scratch.empty());
  EXPECT_EQ(report.progress.front(),
            std::make_pair(0, std::string("Post processing hardware occlusion...")));
}

TEST(BakeMapTreatment, NormalMapFillsThenEncodes) {
  BakeMaps maps = CoveredMaps();
  ASSERT_TRUE(maps.AllocateNormal());
  for (size_t i = 0; i < maps.TexelCount(); ++i) {
    if (maps.mask[i]) maps.normal[3 * i + 2] = 1.0f;
  }
  BakeMapOptions options;
  options.tangentSpace = 1;
  options.edgeExtent = 1;
  BakeRecordingReport report;
  FinishNormalMap(maps, options, report);
  for (size_t i = 0; i < maps.TexelCount(); ++i) {
    // The covered normal (0, 0, 1) encodes to (0.5, 0.5, 1), and the texels around the block must
    // match it.
    EXPECT_FLOAT_EQ(maps.normal[3 * i], 0.5f);
    EXPECT_FLOAT_EQ(maps.normal[3 * i + 2], 1.0f);
  }
  EXPECT_EQ(report.log, "Post processing normals...\ndone\n");
  const std::vector<int> percents = {0, 50, 75, 100};
  ASSERT_EQ(report.progress.size(), percents.size());
  // The percentages must come in this order, since a report may drive a progress bar.
  for (size_t i = 0; i < percents.size(); ++i) EXPECT_EQ(report.progress[i].first, percents[i]);
}

TEST(BakeMapTreatment, ColourScaledToOneAndEmptiesBlack) {
  BakeMaps maps = CoveredMaps();
  ASSERT_TRUE(maps.AllocateColour(3));
  for (size_t i = 0; i < maps.TexelCount(); ++i) {
    if (!maps.mask[i]) continue;
    // Colours arrive as 0 to 255 and are divided by 255: 255 gives 1 and 51 gives 0.2.
    maps.colour[3 * i] = 255;
    maps.colour[3 * i + 1] = 51;
    maps.colour[3 * i + 2] = 0;
  }
  BakeMapOptions options;
  BakeRecordingReport report;
  FinishColourMap(maps, options, report);
  EXPECT_FLOAT_EQ(maps.colour[3 * (1 * 6 + 1)], 1.0f);
  EXPECT_FLOAT_EQ(maps.colour[3 * (1 * 6 + 1) + 1], 0.2f);
  // Texel (0, 0) is outside the block and the options ask for no fill, so its -1 marker must
  // become 0.
  EXPECT_EQ(maps.colour[0], 0.0f);
  EXPECT_EQ(report.log, "Post processing color...\ndone\n");
}

}  // namespace

// ---- the passes on a map large enough to be split among the workers ----------------------------

namespace {

// FNV-1a over floats' and bytes' bits.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  template <typename T>
  void Add(const std::vector<T>& v) {
    // Hashing raw bytes makes the check stricter than comparing values: even 0.0 and -0.0 give
    // different digests. T must be a plain type without padding.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(v.data());
    for (size_t i = 0; i < v.size() * sizeof(T); ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
};

// A 200 x 150 map of seeded values with scattered islands: about half the
// texels covered, channels floats each; empty texels hold empty.
struct SeededMap {
  int width = 200, height = 150;
  std::vector<float> map;
  std::vector<unsigned char> mask;
  SeededMap(int channels, float low, float high, float empty) {
    // The fixed seed repeats the values on each run. Numbers are drawn for covered texels alone,
    // row by row and channel by channel, so a change to the pattern shifts the later values and
    // the digest.
    std::mt19937 random(41);
    std::uniform_real_distribution<float> value(low, high);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Blocks of 7 x 5 texels are left out along every third diagonal, and single texels are
        // punched out of the rest, which gives the fills both wide gaps and pinholes.
        const bool covered = ((x / 7 + y / 5) % 3 != 0) && (x * 31 + y * 17) % 11 != 0;
        mask.push_back(covered ? kBakeCovered : 0);
        for (int c = 0; c < channels; ++c) map.push_back(covered ? value(random) : empty);
      }
    }
  }
};

// Digests of the passes as one loop made them, before they ran on the
// workers: the split must keep every bit.
TEST(BakePostProcessPasses, SplitAmongTheWorkersTheyGiveTheSameBits) {
  // One digest runs through the four blocks, so their order and the order of the Add calls are
  // part of the expected number.
  Digest d;
  {
    SeededMap m(3, -1.0f, 1.0f, 0.0f);
    std::vector<float> scratch;
    ASSERT_TRUE(FillMaskedGaps(kBakeFillVectors, m.width, m.height, 4, m.map, scratch, m.mask));
    ASSERT_TRUE(ApplyMapFilter(m.width, m.height, 3, m.map, m.mask, 0.7f, BakeSharpenKernel()));
    BakeMapOptions o;
    o.tangentSpace = 1;
    o.flipGreen = 1;
    EncodeNormalMap(m.map, static_cast<size_t>(m.width) * m.height, o);
    d.Add(m.map);
    d.Add(m.mask);
  }
  {
    SeededMap m(1, -0.5f, 0.5f, kBakeEmptyDisplacement);
    std::vector<float> scratch;
    ASSERT_TRUE(FillMaskedGaps(kBakeFillScalars, m.width, m.height, 3, m.map, scratch, m.mask));
    // The fill above has extended the mask, so the filter works on the grown islands; hashing the
    // mask as well checks that growth.
    ASSERT_TRUE(ApplyMapFilter(m.width, m.height, 1, m.map, m.mask, 1.0f, BakeGaussianKernel()));
    d.Add(m.map);
    d.Add(m.mask);
  }
  {
    SeededMap m(3, 0.0f, 1.0f, kBakeEmptyColour);
    std::vector<float> scratch;
    ASSERT_TRUE(FillMapGaps(m.width, m.height, 3, 2, m.map, scratch));
    d.Add(m.map);
  }
  {
    SeededMap m(1, 0.0f, 1.0f, kBakeEmptyOcclusion);
    std::vector<float> scratch, cavity;
    ASSERT_TRUE(FillOcclusionGaps(m.width, m.height, 2, m.map, scratch));
    // FillOcclusionGaps takes no mask, so the cavity pass still goes by the original coverage
    // although the map has been filled around it.
    ASSERT_TRUE(ComputeCavityMap(m.width, m.height, m.map, m.mask, cavity));
    d.Add(m.map);
    d.Add(cavity);
  }
  // A failure prints the new digest in hex. A different number means that some bit of the results,
  // or the input built above, has changed.
  EXPECT_EQ(d.h, 0x63726b26798b9113ull) << std::hex << d.h;
}

}  // namespace
