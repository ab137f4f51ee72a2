// Allocation of arrays of millions of records (the model's vertices and
// triangles, octree nodes, triangle records, leaf lists). On virtual machines
// a first touch of a fresh 4 KiB page can cost microseconds, which for a
// reference of a million triangles outweighs the parsing or the octree build
// itself; blocks of 2 MiB and more are therefore asked of the kernel as
// transparent huge pages. Where the calls are not available the arrays fill
// on first touch as usual.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace QvLargeArrays {

// Blocks below this are left to the allocator's ordinary behaviour.
constexpr size_t kThreshold = size_t(1) << 21;

// The one place that asks for huge pages: a hint, refused it is plain memory.
// populate also faults the whole range in now, in one call.
inline void AdviseHugePages(void* start, size_t bytes, bool populate) {
#ifdef __linux__
#ifdef MADV_HUGEPAGE
  madvise(start, bytes, MADV_HUGEPAGE);
#endif
  // MADV_POPULATE_WRITE (Linux 5.14); older kernels answer EINVAL.
  if (populate) madvise(start, bytes, 23);
#else
  (void)start;
  (void)bytes;
  (void)populate;
#endif
}

// Huge pages for the whole 4 KiB pages of [data, data + bytes), populated.
inline void Prefault(void* data, size_t bytes) {
  if (bytes < kThreshold) return;
  const uintptr_t page = 4096;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
  if (end <= begin) return;
  AdviseHugePages(reinterpret_cast<void*>(begin), end - begin, true);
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

// An allocator for vectors that grow piece by piece (the octree's): large
// blocks are aligned to whole huge pages and advised, not populated, since
// they are filled as they grow.
template <typename T>
struct QvBigAllocator {
  using value_type = T;
  static constexpr size_t kHugePage = QvLargeArrays::kThreshold;

  QvBigAllocator() = default;
  template <typename U>
  QvBigAllocator(const QvBigAllocator<U>&) {}

  // Records aligned beyond what plain new gives (cache-line sized ones).
  static constexpr bool kOverAligned = alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__;

  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < kHugePage && kOverAligned)
      return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T))));
    if (bytes < kHugePage) return static_cast<T*>(::operator new(bytes));
    const size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void* p = nullptr;
    if (posix_memalign(&p, kHugePage, rounded) != 0) throw std::bad_alloc();
    QvLargeArrays::AdviseHugePages(p, rounded, false);
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) {
    if (n * sizeof(T) >= kHugePage)
      std::free(p);
    else if (kOverAligned)
      ::operator delete(p, std::align_val_t(alignof(T)));
    else
      ::operator delete(p);
  }
};

template <typename T, typename U>
bool operator==(const QvBigAllocator<T>&, const QvBigAllocator<U>&) {
  return true;
}
template <typename T, typename U>
bool operator!=(const QvBigAllocator<T>&, const QvBigAllocator<U>&) {
  return false;
}

template <typename T>
using QvBigVector = std::vector<T, QvBigAllocator<T>>;
