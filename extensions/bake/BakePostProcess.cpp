/*
 * Turns the raw texel buffers of a bake into finished map values. The Finish functions share one
 * path: spread covered values into the empty texels beside them for options.edgeExtent passes, run
 * the chosen 3 x 3 filter, and bring the values into their final range. They work in place on
 * BakeMaps, whose coverage mask steers the filter and the ranges and whose scratch buffer is given
 * back after each fill. A scalar fill grows the mask, so the cavity and displacement steps put the
 * old one back. NormalizeDisplacementMap needs the range that FinishDisplacementMap returned.
 */
#include "extensions/bake/BakePostProcess.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "extensions/bake/BakeParallel.h"
#include "extensions/bake/BakeReport.h"
#include "geometry/QvLargeArrays.h"
#include "scene/QvFileIo.h"

namespace {

// The weights add up to the divisor, 16 here and 11 - 8 = 3 for the sharpening kernel, so a flat
// area keeps its value through either filter.
const FilterKernel kGaussian = {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16, 0};
const FilterKernel kSharpen = {{0, -2, 0, -2, 11, -2, 0, -2, 0}, 3, 0};

// Rows a parallel range of a pass holds at least.
constexpr size_t kRowsPerRange = 16;
constexpr size_t kTexelsPerRange = 8192;

size_t Texels(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  return static_cast<size_t>(width) * static_cast<size_t>(height);
}

bool Grow(std::vector<float>& buffer, size_t count) {
  if (buffer.size() >= count) return true;
  try {
    // A fresh scratch buffer is populated in one go (see BakeMaps).
    if (buffer.empty())
      QvLargeArrays::Resize(buffer, count);
    else
      buffer.resize(count);
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return false;
}

// The gap-fill passes shared by every variant. Variant provides
//   bool Empty(const float* texel), bool Source(const float* texel),
//   void Result(const float* sum, int count, float* out),
// and Filled(texel index) for what else a filled texel changes.
template <class Variant>
bool FillGaps(int width, int height, int channels, int passes, std::vector<float>& map,
              std::vector<float>& scratch, Variant& variant) {
  // No passes is a success that looks at no buffer, so a map may then be short or scratch empty.
  if (passes <= 0) return true;
  const size_t texels = Texels(width, height);
  const size_t count = texels * static_cast<size_t>(channels);
  if (channels <= 0 || channels > 4 || map.size() < count) return false;
  if (!Grow(scratch, count)) return false;
  // Each pass reads map and writes scratch (and Filled marks the texel
  // written): its rows run in parallel.
  for (int pass = 0; pass < passes; ++pass) {
    BakeForRanges(static_cast<size_t>(height), kRowsPerRange, [&](size_t rowBegin, size_t rowEnd) {
      for (int y = static_cast<int>(rowBegin); y < static_cast<int>(rowEnd); ++y) {
        for (int x = 0; x < width; ++x) {
          const size_t texel = static_cast<size_t>(y) * width + x;
          const float* in = &map[texel * channels];
          float* out = &scratch[texel * channels];
          // Each texel is copied first, since scratch becomes the map after the pass; without this
          // a texel that isn't filled would show what scratch held before.
          for (int c = 0; c < channels; ++c) out[c] = in[c];
          if (!variant.Empty(in)) continue;
          float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
          int sources = 0;
          for (int dy = -1; dy <= 1; ++dy) {
            // Opposite edges are neighbours, so fills run across them as on a tiling texture.
            // Adding height keeps the operand from going negative: with height 4, y 0 and dy -1 it
            // gives (0 - 1 + 4) % 4 = 3.
            const int ny = (y + dy + height) % height;
            for (int dx = -1; dx <= 1; ++dx) {
              if (dx == 0 && dy == 0) continue;
              const int nx = (x + dx + width) % width;
              const float* neighbour = &map[(static_cast<size_t>(ny) * width + nx) * channels];
              if (!variant.Source(neighbour)) continue;
              for (int c = 0; c < channels; ++c) sum[c] += neighbour[c];
              ++sources;
            }
          }
          // With no source beside it the texel stays empty in this pass; a later pass may reach
          // it, as the filled border grows by one texel a pass.
          if (sources == 0) continue;
          variant.Result(sum, sources, out);
          variant.Filled(texel);
        }
      }
    });
    // The vectors trade storage instead of copying, so a pointer into map from before the call
    // must not be used afterwards.
    std::swap(map, scratch);
  }
  return true;
}

struct MeanResult {
  int channels;
  void Result(const float* sum, int count, float* out) const {
    for (int c = 0; c < channels; ++c) out[c] = sum[c] / static_cast<float>(count);
  }
  void Filled(size_t) const {}
};

// A texel whose first channel is exactly 0 is neither empty nor a source here: it keeps its colour
// and lends nothing to its neighbours.
struct ColourFill : MeanResult {
  bool Empty(const float* t) const { return t[0] < 0.0f; }
  bool Source(const float* t) const { return t[0] > 0.0f; }
};

struct OcclusionFill : MeanResult {
  bool Empty(const float* t) const { return t[0] < 0.0f; }
  bool Source(const float* t) const { return t[0] >= 0.0f; }
};

struct VectorFill {
  static bool Small(float c) { return std::fabs(c) <= 1e-7f; }
  bool Empty(const float* t) const { return Small(t[0]) && Small(t[1]) && Small(t[2]); }
  bool Source(const float* t) const { return !Empty(t); }
  // Adds directions and scales the sum back to length 1 rather than taking the mean, which would
  // shorten it: (1, 0, 0) and (0, 1, 0) give about (0.71, 0.71, 0).
  void Result(const float* sum, int, float* out) const {
    const float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    // Opposite directions such as (0, 0, 1) and (0, 0, -1) cancel out. A fixed unit vector then
    // avoids dividing by 0 and stops the texel counting as empty.
    if (length < 1e-7f) {
      out[0] = 1.0f;
      out[1] = 0.0f;
      out[2] = 0.0f;
      return;
    }
    for (int c = 0; c < 3; ++c) out[c] = sum[c] / length;
  }
  void Filled(size_t) const {}
};

struct ScalarFill : MeanResult {
  std::vector<unsigned char>* mask;
  bool Empty(const float* t) const { return t[0] == kBakeEmptyDisplacement; }
  // Wider than the empty test: a value of -900 or less is kept out of the mean even if it is not
  // the exact empty value.
  bool Source(const float* t) const { return t[0] > -900.0f; }
  // Empty and Source read the map and not the mask, so marking a texel during a pass doesn't
  // change that pass. Each texel writes its own byte, which lets the rows run in parallel.
  void Filled(size_t texel) const { (*mask)[texel] = kBakeCovered; }
};

// Runs the map's filter when its choice names one.
void FilterByChoice(BakeMaps& maps, std::vector<float>& map, int channels,
                    const BakeMapOptions& options, BakeMapKind kind) {
  if (const FilterKernel* kernel = BakeFilterKernel(options.filter[kind]))
    ApplyMapFilter(maps.width, maps.height, channels, map, maps.mask, options.filterBlend[kind],
                   *kernel);
}

// The range of the first-channel values over the covered texels.
BakeValueRange CoveredRange(const BakeMaps& maps, const std::vector<float>& map) {
  BakeValueRange range;
  const size_t texels = maps.TexelCount();
  for (size_t i = 0; i < texels; ++i) {
    if (!maps.mask[i]) continue;
    range.maximum = std::max(range.maximum, map[i]);
    range.minimum = std::min(range.minimum, map[i]);
  }
  return range;
}

// Whether the mask and the map cover the whole map size; a treatment does
// nothing to a map whose buffers were never made.
bool Holds(const BakeMaps& maps, const std::vector<float>& map, int channels) {
  const size_t texels = maps.TexelCount();
  return maps.mask.size() >= texels && map.size() >= texels * static_cast<size_t>(channels);
}

// Every value below 0 becomes 0.
void ClampNegatives(std::vector<float>& map, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (map[i] < 0.0f) map[i] = 0.0f;
  }
}

// Gap fill on the bake's scratch buffer, which is given back afterwards.
template <class Fill>
void FillWithScratch(BakeMaps& maps, Fill fill) {
  // The fill's result isn't looked at, so without memory the gaps stay. FillGaps ends with its
  // result in map, so scratch can go before the filter allocates a buffer of its own.
  fill(maps.scratch);
  BakeMaps::Free(maps.scratch);
}

// A copy of the coverage mask to put back after a fill has grown it; false
// when there is no memory for it.
bool CopyMask(const std::vector<unsigned char>& mask, std::vector<unsigned char>& copy) {
  try {
    copy = mask;
    return true;
  } catch (const std::bad_alloc&) {
  }
  return false;
}

const char* const kDone = "done\n";

}  // namespace

