// The strtol- and strtod-like number readers, and the %g-like writer.
#include "base/numbers.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "base/ascii.h"

namespace {

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return std::numeric_limits<int>::max();
}

bool isHexPrefix(std::string_view text) {
  return text.size() > 2 && text[0] == '0' && toLowerChar(text[1]) == 'x';
}

// Adds to a binary exponent without leaving a range far wider than any
// double needs, so that no count of digits can overflow it.
int64_t addToExponent(int64_t exponent, int64_t step) {
  constexpr int64_t kBound = int64_t{1} << 40;
  return std::max(-kBound, std::min(kBound, exponent + step));
}

// The hexadecimal number at the start of text (after its 0x), hex digits
// with an optional point and an optional binary exponent "p" [sign] digits,
// rounded to the nearest double, ties to even: overflow gives an infinity,
// and a value below half the smallest subnormal gives 0, as strtod does.
// *found is false when text starts with no hex digit.
double readHexMagnitude(std::string_view text, bool* found) {
  // At least 61 bits from the first non-zero digit on; a non-zero digit
  // after them only tells the rounding that the value lies above a tie.
  uint64_t mantissa = 0;
  bool sticky = false;
  // The binary exponent of the mantissa's lowest bit.
  int64_t exponent = 0;
  bool anyDigit = false;
  bool seenPoint = false;
  size_t position = 0;
  for (; position < text.size(); ++position) {
    const char c = text[position];
    if (c == '.' && !seenPoint) {
      seenPoint = true;
      continue;
    }
    const int digit = digitValue(c);
    if (digit >= 16) break;
    anyDigit = true;
    if (mantissa >> 60 == 0) {
      mantissa = mantissa << 4 | static_cast<uint64_t>(digit);
      if (seenPoint) exponent = addToExponent(exponent, -4);
    } else {
      sticky = sticky || digit != 0;
      if (!seenPoint) exponent = addToExponent(exponent, 4);
    }
  }
  *found = anyDigit;
  if (!anyDigit) return 0;
  if (position + 1 < text.size() && toLowerChar(text[position]) == 'p') {
    std::string_view rest = text.substr(position + 1);
    bool negative = false;
    if (rest[0] == '+' || rest[0] == '-') {
      negative = rest[0] == '-';
      rest.remove_prefix(1);
    }
    if (!rest.empty() && isDigitChar(static_cast<unsigned char>(rest[0]))) {
      int64_t written = 0;
      for (const char c : rest) {
        if (!isDigitChar(static_cast<unsigned char>(c))) break;
        written = addToExponent(written * 10, c - '0');
      }
      exponent = addToExponent(exponent, negative ? -written : written);
    }
  }
  if (mantissa == 0) return 0;

  // Normalise to a top bit at 63: the value is mantissa * 2^(exponent),
  // or 1.f * 2^top with top the exponent of that bit.
  const int shiftUp = __builtin_clzll(mantissa);
  mantissa <<= shiftUp;
  exponent -= shiftUp;
  const int64_t top = exponent + 63;
  if (top > std::numeric_limits<double>::max_exponent - 1) {
    return std::numeric_limits<double>::infinity();
  }
  // A normal double keeps 53 bits; a subnormal fewer, down to none.
  constexpr int64_t kMinExponent =
      std::numeric_limits<double>::min_exponent - 1;
  int64_t dropped = 11;
  if (top < kMinExponent) dropped += kMinExponent - top;
  if (dropped > 64) return 0;
  uint64_t kept = dropped == 64 ? 0 : mantissa >> dropped;
  const uint64_t half = uint64_t{1} << (dropped - 1);
  const uint64_t rest = mantissa & (2 * half - 1);
  if (rest > half || (rest == half && (sticky || (kept & 1) != 0))) ++kept;
  return std::ldexp(static_cast<double>(kept),
                    static_cast<int>(exponent + dropped));
}

// The unsigned number at the start of text; *found tells whether there was
// one. Decimal numbers are read as strtod reads them after the sign, inf
// and nan included, rounded to the nearest double; out of range they give
// an infinity or 0.
double readMagnitude(std::string_view text, bool hex, bool* found) {
  if (hex) return readHexMagnitude(text, found);
  double value = 0;
  const fast_float::from_chars_result result =
      fast_float::from_chars(text.data(), text.data() + text.size(), value);
  *found = result.ec != std::errc::invalid_argument;
  return *found ? value : 0;
}

}  // namespace

