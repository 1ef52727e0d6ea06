// Small text helpers with C-locale character classes: bytes from 0x80 up
// belong to no class and case changes touch A-Z and a-z only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline bool isSpaceChar(unsigned char c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D);
}
inline bool isControlChar(unsigned char c) { return c < 0x20 || c == 0x7F; }
inline bool isDigitChar(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool isAlphaChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool isAlnumChar(unsigned char c) {
  return isDigitChar(c) || isAlphaChar(c);
}
inline bool isHexDigitChar(unsigned char c) {
  return isDigitChar(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
inline char toLowerChar(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

void toLower(std::string& text);
void trimLeft(std::string& text);
void trimRight(std::string& text);
std::string_view trimRightView(std::string_view text);
// What strtol and strtod skip before a number: white space, then one sign.
// Returns the text after them; *negative tells whether the sign was '-'.
std::string_view skipSpaceAndSign(std::string_view text, bool* negative);
// Maximal runs of characters not in separators, in text order.
std::vector<std::string_view> splitAny(std::string_view text,
                                       std::string_view separators);
