// ASCII character classes and case folding in the C locale: bytes from 0x80
// up belong to no class, and case changes touch A-Z and a-z only, so nothing
// depends on the user's locale. The folding works on 8-bit text and on
// UTF-16 units alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr bool isSpaceChar(unsigned char c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D);
}
constexpr bool isControlChar(unsigned char c) { return c < 0x20 || c == 0x7F; }
constexpr bool isDigitChar(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool isAlphaChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool isAlnumChar(unsigned char c) {
  return isDigitChar(c) || isAlphaChar(c);
}
constexpr bool isHexDigitChar(unsigned char c) {
  return isDigitChar(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

template <typename Char>
constexpr Char toLowerAscii(Char c) {
  return (c >= Char{'A'} && c <= Char{'Z'})
             ? static_cast<Char>(c - Char{'A'} + Char{'a'})
             : c;
}
constexpr char toLowerChar(char c) { return toLowerAscii(c); }

namespace ascii_detail {
template <typename Char>
constexpr bool startsWithFolded(std::basic_string_view<Char> text,
                                std::basic_string_view<Char> lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (size_t i = 0; i < lowerPrefix.size(); ++i) {
    if (toLowerAscii(text[i]) != lowerPrefix[i]) return false;
  }
  return true;
}
}  // namespace ascii_detail

// True when text, with A-Z lowered, starts with lowerPrefix.
constexpr bool startsWithIgnoringCase(std::string_view text,
                                      std::string_view lowerPrefix) {
  return ascii_detail::startsWithFolded(text, lowerPrefix);
}
// True when text, with A-Z lowered, equals lowerText.
constexpr bool equalsIgnoringCase(std::string_view text,
                                  std::string_view lowerText) {
  return text.size() == lowerText.size() &&
         ascii_detail::startsWithFolded(text, lowerText);
}
constexpr bool equalsIgnoringCase(std::u16string_view text,
                                  std::u16string_view lowerText) {
  return text.size() == lowerText.size() &&
         ascii_detail::startsWithFolded(text, lowerText);
}

// Lowers A-Z of text in place.
inline void toLower(std::string& text) {
  for (char& c : text) c = toLowerChar(c);
}

// A lowered copy of a short text in a buffer of its own, for keyword lookups
// that must not allocate. A text longer than kCapacity is no keyword: its
// view is empty and fits() is false.
template <size_t kCapacity>
class LoweredText {
 public:
  explicit LoweredText(std::string_view text) {
    if (text.size() > kCapacity) return;
    for (size_t i = 0; i < text.size(); ++i) letters[i] = toLowerChar(text[i]);
    size = text.size();
    fitted = true;
  }
  LoweredText(const LoweredText&) = delete;
  LoweredText& operator=(const LoweredText&) = delete;

  bool fits() const { return fitted; }
  std::string_view view() const { return std::string_view(letters, size); }

 private:
  char letters[kCapacity];
  size_t size = 0;
  bool fitted = false;
};
