// The uniform grid of cells behind the nearest-vertex and nearest-edge
// searches: fitted to a box and an item count, filled with item numbers
// per cell (ascending within a cell), and searched in rings of cells around
// a point, nearest ring first.
#pragma once

#include <algorithm>
#include <vector>

class QvCellGrid {
 public:
  // Cells of about `minCell` or wider, a few items per cell whether they
  // fill a volume, a sheet or a line, and never many more cells than items.
  void Fit(const double lo[3], const double hi[3], int count, double minCell);
  // The cells covered by the box of a and b, clamped to the grid; false when
  // the box lies wholly outside it or is not finite.
  bool CellRange(const double a[3], const double b[3], int lo[3], int hi[3]) const;
  // Lists the items: cellsOf(item, emit) calls emit(cell) for each cell of
  // the item, the same cells both times it is asked.
  template <typename CellsOf>
  void Fill(int items, CellsOf cellsOf);
  int Index(int i, int j, int k) const { return (k * m_n[1] + j) * m_n[0] + i; }
  bool Empty() const { return m_items.empty(); }
  const std::vector<int>& Items() const { return m_items; }
  // Visits the items of the cells around the point's cell, ring by ring,
  // while reachable(d) holds for the least distance d of the next ring.
  template <typename Visit, typename Reachable>
  void Search(const int cell[3], Visit visit, Reachable reachable) const;

 private:
  double m_min[3] = {0, 0, 0};
  double m_cell = 1.0;
  int m_n[3] = {0, 0, 0};
  std::vector<int> m_start;  // per cell, into m_items; one more at the end
  std::vector<int> m_items;
};

template <typename CellsOf>
void QvCellGrid::Fill(int items, CellsOf cellsOf) {
  const size_t cells = static_cast<size_t>(m_n[0]) * m_n[1] * m_n[2];
  m_start.assign(cells + 1, 0);
  for (int item = 0; item < items; ++item) cellsOf(item, [&](int c) { ++m_start[c + 1]; });
  for (size_t c = 0; c < cells; ++c) m_start[c + 1] += m_start[c];
  m_items.resize(static_cast<size_t>(m_start[cells]));
  std::vector<int> fill(m_start.begin(), m_start.end() - 1);
  for (int item = 0; item < items; ++item) cellsOf(item, [&](int c) { m_items[fill[c]++] = item; });
}

template <typename Visit, typename Reachable>
void QvCellGrid::Search(const int cell[3], Visit visit, Reachable reachable) const {
  const int ci = cell[0], cj = cell[1], ck = cell[2];
  const int maxRing = std::max(m_n[0], std::max(m_n[1], m_n[2]));
  for (int r = 0; r <= maxRing; ++r) {
    // Every point of ring r lies at least r - 1 cells from the query.
    if (r >= 1 && !reachable(static_cast<double>(r - 1) * m_cell)) break;
    for (int k = ck - r; k <= ck + r; ++k) {
      if (k < 0 || k >= m_n[2]) continue;
      for (int j = cj - r; j <= cj + r; ++j) {
        if (j < 0 || j >= m_n[1]) continue;
        const bool rim = k == ck - r || k == ck + r || j == cj - r || j == cj + r;
        for (int i = ci - r; i <= ci + r; i += (rim || r == 0) ? 1 : 2 * r) {
          if (i < 0 || i >= m_n[0]) continue;
          const int c = Index(i, j, k);
          for (int s = m_start[c]; s < m_start[c + 1]; ++s) visit(m_items[s]);
        }
      }
    }
  }
}
