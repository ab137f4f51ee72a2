// Arrays of millions of records (octree nodes, triangle records, leaf
// lists). Blocks of 2 MiB and more are asked of the kernel as transparent
// huge pages: a fresh array is otherwise paid for with one page fault every
// 4 KiB, which costs a build of a million triangles more than its own work.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

template <typename T>
struct QvBigAllocator {
  using value_type = T;
  static constexpr size_t kHugePage = size_t(1) << 21;

  QvBigAllocator() = default;
  template <typename U>
  QvBigAllocator(const QvBigAllocator<U>&) {}

  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < kHugePage) return static_cast<T*>(::operator new(bytes));
    const size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void* p = nullptr;
    if (posix_memalign(&p, kHugePage, rounded) != 0) throw std::bad_alloc();
    madvise(p, rounded, MADV_HUGEPAGE);  // a hint: refused, it is plain memory
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) {
    if (n * sizeof(T) < kHugePage)
      ::operator delete(p);
    else
      std::free(p);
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
