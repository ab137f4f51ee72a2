// Allocation of the model's large arrays. On virtual machines a first touch
// of a fresh 4 KiB page can cost microseconds, which for a reference of a
// million triangles outweighs the parsing itself; asking the kernel for huge
// pages and populating the whole block in one call avoids that per-page cost.
// Where the calls are not available the arrays fill on first touch as usual.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace QvLargeArrays {

// Blocks below this are left to the allocator's ordinary behaviour.
constexpr size_t kThreshold = size_t(1) << 21;

inline void Prefault(void* data, size_t bytes) {
#ifdef __linux__
  if (bytes < kThreshold) return;
  const uintptr_t page = 4096;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
  if (end <= begin) return;
  void* start = reinterpret_cast<void*>(begin);
#ifdef MADV_HUGEPAGE
  madvise(start, end - begin, MADV_HUGEPAGE);
#endif
  // MADV_POPULATE_WRITE (Linux 5.14); older kernels answer EINVAL.
  madvise(start, end - begin, 23);
#else
  (void)data;
  (void)bytes;
#endif
}

// v becomes n copies of value, in a block populated in one go.
template <typename T>
void Assign(std::vector<T>& v, size_t n, const T& value) {
  if (n > v.capacity()) {
    std::vector<T>().swap(v);
    v.reserve(n);
    Prefault(v.data(), n * sizeof(T));
  }
  v.assign(n, value);
}

// v becomes n value-initialised elements, in a block populated in one go.
template <typename T>
void Resize(std::vector<T>& v, size_t n) {
  if (n > v.capacity()) {
    std::vector<T> fresh;
    fresh.reserve(n);
    Prefault(fresh.data(), n * sizeof(T));
    v.swap(fresh);
  }
  v.resize(n);
}

}  // namespace QvLargeArrays
