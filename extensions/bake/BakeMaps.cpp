/*
 * Creates, fills and releases a bake's flat per-texel buffers, and lays out its supersampling
 * offsets. The BakeMaps allocators take their entry count from width and height, so the size must
 * be set first. They share one template that turns a failed allocation into false and an empty
 * buffer.
 */
#include "extensions/bake/BakeMaps.h"

#include <new>
#include <stdexcept>

#include "geometry/QvLargeArrays.h"

namespace {

// A fresh buffer of maps' size is populated in one go: faulting tens of
// megabytes in page by page costs more than the fill itself.
template <typename T>
bool Allocate(std::vector<T>& buffer, size_t count, T value) {
  try {
    QvLargeArrays::Assign(buffer, count, value);
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // Swapping with a temporary gives up the capacity too, which clear() would keep.
  std::vector<T>().swap(buffer);
  return false;
}

// Texels times channels, or a count no vector can hold when that overflows.
size_t Entries(size_t texels, size_t channels) {
  // Dividing first catches the overflow before the product can wrap to a small count, which would
  // give a buffer shorter than its texels need.
  if (channels != 0 && texels > static_cast<size_t>(-1) / channels) return static_cast<size_t>(-1);
  return texels * channels;
}

}  // namespace

bool BakeAllocate(std::vector<float>& buffer, size_t count, float value) {
  return Allocate(buffer, count, value);
}

bool BakeAllocate(std::vector<unsigned char>& buffer, size_t count, unsigned char value) {
  return Allocate(buffer, count, value);
}

int BuildJitterGrid(int level, std::vector<BakeJitterOffset>* offsets) {
  const int m = (level < 0 ? 0 : level > 2 ? 2 : level) + 1;
  const int n = m * m;
  offsets->assign(n, BakeJitterOffset());
  if (m > 1) {
    const float divisor = static_cast<float>(m + 1);
    for (int j = 0; j < m; ++j) {
      for (int k = 0; k < m; ++k) {
        BakeJitterOffset& offset = (*offsets)[j * m + k];
        // At level 2, m is 3 and the divisor 4: j = 1, k = 2 is entry 5, with dx = 3/4 - 0.5 =
        // 0.25 and dy = 2/4 - 0.5 = 0.
        offset.dx = static_cast<float>(k + 1) / divisor - 0.5f;
        offset.dy = static_cast<float>(j + 1) / divisor - 0.5f;
      }
    }
  }
  return n;
}

// The type is spelled out because the literal 0 is an int and would clash with unsigned char in
// deduction.
bool BakeMaps::AllocateMask() { return Allocate<unsigned char>(mask, TexelCount(), 0); }

bool BakeMaps::AllocateNormal() { return Allocate(normal, Entries(TexelCount(), 3), 0.0f); }

bool BakeMaps::AllocateCavityInput() { return Allocate(cavityInput, TexelCount(), 0.0f); }

bool BakeMaps::AllocateDisplacement() {
  return Allocate(displacement, TexelCount(), kBakeEmptyDisplacement);
}

bool BakeMaps::AllocateOcclusion() {
  if (Allocate(occlusionSamples, Entries(TexelCount(), 4), 0.0f) &&
      Allocate(occlusionNormals, Entries(TexelCount(), 4), 0.0f))
    return true;
  // The second allocation can fail after the first succeeded, so both are freed: the caller gets
  // both or neither.
  Free(occlusionSamples);
  Free(occlusionNormals);
  return false;
}

bool BakeMaps::AllocateSoftOcclusion() {
  return Allocate(softOcclusion, TexelCount(), kBakeEmptyOcclusion);
}

bool BakeMaps::AllocateColour(int channels) {
  colourChannels = channels;
  return Allocate(colour, Entries(TexelCount(), channels < 0 ? 0 : channels), kBakeEmptyColour);
}

void BakeMaps::Free(std::vector<float>& buffer) { std::vector<float>().swap(buffer); }

void BakeMaps::Free(std::vector<unsigned char>& buffer) {
  std::vector<unsigned char>().swap(buffer);
}

void BakeMaps::FreeAll() {
  Free(mask);
  for (std::vector<float>* buffer :
       {&normal, &cavityInput, &cavity, &displacement, &colour, &occlusionSamples,
        &occlusionNormals, &softOcclusion, &scratch})
    Free(*buffer);
}
