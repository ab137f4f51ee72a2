// Storage of the subdivision's per-level arrays. A level of millions of
// records allocates hundreds of megabytes that the kernel hands over page by
// page on first touch, which on virtual machines costs more than the level's
// arithmetic; these helpers take every large block at once, in huge pages
// where the kernel gives them (geometry/QvLargeArrays.h).
#pragma once

#include <cstddef>
#include <vector>

#include "geometry/QvLargeArrays.h"

// Room for n elements in one populated block; the contents stay.
template <class T>
void QvSubdivReserve(std::vector<T>& v, size_t n) {
  if (n <= v.capacity()) return;
  std::vector<T> fresh;
  fresh.reserve(n);
  QvLargeArrays::Prefault(fresh.data(), n * sizeof(T));
  fresh.insert(fresh.end(), v.begin(), v.end());
  v.swap(fresh);
}

// v becomes n copies of value, in one populated block.
template <class T>
void QvSubdivAssign(std::vector<T>& v, size_t n, const T& value) {
  QvLargeArrays::Assign(v, n, value);
}