const FilterKernel& BakeGaussianKernel() { return kGaussian; }

const FilterKernel& BakeSharpenKernel() { return kSharpen; }

const FilterKernel* BakeFilterKernel(int choice) {
  if (choice == kBakeFilterGaussian) return &kGaussian;
  if (choice == kBakeFilterSharpen) return &kSharpen;
  return nullptr;
}

bool FillMapGaps(int width, int height, int channels, int passes, std::vector<float>& map,
                 std::vector<float>& scratch) {
  ColourFill fill{{channels}};
  return FillGaps(width, height, channels, passes, map, scratch, fill);
}

bool FillOcclusionGaps(int width, int height, int passes, std::vector<float>& map,
                       std::vector<float>& scratch) {
  OcclusionFill fill{{1}};
  return FillGaps(width, height, 1, passes, map, scratch, fill);
}

bool FillMaskedGaps(BakeMaskedFill kind, int width, int height, int passes, std::vector<float>& map,
                    std::vector<float>& scratch, std::vector<unsigned char>& mask) {
  if (kind == kBakeFillVectors) {
    VectorFill fill;
    return FillGaps(width, height, 3, passes, map, scratch, fill);
  }
  if (passes > 0 && mask.size() < Texels(width, height)) return false;
  ScalarFill fill{{1}, &mask};
  return FillGaps(width, height, 1, passes, map, scratch, fill);
}

