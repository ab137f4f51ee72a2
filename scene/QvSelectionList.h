// The selected elements of one kind, kept beside the records' flags so that
// an operation on a few selected elements need not scan every record.
//
// The list names every element whose flag is set; it may also name elements
// whose flag was cleared since (or name one twice) until the next read,
// which drops those and sorts it, so clearing a flag costs nothing. The
// flags stay the truth: a read keeps only the listed elements whose flag is
// set. After the records were replaced wholesale (undo, loading) the list is
// marked stale and the next read lists the flags again.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

class QvSelectionList {
 public:
  // A flag went from clear to set.
  void Added(int element) {
    if (!m_current) return;
    ExpandAll();
    m_listed.push_back(element);
    m_sorted = m_sorted && (m_listed.size() < 2 || m_listed[m_listed.size() - 2] < element);
  }
  // Many adds without a read: drop what is no longer selected now and then,
  // so the list stays within twice the selection.
  bool WantsTidy() const { return m_current && m_listed.size() > 2 * m_tidySize + 1024; }

  // The records were replaced: list the flags on the next read.
  void MarkStale() {
    m_current = false;
    m_allCount = -1;
    m_listed.clear();
    m_sorted = true;
    m_tidySize = 0;
  }
  bool Current() const { return m_current; }

  // Every one of the first `count` elements was selected. Only the count is
  // kept: the list is written out when it is next read or changed, so that
  // selecting everything costs the flags alone.
  void SetAll(int count) {
    m_current = true;
    m_listed.clear();
    m_allCount = count > 0 ? count : 0;
    m_sorted = true;
    m_tidySize = static_cast<size_t>(m_allCount);
  }

  // The selected elements are exactly these (ascending).
  void Assign(std::vector<int> listed) {
    m_current = true;
    m_allCount = -1;
    m_listed = std::move(listed);
    m_sorted = true;
    m_tidySize = m_listed.size();
  }

  // The list's storage, emptied, to build the next Assign in without a new
  // allocation; the list lists the flags again if no Assign follows.
  std::vector<int> TakeStorage() {
    std::vector<int> storage = std::move(m_listed);
    storage.clear();
    m_listed = {};
    MarkStale();
    return storage;
  }

  // Every element was cleared.
  void Clear() {
    m_current = true;
    m_allCount = -1;
    m_listed.clear();
    m_sorted = true;
    m_tidySize = 0;
  }

  // The selected elements in index order; isSelected(i) reads element i's
  // flag (and says no for an index beyond the records).
  template <typename IsSelected>
  const std::vector<int>& Read(int count, IsSelected isSelected) {
    ExpandAll();
    if (!m_current) {
      m_listed.clear();
      for (int i = 0; i < count; ++i)
        if (isSelected(i)) m_listed.push_back(i);
      m_current = true;
    } else {
      if (!m_sorted) std::sort(m_listed.begin(), m_listed.end());
      m_listed.erase(std::unique(m_listed.begin(), m_listed.end()), m_listed.end());
      m_listed.erase(std::remove_if(m_listed.begin(), m_listed.end(),
                                    [&](int i) { return i >= count || !isSelected(i); }),
                     m_listed.end());
    }
    m_sorted = true;
    m_tidySize = m_listed.size();
    return m_listed;
  }

  // Indices moved: each listed element becomes newIndex(element), or goes
  // when that is negative. The order of indices is kept.
  template <typename NewIndex>
  void Renumber(NewIndex newIndex) {
    if (!m_current) return;
    ExpandAll();
    size_t write = 0;
    for (int element : m_listed) {
      const int to = newIndex(element);
      if (to >= 0) m_listed[write++] = to;
    }
    m_listed.resize(write);
  }
  // One element left its array and every index above it dropped by one.
  void Erased(int element) {
    Renumber([element](int i) { return i == element ? -1 : (i > element ? i - 1 : i); });
  }

  // Every listed element, for checks: the list names each selected element.
  std::vector<int> Listed() const {
    if (m_allCount < 0) return m_listed;
    std::vector<int> all(static_cast<size_t>(m_allCount));
    for (int i = 0; i < m_allCount; ++i) all[i] = i;
    return all;
  }

 private:
  // The list written out after SetAll.
  void ExpandAll() {
    if (m_allCount < 0) return;
    m_listed.resize(static_cast<size_t>(m_allCount));
    for (int i = 0; i < m_allCount; ++i) m_listed[i] = i;
    m_allCount = -1;
  }

  std::vector<int> m_listed;
  bool m_current = false;
  bool m_sorted = true;
  size_t m_tidySize = 0;
  int m_allCount = -1;  // after SetAll: the list is 0 .. m_allCount - 1
};
