// Numbers at the start of a text, read as the C library's strtol and strtod
// read them in the C locale, without their overflow traps; and doubles
// written as its printf writes them with %g.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What strtol and strtod skip before a number: white space, then one sign.
// Returns the text after them; *negative tells whether the sign was '-'.
std::string_view skipSpaceAndSign(std::string_view text, bool* negative);

// An optional sign and digits of base (10 or 16) at the start of text, as
// strtol reads them, saturated to int32; 0 when there are none. In base 16 a
// "0x" or "0X" prefix counts only when a hex digit follows it.
int32_t leadingInteger(std::string_view text, int base = 10);

// The number at the start of text as strtod reads it (leading white space,
// one sign, decimal or hexadecimal digits, exponent, inf and nan): overflow
// gives an infinity of the sign, underflow zero, and a text that does not
// start with a number gives 0.
double leadingDecimal(std::string_view text);

// x as printf's %.<significantDigits>g writes it in the C locale, for 1 to
// 17 significant digits: rounded to that many, ties to even on the exact
// binary value, trailing zeros and a trailing point dropped, an exponent of
// at least two digits below 1e-4 and from 10^significantDigits up; "inf",
// "nan" and a minus sign for every negative value, -0 included.
std::string formatGeneral(double x, int significantDigits);
