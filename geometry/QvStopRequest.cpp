#include "geometry/QvStopRequest.h"

#include <atomic>

namespace {

std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets the request");

}  // namespace

void QvRequestStop() { g_stopRequested.store(true, std::memory_order_relaxed); }

bool QvStopRequested() { return g_stopRequested.load(std::memory_order_relaxed); }
