// The numbers of the scene files, read whole and in the C locale's spelling
// whatever the user's locale, and written so that they read back as the
// value the scene held.
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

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

// Whether text, as the readers take it, is held as exactly held.
bool ReadsBackAs(const char* begin, const char* end, float held) {
  double value = 0.0;
  return QvParseSceneReal(begin, end, value) && static_cast<float>(value) == held;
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
  out = held;
  return true;
}

void QvAppendSceneReal(std::string& out, double value) {
  const size_t start = out.size();
  // Six decimals as the files have always been written, where they read back
  // as the held value: every value from 16 up, and the usual short ones.
  QvAppendFixed(out, value);
  float held = 0.0f;
  if (!HeldAs(value, held)) return;  // nothing reads it back; the reader says so
  if (ReadsBackAs(out.data() + start, out.data() + out.size(), held)) return;
  // Otherwise the shortest fixed-point text that reads back as the float
  // ("0.0000004", "0.70710677"); no exponent, so that it reads wherever
  // "%f" did.
  char text[128];  // the smallest float has 45 decimals after "0."
  auto res = std::to_chars(text, text + sizeof text, held, std::chars_format::fixed);
  // Read through double and then narrowed, the shortest text can land on the
  // other side of a rounding midpoint; nine significant digits never do.
  if (res.ec == std::errc() && !ReadsBackAs(text, res.ptr, held)) {
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(held))));
    const int decimals = exponent >= 8 ? 0 : 8 - exponent;
    res = std::to_chars(text, text + sizeof text, static_cast<double>(held),
                        std::chars_format::fixed, decimals > 60 ? 60 : decimals);
  }
  if (res.ec != std::errc() || !ReadsBackAs(text, res.ptr, held)) return;
  out.resize(start);
  out.append(text, res.ptr);
}
