#include "geometry/QvRingWall.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kTurn = 6.283185307179586;

// The angle from `from` forward to `to`, in (0, one turn].
double Forward(float from, float to) {
  double gap = std::fmod(static_cast<double>(to) - from, kTurn);
  if (gap <= 0.0) gap += kTurn;
  return gap;
}

// The wall as a conic round the centre, a x^2 + b xy + c y^2 + d x + e y = 1
// (the centre inside: 0 < 1 there), over the points t (cos, sin) of the
// known directions. Five coefficients take a section through any point
// inside; with the centre near the axis d = e = 0 and three will do.
struct Conic {
  double k[5] = {0, 0, 0, 0, 0};
  bool valid = false;
  // The distance out to the conic along the angle; 0 where it is not
  // reached ahead.
  double At(double t) const {
    const double c = std::cos(t), s = std::sin(t);
    const double qa = k[0] * c * c + k[1] * c * s + k[2] * s * s, qb = k[3] * c + k[4] * s;
    // qa t^2 + qb t - 1 = 0, the root ahead.
    const double root = qb * qb + 4.0 * qa;
    if (!(root >= 0.0)) return 0.0;
    const double far = std::fabs(qa) > 1e-12 ? (-qb + std::sqrt(root)) / (2.0 * qa) : 1.0 / qb;
    return far > 0.0 ? far : 0.0;
  }
};

// Solves the n x n system in place (partial pivoting); false when singular
// against the matrix's own scale.
bool Solve(std::vector<std::vector<double>>& m, std::vector<double>& b) {
  const size_t n = b.size();
  double scale = 0.0;
  for (size_t i = 0; i < n; ++i) scale = std::max(scale, std::fabs(m[i][i]));
  for (size_t col = 0; col < n; ++col) {
    size_t pivot = col;
    for (size_t i = col + 1; i < n; ++i)
      if (std::fabs(m[i][col]) > std::fabs(m[pivot][col])) pivot = i;
    if (!(std::fabs(m[pivot][col]) > 1e-9 * scale)) return false;
    std::swap(m[pivot], m[col]);
    std::swap(b[pivot], b[col]);
    for (size_t i = col + 1; i < n; ++i) {
      const double f = m[i][col] / m[col][col];
      for (size_t j = col; j < n; ++j) m[i][j] -= f * m[col][j];
      b[i] -= f * b[col];
    }
  }
  for (size_t i = n; i-- > 0;) {
    for (size_t j = i + 1; j < n; ++j) b[i] -= m[i][j] * b[j];
    b[i] /= m[i][i];
  }
  return true;
}

// The least-squares conic of `terms` coefficients (5, or 3 centred) through
// the known points; valid when it is an ellipse round the centre that
// reaches every direction.
Conic FitConic(const std::vector<float>& angles, const std::vector<float>& distances,
               const std::vector<char>& known, size_t terms) {
  std::vector<std::vector<double>> m(terms, std::vector<double>(terms, 0.0));
  std::vector<double> b(terms, 0.0);
  size_t count = 0;
  for (size_t k = 0; k < angles.size(); ++k) {
    if (!known[k]) continue;
    ++count;
    const double x = distances[k] * std::cos(angles[k]), y = distances[k] * std::sin(angles[k]);
    const double row[5] = {x * x, x * y, y * y, x, y};
    for (size_t i = 0; i < terms; ++i) {
      for (size_t j = 0; j < terms; ++j) m[i][j] += row[i] * row[j];
      b[i] += row[i];
    }
  }
  Conic conic;
  if (count < terms || !Solve(m, b)) return conic;
  for (size_t i = 0; i < terms; ++i) conic.k[i] = b[i];
  conic.valid = conic.k[1] * conic.k[1] < 4.0 * conic.k[0] * conic.k[2] && conic.k[0] > 0.0;
  for (size_t k = 0; k < angles.size() && conic.valid; ++k) conic.valid = conic.At(angles[k]) > 0.0;
  return conic;
}

}  // namespace

bool QvRingNeighbours(const std::vector<float>& angles, const std::vector<char>& known, int k,
                      int& before, int& after, float& weightBefore, float& weightAfter) {
  const int count = static_cast<int>(angles.size());
  before = after = -1;
  for (int step = 1; step <= count && before < 0; ++step)
    if (known[static_cast<size_t>((k - step + count) % count)]) before = (k - step + count) % count;
  for (int step = 1; step <= count && after < 0; ++step)
    if (known[static_cast<size_t>((k + step) % count)]) after = (k + step) % count;
  if (before < 0) return false;
  if (before == after) {
    weightBefore = 1.0f, weightAfter = 0.0f;
    return true;
  }
  const double fromBefore =
      Forward(angles[static_cast<size_t>(before)], angles[static_cast<size_t>(k)]);
  const double toAfter =
      Forward(angles[static_cast<size_t>(k)], angles[static_cast<size_t>(after)]);
  weightBefore = static_cast<float>(toAfter / (fromBefore + toAfter));
  weightAfter = 1.0f - weightBefore;
  return true;
}

bool QvFillRingWall(const std::vector<float>& angles, std::vector<float>& distances,
                    const std::vector<char>& known) {
  std::vector<char> usable(angles.size(), 0);
  bool any = false;
  for (size_t k = 0; k < angles.size(); ++k) {
    usable[k] = known[k] && distances[k] > 0.0f;
    any = any || usable[k];
  }
  if (!any) return false;
  // A conic through few points may swing far out across a wide gap: it
  // must stay within half the least and twice the greatest known distance.
  float least = 0.0f, greatest = 0.0f;
  for (size_t k = 0; k < angles.size(); ++k)
    if (usable[k]) {
      least = least > 0.0f ? std::min(least, distances[k]) : distances[k];
      greatest = std::max(greatest, distances[k]);
    }
  auto plausible = [&](const Conic& conic) {
    for (size_t k = 0; k < angles.size() && conic.valid; ++k) {
      const double t = conic.At(angles[k]);
      if (!usable[k] && !(t >= 0.5 * least && t <= 2.0 * greatest)) return false;
    }
    return conic.valid;
  };
  Conic wall = FitConic(angles, distances, usable, 5);
  if (!plausible(wall)) wall = FitConic(angles, distances, usable, 3);
  if (!plausible(wall)) wall.valid = false;
  // Without a conic each gap takes its neighbours' distances alone.
  auto model = [&wall](float t) { return wall.valid ? wall.At(t) : 1.0; };
  const std::vector<float> given = distances;
  for (size_t k = 0; k < angles.size(); ++k) {
    if (usable[k]) continue;
    int before = 0, after = 0;
    float wb = 0.0f, wa = 0.0f;
    QvRingNeighbours(angles, usable, static_cast<int>(k), before, after, wb, wa);
    auto standOff = [&](int j) {
      return given[static_cast<size_t>(j)] / model(angles[static_cast<size_t>(j)]);
    };
    const double scale = wb * standOff(before) + wa * standOff(after);
    distances[k] = static_cast<float>(model(angles[k]) * scale);
  }
  return true;
}
