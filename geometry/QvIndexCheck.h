// Indices the program's own records hold (a vertex's edge and face lists, an
// edge's ends, a face's corners) are kept in range by every edit: the public
// operations check their arguments and refuse what is out of range, so an
// index outside its array inside a loop over the records is corruption, not
// input. Such loops assert; a release build still skips the index rather
// than read past an array.
#pragma once

#include <cassert>

// True, after an assertion that fails first in checked builds, when index
// lies outside [0, count).
#define QV_CORRUPT_INDEX(index, count) \
  (assert((index) >= 0 && (index) < (count)), ((index) < 0 || (index) >= (count)))
