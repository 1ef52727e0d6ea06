// Opacity and alpha texts to the byte the host stores.
#include "import/alpha_rule.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "values/length.h"
#include "values/text.h"

namespace {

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

double readMagnitude(std::string_view text, bool hex) {
  double value = 0;
  const auto format = hex ? std::chars_format::hex : std::chars_format::general;
  const char* first = text.data();
  const std::from_chars_result result =
      std::from_chars(first, first + text.size(), value, format);
  if (result.ec == std::errc::invalid_argument) return 0;
  if (result.ec == std::errc::result_out_of_range) {
    const std::string_view read(first, static_cast<size_t>(result.ptr - first));
    return overflows(read, hex) ? std::numeric_limits<double>::infinity() : 0;
  }
  return value;
}

}  // namespace

double leadingDecimal(std::string_view text) {
  bool negative = false;
  const std::string_view rest = skipSpaceAndSign(text, &negative);
  // from_chars takes a minus sign of its own; a second sign is no number.
  if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) return 0;
  // from_chars reads the forms strtod reads after the sign, inf and nan
  // included, and ignores the process locale; only the 0x prefix of a
  // hexadecimal number is left to us.
  double magnitude = 0;
  const bool hexPrefix =
      rest.size() > 2 && rest[0] == '0' && toLowerChar(rest[1]) == 'x' &&
      (isHexDigitChar(static_cast<unsigned char>(rest[2])) ||
       (rest[2] == '.' && rest.size() > 3 &&
        isHexDigitChar(static_cast<unsigned char>(rest[3]))));
  if (hexPrefix) {
    magnitude = readMagnitude(rest.substr(2), true);
  } else {
    magnitude = readMagnitude(rest, false);
  }
  return negative ? -magnitude : magnitude;
}

uint8_t alphaByte(std::string_view text) {
  const double alpha = leadingDecimal(text);
  if (std::isnan(alpha)) return 0;
  return static_cast<uint8_t>(
      roundHalfAway(std::fmin(std::fmax(alpha, 0.0), 1.0) * 255));
}
