// The value tests of the reader's per-property validation.
#pragma once

#include <string_view>

#include "keywords/keyword_types.h"

// A number part (one optional '-', then digits and dots, possibly none)
// followed by a unit: cm, em, in, mm, pc, pt, px or '%'. Units are matched
// in lower case only; bytes after the unit's two characters are not looked
// at, and a bare number is no length.
bool isLength(std::string_view text);
// One optional '-' and then one or more digits.
bool isInteger(std::string_view text);
// One optional '-', any spaces, then digits and at most one '.'.
bool isNumber(std::string_view text);
// One or more digits and nothing else.
bool isDigits(std::string_view text);
// rgb( or rgba( followed only by digits, ',', ' ', '.', '%' and ')'; a
// colour keyword in any letter case; or '#' and three or six hex digits.
// Trailing spaces are ignored. The rgb test is case-sensitive.
bool isColor(std::string_view text);

// The keyword classes that validation and the shorthands share.
// none, hidden, dotted, dashed, solid, double, groove, ridge, inset, outset.
bool isBorderStyleKeyword(ValueId id);
// 2, 4 or 6 pixels for thin, medium or thick; 0 for any other keyword.
int borderWidthPixels(ValueId id);
// bold, bolder, lighter, light and 100 to 900; normal is not among them.
bool isFontWeightKeyword(ValueId id);
// The list marker types, disc to georgian; none is not among them.
bool isListStyleTypeKeyword(ValueId id);

// True when value, in any letter case, is acceptable for property: keywords
// and units are matched with A-Z lowered. Properties this system cannot
// use, shorthands included, accept nothing.
bool isValidValue(PropertyId property, std::string_view value);
