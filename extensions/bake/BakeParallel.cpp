#include "extensions/bake/BakeParallel.h"

#include <algorithm>

#include "geometry/QvThreadPool.h"

void BakeForRanges(size_t count, size_t minimumRange,
                   const std::function<void(size_t, size_t)>& body) {
  QvThreadPool& pool = QvThreadPool::Shared();
  const size_t threads = static_cast<size_t>(std::max(1, pool.ThreadCount()));
  // A few ranges per worker, so that a slow one does not hold up the pass.
  const size_t ranges = std::min(count / std::max<size_t>(1, minimumRange), 4 * threads);
  if (ranges <= 1) {
    if (count > 0) body(0, count);
    return;
  }
  pool.Run(static_cast<int>(ranges), [&](int r) {
    const size_t range = static_cast<size_t>(r);
    body(count * range / ranges, count * (range + 1) / ranges);
  });
}
