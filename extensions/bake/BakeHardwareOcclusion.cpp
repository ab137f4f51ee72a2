#include "extensions/bake/BakeHardwareOcclusion.h"

#include <algorithm>
#include <cmath>

#include "extensions/bake/BakeReport.h"

bool BakeOcclusionReadBackAfter(int j, int count) {
  if (j < 0 || j >= count) return false;
  return j == count - 1 || (j > 0 && j % kBakeOcclusionBatch == 0);
}

std::vector<unsigned char> BakeOcclusionNormalBytes(const BakeMaps& maps) {
  const size_t texels = maps.TexelCount();
  std::vector<unsigned char> bytes(texels * 3, 0);
  if (maps.mask.size() < texels || maps.occlusionNormals.size() < texels * 4) return bytes;
  for (size_t t = 0; t < texels; ++t) {
    if (!maps.mask[t]) continue;
    for (size_t k = 0; k < 3; ++k) {
      const float n = std::clamp(maps.occlusionNormals[t * 4 + k], -1.0f, 1.0f);
      bytes[t * 3 + k] = static_cast<unsigned char>((n + 1.0f) * 0.5f * 255.0f);
    }
  }
  return bytes;
}

void BakeAddOcclusionReadBack(BakeMaps& maps, const float* readBack) {
  const size_t texels = maps.TexelCount();
  if (!readBack || maps.occlusionSamples.size() < texels * 4) return;
  for (size_t t = 0; t < texels; ++t) maps.occlusionSamples[t * 4] += readBack[t];
}

bool BakeFinishHardwareOcclusion(BakeMaps& maps, int directionsSummed, bool normalize,
                                 BakeReport& report) {
  const size_t texels = maps.TexelCount();
  if (directionsSummed <= 0) {
    report.Log("No occlusion directions were summed, ambient occlusion skipped.\n");
    return false;
  }
  if (maps.occlusionSamples.size() < texels * 4 || maps.occlusionNormals.size() < texels ||
      maps.mask.size() < texels)
    return false;
  std::vector<float>& sums = maps.occlusionSamples;
  std::vector<float>& result = maps.occlusionNormals;
  const float scale = 2.0f / static_cast<float>(directionsSummed);
  // The result overwrites the normals texel by texel in front of where they
  // are still needed (t <= 4t), so one pass does.
  for (size_t t = 0; t < texels; ++t) {
    const float value = sums[t * 4] * scale;
    sums[t * 4] = sums[t * 4 + 1] = sums[t * 4 + 2] = value;
    sums[t * 4 + 3] = 1.0f;
    result[t] = value;
  }
  // Uncovered texels are marked empty in every case, so that the gap fill
  // does not take them for sources.
  for (size_t t = 0; t < texels; ++t)
    if (!maps.mask[t]) result[t] = kBakeEmptyOcclusion;
  if (!normalize) return true;
  float maximum = -1e8f, minimum = 1e9f;
  for (size_t t = 0; t < texels; ++t)
    if (maps.mask[t]) {
      maximum = std::max(maximum, result[t]);
      minimum = std::min(minimum, result[t]);
    }
  const float range = std::fabs(maximum - minimum);
  // Equal values everywhere: nothing to stretch, the values stay.
  if (range <= 1e-7f) return true;
  for (size_t t = 0; t < texels; ++t)
    if (maps.mask[t]) result[t] = std::clamp((result[t] - std::fabs(minimum)) / range, 0.0f, 1.0f);
  return true;
}
