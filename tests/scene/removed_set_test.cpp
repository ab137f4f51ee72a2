// The renumbering and compaction at the end of a removal batch against a
// plain count of the removed indices below each index, on random sets
// spread thin, packed into one place, at both ends and spanning many blocks
// of the lookup table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/QvMeshFixtures.h"
#include "geometry/QvThreadPool.h"
#include "scene/QvRemovedSet.h"

namespace {

int PlainNumber(const std::vector<int>& removed, int x) {
  int below = 0;
  for (int r : removed) below += r < x ? 1 : 0;
  return x - below;
}

struct Spread {
  const char* name;
  int count;    // records
  int removed;  // how many to remove
  int lo, hi;   // removed indices drawn from [lo, hi)
};

const Spread kSpreads[] = {
    {"none", 500, 0, 0, 500},
    {"one at the start", 500, 1, 0, 1},
    {"one at the end", 500, 1, 499, 500},
    {"packed", 5000, 40, 2000, 2100},
    {"thin", 5000, 30, 0, 5000},
    {"every index", 300, 300, 0, 300},
    {"two far ends", 5000, 6, 0, 5000},
};

std::vector<int> Draw(const Spread& s, unsigned seed) {
  QvTestRandom random(seed);
  std::vector<char> flag(static_cast<size_t>(s.count), 0);
  std::vector<int> sorted;
  if (s.removed == s.count) {
    for (int i = 0; i < s.count; ++i) sorted.push_back(i);
    return sorted;
  }
  while (static_cast<int>(sorted.size()) < s.removed) {
    int r = s.lo + static_cast<int>(random.Next() % static_cast<unsigned>(s.hi - s.lo));
    if (std::string(s.name) == "two far ends") r = sorted.size() % 2 ? s.count - 1 - r % 3 : r % 3;
    if (flag[r]) continue;
    flag[r] = 1;
    sorted.push_back(r);
  }
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

TEST(RemovedSet, RenumberingCountsTheRemovedBelowEachIndex) {
  for (const Spread& s : kSpreads) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(std::string(s.name) + " seed " + std::to_string(seed));
      const std::vector<int> removed = Draw(s, seed);
      const QvRenumbering no(removed);
      EXPECT_EQ(no.Identity(), removed.empty());
      // Negative indices and indices beyond the records follow the rule too.
      for (int x = -3; x < s.count + 3; ++x) ASSERT_EQ(no(x), PlainNumber(removed, x)) << x;
    }
  }
}

// The lists of the records: renumbered entry by entry as the plain count
// says, and, for the per-vertex edge lists, first rid of the entries naming
// a removed index (the first and the last removed among them), in order.
TEST(RemovedSet, ListsAreRenumberedAndRidOfRemovedEntries) {
  for (const Spread& s : kSpreads) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(std::string(s.name) + " seed " + std::to_string(seed));
      const std::vector<int> removed = Draw(s, seed);
      const QvRenumbering no(removed);
      // Every index once, negative ones and ones beyond the records too,
      // then an unordered run of repeated entries.
      std::vector<int> list;
      for (int x = -2; x < s.count + 2; ++x) list.push_back(x);
      QvTestRandom random(seed + 50);
      for (int k = 0; k < 40; ++k)
        list.push_back(static_cast<int>(random.Next() % static_cast<unsigned>(s.count)));
      std::vector<int> renumbered, kept;
      for (int x : list) {
        renumbered.push_back(PlainNumber(removed, x));
        if (!std::binary_search(removed.begin(), removed.end(), x))
          kept.push_back(PlainNumber(removed, x));
      }
      std::vector<int> got = list;
      no.RenumberList(got);
      EXPECT_EQ(got, renumbered);
      got = list;
      no.DropRemovedAndRenumber(got);
      EXPECT_EQ(got, kept);
    }
  }
}

TEST(RemovedSet, CompactionKeepsTheOrderAndRenumbersEachKeptRecord) {
  for (const Spread& s : kSpreads) {
    for (int extra : {0, 3}) {
      SCOPED_TRACE(std::string(s.name) + " extra " + std::to_string(extra));
      const std::vector<int> removed = Draw(s, 7);
      QvRemovedSet set;
      for (auto it = removed.rbegin(); it != removed.rend(); ++it) set.Add(*it, s.count);
      set.Add(removed.empty() ? 0 : removed.front(), s.count);  // a second add is ignored
      if (removed.empty()) set.Clear();
      // The lowest kept index, which becomes index 0, follows adds in any order.
      int firstKept = 0;
      while (std::binary_search(removed.begin(), removed.end(), firstKept)) ++firstKept;
      EXPECT_EQ(set.FirstKept(), firstKept);
      // Each record names itself and its successor; `extra` records lie
      // beyond the count and are moved without renumbering.
      std::vector<std::vector<int>> records;
      for (int i = 0; i < s.count + extra; ++i) records.push_back({i, i + 1});
      const QvRenumbering no(set.SortedBelow(s.count));
      const int size = QvCompactRecords(records, s.count, no, [&](std::vector<int>& r) {
        for (int& x : r) x = no(x);
      });
      std::vector<std::vector<int>> expected;
      for (int i = 0; i < s.count; ++i) {
        if (std::binary_search(removed.begin(), removed.end(), i)) continue;
        expected.push_back({PlainNumber(removed, i), PlainNumber(removed, i + 1)});
      }
      for (int i = s.count; i < s.count + extra; ++i) expected.push_back({i, i + 1});
      EXPECT_EQ(size, static_cast<int>(expected.size()));
      EXPECT_EQ(records, expected);
      for (int r : removed) EXPECT_TRUE(set.Has(r));
      set.Clear();
      for (int i = 0; i < s.count; ++i) ASSERT_FALSE(set.Has(i)) << i;
      EXPECT_TRUE(set.Empty());
      EXPECT_EQ(set.FirstKept(), 0);
    }
  }
}

// Cut into spans and run on a pool, the compaction leaves what one pass in
// order leaves, however the removed records fall across the spans: a span
// whose first kept records belong in the span before, spans with nothing
// kept, more spans than records.
TEST(RemovedSet, CompactionInSpansEqualsOnePass) {
  QvThreadPool pool(3);
  for (const Spread& s : kSpreads) {
    for (int spans : {2, 3, 7, 64, 1000}) {
      SCOPED_TRACE(std::string(s.name) + " spans " + std::to_string(spans));
      const std::vector<int> removed = Draw(s, 11);
      const QvRenumbering no(removed);
      auto fix = [&no](std::vector<int>& r) {
        for (int& x : r) x = no(x);
      };
      std::vector<std::vector<int>> once, inSpans;
      for (int i = 0; i < s.count + 2; ++i) once.push_back({i, i + 1, -i});
      inSpans = once;
      const int size = QvCompactRecords(once, s.count, no, fix);
      auto compaction = QvMakeCompaction(inSpans, s.count, no, fix, spans);
      pool.Run(compaction.Spans(), [&compaction](int t) { compaction.RunSpan(t); });
      EXPECT_EQ(compaction.Finish(), size);
      EXPECT_EQ(inSpans, once);
    }
  }
}

}  // namespace
