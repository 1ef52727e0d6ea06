// CSS lengths to twips and back, number formatting, saturating conversions.
#include "values/length.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/ascii.h"
#include "base/numbers.h"

namespace {

// Absolute font-size keywords; a keyword's step is its position minus 3.
constexpr std::string_view kFontSizeKeywords[] = {
    "xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large",
};
constexpr int kMediumPosition = 3;

struct UnitText {
  std::string_view text;
  LengthUnit unit;
};

constexpr UnitText kUnitTexts[] = {
    {"pt", UnitPt}, {"px", UnitPx}, {"em", UnitEm}, {"cm", UnitCm},
    {"mm", UnitMm}, {"pc", UnitPc}, {"in", UnitIn}, {"%", UnitPercent},
};

// Position of text among the font-size keywords, ignoring case; -1 if none.
int fontSizeKeywordPosition(std::string_view text) {
  for (int position = 0;
       position < static_cast<int>(std::size(kFontSizeKeywords)); ++position) {
    if (equalsIgnoringCase(text, kFontSizeKeywords[position])) return position;
  }
  return -1;
}

LengthUnit unitOf(std::string_view unitText) {
  for (const UnitText& entry : kUnitTexts) {
    if (equalsIgnoringCase(unitText, entry.text)) return entry.unit;
  }
  return UnitNone;
}

bool isNumberChar(char c) {
  return isDigitChar(static_cast<unsigned char>(c)) || c == '.';
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3, 1e4,  1e5,
                                        1e6,  1e7,  1e8,  1e9, 1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15};
constexpr size_t kMaxExactDigits = 15;

// A run of digits with at most one dot, perhaps after a "-", of at most 15
// digits: the forms lengths are written in. Such a number is its digits as
// an integer, exact in a double, divided by an exact power of ten, and one
// correctly rounded division gives what the general reader gives. False
// for any other run, which the general reader takes.
bool readShortDecimal(std::string_view run, double* value) {
  const bool negative = !run.empty() && run[0] == '-';
  if (negative) run.remove_prefix(1);
  uint64_t digits = 0;
  size_t digitCount = 0;
  size_t fractionDigits = 0;
  bool seenDot = false;
  for (const char c : run) {
    if (c == '.') {
      if (seenDot) return false;
      seenDot = true;
      continue;
    }
    if (++digitCount > kMaxExactDigits) return false;
    digits = digits * 10 + static_cast<uint64_t>(c - '0');
    if (seenDot) ++fractionDigits;
  }
  if (digitCount == 0) return false;
  const double magnitude =
      static_cast<double>(digits) / kExactPowersOfTen[fractionDigits];
  *value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

bool isAbsoluteUnit(LengthUnit unit) {
  switch (unit) {
    case UnitPt:
    case UnitPx:
    case UnitCm:
    case UnitMm:
    case UnitPc:
    case UnitIn:
      return true;
    default:
      return false;
  }
}

LengthValue parseLength(std::string_view text) {
  LengthValue length;
  // Most properties a record looks at are absent.
  if (text.empty()) return length;
  size_t start = 0;
  while (start < text.size() && !isNumberChar(text[start])) ++start;
  if (start == text.size()) {
    if (fontSizeKeywordPosition(text) >= 0) {
      length.unit = UnitSizeKeyword;
      length.keyword = text;
    }
    return length;
  }

  size_t end = start;
  while (end < text.size() && isNumberChar(text[end])) ++end;
  size_t numberStart =
      (start > 0 && text[start - 1] == '-') ? start - 1 : start;
  // A run of digits and dots, perhaps after a "-", read as atof reads it:
  // the longest valid prefix counts.
  const std::string_view run = text.substr(numberStart, end - numberStart);
  if (!readShortDecimal(run, &length.number)) {
    length.number = leadingDecimal(run);
  }
  length.unit = unitOf(text.substr(end));
  return length;
}

int32_t toTwips(double number, LengthUnit unit) {
  switch (unit) {
    case UnitPt:
      return saturateToInt32(number * 20);
    case UnitPx:
      return saturateToInt32(number * 1440 / 96);
    case UnitCm:
      return saturateToInt32(number * 144000 / 254);
    case UnitMm:
      return saturateToInt32(number * 14400 / 254);
    case UnitPc:
      return saturateToInt32(number * 240);
    case UnitIn:
      return saturateToInt32(number * 365760 / 254);
    case UnitSizeKeyword:
      // The host stores font sizes negated.
      return saturateToInt32(std::pow(1.2, number) * -220);
    default:
      return 0;
  }
}

int fontSizeStep(std::string_view text) {
  int position = fontSizeKeywordPosition(text);
  return position < 0 ? 0 : position - kMediumPosition;
}

double twipsToUnits(int32_t twips, int unitsPerInch) {
  return static_cast<double>(twips) * unitsPerInch / 1440.0;
}

int32_t roundHalfAway(double x) {
  return saturateToInt32(x > 0 ? x + 0.5 : x - 0.5);
}

// Never consults the process locale for the decimal point.
std::string formatNumber(double x) { return formatGeneral(x, 6); }

std::string formatInt(int32_t n) {
  char digits[16];
  std::to_chars_result result =
      std::to_chars(digits, digits + sizeof digits, n);
  return std::string(digits, result.ptr);
}

int16_t saturateToInt16(int64_t value) {
  if (value < std::numeric_limits<int16_t>::min()) {
    return std::numeric_limits<int16_t>::min();
  }
  if (value > std::numeric_limits<int16_t>::max()) {
    return std::numeric_limits<int16_t>::max();
  }
  return static_cast<int16_t>(value);
}

uint16_t saturateToUint16(int64_t value) {
  if (value < 0) return 0;
  if (value > std::numeric_limits<uint16_t>::max()) {
    return std::numeric_limits<uint16_t>::max();
  }
  return static_cast<uint16_t>(value);
}

int32_t saturateToInt32(double value) {
  if (std::isnan(value)) return 0;
  // Compared before the cast: converting an out-of-range double is undefined.
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(value);
}
