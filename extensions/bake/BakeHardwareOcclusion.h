// The headless half of the graphics-card ambient occlusion: what goes up to
// the card (the normals as bytes), when the running sum comes back (every
// 100 directions and after the last), how a read-back is added, and how the
// sums become the map. The passes themselves run on the window side
// (gui/BakeHardwareOcclusion.cpp).
#pragma once

#include <vector>

#include "extensions/bake/BakeMaps.h"

class BakeReport;

// The card's running sum is read back after this many directions.
constexpr int kBakeOcclusionBatch = 100;

// Whether the sum is read back after direction j of count: after every
// kBakeOcclusionBatch-th direction past the first, and after the last one,
// so every direction counts whatever the count.
bool BakeOcclusionReadBackAfter(int j, int count);

// Three bytes per texel: (n + 1) x 0.5 x 255 of each covered texel's normal
// (the first three floats of occlusionNormals); uncovered texels stay 0.
std::vector<unsigned char> BakeOcclusionNormalBytes(const BakeMaps& maps);

// Adds a read-back (one float per texel) to the sums, kept in the first
// float of each texel of occlusionSamples.
void BakeAddOcclusionReadBack(BakeMaps& maps, const float* readBack);

// Turns the sums of directionsSummed directions into the map: value = sum /
// directionsSummed x 2 (1 on an open surface under the whole sphere) in the
// first three floats of each occlusionSamples texel (the fourth 1) and as
// the texel's result in the first width x height floats of
// occlusionNormals; uncovered texels become -1. With normalize the covered
// values are stretched to 0..1 unless they span 1e-7 or less. False, with a log line and the
// buffers untouched, when no direction was summed.
bool BakeFinishHardwareOcclusion(BakeMaps& maps, int directionsSummed, bool normalize,
                                 BakeReport& report);
