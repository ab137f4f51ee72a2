// The numbers of the scene files, read whole and in the C locale's spelling
// whatever the user's locale.
#include <climits>
#include <cmath>

#include "geometry/QvTextNumbers.h"
#include "scene/QvSceneFileData.h"

namespace {

// Stored values beyond this cannot be a position, normal or size of a scene
// (and stay finite in single precision, as the scene holds them).
constexpr double kMaxReal = 1.0e30;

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
  if (!std::isfinite(value) || std::fabs(value) > kMaxReal) {
    return Fail(why, "is not a finite number of a sensible size");
  }
  out = value;
  return true;
}
