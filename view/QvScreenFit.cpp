#include "view/QvScreenFit.h"

#include <algorithm>
#include <climits>

namespace {

QvScreenRect FitWithin(QvScreenRect window, const QvScreenRect& area, QvScreenFitSize size) {
  if (size == kQvFillArea) return area;
  if (size == kQvShrinkBoth) window.width = std::min(window.width, area.width);
  if (size != kQvKeepSize) window.height = std::min(window.height, area.height);
  window.x = std::max(area.x, std::min(window.x, area.x + area.width - window.width));
  window.y = std::max(area.y, std::min(window.y, area.y + area.height - window.height));
  return window;
}

bool Overlap(const QvScreenRect& a, const QvScreenRect& b) {
  return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width &&
         b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

long long OverlapArea(const QvScreenRect& a, const QvScreenRect& b) {
  if (!Overlap(a, b)) return 0;
  const long long w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const long long h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w * h;
}

// The places worth trying along one axis: where the window's sides meet the
// area's or an obstacle's, and where it was wanted. The overlap with the
// obstacles changes linearly between these, so the least of it is found at
// one of them, and so is every free place that touches what bounds it. A
// window that may shrink to `least` may start as far down as that leaves
// room for.
std::vector<int> Stops(int wanted, int extent, int least, int from, int to,
                       const std::vector<std::pair<int, int>>& spans) {
  const int last = std::max(from, to - least);
  std::vector<int> stops{wanted, from, last};
  for (const auto& [lo, hi] : spans)
    for (int at : {lo - extent, lo, hi - extent, hi}) stops.push_back(at);
  for (int& at : stops) at = std::max(from, std::min(at, last));
  std::sort(stops.begin(), stops.end());
  stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
  return stops;
}

}  // namespace

QvScreenRect QvFitInArea(QvScreenRect window, const QvScreenRect& area, QvScreenFitSize size,
                         const QvScreenRect& keepClear) {
  if (area.width <= 0 || area.height <= 0) return window;
  const QvScreenRect fitted = FitWithin(window, area, size);
  if (size == kQvFillArea || !Overlap(fitted, keepClear)) return fitted;
  QvScreenRect below = area;
  below.y = std::max(area.y, keepClear.y + keepClear.height);
  below.height = area.y + area.height - below.y;
  const int least =
      size == kQvKeepSize ? window.height : std::min(window.height, kQvLeastShrunkHeight);
  if (below.height < least) return fitted;
  return FitWithin(window, below, size);
}

QvScreenRect QvPlaceClearOf(QvScreenRect window, const QvScreenRect& area, QvScreenFitSize size,
                            const QvScreenRect& menuBar, const std::vector<QvScreenRect>& keepClear,
                            const std::vector<QvScreenRect>& windowsBefore) {
  const QvScreenRect fitted = QvFitInArea(window, area, size, menuBar);
  if (area.width <= 0 || area.height <= 0 || fitted.width <= 0 || fitted.height <= 0) return fitted;
  // The bars and buttons first, then the windows: obstacles[0, hard) are
  // what a window may cover only where no place is clear of them.
  std::vector<QvScreenRect> obstacles;
  for (const QvScreenRect& r : keepClear)
    if (r.width > 0 && r.height > 0) obstacles.push_back(r);
  size_t hard = obstacles.size();
  for (const QvScreenRect& r : windowsBefore)
    if (r.width > 0 && r.height > 0) obstacles.push_back(r);
  const auto coversAny = [&](const QvScreenRect& r) {
    return std::any_of(obstacles.begin(), obstacles.end(),
                       [&](const QvScreenRect& o) { return Overlap(r, o); });
  };
  if (!coversAny(fitted)) return fitted;
  // A menu bar the fitted place stands clear of stays so; one it covers
  // (no room below it) only counts against a place as the bars do.
  const bool menuBarHard = !Overlap(fitted, menuBar);
  if (!menuBarHard && menuBar.width > 0 && menuBar.height > 0)
    obstacles.insert(obstacles.begin() + static_cast<long>(hard++), menuBar);

  const int full = fitted.height;
  const int least = size == kQvShrinkHeight ? std::min(full, kQvLeastShrunkHeight) : full;
  std::vector<std::pair<int, int>> xSpans, ySpans;
  for (const QvScreenRect& o : obstacles) {
    xSpans.push_back({o.x, o.x + o.width});
    ySpans.push_back({o.y, o.y + o.height});
  }
  if (menuBarHard && menuBar.height > 0) ySpans.push_back({menuBar.y, menuBar.y + menuBar.height});
  const std::vector<int> xs =
      Stops(fitted.x, fitted.width, fitted.width, area.x, area.x + area.width, xSpans);
  const std::vector<int> ys = Stops(fitted.y, full, least, area.y, area.y + area.height, ySpans);

  const auto distance = [&](int x, int y) {
    const long long dx = x - fitted.x, dy = y - fitted.y;
    return dx * dx + dy * dy;
  };
  // The height free from (x, y) down of obstacles[0, count).
  const auto freeHeight = [&](int x, int y, size_t count) {
    int height = std::min(full, area.y + area.height - y);
    for (size_t i = 0; i < count; ++i) {
      const QvScreenRect& o = obstacles[i];
      if (x >= o.x + o.width || o.x >= x + fitted.width || o.y + o.height <= y) continue;
      height = std::min(height, std::max(0, o.y - y));
    }
    return height;
  };
  // The free place: as tall as the fitted one where any is, else the
  // tallest; the nearest of those.
  bool foundFree = false;
  QvScreenRect best;
  long long bestDistance = 0;
  // Else a place clear of the bars and buttons that covers the least of
  // the windows (the tallest, the nearest of those).
  bool foundClear = false;
  QvScreenRect clear;
  long long clearCovered = 0, clearDistance = 0;
  // Else the place covering the least.
  QvScreenRect leastCovering = fitted;
  long long leastCovered = LLONG_MAX, leastDistance = 0;
  for (int y : ys) {
    for (int x : xs) {
      QvScreenRect r{x, y, fitted.width, full};
      if (menuBarHard && Overlap(r, menuBar)) continue;
      const long long d = distance(x, y);
      const int height = freeHeight(x, y, obstacles.size());
      if (height >= least) {
        if (!foundFree || height > best.height || (height == best.height && d < bestDistance)) {
          foundFree = true;
          best = {x, y, fitted.width, height};
          bestDistance = d;
        }
      }
      if (foundFree) continue;
      const int clearHeight = freeHeight(x, y, hard);
      if (clearHeight >= least) {
        const QvScreenRect c{x, y, fitted.width, clearHeight};
        long long covered = 0;
        for (size_t i = hard; i < obstacles.size(); ++i) covered += OverlapArea(c, obstacles[i]);
        if (!foundClear || covered < clearCovered ||
            (covered == clearCovered &&
             (clearHeight > clear.height || (clearHeight == clear.height && d < clearDistance)))) {
          foundClear = true;
          clear = c;
          clearCovered = covered;
          clearDistance = d;
        }
      }
      if (foundClear || y + full > area.y + area.height) continue;
      long long covered = 0;
      for (const QvScreenRect& o : obstacles) covered += OverlapArea(r, o);
      if (covered < leastCovered || (covered == leastCovered && d < leastDistance)) {
        leastCovering = r;
        leastCovered = covered;
        leastDistance = d;
      }
    }
  }
  return foundFree ? best : foundClear ? clear : leastCovering;
}

QvScreenRect QvNormalPlaceIn(const QvScreenRect& wanted, const QvScreenRect& area) {
  if (area.width <= 0 || area.height <= 0) return wanted;
  const int width = std::max(1, std::min(wanted.width, area.width - 2 * kQvFrameAllowance));
  const int height = std::max(1, std::min(wanted.height, area.height - 2 * kQvFrameAllowance));
  return {area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width, height};
}
