#include "tools/QvGapWalk.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

double Dot(const QvVertex& a, const QvVertex& b) {
  return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
         static_cast<double>(a.z) * b.z;
}

}  // namespace

bool QvStepRoundWalk(const std::vector<QvVertex>& newestFirst, const QvVertex& planePoint,
                     const QvVertex& planeNormal, const QvVertex& from, float step,
                     QvVertex& next) {
  constexpr size_t kLeast = 8;
  // How far, in steps, the points may stray from the circle they follow:
  // the facets' sag under a smooth wall is far less.
  constexpr double kStray = 0.25;
  if (newestFirst.size() < kLeast || !(step > 0.0f)) return false;
  // Axes of the plane.
  const double nl = std::sqrt(Dot(planeNormal, planeNormal));
  if (!(nl > 0.0)) return false;
  const double n[3] = {planeNormal.x / nl, planeNormal.y / nl, planeNormal.z / nl};
  const double pick[3] = {std::fabs(n[0]) < 0.6 ? 1.0 : 0.0, std::fabs(n[0]) < 0.6 ? 0.0 : 1.0,
                          0.0};
  double e1[3] = {pick[1] * n[2] - pick[2] * n[1], pick[2] * n[0] - pick[0] * n[2],
                  pick[0] * n[1] - pick[1] * n[0]};
  const double l1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
  for (double& c : e1) c /= l1;
  const double e2[3] = {n[1] * e1[2] - n[2] * e1[1], n[2] * e1[0] - n[0] * e1[2],
                        n[0] * e1[1] - n[1] * e1[0]};
  auto inPlane = [&](const QvVertex& p, double& x, double& y) {
    const double d[3] = {static_cast<double>(p.x) - planePoint.x,
                         static_cast<double>(p.y) - planePoint.y,
                         static_cast<double>(p.z) - planePoint.z};
    x = d[0] * e1[0] + d[1] * e1[1] + d[2] * e1[2];
    y = d[0] * e2[0] + d[1] * e2[1] + d[2] * e2[2];
  };
  // Kasa's fit over the newest `count` points: x^2 + y^2 + a x + b y + c = 0
  // by least squares; false when they fix no circle.
  double cx = 0.0, cy = 0.0, r = 0.0;
  auto fit = [&](size_t count) {
    double m[3][4] = {};
    for (size_t k = 0; k < count; ++k) {
      double x, y;
      inPlane(newestFirst[k], x, y);
      const double row[4] = {x, y, 1.0, -(x * x + y * y)};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] += row[i] * row[j];
    }
    for (int col = 0; col < 3; ++col) {
      int pivot = col;
      for (int row = col + 1; row < 3; ++row)
        if (std::fabs(m[row][col]) > std::fabs(m[pivot][col])) pivot = row;
      if (std::fabs(m[pivot][col]) < 1e-24) return false;
      for (int j = 0; j < 4; ++j) std::swap(m[col][j], m[pivot][j]);
      for (int row = 0; row < 3; ++row) {
        if (row == col) continue;
        const double f = m[row][col] / m[col][col];
        for (int j = col; j < 4; ++j) m[row][j] -= f * m[col][j];
      }
    }
    const double a = m[0][3] / m[0][0], b = m[1][3] / m[1][1], c = m[2][3] / m[2][2];
    cx = -0.5 * a, cy = -0.5 * b;
    const double r2 = cx * cx + cy * cy - c;
    if (!(r2 > 0.0)) return false;
    r = std::sqrt(r2);
    return true;
  };
  // How far the newest `count` points stray from the circle fitted.
  auto stray = [&](size_t count) {
    double most = 0.0;
    for (size_t k = 0; k < count; ++k) {
      double x, y;
      inPlane(newestFirst[k], x, y);
      most = std::max(most, std::fabs(std::hypot(x - cx, y - cy) - r));
    }
    return most;
  };
  // Points round a flattened limb lie on no one circle: one fitted over the
  // flat side and the narrow edge both is wider than the edge the walk
  // leaves from, and the walk would go on far off the wall. The circle
  // follows the newest points only, as many as lie on it.
  size_t count = newestFirst.size();
  for (;;) {
    if (!fit(count)) return false;
    if (count == kLeast || stray(count) <= kStray * step) break;
    count = std::max(kLeast, count / 2);
  }
  // A walk that barely bends is no circle to follow.
  if (r > 1000.0 * step) return false;
  // The way round: from the oldest point to the newest.
  double ox, oy, nx, ny, fx, fy;
  inPlane(newestFirst[count - 1], ox, oy);
  inPlane(newestFirst.front(), nx, ny);
  inPlane(from, fx, fy);
  double turn = std::atan2(ny - cy, nx - cx) - std::atan2(oy - cy, ox - cx);
  const double pi = 3.14159265358979323846;
  while (turn > pi) turn -= 2.0 * pi;
  while (turn < -pi) turn += 2.0 * pi;
  const double at = std::atan2(fy - cy, fx - cx) + (turn >= 0.0 ? 1.0 : -1.0) * step / r;
  const double x = cx + r * std::cos(at), y = cy + r * std::sin(at);
  next.x = static_cast<float>(planePoint.x + x * e1[0] + y * e2[0]);
  next.y = static_cast<float>(planePoint.y + x * e1[1] + y * e2[1]);
  next.z = static_cast<float>(planePoint.z + x * e1[2] + y * e2[2]);
  return true;
}
