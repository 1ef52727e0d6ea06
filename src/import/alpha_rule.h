// Opacity and alpha texts to the byte the host stores.
#pragma once

#include <cstdint>
#include <string_view>

// The number at the start of text as the C library's strtod reads it in the
// C locale (leading white space, sign, decimal or hexadecimal digits,
// exponent, inf and nan); 0 when text does not start with a number.
double leadingDecimal(std::string_view text);

// leadingDecimal of text clamped to 0..1 and scaled to 0..255, halves away
// from zero; nan gives 0.
uint8_t alphaByte(std::string_view text);