namespace {

// Decimal digits of x rounded to significantDigits (1 to 17) significant
// ones, ties to even, as a count of digits and the power of ten of the
// first: x ~ digits * 10^(decimalExponent - significantDigits + 1).
struct RoundedDecimal {
  uint64_t digits = 0;
  int decimalExponent = 0;
};

constexpr int kMaxSignificantDigits = 17;

constexpr uint64_t powerOfTen(int exponent) {
  uint64_t power = 1;
  for (int i = 0; i < exponent; ++i) power *= 10;
  return power;
}

// Exact products of a 53-bit mantissa with powers of ten and two.
__extension__ typedef unsigned __int128 Wide;

int bitWidth(Wide value) {
  const uint64_t high = static_cast<uint64_t>(value >> 64);
  if (high != 0) return 128 - __builtin_clzll(high);
  const uint64_t low = static_cast<uint64_t>(value);
  return low == 0 ? 0 : 64 - __builtin_clzll(low);
}

Wide wideTenTo(int exponent) {
  Wide power = 1;
  for (int i = 0; i < exponent; ++i) power *= 10;
  return power;
}

// mantissa * 2^binaryExponent * 10^scale rounded to an integer, ties to
// even, when the exact numerator and denominator fit in 128 bits and the
// result in 64; false when they do not.
bool scaleInWideIntegers(uint64_t mantissa, int binaryExponent, int scale,
                         uint64_t* rounded) {
  constexpr int kMaxTenPower = 38;
  Wide numerator = mantissa;
  Wide denominator = 1;
  if (scale >= 0) {
    if (scale > kMaxTenPower) return false;
    const Wide power = wideTenTo(scale);
    if (bitWidth(numerator) + bitWidth(power) > 127) return false;
    numerator *= power;
  } else {
    if (-scale > kMaxTenPower) return false;
    denominator = wideTenTo(-scale);
  }
  Wide quotient = 0;
  Wide twiceRest = 0;
  if (binaryExponent < 0 && scale >= 0) {
    // A power of two below: the quotient and rest are a shift and a mask.
    const int shift = -binaryExponent;
    if (shift > 126) return false;
    denominator <<= shift;
    quotient = numerator >> shift;
    twiceRest = (numerator & (denominator - 1)) << 1;
  } else {
    if (binaryExponent >= 0) {
      if (bitWidth(numerator) + binaryExponent > 127) return false;
      numerator <<= binaryExponent;
    } else {
      if (bitWidth(denominator) - binaryExponent > 127) return false;
      denominator <<= -binaryExponent;
    }
    quotient = numerator / denominator;
    twiceRest = (numerator % denominator) << 1;
  }
  if (quotient >= Wide{powerOfTen(kMaxSignificantDigits + 1)}) return false;
  uint64_t result = static_cast<uint64_t>(quotient);
  if (twiceRest > denominator || (twiceRest == denominator && (result & 1))) {
    ++result;
  }
  *rounded = result;
  return true;
}

// The same product through exact decimal digits, for the magnitudes the
// wide integers cannot hold: mantissa * 2^binaryExponent written out in
// base 10^9, then rounded at the digit that scale asks for.
uint64_t scaleInDecimalDigits(uint64_t mantissa, int binaryExponent,
                              int scale) {
  constexpr uint32_t kLimbBase = 1000000000;
  // Little-endian limbs of base 10^9.
  std::vector<uint32_t> limbs;
  for (uint64_t rest = mantissa; rest != 0; rest /= kLimbBase) {
    limbs.push_back(static_cast<uint32_t>(rest % kLimbBase));
  }
  const auto multiply = [&limbs](uint32_t factor) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs) {
      const uint64_t product = uint64_t{limb} * factor + carry;
      limb = static_cast<uint32_t>(product % kLimbBase);
      carry = product / kLimbBase;
    }
    if (carry != 0) limbs.push_back(static_cast<uint32_t>(carry));
  };
  // A negative binary exponent becomes a power of five over a power of
  // ten: 2^-k = 5^k * 10^-k.
  int decimalShift = 0;
  for (int left = binaryExponent; left > 0; left -= 16) {
    multiply(uint32_t{1} << std::min(left, 16));
  }
  for (int left = -binaryExponent; left > 0; left -= 12) {
    uint32_t factor = 1;
    for (int i = 0; i < std::min(left, 12); ++i) factor *= 5;
    multiply(factor);
  }
  if (binaryExponent < 0) decimalShift = binaryExponent;
  std::string digits;
  for (size_t i = limbs.size(); i-- > 0;) {
    char group[10];
    std::snprintf(group, sizeof group, "%09u", static_cast<unsigned>(limbs[i]));
    digits += group;
  }
  const size_t firstDigit = digits.find_first_not_of('0');
  digits.erase(0, firstDigit);
  // The value is digits * 10^decimalShift; keep the digits down to the
  // power 10^-scale and round at the first one dropped.
  const int64_t keptCount =
      static_cast<int64_t>(digits.size()) + decimalShift + scale;
  if (keptCount < 0) return 0;
  uint64_t kept = 0;
  for (int64_t i = 0; i < keptCount; ++i) {
    const size_t at = static_cast<size_t>(i);
    kept = kept * 10 +
           (at < digits.size() ? static_cast<uint64_t>(digits[at] - '0') : 0);
  }
  if (keptCount >= static_cast<int64_t>(digits.size())) return kept;
  const char firstDropped = digits[static_cast<size_t>(keptCount)];
  const bool beyondHalf =
      digits.find_first_not_of('0', static_cast<size_t>(keptCount) + 1) !=
      std::string::npos;
  if (firstDropped > '5' ||
      (firstDropped == '5' && (beyondHalf || (kept & 1) != 0))) {
    ++kept;
  }
  return kept;
}