// Blends each inner texel with the weighted sum of its 3 x 3 neighbourhood. It returns false, with
// map unchanged, when a buffer is too short or the copy can't be allocated.
bool ApplyMapFilter(int width, int height, int channels, std::vector<float>& map,
                    const std::vector<unsigned char>& mask, float blend,
                    const FilterKernel& kernel) {
  const size_t texels = Texels(width, height);
  const size_t count = texels * static_cast<size_t>(channels < 0 ? 0 : channels);
  if (map.size() < count || mask.size() < texels) return false;
  std::vector<float> out;
  if (!BakeAllocate(out, count, 0.0f)) return false;
  // Starting from a copy keeps the old value in the border texels and wherever the loop skips; the
  // weights below must go on reading unfiltered neighbours from map.
  std::copy(map.begin(), map.begin() + count, out.begin());
  // Rows 1 to height - 2 read map and mask and write out: in parallel.
  const size_t inner = height > 2 ? static_cast<size_t>(height - 2) : 0;
  BakeForRanges(inner, kRowsPerRange, [&](size_t rowBegin, size_t rowEnd) {
    for (int y = static_cast<int>(rowBegin) + 1; y < static_cast<int>(rowEnd) + 1; ++y) {
      for (int x = 1; x < width - 1; ++x) {
        bool covered = true;
        for (int dy = -1; dy <= 1 && covered; ++dy)
          for (int dx = -1; dx <= 1 && covered; ++dx)
            covered = mask[static_cast<size_t>(y + dy) * width + (x + dx)] != 0;
        // One uncovered neighbour is enough to skip the texel, as its empty mark would be mixed
        // into the sum.
        if (!covered) continue;
        const size_t texel = static_cast<size_t>(y) * width + x;
        for (int c = 0; c < channels; ++c) {
          float sum = 0.0f;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              sum += kernel.weights[(dy + 1) * 3 + (dx + 1)] *
                     map[(static_cast<size_t>(y + dy) * width + (x + dx)) * channels + c];
          const float old = map[texel * channels + c];
          // With the Gaussian weights, a sum of 9.6, an old value of 0.8 and a blend of 0.25 this
          // gives 0.25 x 0.6 + 0.75 x 0.8 = 0.75.
          out[texel * channels + c] =
              blend * (sum / kernel.divisor + kernel.bias) + (1.0f - blend) * old;
        }
      }
    }
  });
  map.swap(out);
  return true;
}

