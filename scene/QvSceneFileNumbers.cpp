// The numbers of the scene files, read whole and in the C locale's spelling
// whatever the user's locale, and written so that they read back as the
// value the scene held.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "geometry/QvTextNumbers.h"
#include "scene/QvFileIo.h"
#include "scene/QvSceneFileData.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Trims the blanks around [begin, end); false when nothing is left.
bool Trim(const char*& begin, const char*& end) {
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  return begin < end;
}

bool Fail(const char** why, const char* reason) {
  if (why) *why = reason;
  return false;
}

// The single-precision value a real of the files is held as; false for one
// that single precision cannot hold (the narrowing would be undefined).
bool HeldAs(double value, float& held) {
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return false;
  held = static_cast<float>(value);
  return std::isfinite(held);
}

// value rounded to the nearest float, beyond the largest to infinity (where
// the plain narrowing would be undefined).
float Narrow(double value) {
  // From the midpoint above the largest float up, rounding goes to infinity.
  constexpr double kOverflow = 3.4028235677973366e38;
  if (value >= kOverflow) return std::numeric_limits<float>::infinity();
  if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// The reals of one precision in order, as integers: the next real up is the
// next integer, -0 and +0 are one.
template <typename Real>
using QvBits = std::conditional_t<sizeof(Real) == 8, uint64_t, uint32_t>;

template <typename Real>
int64_t KeyOf(Real x) {
  QvBits<Real> bits;
  std::memcpy(&bits, &x, sizeof bits);
  constexpr QvBits<Real> kSign = QvBits<Real>(1) << (8 * sizeof(Real) - 1);
  const int64_t magnitude = static_cast<int64_t>(bits & ~kSign);
  return (bits & kSign) ? -magnitude : magnitude;
}

template <typename Real>
Real FromKey(int64_t key) {
  constexpr QvBits<Real> kSign = QvBits<Real>(1) << (8 * sizeof(Real) - 1);
  const QvBits<Real> bits =
      key < 0 ? (static_cast<QvBits<Real>>(-key) | kSign) : static_cast<QvBits<Real>>(key);
  Real x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

template <typename Real>
Real ToReal(double value) {
  if constexpr (sizeof(Real) == sizeof(float)) {
    const float f = Narrow(value);
    if (std::isinf(f)) return std::copysign(std::numeric_limits<float>::max(), f);
    return f;
  } else {
    return value;
  }
}

// A value u of the file's values (in the precision its reader reads them)
// with (u - centre) x scale held as view, that is axis.ToView(sign x u); or,
// where no value gives view, the one giving the nearest view. The map is
// monotonic in u, so the values giving view are a run of consecutive reals:
// found from the inverse's guess, else by bisection between reals below and
// above it.
template <typename Real>
Real AnchorFor(float view, const QvSceneAxis& axis) {
  const double guess = static_cast<double>(view) / axis.scale + axis.centre;
  const Real first = ToReal<Real>(guess);
  if (!std::isfinite(view) || !std::isfinite(guess) || !(axis.scale > 0.0) ||
      !std::isfinite(axis.scale))
    return first;
  auto at = [&](int64_t key) {
    return Narrow((static_cast<double>(FromKey<Real>(key)) - axis.centre) * axis.scale);
  };
  const int64_t top = KeyOf(std::numeric_limits<Real>::max());
  int64_t lo = KeyOf(first), hi = lo;  // at(lo) < view <= at(hi) once bracketed
  const float there = at(lo);
  if (there == view) return first;
  // Keys span nearly 2^64: distances between them are taken unsigned, and
  // the steps stop growing before they could wrap.
  auto gap = [](int64_t a, int64_t b) {
    return static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
  };
  auto grow = [](uint64_t step) { return step < (uint64_t(1) << 62) ? 2 * step : step; };
  if (there < view) {
    for (uint64_t step = 1;; step = grow(step)) {
      hi = step < gap(lo, top) ? static_cast<int64_t>(static_cast<uint64_t>(lo) + step) : top;
      if (at(hi) >= view) break;
      if (hi == top) return FromKey<Real>(top);
      lo = hi;
    }
  } else {
    for (uint64_t step = 1;; step = grow(step)) {
      lo = step < gap(-top, hi) ? static_cast<int64_t>(static_cast<uint64_t>(hi) - step) : -top;
      if (at(lo) < view) break;
      if (lo == -top) return FromKey<Real>(-top);
      hi = lo;
    }
  }
  while (gap(lo, hi) > 1) {
    const int64_t mid = static_cast<int64_t>(static_cast<uint64_t>(lo) + gap(lo, hi) / 2);
    if (at(mid) < view) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const float above = at(hi), below = at(lo);
  if (above == view) return FromKey<Real>(hi);
  return static_cast<double>(above) - view <= static_cast<double>(view) - below ? FromKey<Real>(hi)
                                                                                : FromKey<Real>(lo);
}

// Whether the text [begin, end) loads as target: read as its reader reads it
// (in double precision for the scene files, in single for OBJ), taken only
// within the scene's range, and brought into the view within that range.
template <typename Real>
bool LoadsAs(const char* begin, const char* end, float target, const QvSceneAxis& axis) {
  Real value;
  const char* p = begin;
  if (!QvTextNumbers::ParseReal(p, end, value) || p != end) return false;
  if (!(std::fabs(Narrow(value)) <= kQvSceneRange)) return false;
  const float view = axis.ToView(value);
  return std::fabs(view) <= kQvSceneRange && view == target;
}

// The text one unit of its last digit up (dir 1) or down (-1): "0.999" ->
// "1.000", "-0.001" -> "0.000", "0.000" -> "-0.001".
std::string StepLastDigit(const std::string& text, int dir) {
  const bool negative = !text.empty() && text[0] == '-';
  std::string digits = negative ? text.substr(1) : text;
  const bool zero = digits.find_first_not_of("0.") == std::string::npos;
  bool up = (dir > 0) != negative;  // the magnitude grows
  bool flip = false;
  if (zero && !up) {
    up = true;
    flip = true;
  }
  int i = static_cast<int>(digits.size()) - 1;
  for (; i >= 0; --i) {
    char& c = digits[static_cast<size_t>(i)];
    if (c == '.') continue;
    if (up) {
      if (c != '9') {
        ++c;
        break;
      }
      c = '0';
    } else {
      if (c != '0') {
        --c;
        break;
      }
      c = '9';
    }
  }
  if (i < 0) digits.insert(digits.begin(), '1');  // up past the first digit
  const size_t point = digits.find('.');
  const size_t whole = point == std::string::npos ? digits.size() : point;
  if (whole > 1 && digits[0] == '0') digits.erase(0, 1);  // down from a 1 in front
  return (negative != flip ? "-" : "") + digits;
}

// Appends text with at least six decimals, as the files have always been
// written ("85.5" -> "85.500000"), and no sign on a zero.
void AppendPadded(std::string& out, std::string text) {
  if (text.find_first_not_of("-0.") == std::string::npos && !text.empty() && text[0] == '-')
    text.erase(0, 1);
  size_t point = text.find('.');
  if (point == std::string::npos) {
    point = text.size();
    text += '.';
  }
  const size_t decimals = text.size() - point - 1;
  if (decimals < 6) text.append(6 - decimals, '0');
  out += text;
}

template <typename Real>
std::string FixedText(Real value, int decimals) {
  char text[512];  // the largest float has 39 digits, and no search goes past 330 decimals
  const auto res =
      decimals < 0
          ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
          : std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return res.ec == std::errc() ? std::string(text, res.ptr) : std::string();
}

// Which of the texts of that many decimals around anchor may lie within
// reach of it: the one below the nearest, the nearest, the one above (the
// only ones that can, where any can). Rough, kept on the safe side: all
// three where the product would be inexact.
void WithinReach(double anchor, int decimals, double reach, bool within[3]) {
  static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  within[0] = within[1] = within[2] = true;
  if (decimals > 22) return;
  const double scaled = anchor * kPow10[decimals];
  if (!(std::fabs(scaled) < 4.0e15)) return;
  const double unit = 1.0 / kPow10[decimals];
  const double offset = (scaled - std::nearbyint(scaled)) * unit;  // anchor - nearest
  const double limit = 2.0 * reach + std::fabs(anchor) * 1e-14 + unit * 1e-9;
  within[0] = unit + offset <= limit;
  within[1] = std::fabs(offset) <= limit;
  within[2] = unit - offset <= limit;
}

// Appends the text of the fewest decimals that loads as target (see
// LoadsAs), padded to six; anchor is a file value that loads so. Of several
// texts of that many decimals, the one nearest anchor. Where none does (a
// value the reader refuses), six decimals of the anchor, for the reader to
// refuse as before.
template <typename Real>
void AppendLoadingAs(std::string& out, float target, Real anchor, const QvSceneAxis& axis) {
  const std::string shortest = FixedText(anchor, -1);  // reads back as anchor itself
  const size_t point = shortest.find('.');
  const int most = point == std::string::npos ? 0 : static_cast<int>(shortest.size() - point - 1);
  // How far from anchor another text loading as target can lie: the gap to
  // the next float of the view, brought to file units, and the spacing of
  // the reader's reals there.
  const float magnitude = std::fabs(target);
  const double viewGap =
      static_cast<double>(std::nextafter(magnitude, std::numeric_limits<float>::infinity())) -
      magnitude;
  const Real absAnchor = std::fabs(anchor);
  const double fileGap =
      static_cast<double>(std::nextafter(absAnchor, std::numeric_limits<Real>::infinity())) -
      absAnchor;
  const double reach = viewGap / axis.scale + 2.0 * fileGap;
  for (int decimals = 0; decimals <= most; ++decimals) {
    bool within[3];
    WithinReach(static_cast<double>(anchor), decimals, reach, within);
    if (!within[0] && !within[1] && !within[2]) continue;
    const std::string nearest = FixedText(anchor, decimals);
    for (int step : {0, -1, 1}) {
      if (!within[step + 1]) continue;
      const std::string text = step ? StepLastDigit(nearest, step) : nearest;
      if (!text.empty() && LoadsAs<Real>(text.data(), text.data() + text.size(), target, axis)) {
        AppendPadded(out, text);
        return;
      }
    }
  }
  QvAppendFixed(out, static_cast<double>(anchor));
}

}  // namespace

bool QvParseSceneInt(const char* begin, const char* end, int& out, const char** why) {
  if (!Trim(begin, end)) return Fail(why, "is not a number");
  long long value = 0;
  bool overflow = false;
  const char* p = begin;
  if (!QvTextNumbers::ParseInt(p, end, value, &overflow)) {
    return Fail(why, overflow ? "is out of range" : "is not a whole number");
  }
  if (p != end) return Fail(why, "is not a whole number");
  if (value < INT_MIN || value > INT_MAX) return Fail(why, "is out of range");
  out = static_cast<int>(value);
  return true;
}

bool QvParseSceneReal(const char* begin, const char* end, double& out, const char** why) {
  double value = 0.0;
  if (!QvParseScenePosition(begin, end, value, why)) return false;
  out = static_cast<float>(value);
  return true;
}

bool QvParseScenePosition(const char* begin, const char* end, double& out, const char** why) {
  if (!Trim(begin, end)) return Fail(why, "is not a number");
  double value = 0.0;
  const char* p = begin;
  if (!QvTextNumbers::ParseReal(p, end, value) || p != end) return Fail(why, "is not a number");
  // The limit holds for the value as the scene will hold it: "1e30" is held
  // as 1.0000000150e30, which a save would write and the next load refuse.
  float held = 0.0f;
  if (!HeldAs(value, held) || std::fabs(static_cast<double>(held)) > kQvSceneRange) {
    return Fail(why, "is not a finite number of a sensible size");
  }
  out = value;
  return true;
}

void QvAppendSceneReal(std::string& out, double value) {
  float held = 0.0f;
  if (!HeldAs(value, held)) {
    QvAppendFixed(out, value);  // nothing reads it back; the reader says so
    return;
  }
  // Held as read: the identity's load is the narrowing of the double read.
  AppendLoadingAs<double>(out, held, static_cast<double>(held), QvSceneAxis());
}

float QvSceneAxis::ToView(double file) const { return Narrow((sign * file - centre) * scale); }

double QvSceneAxis::FileValueOf(float view) const { return sign * AnchorFor<double>(view, *this); }

void QvAppendScenePosition(std::string& out, double file, const QvSceneAxis& axis) {
  const float view = axis.ToView(file);
  if (!std::isfinite(view)) {
    QvAppendFixed(out, file);
    return;
  }
  // Found again from the view value alone, so that the text depends on
  // nothing else.
  const double anchor = axis.FileValueOf(view);
  AppendLoadingAs<double>(out, axis.ToView(anchor), anchor, axis);
}

void QvAppendObjReal(std::string& out, float held, const QvSceneAxis& axis) {
  if (!std::isfinite(held)) {
    QvAppendFixed(out, held);
    return;
  }
  // The view value an import can give, and then a file value giving it
  // found again from it alone, as for the scene files.
  const float sign = static_cast<float>(axis.sign);
  const float target = axis.ToView(sign * AnchorFor<float>(held, axis));
  const float anchor = sign * AnchorFor<float>(target, axis);
  AppendLoadingAs<float>(out, axis.ToView(anchor), anchor, axis);
}
