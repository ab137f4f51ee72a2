// The sky directions of the graphics-card ambient occlusion: quasi-random
// points on a sphere (or on a cap of it), thinned at random so that their
// count is one more than a multiple of 100, the cadence at which the
// occlusion pass reads its sums back.
#pragma once

#include <cstdint>
#include <vector>

#include "extensions/bake/BakeTriangle.h"

class BakeReport;

// The seed of the thinning's generator: every call starts from it, so the
// same settings always give the same directions.
constexpr uint32_t kBakeSkylightSeed = 5489u;

// count Hammersley directions on the unit sphere; with hemisphere set only
// those whose y is above 1 - coverage / 50 (coverage 100: the whole sphere,
// 50: the upper half, 0: nothing); each scaled to radius; then, of m kept,
// (m mod 100) - 1 removed at random (none when that is not positive).
std::vector<BakeVec3> GenerateSkylightSamples(int count, float radius, int hemisphere, int coverage,
                                              BakeReport& report,
                                              uint32_t seed = kBakeSkylightSeed);

// Whether an occlusion pass can run on these directions; when there are
// none it logs that the map is skipped.
bool BakeHasSkylightDirections(const std::vector<BakeVec3>& directions, BakeReport& report);
