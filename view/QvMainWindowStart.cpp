#include "view/QvMainWindowStart.h"

#include <algorithm>

QvMainWindowStart QvMainWindowStartPlace(const QvScreenRect& area, bool managerRuns,
                                         bool extentsKnown, const QvFrameExtents& extents,
                                         const QvScreenRect& wanted) {
  QvMainWindowStart start;
  if (area.width <= 0 || area.height <= 0) {
    start.client = wanted;
    return start;
  }
  if (!managerRuns) {
    start.client = area;
    return start;
  }
  start.maximise = true;
  if (!extentsKnown) {
    start.client = QvNormalPlaceIn(area, area);
    return start;
  }
  // A frame wider or taller than the area leaves the client area a pixel
  // that way.
  const int left = std::max(0, extents.left), right = std::max(0, extents.right);
  const int top = std::max(0, extents.top), bottom = std::max(0, extents.bottom);
  start.client = {area.x + left, area.y + top, std::max(1, area.width - left - right),
                  std::max(1, area.height - top - bottom)};
  return start;
}