// Divides a texel's input by the mean of its covered neighbours, at most eight. Uncovered texels
// keep kBakeEmptyDisplacement, by which the scalar fill later finds its gaps.
bool ComputeCavityMap(int width, int height, const std::vector<float>& cavityInput,
                      const std::vector<unsigned char>& mask, std::vector<float>& cavity) {
  const size_t texels = Texels(width, height);
  if (cavityInput.size() < texels || mask.size() < texels) return false;
  if (!BakeAllocate(cavity, texels, kBakeEmptyDisplacement)) return false;
  // A texel's value reads only the input: the rows run in parallel.
  BakeForRanges(static_cast<size_t>(height), kRowsPerRange, [&](size_t rowBegin, size_t rowEnd) {
    for (int y = static_cast<int>(rowBegin); y < static_cast<int>(rowEnd); ++y) {
      for (int x = 0; x < width; ++x) {
        const size_t texel = static_cast<size_t>(y) * width + x;
        if (!mask[texel]) continue;
        float sum = 0.0f;
        int count = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          const int ny = y + dy;
          // Unlike the gap fill, this doesn't wrap round: an edge texel just has fewer neighbours,
          // at most three in a corner.
          if (ny < 0 || ny >= height) continue;
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx;
            if ((dx == 0 && dy == 0) || nx < 0 || nx >= width) continue;
            const size_t neighbour = static_cast<size_t>(ny) * width + nx;
            if (!mask[neighbour]) continue;
            sum += cavityInput[neighbour];
            ++count;
          }
        }
        if (count == 0) {
          cavity[texel] = 1.0f;
          continue;
        }
        const float mean = sum / static_cast<float>(count);
        if (mean <= 0.0f) {
          cavity[texel] = 0.0f;
          continue;
        }
        // An input of 0.3 against a mean of 0.4 gives 0.75, while 0.5 against 0.4 would be 1.25
        // and is cut to 1.
        cavity[texel] = std::max(0.0f, std::min(1.0f, cavityInput[texel] / mean));
      }
    }
  });
  return true;
}

// Changes normal in place and must run once per map, after fill and filter: these work on signed
// vectors, and a second run would take encoded values for vectors again.
void EncodeNormalMap(std::vector<float>& normal, size_t texels, const BakeMapOptions& options) {
  texels = std::min(texels, normal.size() / 3);
  BakeForRanges(texels, kTexelsPerRange, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      float* n = &normal[3 * i];
      // Only a texel no ray wrote gets the flat tangent-space normal; a baked
      // normal keeps its direction whatever its signs.
      if (options.tangentSpace && std::fabs(n[0]) <= 1e-7f && std::fabs(n[1]) <= 1e-7f &&
          std::fabs(n[2]) <= 1e-7f) {
        n[0] = 0.0f;
        n[1] = 0.0f;
        n[2] = 1.0f;
      }
      // The flips come before the swap, so flipRed acts on the original first component: (0.6,
      // -0.2) with flipRed and swapRedGreen becomes (-0.2, -0.6).
      if (options.flipRed) n[0] = -n[0];
      if (options.flipGreen) n[1] = -n[1];
      if (options.swapRedGreen) std::swap(n[0], n[1]);
      for (int c = 0; c < 3; ++c) n[c] = (n[c] + 1.0f) * 0.5f;
    }
  });
}

void FinishOcclusionMap(BakeMaps& maps, std::vector<float>& result, const BakeMapOptions& options,
                        BakeReport& report) {
  if (!Holds(maps, result, 1)) return;
  const char* const text = "Post processing hardware occlusion...";
  report.SetProgress(0, text);
  report.Log("Post processing hardware occlusion...\n");
  FillWithScratch(maps, [&](std::vector<float>& scratch) {
    FillOcclusionGaps(maps.width, maps.height, options.edgeExtent, result, scratch);
  });
  report.SetProgress(75, text);
  FilterByChoice(maps, result, 1, options, kBakeOcclusionMap);
  report.SetProgress(95, text);
  report.Log(kDone);
  report.SetProgress(100, nullptr);
}

