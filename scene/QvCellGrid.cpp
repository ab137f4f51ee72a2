/*
 * Sizes a grid of equal cubes to a box and an item count, storing the origin, cell size and counts
 * that CellRange then uses to turn coordinates into cell numbers.
 */
#include "scene/QvCellGrid.h"

#include <cmath>

void QvCellGrid::Fit(const double lo[3], const double hi[3], int count, double minCell) {
  double ext[3];
  for (int a = 0; a < 3; ++a) ext[a] = hi[a] - lo[a];
  std::sort(ext, ext + 3);
  // Aims at about four items per cell: 4000 items in a 10 by 10 by 10 box give 0.001 and a cell of
  // 1, unless minCell is larger. Taking the largest estimate keeps flat boxes, whose volume nears
  // zero, from getting tiny cells.
  const double per = 4.0 / std::max(count, 1);
  double cell = std::max({minCell, std::cbrt(ext[0] * ext[1] * ext[2] * per),
                          std::sqrt(ext[1] * ext[2] * per), ext[2] * per});
  if (!(cell > 0.0) || !std::isfinite(cell)) cell = 1.0;
  for (;;) {
    double cells = 1.0;
    for (int a = 0; a < 3; ++a) cells *= std::floor((hi[a] - lo[a]) / cell) + 1.0;
    if (cells <= 4.0 * count + 64.0) break;
    cell *= 1.5;
  }
  m_cell = cell;
  for (int a = 0; a < 3; ++a) {
    m_min[a] = lo[a];
    m_n[a] = static_cast<int>(std::floor((hi[a] - lo[a]) / cell)) + 1;
  }
}

bool QvCellGrid::CellRange(const double a[3], const double b[3], int lo[3], int hi[3]) const {
  for (int k = 0; k < 3; ++k) {
    if (!std::isfinite(a[k]) || !std::isfinite(b[k]) || m_n[k] == 0) return false;
    const double l = std::floor((std::min(a[k], b[k]) - m_min[k]) / m_cell);
    const double h = std::floor((std::max(a[k], b[k]) - m_min[k]) / m_cell);
    // Tested as doubles, since a far point's cell number may not fit an int.
    if (h < 0.0 || l >= m_n[k]) return false;
    lo[k] = static_cast<int>(std::max(0.0, l));
    hi[k] = static_cast<int>(std::min<double>(m_n[k] - 1, h));
  }
  return true;
}