// A finite, positive x rounded to significantDigits.
RoundedDecimal roundToSignificant(double x, int significantDigits) {
  int binaryExponent = 0;
  const double fraction = std::frexp(x, &binaryExponent);
  // x = mantissa * 2^binaryExponent with a 53-bit integer mantissa.
  const uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  binaryExponent -= 53;
  const uint64_t lowest = powerOfTen(significantDigits - 1);
  const uint64_t highest = powerOfTen(significantDigits);
  int decimalExponent = static_cast<int>(std::floor(std::log10(x)));
  // The estimate of the first digit's power may be one off either way near
  // a power of ten; a rounding up to 10^significantDigits moves it up too.
  for (;;) {
    const int scale = significantDigits - 1 - decimalExponent;
    uint64_t digits = 0;
    if (!scaleInWideIntegers(mantissa, binaryExponent, scale, &digits)) {
      digits = scaleInDecimalDigits(mantissa, binaryExponent, scale);
    }
    if (digits >= highest) {
      ++decimalExponent;
    } else if (digits < lowest) {
      --decimalExponent;
    } else {
      return {digits, decimalExponent};
    }
  }
}

}  // namespace

std::string_view skipSpaceAndSign(std::string_view text, bool* negative) {
  size_t position = 0;
  while (position < text.size() &&
         isSpaceChar(static_cast<unsigned char>(text[position]))) {
    ++position;
  }
  *negative = false;
  if (position < text.size() &&
      (text[position] == '+' || text[position] == '-')) {
    *negative = text[position] == '-';
    ++position;
  }
  return text.substr(position);
}

int32_t leadingInteger(std::string_view text, int base) {
  bool negative = false;
  text = skipSpaceAndSign(text, &negative);
  size_t position = 0;
  if (base == 16 && isHexPrefix(text) && digitValue(text[2]) < base) {
    position = 2;
  }
  // Accumulates the magnitude in 64 bits and stops growing once it is past
  // the int32 range, so any number of digits is safe.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; position < text.size(); ++position) {
    const int digit = digitValue(text[position]);
    if (digit >= base) break;
    if (magnitude <= kLimit) magnitude = magnitude * base + digit;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<int32_t>::min()) {
    return std::numeric_limits<int32_t>::min();
  }
  if (value > std::numeric_limits<int32_t>::max()) {
    return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(value);
}

double leadingDecimal(std::string_view text) {
  bool negative = false;
  const std::string_view rest = skipSpaceAndSign(text, &negative);
  // The decimal reader takes a minus sign of its own; a second sign is no
  // number. It reads the forms strtod reads after the sign, inf and nan
  // included, and ignores the process locale; hexadecimal numbers are read
  // here, after their 0x.
  if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) return 0;
  const bool hex = isHexPrefix(rest) &&
                   (isHexDigitChar(static_cast<unsigned char>(rest[2])) ||
                    (rest[2] == '.' && rest.size() > 3 &&
                     isHexDigitChar(static_cast<unsigned char>(rest[3]))));
  bool found = false;
  const double magnitude =
      readMagnitude(hex ? rest.substr(2) : rest, hex, &found);
  if (!found) return 0;
  return negative ? -magnitude : magnitude;
}

std::string formatGeneral(double x, int significantDigits) {
  assert(significantDigits >= 1 && significantDigits <= kMaxSignificantDigits &&
         "formatGeneral keeps 1 to 17 significant digits");
  std::string text;
  if (std::signbit(x)) text += '-';
  if (std::isnan(x)) return text + "nan";
  if (std::isinf(x)) return text + "inf";
  if (x == 0) return text + "0";
  const RoundedDecimal rounded =
      roundToSignificant(std::fabs(x), significantDigits);
  char digits[kMaxSignificantDigits + 1];
  const int digitCount =
      std::snprintf(digits, sizeof digits, "%llu",
                    static_cast<unsigned long long>(rounded.digits));
  // Trailing zeros go in both notations, and the point with them.
  int significant = digitCount;
  while (significant > 1 && digits[significant - 1] == '0') --significant;
  const int exponent = rounded.decimalExponent;
  if (exponent < -4 || exponent >= significantDigits) {
    text += digits[0];
    if (significant > 1) {
      text += '.';
      text.append(digits + 1, static_cast<size_t>(significant - 1));
    }
    text += exponent < 0 ? "e-" : "e+";
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) text += '0';
    text += std::to_string(magnitude);
    return text;
  }
  if (exponent < 0) {
    text += "0.";
    text.append(static_cast<size_t>(-exponent - 1), '0');
    text.append(digits, static_cast<size_t>(significant));
    return text;
  }
  const int integerDigits = exponent + 1;
  text.append(digits,
              static_cast<size_t>(std::min(integerDigits, significant)));
  if (significant > integerDigits) {
    text += '.';
    text.append(digits + integerDigits,
                static_cast<size_t>(significant - integerDigits));
  } else {
    text.append(static_cast<size_t>(integerDigits - significant), '0');
  }
  return text;
}