void FinishSoftOcclusionMap(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report) {
  const char* const text = "Post processing software occlusion...";
  std::vector<float>& map = maps.softOcclusion;
  if (!Holds(maps, map, 1)) return;
  const size_t texels = maps.TexelCount();
  report.SetProgress(0, text);
  report.Log("Post processing software occlusion...\n");
  if (options.softOcclusionNormalize) {
    const BakeValueRange range = CoveredRange(maps, map);
    const float span = std::fabs(range.maximum - range.minimum);
    if (span > 1e-7f) {
      for (size_t i = 0; i < texels; ++i) {
        // Uncovered texels aren't scaled, so the fill below still sees a negative mark there. With
        // a range of 0.2 to 0.7 a value of 0.45 becomes 0.25 / 0.5 = 0.5.
        if (maps.mask[i]) map[i] = (map[i] - std::fabs(range.minimum)) / span;
      }
    }
  }
  FillWithScratch(maps, [&](std::vector<float>& scratch) {
    FillOcclusionGaps(maps.width, maps.height, options.edgeExtent, map, scratch);
  });
  ClampNegatives(map, texels);
  report.SetProgress(75, text);
  FilterByChoice(maps, map, 1, options, kBakeSoftOcclusionMap);
  report.SetProgress(95, text);
  report.Log(kDone);
  report.SetProgress(100, nullptr);
}

// The vector fill doesn't grow the mask, so the filter passes over the filled texels and those
// that touch them.
void FinishNormalMap(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report) {
  if (!Holds(maps, maps.normal, 3)) return;
  const char* const text = "Post processing normals...";
  report.Log("Post processing normals...\n");
  report.SetProgress(0, text);
  FillWithScratch(maps, [&](std::vector<float>& scratch) {
    FillMaskedGaps(kBakeFillVectors, maps.width, maps.height, options.edgeExtent, maps.normal,
                   scratch, maps.mask);
  });
  report.SetProgress(50, text);
  FilterByChoice(maps, maps.normal, 3, options, kBakeNormalMap);
  report.SetProgress(75, text);
  EncodeNormalMap(maps.normal, maps.TexelCount(), options);
  report.SetProgress(100, nullptr);
  report.Log(kDone);
}

bool FinishCavityMap(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report) {
  const char* const text = "Post processing cavity map...";
  report.Log("Post processing cavity map...\n");
  report.SetProgress(0, text);
  std::vector<unsigned char> maskBefore;
  if (!CopyMask(maps.mask, maskBefore)) return false;
  report.SetProgress(50, text);
  if (!ComputeCavityMap(maps.width, maps.height, maps.cavityInput, maps.mask, maps.cavity))
    return false;
  const BakeValueRange range = CoveredRange(maps, maps.cavity);
  report.Log("Min cavity value: " + QvFixedText(range.minimum) +
             "\nMax cavity value: " + QvFixedText(range.maximum) + "\n");
  const float span = std::fabs(range.maximum - range.minimum);
  const size_t texels = maps.TexelCount();
  // Stretches the ratios over the covered texels to 0 to 1: with 0.5 to 1 found, 0.75 becomes 0.5.
  // A flat map is left alone, as its span would divide by nearly 0.
  if (span > 1e-7f) {
    for (size_t i = 0; i < texels; ++i) {
      if (maps.mask[i]) maps.cavity[i] = (maps.cavity[i] - range.minimum) / span;
    }
  }
  FillWithScratch(maps, [&](std::vector<float>& scratch) {
    FillMaskedGaps(kBakeFillScalars, maps.width, maps.height, options.edgeExtent, maps.cavity,
                   scratch, maps.mask);
  });
  FilterByChoice(maps, maps.cavity, 1, options, kBakeCavityMap);
  // Comes after the filter because the sharpening kernel has negative weights and can push a value
  // below 0.
  ClampNegatives(maps.cavity, texels);
  report.SetProgress(75, text);
  BakeMaps::Free(maps.cavityInput);
  maps.mask.swap(maskBefore);
  return true;
}

