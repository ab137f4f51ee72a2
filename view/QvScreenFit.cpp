#include "view/QvScreenFit.h"

#include <algorithm>

QvScreenRect QvFitInArea(QvScreenRect window, const QvScreenRect& area, QvScreenFitSize size) {
  if (area.width <= 0 || area.height <= 0) return window;
  if (size == kQvShrinkBoth) window.width = std::min(window.width, area.width);
  if (size != kQvKeepSize) window.height = std::min(window.height, area.height);
  window.x = std::max(area.x, std::min(window.x, area.x + area.width - window.width));
  window.y = std::max(area.y, std::min(window.y, area.y + area.height - window.height));
  return window;
}
