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
    while (m_firstKept < static_cast<int>(m_flags.size()) && m_flags[m_firstKept]) ++m_firstKept;
  }

  // The lowest index not removed: the one that becomes index 0 when the
  // removed records are dropped.
  int FirstKept() const { return m_firstKept; }

  // Clears only the flags that were set, so a small batch costs what it
  // removed whatever the size of the mesh.
  void Clear() {
    for (int i : m_indices) m_flags[i] = 0;
    m_indices.clear();
    m_firstKept = 0;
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
  int m_firstKept = 0;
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

  // Renumbers the entries of a list in place. Only an entry whose number
  // changes is written, so a list naming nothing above the first removed
  // index is only read, and its memory stays clean.
  void RenumberList(std::vector<int>& list) const {
    if (Identity()) return;
    for (int& entry : list) {
      const int to = (*this)(entry);
      if (to != entry) entry = to;
    }
  }

  // The same after dropping the entries that name a removed index. Only an
  // entry between the first and the last removed index can name one, and
  // only in a block of the table that holds one, so the lookup that
  // renumbers an entry also tells whether it goes.
  void DropRemovedAndRenumber(std::vector<int>& list) const {
    if (Identity()) return;
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      const int x = list[i];
      int to = x;
      if (x > m_last) {
        to = x - Count();
      } else if (x >= m_first) {
        const int below = m_blocks[static_cast<size_t>(x - m_first) >> kShift];
        if (below >= 0) {
          to = x - below;
        } else {
          const auto at = std::lower_bound(m_removed.begin(), m_removed.end(), x);
          if (*at == x) continue;
          to = x - static_cast<int>(at - m_removed.begin());
        }
      }
      if (kept != i || to != x) list[kept] = to;
      ++kept;
    }
    if (kept != list.size()) list.resize(kept);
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
// from `count` on (none normally) follow the kept ones unchanged.
//
// The records may be cut into spans that are compacted at once, each by
// one task (RunSpan, on any thread): a task moves its kept records down
// within its own span, and sets aside the first few whose place lies below
// it, in the span before, which another task may still be reading; Finish
// puts those in their places once every task is done. The result is the
// same as one pass in order: each record is fixed once and lands in the
// same place.
template <typename Record, typename Fix>
class QvRecordCompaction {
 public:
  QvRecordCompaction(std::vector<Record>& records, int count, const QvRenumbering& numbers, Fix fix,
                     int spans)
      : m_records(records),
        m_count(count),
        m_removed(numbers.Removed()),
        m_fix(std::move(fix)),
        m_spans(std::max(1, std::min(spans, count))) {
    // Only the removed indices below the count drop records here.
    m_removedBelowCount = static_cast<size_t>(
        std::lower_bound(m_removed.begin(), m_removed.end(), count) - m_removed.begin());
    m_setAside.resize(static_cast<size_t>(m_spans));
    m_setAsideAt.assign(static_cast<size_t>(m_spans), 0);
    // A span sets aside at most as many records as were removed below it,
    // so the tasks never allocate.
    for (int t = 1; t < m_spans; ++t)
      m_setAside[static_cast<size_t>(t)].reserve(
          std::min(m_removedBelowCount, static_cast<size_t>(SpanStart(t + 1) - SpanStart(t))));
  }
  int Spans() const { return m_spans; }

  void RunSpan(int t) {
    const int start = SpanStart(t), end = SpanStart(t + 1);
    const int* removed = m_removed.data();
    const size_t removedCount = m_removedBelowCount;
    size_t k =
        static_cast<size_t>(std::lower_bound(removed, removed + removedCount, start) - removed);
    int to = start - static_cast<int>(k);
    m_setAsideAt[static_cast<size_t>(t)] = to;
    std::vector<Record>& aside = m_setAside[static_cast<size_t>(t)];
    // Below the first removed record nothing moves.
    const int still = k > 0 ? start : std::min(end, k < removedCount ? removed[k] : end);
    for (int i = start; i < still; ++i) m_fix(m_records[i]);
    to += still - start;
    // Between two removed records the kept ones are fixed and moved a block
    // at a time, so a record not fixed is moved as plain memory.
    for (int i = still; i < end;) {
      if (k < removedCount && removed[k] == i) {
        ++k;
        ++i;
        continue;
      }
      const int stop = std::min({end, i + kBlock, k < removedCount ? removed[k] : end});
      for (int j = i; j < stop; ++j) m_fix(m_records[j]);
      for (; i < stop && to < start; ++i, ++to) aside.push_back(std::move(m_records[i]));
      std::move(m_records.begin() + i, m_records.begin() + stop, m_records.begin() + to);
      to += stop - i;
      i = stop;
    }
  }

  // Returns the new size of the array.
  int Finish() {
    for (int t = 0; t < m_spans; ++t) {
      int to = m_setAsideAt[static_cast<size_t>(t)];
      for (Record& record : m_setAside[static_cast<size_t>(t)]) m_records[to++] = std::move(record);
    }
    size_t write = static_cast<size_t>(m_count) - m_removedBelowCount;
    for (size_t i = static_cast<size_t>(m_count); i < m_records.size(); ++i, ++write) {
      if (write != i) m_records[write] = std::move(m_records[i]);
    }
    m_records.resize(write);
    return static_cast<int>(write);
  }

 private:
  static constexpr int kBlock = 64;

  int SpanStart(int t) const {
    return static_cast<int>(static_cast<long long>(m_count) * t / m_spans);
  }

  std::vector<Record>& m_records;
  int m_count;
  const std::vector<int>& m_removed;
  Fix m_fix;
  int m_spans;
  size_t m_removedBelowCount = 0;
  std::vector<std::vector<Record>> m_setAside;
  std::vector<int> m_setAsideAt;
};

template <typename Record, typename Fix>
QvRecordCompaction<Record, Fix> QvMakeCompaction(std::vector<Record>& records, int count,
                                                 const QvRenumbering& numbers, Fix fix, int spans) {
  return QvRecordCompaction<Record, Fix>(records, count, numbers, std::move(fix), spans);
}

// The compaction of one array in one pass, in order. Returns the new size.
template <typename Record, typename Fix>
int QvCompactRecords(std::vector<Record>& records, int count, const QvRenumbering& numbers,
                     Fix fix) {
  auto compaction = QvMakeCompaction(records, count, numbers, std::move(fix), 1);
  compaction.RunSpan(0);
  return compaction.Finish();
}
