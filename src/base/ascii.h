// ASCII character classes and case folding in the C locale: bytes from 0x80
// up belong to no class, and case changes touch A-Z and a-z only, so nothing
// depends on the user's locale. The folding works on 8-bit text and on
// UTF-16 units alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/text_characters.h"

constexpr bool isSpaceChar(unsigned char c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D);
}
// White space as CSS itself counts it (no vertical tab), for the tools that
// read a sheet as a browser does.
constexpr bool isCssSpaceChar(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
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

// True when every byte of text is from 0x01 to 0x7F: text that every code
// page maps to the same values and that no NUL cuts. Eight bytes per step,
// never reading past the end of text.
inline bool isPlainAscii(std::string_view text) {
  constexpr uint64_t kLowBits = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  const char* bytes = text.data();
  size_t left = text.size();
  for (; left >= 8; bytes += 8, left -= 8) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    // A high bit set marks a byte from 0x80 up; without one, the borrow
    // trick marks exactly the zero bytes.
    if (((word | ((word - kLowBits) & ~word)) & kHighBits) != 0) return false;
  }
  for (; left > 0; ++bytes, --left) {
    const auto c = static_cast<unsigned char>(*bytes);
    if (c == 0 || c >= 0x80) return false;
  }
  return true;
}

// The eight bytes of word with A-Z lowered, all at once: a byte is a
// capital when its low seven bits reach 'A' but not past 'Z' and its high
// bit is clear, and lowering sets its 0x20 bit. No sum carries into the
// next byte, as each stays below 0x100.
constexpr uint64_t lowerAsciiCapitals(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  const uint64_t low = word & ~kHighBits;
  const uint64_t fromA = low + kOnes * (0x80 - 'A');
  const uint64_t pastZ = low + kOnes * (0x80 - 'Z' - 1);
  const uint64_t capitals = fromA & ~pastZ & ~word & kHighBits;
  return word | (capitals >> 2);
}

// Lowers A-Z of text in place, eight bytes at a time, never the second
// byte of a two-byte character: from the first eight that hold a byte from
// 0x80 up, a code page with lead bytes is walked by character.
inline void toLower(std::string& text) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  char* bytes = text.data();
  size_t left = text.size();
  for (; left >= 8; bytes += 8, left -= 8) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    if ((word & kHighBits) != 0 && codePageHasLeadBytes()) break;
    word = lowerAsciiCapitals(word);
    std::memcpy(bytes, &word, 8);
  }
  for (size_t at = static_cast<size_t>(bytes - text.data());
       at < text.size();) {
    const size_t characterBytes = characterBytesAt(text, at);
    if (characterBytes == 1) text[at] = toLowerChar(text[at]);
    at += characterBytes;
  }
}

// A lowered copy of a short text in a buffer of its own, for keyword lookups
// that must not allocate. A text longer than kCapacity is no keyword: its
// view is empty and fits() is false.
template <size_t kCapacity>
class LoweredText {
 public:
  explicit LoweredText(std::string_view text) {
    if (text.size() > kCapacity) return;
    if (!codePageHasLeadBytes()) {
      for (size_t i = 0; i < text.size(); ++i) {
        letters[i] = toLowerChar(text[i]);
      }
    } else {
      // A two-byte character is copied as it is.
      for (size_t i = 0; i < text.size();) {
        const size_t characterBytes = characterBytesAt(text, i);
        letters[i] = characterBytes == 1 ? toLowerChar(text[i]) : text[i];
        if (characterBytes == 2) letters[i + 1] = text[i + 1];
        i += characterBytes;
      }
    }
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
