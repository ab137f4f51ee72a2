// Locale-independent number parsing for the mesh readers. The common short
// decimal forms are converted with one exactly rounded double operation; long
// mantissas and large exponents go through std::from_chars, which is exact.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

namespace QvTextNumbers {

inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Parses an optionally signed decimal integer at p (no leading blanks). On
// success advances p past it. Fails on no digits or on a value beyond long
// long; overflow, when given, then tells the second case from the first (the
// digits are there, the number is too large), so a caller can name it.
inline bool ParseInt(const char*& p, const char* end, long long& out, bool* overflow = nullptr) {
  if (overflow) *overflow = false;
  const char* s = p;
  bool negative = false;
  if (s < end && (*s == '-' || *s == '+')) negative = *s++ == '-';
  if (s >= end || !IsDigit(*s)) return false;
  unsigned long long value = 0;
  const unsigned long long limit =
      static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  while (s < end && IsDigit(*s)) {
    const unsigned digit = static_cast<unsigned>(*s - '0');
    // Tested before the step: value * 10 + digit must stay within limit, or
    // the product would wrap and a huge number read as a small one.
    if (value > (limit - digit) / 10) {
      if (overflow) *overflow = true;
      return false;
    }
    value = value * 10 + digit;
    ++s;
  }
  out = negative ? -static_cast<long long>(value) : static_cast<long long>(value);
  p = s;
  return true;
}

// Parses a decimal floating-point number ([+-]digits[.digits][(e|E)[+-]digits],
// at least one digit in the mantissa) at p. Infinity and NaN spellings are
// not numbers here; a value beyond the float range yields +-infinity, which
// callers reject with their own range check.
template <typename Real>
inline bool ParseReal(const char*& p, const char* end, Real& out) {
  static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* s = p;
  bool negative = false;
  if (s < end && (*s == '-' || *s == '+')) negative = *s++ == '-';
  const char* numberStart = s;
  uint64_t mantissa = 0;
  int digits = 0;    // significant digits gathered into mantissa
  int exponent = 0;  // decimal exponent applied to mantissa
  bool anyDigit = false;
  bool exact = true;              // false when the fast path cannot round correctly
  while (s < end && *s == '0') {  // leading zeros are not significant
    ++s;
    anyDigit = true;
  }
  while (s < end && IsDigit(*s)) {
    if (digits < 19) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*s - '0');
      ++digits;
    } else {
      ++exponent;
      exact = false;
    }
    ++s;
    anyDigit = true;
  }
  if (s < end && *s == '.') {
    ++s;
    if (digits == 0) {
      while (s < end && *s == '0') {
        ++s;
        --exponent;
        anyDigit = true;
      }
    }
    while (s < end && IsDigit(*s)) {
      if (digits < 19) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*s - '0');
        ++digits;
        --exponent;
      } else {
        exact = false;
      }
      ++s;
      anyDigit = true;
    }
  }
  if (!anyDigit) return false;
  if (s < end && (*s == 'e' || *s == 'E')) {
    const char* e = s + 1;
    bool expNegative = false;
    if (e < end && (*e == '-' || *e == '+')) expNegative = *e++ == '-';
    if (e < end && IsDigit(*e)) {
      int value = 0;
      while (e < end && IsDigit(*e)) {
        if (value < 100000) value = value * 10 + (*e - '0');
        ++e;
      }
      exponent += expNegative ? -value : value;
      s = e;
    }
  }
  // The fast path: both operands are exact doubles, so the one operation
  // rounds correctly to double.
  bool fast = exact && mantissa < (uint64_t(1) << 53) && exponent >= -22 && exponent <= 22;
  double result = 0.0;
  if (mantissa == 0) {
    result = 0.0;
    fast = true;
  } else if (fast) {
    result = static_cast<double>(mantissa);
    result = exponent < 0 ? result / kPow10[-exponent] : result * kPow10[exponent];
    if constexpr (sizeof(Real) < sizeof(double)) {
      // Rounding the double again to float is exact unless the double landed
      // exactly on a midpoint between two floats (or in the subnormal range);
      // those rare values take the slow path.
      uint64_t bits;
      std::memcpy(&bits, &result, sizeof bits);
      if ((bits & 0x1FFFFFFFu) == 0x10000000u || result < 1.1754943508222875e-38) fast = false;
    }
  }
  Real value;
  if (fast) {
    if constexpr (sizeof(Real) < sizeof(double)) {
      // Values from the midpoint above FLT_MAX up round to infinity; the cast
      // itself would be undefined there.
      if (result >= 3.4028235677973366e38) {
        value = std::numeric_limits<Real>::infinity();
      } else {
        value = static_cast<Real>(result);
      }
    } else {
      value = static_cast<Real>(result);
    }
  } else {
    const auto parsed = std::from_chars(numberStart, s, value);
    if (parsed.ec == std::errc::result_out_of_range) {
      // from_chars leaves the value unset on range errors: decide from the
      // exponent whether it underflowed or overflowed.
      value = exponent < 0 ? Real(0) : std::numeric_limits<Real>::infinity();
    } else if (parsed.ec != std::errc() || parsed.ptr != s) {
      return false;
    }
  }
  out = negative ? -value : value;
  p = s;
  return true;
}

}  // namespace QvTextNumbers
