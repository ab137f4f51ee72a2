#include "view/QvOptionRules.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {
// The least difference in brightness between a swatch and its inverse label.
constexpr int kQvLabelMinContrast = 64;
}  // namespace

QvRgb QvContrastColour(const QvRgb& c) {
  const bool middleGrey =
      std::abs(128 - c.r) < 20 && std::abs(128 - c.g) < 20 && std::abs(128 - c.b) < 20;
  if (middleGrey) return QvRgb{0, 0, 0};
  // Brightness as the eye weighs the channels (0 to 255); the inverse's is
  // 255 minus it, so the two differ by |2 luma - 255|.
  const int luma = (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
  if (std::abs(2 * luma - 255) < kQvLabelMinContrast)
    return luma >= 128 ? QvRgb{0, 0, 0} : QvRgb{255, 255, 255};
  return QvRgb{255 - c.r, 255 - c.g, 255 - c.b};
}

bool QvReleaseCompletes(bool pressed, bool dragged, int x, int y, int width, int height) {
  if (!pressed) return false;
  if (dragged) return true;
  return x >= 0 && y >= 0 && x < width && y < height;
}

int QvClampToRange(int value, int minimum, int maximum) {
  if (value < minimum) value = minimum;
  if (value > maximum) value = maximum;
  return value;
}

int QvValueAtPosition(int x, int width, int margin, int minimum, int maximum) {
  const int length = width - margin;
  if (length <= 0 || maximum == minimum) return minimum;
  const float fraction = static_cast<float>(x - 1) / static_cast<float>(length);
  return minimum + static_cast<int>(fraction * static_cast<float>(maximum - minimum));
}

bool QvPressSetsValue(int candidate, int minimum, int maximum) {
  return minimum < candidate && candidate < maximum;
}

int QvBarFill(int length, int value, int minimum, int maximum) {
  if (maximum == minimum) return 0;
  const float fraction =
      static_cast<float>(value - minimum) / static_cast<float>(maximum - minimum);
  return static_cast<int>(static_cast<float>(length) * fraction);
}

int QvSpinBarHeight(int textHeight) { return std::max(17, textHeight + 4); }

int QvSpinArrowAt(int x, int y, int width, int barHeight) {
  if (!(width - 13 < x && x <= width)) return 0;
  const int middle = (barHeight + 1) / 2;
  if (1 <= y && y <= middle) return 1;
  if (middle < y && y <= barHeight - 1) return -1;
  return 0;
}

std::vector<int> QvRadioGroupMembers(const std::vector<QvRadioSibling>& siblings,
                                     const std::string& name) {
  std::vector<int> members;
  int position = -1;
  for (int i = 0; i < static_cast<int>(siblings.size()); ++i) {
    if (siblings[i].name == name) position = i;
  }
  if (position < 0) return members;
  int start = -1;
  for (int i = position; i >= 0; --i) {
    if (siblings[i].isRadio && siblings[i].startsGroup) {
      start = i;
      break;
    }
  }
  if (start < 0) return members;
  members.push_back(start);
  // The next group start ends the group; without one it runs to the last
  // radio button.
  for (int i = start + 1; i < static_cast<int>(siblings.size()); ++i) {
    if (!siblings[i].isRadio) continue;
    if (siblings[i].startsGroup) break;
    members.push_back(i);
  }
  return members;
}

int QvClampPrecision(long precision) {
  if (precision < 0) return 0;
  if (precision > kQvMaxPrecision) return kQvMaxPrecision;
  return static_cast<int>(precision);
}

std::string QvFormatFloat(double value, int precision) {
  precision = QvClampPrecision(precision);
  // to_chars never looks at the locale; 400 characters hold any double in
  // fixed notation with nine decimals.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  if (result.ec != std::errc()) return "0";
  std::string text(buffer, result.ptr);
  if (text.find('.') != std::string::npos) {
    while (text.size() >= 2 && text.back() == '0' && text[text.size() - 2] != '.') {
      text.pop_back();
    }
  }
  return text;
}

bool QvParseFloat(const std::string& text, double* value) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  if (begin < end && text[begin] == '+') ++begin;
  if (begin == end) return false;
  double parsed = 0;
  const auto result = std::from_chars(text.data() + begin, text.data() + end, parsed);
  if (result.ec != std::errc() || result.ptr != text.data() + end || !std::isfinite(parsed)) {
    return false;
  }
  *value = parsed;
  return true;
}

bool QvFloatFromText(const std::string& text, float minimum, float maximum, float* value) {
  double parsed = 0;
  if (!QvParseFloat(text, &parsed)) return false;
  const float number = static_cast<float>(parsed);
  if (number < minimum || number > maximum) return false;
  *value = number;
  return true;
}

QvPoint2 QvBezier(const QvPoint2& p0, const QvPoint2& p1, const QvPoint2& p2, const QvPoint2& p3,
                  float t) {
  const float u = 1.0f - t;
  const float a = u * u * u, b = 3.0f * t * u * u, c = 3.0f * t * t * u, d = t * t * t;
  return QvPoint2{a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                  a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

void QvFalloffPixel(const QvPoint2& p, int s, int h, int* x, int* y) {
  *x = s + static_cast<int>(static_cast<float>(s) * p.x);
  *y = h - static_cast<int>(static_cast<float>(h) * p.y);
}

int QvFalloffPick(int x, int y, int h1x, int h1y, int h2x, int h2y) {
  auto near = [x, y](int hx, int hy) {
    return hx - 6 < x && x < hx + 6 && hy - 6 < y && y < hy + 6;
  };
  if (near(h2x, h2y)) return 2;
  if (near(h1x, h1y)) return 1;
  return 0;
}

QvPoint2 QvFalloffDrag(const QvPoint2& atPress, int dx, int dy, int s, int h) {
  auto hold = [](float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); };
  QvPoint2 p = atPress;
  if (s > 0) p.x = hold(atPress.x + static_cast<float>(dx) / static_cast<float>(s));
  if (h > 0) p.y = hold(atPress.y - static_cast<float>(dy) / static_cast<float>(h));
  return p;
}
