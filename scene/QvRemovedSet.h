// What a removal batch removed of one kind of record, and the renumbering
// and compaction that drop those records at its end.
//
// The set keeps a flag per index, for the loops that skip removed records,
// and the removed indices themselves, so that the compaction works from the
// few removed indices: a kept record below the lowest of them stays where it
// is, and every index it names is looked up against that short list.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

class QvRemovedSet {
 public:
  bool Has(int index) const {
    return index >= 0 && index < static_cast<int>(m_flags.size()) && m_flags[index];
  }
  bool Empty() const { return m_indices.empty(); }

  // `count` is the number of records of the kind, which the flags cover.
  void Add(int index, int count) {
    if (static_cast<int>(m_flags.size()) < count) m_flags.resize(static_cast<size_t>(count), 0);
    if (m_flags[index]) return;
    m_flags[index] = 1;
    m_indices.push_back(index);
  }

  // Clears only the flags that were set, so a small batch costs what it
  // removed whatever the size of the mesh.
  void Clear() {
    for (int i : m_indices) m_flags[i] = 0;
    m_indices.clear();
  }

  // The removed indices below `count`, ascending.
  std::vector<int> SortedBelow(int count) const {
    std::vector<int> sorted = m_indices;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::lower_bound(sorted.begin(), sorted.end(), count), sorted.end());
    return sorted;
  }

 private:
  std::vector<char> m_flags;
  std::vector<int> m_indices;
};

// Each index drops by the number of removed indices below it; an index that
// names a removed record, a negative one or one beyond the records follows
// the same rule, as removing the records one at a time would leave it.
//
// Between the lowest and the highest removed index the drop is read from a
// table of blocks of 128 indices (small enough to stay in the cache): a
// block without a removed index drops all its indices alike; only indices
// in a block holding one are searched for among the removed.
class QvRenumbering {
 public:
  QvRenumbering() = default;
  explicit QvRenumbering(std::vector<int> sortedRemoved) : m_removed(std::move(sortedRemoved)) {
    if (m_removed.empty()) return;
    m_first = m_removed.front();
    m_last = m_removed.back();
    m_blocks.assign(static_cast<size_t>((m_last - m_first) >> kShift) + 1, 0);
    // Removed indices below each block's start; blocks holding one are
    // marked with -1.
    size_t k = 0;
    for (size_t b = 0; b < m_blocks.size(); ++b) {
      const int start = m_first + static_cast<int>(b << kShift);
      const int end = start + (1 << kShift);
      while (k < m_removed.size() && m_removed[k] < start) ++k;
      m_blocks[b] = k < m_removed.size() && m_removed[k] < end ? -1 : static_cast<int>(k);
    }
  }
  bool Identity() const { return m_removed.empty(); }
  int Count() const { return static_cast<int>(m_removed.size()); }
  const std::vector<int>& Removed() const { return m_removed; }

  int operator()(int x) const {
    if (x <= m_first) return x;
    if (x > m_last) return x - Count();
    const int below = m_blocks[static_cast<size_t>(x - m_first) >> kShift];
    if (below >= 0) return x - below;
    return x - static_cast<int>(std::lower_bound(m_removed.begin(), m_removed.end(), x) -
                                m_removed.begin());
  }

 private:
  static constexpr int kShift = 7;
  std::vector<int> m_removed;
  std::vector<int> m_blocks;
  // With nothing removed every index stays: no index is above the first.
  int m_first = 2147483647, m_last = 2147483647;
};

// Drops the removed records among the first `count` and moves each kept one
// down over them, after fix(record) has renumbered what it names. Records
// from `count` on (none normally) follow the kept ones unchanged. Returns
// the new size of the array.
template <typename Record, typename Fix>
int QvCompactRecords(std::vector<Record>& records, int count, const QvRenumbering& numbers,
                     Fix fix) {
  const std::vector<int>& all = numbers.Removed();
  // Only the removed indices below the count drop records here.
  const size_t removed =
      static_cast<size_t>(std::lower_bound(all.begin(), all.end(), count) - all.begin());
  const int first = removed == 0 ? count : all.front();
  for (int i = 0; i < first; ++i) fix(records[i]);
  size_t write = static_cast<size_t>(first);
  for (size_t k = 0; k < removed; ++k) {
    const int end = k + 1 < removed ? all[k + 1] : count;
    for (int i = all[k] + 1; i < end; ++i) {
      fix(records[i]);
      records[write++] = std::move(records[i]);
    }
  }
  for (size_t i = static_cast<size_t>(count); i < records.size(); ++i, ++write) {
    if (write != i) records[write] = std::move(records[i]);
  }
  records.resize(write);
  return static_cast<int>(write);
}
