// Lengths and numbers: CSS lengths to twips (1/1440 inch) and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum LengthUnit : int32_t {
  UnitNone = 0,
  UnitPt = 1,
  UnitPx = 2,
  UnitEm = 3,
  UnitCm = 4,
  UnitMm = 5,
  UnitPc = 6,
  UnitIn = 7,
  UnitPercent = 8,
  UnitSizeKeyword = 9,
};

struct LengthValue {
  double number = 0;
  LengthUnit unit = UnitNone;
  // The text as given when it is a font-size keyword: a view of the text
  // parsed, valid as long as that text.
  std::string_view keyword;
};

// True for pt, px, cm, mm, pc and in.
bool isAbsoluteUnit(LengthUnit unit);

LengthValue parseLength(std::string_view text);
// Twips of a number in unit, cut toward zero and saturated to int32; 0 for
// em, percent and UnitNone. UnitSizeKeyword takes a fontSizeStep.
int32_t toTwips(double number, LengthUnit unit);
// -3 (xx-small) to 3 (xx-large); 0 for anything else.
int fontSizeStep(std::string_view text);
double twipsToUnits(int32_t twips, int unitsPerInch);
// Halves away from zero, saturated to int32.
int32_t roundHalfAway(double x);
// printf %g with precision 6 in the C locale.
std::string formatNumber(double x);
std::string formatInt(int32_t n);

// Saturating conversions for record fields and payloads.
int16_t saturateToInt16(int64_t value);
uint16_t saturateToUint16(int64_t value);
int32_t saturateToInt32(double value);
