// Passes over a map's texels or rows split among the shared worker pool.
// Each range is one task; a pass whose entries do not depend on one another
// gives the same bytes as one loop over them all.
#pragma once

#include <cstddef>
#include <functional>

// Calls body(begin, end) for consecutive ranges that cover [0, count), on
// the shared pool's workers and the calling thread; a count below twice
// minimumRange runs as one call here. Called from a pool task it runs inline.
void BakeForRanges(size_t count, size_t minimumRange,
                   const std::function<void(size_t, size_t)>& body);
