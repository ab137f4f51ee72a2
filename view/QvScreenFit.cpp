#include "view/QvScreenFit.h"

#include <algorithm>

namespace {

QvScreenRect FitWithin(QvScreenRect window, const QvScreenRect& area, QvScreenFitSize size) {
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

}  // namespace

QvScreenRect QvFitInArea(QvScreenRect window, const QvScreenRect& area, QvScreenFitSize size,
                         const QvScreenRect& keepClear) {
  if (area.width <= 0 || area.height <= 0) return window;
  const QvScreenRect fitted = FitWithin(window, area, size);
  if (!Overlap(fitted, keepClear)) return fitted;
  QvScreenRect below = area;
  below.y = std::max(area.y, keepClear.y + keepClear.height);
  below.height = area.y + area.height - below.y;
  const int least =
      size == kQvKeepSize ? window.height : std::min(window.height, kQvLeastShrunkHeight);
  if (below.height < least) return fitted;
  return FitWithin(window, below, size);
}
