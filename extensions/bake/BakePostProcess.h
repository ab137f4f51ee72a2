// Finishing a bake's maps before they are written: the gap fill that pads
// the UV islands, the optional 3 x 3 filter, the cavity computation, and
// each map's own value treatment (normal encoding, occlusion and cavity
// normalisation, displacement units and centring, colour scaling). GUI
// thread, after the workers are done.
//
// A map is width x height texels row by row (texel (x, y) at y * width + x)
// with 1, 3 or c floats per texel; only the first width x height x channels
// floats of a buffer are read or written. The coverage mask has one byte per
// texel, non-zero = covered.
#pragma once

#include <vector>

#include "extensions/bake/BakeMaps.h"
#include "extensions/bake/BakeOptions.h"

class BakeReport;

// A 3 x 3 kernel: weights row by row (the row above the texel first), then
// sum / divisor + bias.
struct FilterKernel {
  float weights[9];
  float divisor;
  float bias;
};

const FilterKernel& BakeGaussianKernel();  // 1 2 1 / 2 4 2 / 1 2 1, divisor 16
const FilterKernel& BakeSharpenKernel();   // 0 -2 0 / -2 11 -2 / 0 -2 0, divisor 3
// The kernel of a filter choice; null for "NONE" and any unknown choice.
const FilterKernel* BakeFilterKernel(int choice);

// Gap fill. Each pass visits every texel: a covered texel is copied, an
// empty one takes the variant's result from the source texels among its
// eight neighbours, which wrap around the map's edges, or stays empty when
// there is none. Each pass reads only the previous pass's result: map and
// scratch exchange their contents after every pass, so map always holds the
// latest result. scratch is grown to the map's size when smaller. Nothing
// happens for passes <= 0. False (map unchanged) when map is smaller than
// the map size or scratch cannot be grown.
//
// Colour maps, channels floats per texel: empty when the first channel is
// below 0, a source when it is above 0; the per-channel mean of the sources.
bool FillMapGaps(int width, int height, int channels, int passes, std::vector<float>& map,
                 std::vector<float>& scratch);
// Occlusion maps, one float per texel: empty below 0, a source at 0 or above;
// the mean of the sources.
bool FillOcclusionGaps(int width, int height, int passes, std::vector<float>& map,
                       std::vector<float>& scratch);
// kBakeFillVectors (normal maps, three floats per texel): empty when every
// component is at most 1e-7 in magnitude, a source otherwise; the sum of the
// sources normalised, or (1, 0, 0) when it is shorter than 1e-7.
// kBakeFillScalars (cavity and displacement maps, one float per texel):
// empty at exactly kBakeEmptyDisplacement, a source above -900; the mean of
// the sources, and the filled texel's mask byte becomes kBakeCovered.
enum BakeMaskedFill : int { kBakeFillScalars = 1, kBakeFillVectors = 3 };
bool FillMaskedGaps(BakeMaskedFill kind, int width, int height, int passes, std::vector<float>& map,
                    std::vector<float>& scratch, std::vector<unsigned char>& mask);

// Blends the kernel into every texel off the map's border whose whole 3 x 3
// neighbourhood is covered: blend x (kernel result) + (1 - blend) x old
// value, per channel. Other texels keep their values. The result replaces
// map; false (map unchanged) when its buffer cannot be had.
bool ApplyMapFilter(int width, int height, int channels, std::vector<float>& map,
                    const std::vector<unsigned char>& mask, float blend,
                    const FilterKernel& kernel);

// The cavity of every texel from the workers' cavity input: -1000 where not
// covered; on covered texels the input divided by the mean input of the
// covered neighbours (neighbours past the map's edge count as not covered),
// clamped to 0..1; 1 without covered neighbours, 0 when that mean is 0 or
// below. False when the cavity buffer cannot be had.
bool ComputeCavityMap(int width, int height, const std::vector<float>& cavityInput,
                      const std::vector<unsigned char>& mask, std::vector<float>& cavity);

// The encoding of a normal map, on every texel: in tangent space an empty
// texel (all three components at most 1e-7 in magnitude) becomes (0, 0, 1);
// then red and green are flipped and swapped as asked, and each component c
// becomes (c + 1) / 2.
void EncodeNormalMap(std::vector<float>& normal, size_t texels, const BakeMapOptions& options);

// Each map's treatment, with its log lines and progress, in the order a bake
// runs them. They use the maps' size, mask and scratch buffer and the
// options' edge extent, filters and switches; a map whose buffer (or the
// mask) does not cover the map size is left alone.
//
// The graphics-card occlusion, whose result is the first width x height
// floats of `result`.
void FinishOcclusionMap(BakeMaps& maps, std::vector<float>& result, const BakeMapOptions& options,
                        BakeReport& report);
void FinishSoftOcclusionMap(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report);
void FinishNormalMap(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report);
// Makes the cavity map from the cavity input (which it frees) and leaves the
// mask as it found it; the progress window stays up until the map's file is
// written. False, with nothing made, when the cavity buffer cannot be had.
bool FinishCavityMap(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report);

// The smallest and largest value over the covered texels.
struct BakeValueRange {
  float minimum = 1e9f;
  float maximum = -1e8f;
};

// The displacement up to its float file: covered values in model units
// ((d + cage distance) / unitScale), gap fill, filter, and the centre of the
// range on texels still uncovered; the mask is left as it was found. Returns
// the range of the covered values, which NormalizeDisplacementMap then maps
// onto 0..1 for the 8-bit file.
BakeValueRange FinishDisplacementMap(BakeMaps& maps, const BakeMapOptions& options, float unitScale,
                                     BakeReport& report);
void NormalizeDisplacementMap(BakeMaps& maps, const BakeValueRange& range, BakeReport& report);
void FinishColourMap(BakeMaps& maps, const BakeMapOptions& options, BakeReport& report);
