// Colours: CSS colour texts to and from 0x00BBGGRR values, and the one table
// of colour keywords.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The colour of text, or -1 when it is no colour. alpha is emptied and then
// receives the fourth component of an rgba( form unchanged.
int32_t parseColor(std::string_view text, std::string& alpha);

// The "#rrggbb" text of a lower-case keyword (147 named and 26 system
// colours), or empty when key is no colour keyword. Exact match.
std::string_view findColorKeyword(std::string_view key);

// "#" and two lower-case hex digits per byte of the system colour index.
std::string systemColorText(int colorIndex);
// "#" and two lower-case hex digits per byte, red first; bits 24-31 ignored.
std::string colorText(uint32_t color);

// Six upper-case hex digits, red first, without "#"; bits 24-31 ignored.
std::string formatColorHex(uint32_t color);

// Removes the blanks inside rgb( and rgba( groups, in place.
void compactColorFunctions(std::string& text);

// Builds the keyword table (system colours of this moment); the load hook
// calls it once. Lookups build it on first use if the hook has not run.
void buildColorTable();
