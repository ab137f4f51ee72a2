// The per-texel state of one bake: the map size, the coverage mask, one flat
// float buffer per requested map with its empty marker, and the sampling
// pattern and occlusion spread the workers read. One object per bake; the
// workers read the size and sampling and write texels, nothing else.
//
// Texel (x, y) is entry y * width + x; x follows u and y follows v.
#pragma once

#include <cstddef>
#include <vector>

// Values a buffer holds where no ray has written.
constexpr float kBakeEmptyDisplacement = -1000.0f;
constexpr float kBakeEmptyOcclusion = -1.0f;  // the ray-cast occlusion map
constexpr float kBakeEmptyColour = -1.0f;     // every channel
// Coverage-mask byte of a texel a ray has written (0 = not covered).
constexpr unsigned char kBakeCovered = 255;

// A supersampling offset in texels from the texel's integer position.
struct BakeJitterOffset {
  float dx = 0.0f, dy = 0.0f;
};

// The supersampling pattern of a sampling level (0 low, 1 medium, 2 high;
// others count as the nearest of them): one centre sample, a 2 x 2 grid at
// -1/6 and +1/6, or a 3 x 3 grid at -0.25, 0 and +0.25, row by row. Returns
// the sample count (1, 4 or 9).
int BuildJitterGrid(int level, std::vector<BakeJitterOffset>* offsets);

struct BakeMaps {
  int width = 0, height = 0;

  std::vector<unsigned char> mask;      // 1 per texel; 0 = not covered
  std::vector<float> normal;            // 3 per texel; (0, 0, 0) = empty
  std::vector<float> cavityInput;       // 1 per texel, written by the workers
  std::vector<float> cavity;            // 1 per texel, made from cavityInput
  std::vector<float> displacement;      // 1 per texel; kBakeEmptyDisplacement
  std::vector<float> colour;            // colourChannels per texel; kBakeEmptyColour
  std::vector<float> occlusionSamples;  // 4 per texel: mean hit point and 1
  std::vector<float> occlusionNormals;  // 4 per texel; after the graphics-card pass
                                        // its first width x height floats hold the result
  std::vector<float> softOcclusion;     // 1 per texel; kBakeEmptyOcclusion
  std::vector<float> scratch;           // the gap fill's second buffer
  int colourChannels = 3;

  // Half the ray-cast occlusion's spread ("saospread" x 0.5), when that map
  // is baked.
  float halfSpread = 0.0f;
  // The supersampling pattern (BuildJitterGrid) and its sample count.
  std::vector<BakeJitterOffset> offsets;
  int sampleCount = 1;

  size_t TexelCount() const {
    if (width <= 0 || height <= 0) return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height);
  }

  // Each makes its buffer for the current size, filled with the buffer's
  // initial value, and returns false (buffer left empty) when the memory
  // cannot be had.
  bool AllocateMask();                // zeros
  bool AllocateNormal();              // zeros
  bool AllocateCavityInput();         // zeros
  bool AllocateDisplacement();        // kBakeEmptyDisplacement
  bool AllocateOcclusion();           // both occlusion buffers, zeros
  bool AllocateSoftOcclusion();       // kBakeEmptyOcclusion
  bool AllocateColour(int channels);  // kBakeEmptyColour, channels per texel

  // Gives a buffer's memory back.
  static void Free(std::vector<float>& buffer);
  static void Free(std::vector<unsigned char>& buffer);
  // Every buffer and the mask.
  void FreeAll();
};

// Makes buffer hold count copies of value; false (buffer emptied) when the
// memory cannot be had.
bool BakeAllocate(std::vector<float>& buffer, size_t count, float value);
bool BakeAllocate(std::vector<unsigned char>& buffer, size_t count, unsigned char value);
