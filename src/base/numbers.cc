// The strtol- and strtod-like number readers.
#include "base/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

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

// Whether an out-of-range number text overflowed (rather than underflowed):
// the decimal position of its first significant digit plus its exponent.
bool overflows(std::string_view numberText, bool hex) {
  const size_t mark = numberText.find_first_of(hex ? "pP" : "eE");
  const std::string_view mantissa = numberText.substr(0, mark);
  int64_t position = 0;
  bool seenPoint = false;
  bool seenSignificant = false;
  for (const char c : mantissa) {
    if (c == '.') {
      seenPoint = true;
    } else if (!seenSignificant && c != '0') {
      seenSignificant = true;
      if (seenPoint) break;
      position = 1;
    } else if (seenSignificant && !seenPoint) {
      ++position;
    } else if (!seenSignificant && seenPoint) {
      --position;
    }
  }
  if (mark != std::string_view::npos) {
    position += leadingInteger(numberText.substr(mark + 1));
  }
  return position > 0;
}

// The unsigned number at the start of text; *found tells whether there was
// one.
double readMagnitude(std::string_view text, bool hex, bool* found) {
  double value = 0;
  const auto format = hex ? std::chars_format::hex : std::chars_format::general;
  const char* first = text.data();
  const std::from_chars_result result =
      std::from_chars(first, first + text.size(), value, format);
  *found = result.ec != std::errc::invalid_argument;
  if (!*found) return 0;
  if (result.ec == std::errc::result_out_of_range) {
    const std::string_view read(first, static_cast<size_t>(result.ptr - first));
    return overflows(read, hex) ? std::numeric_limits<double>::infinity() : 0;
  }
  return value;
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
  // from_chars takes a minus sign of its own; a second sign is no number.
  if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) return 0;
  // from_chars reads the forms strtod reads after the sign, inf and nan
  // included, and ignores the process locale; only the 0x prefix of a
  // hexadecimal number is left to us.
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