BakeValueRange FinishDisplacementMap(BakeMaps& maps, const BakeMapOptions& options, float unitScale,
                                     BakeReport& report) {
  const char* const text = "Post processing displacement...";
  std::vector<float>& map = maps.displacement;
  if (!Holds(maps, map, 1)) return BakeValueRange();
  const size_t texels = maps.TexelCount();
  report.Log("Post processing displacement...\n");
  report.SetProgress(0, text);
  if (!(unitScale > 0.0f)) unitScale = 1.0f;
  for (size_t i = 0; i < texels; ++i) {
    // A value of -0.2 with a cage distance of 0.5 and a unit scale of 2 becomes 0.3 / 2 = 0.15.
    if (maps.mask[i]) map[i] = (map[i] + options.cageDistance) / unitScale;
  }
  report.SetProgress(50, text);
  // Taken before fill and filter, so the caller and the log get the range of the baked values.
  const BakeValueRange range = CoveredRange(maps, map);
  // The fill marks what it fills as covered for the filter and the centring
  // below; the maps after this one see the mask as the workers left it.
  // Without memory for that copy the fill is left out.
  std::vector<unsigned char> maskBefore;
  const bool restoreMask = CopyMask(maps.mask, maskBefore);
  if (restoreMask) {
    FillWithScratch(maps, [&](std::vector<float>& scratch) {
      FillMaskedGaps(kBakeFillScalars, maps.width, maps.height, options.edgeExtent, map, scratch,
                     maps.mask);
    });
  }
  FilterByChoice(maps, map, 1, options, kBakeDisplacementMap);
  report.SetProgress(75, text);
  const float centre = (range.maximum + range.minimum) / 2.0f;
  for (size_t i = 0; i < texels; ++i) {
    // Has to run while the mask still includes the filled texels; with the old mask back, they
    // would be overwritten with the centre too. A range of -1 to 3 gives a centre of 1.
    if (!maps.mask[i]) map[i] = centre;
  }
  if (restoreMask) maps.mask.swap(maskBefore);
  report.Log("Displacement max value is " + QvFixedText(range.maximum) +
             "\nDisplacement min value is " + QvFixedText(range.minimum) + "\n");
  report.Log("Displacement value is " + QvFixedText(range.maximum - range.minimum) +
             "\nDisplacement offset is " + QvFixedText(range.minimum) + "\n");
  report.SetProgress(95, "Post process displacement...");
  return range;
}

// Uses the range from before the filter, so a sharpened value can end outside 0 to 1. With -1 to 3
// the centre 1 of the uncovered texels becomes 2 / 4 = 0.5. A flat map keeps its values, and
// progress ends at 100 either way.
void NormalizeDisplacementMap(BakeMaps& maps, const BakeValueRange& range, BakeReport& report) {
  const float span = std::fabs(range.maximum - range.minimum);
  if (span > 1e-7f && maps.displacement.size() >= maps.TexelCount()) {
    const size_t texels = maps.TexelCount();
    for (size_t i = 0; i < texels; ++i)
      maps.displacement[i] = (maps.displacement[i] - range.minimum) / span;
  }
  report.SetProgress(100, nullptr);
}

void FinishColourMap(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report) {
  const char* const text = "Post processing color...";
  const int channels = maps.colourChannels;
  if (channels <= 0 || !Holds(maps, maps.colour, channels)) return;
  const size_t count = maps.TexelCount() * static_cast<size_t>(channels);
  report.Log("Post processing color...\n");
  report.SetProgress(0, text);
  if (options.edgeExtent > 0) {
    FillWithScratch(maps, [&](std::vector<float>& scratch) {
      FillMapGaps(maps.width, maps.height, channels, options.edgeExtent, maps.colour, scratch);
    });
  }
  report.SetProgress(75, text);
  FilterByChoice(maps, maps.colour, channels, options, kBakeColourMap);
  // Negative marks left by the fill turn to 0, then the 0 to 255 scale becomes 0 to 1: 51 gives
  // 0.2. A second run would divide again.
  for (size_t i = 0; i < count; ++i) {
    if (maps.colour[i] < 0.0f) maps.colour[i] = 0.0f;
    maps.colour[i] /= 255.0f;
  }
  report.SetProgress(95, text);
  report.SetProgress(100, nullptr);
  report.Log(kDone);
}
