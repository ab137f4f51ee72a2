#include "view/QvPixelScale.h"

#include <cmath>

QvPixelScale QvPixelScale::FromContentScale(double scale) {
  QvPixelScale s;
  if (std::isfinite(scale) && scale > 0.0) s.factor = static_cast<float>(scale);
  return s;
}

int QvPixelScale::Device(int windowPixels) const {
  return static_cast<int>(std::lround(static_cast<double>(windowPixels) * factor));
}

int QvPixelScale::Whole() const {
  const long whole = std::lround(factor);
  return whole < 1 ? 1 : static_cast<int>(whole);
}
