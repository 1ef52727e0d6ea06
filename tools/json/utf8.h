// UTF-16 units and UTF-8 bytes, for the harness's JSON and pages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline bool isHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool isLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}
// The code point of a high and a low surrogate.
inline char32_t combineSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Appends code in UTF-8. Surrogates are written as three-byte forms, as
// they stand; callers that must not write them replace them first.
inline void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// One UTF-8 sequence read from a text.
struct Utf8Sequence {
  // U+FFFD for bytes that are no sequence.
  char32_t code = 0xFFFD;
  // The bytes read, at least 1: the whole sequence; for bytes that are none,
  // the lead byte and the continuation bytes that followed it.
  size_t length = 1;
  bool valid = false;
};

// Reads the sequence at text[at], which must lie inside text. A byte that
// leads no sequence, a sequence cut short (by a byte that continues none or
// by the end of text), an overlong form and a code point past U+10FFFF are
// no sequence. Surrogates read as they stand, as appendUtf8 writes them; a
// caller that refuses them tests the code.
inline Utf8Sequence decodeUtf8(std::string_view text, size_t at) {
  Utf8Sequence read;
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1, true};
  size_t extra = 0;
  char32_t code = 0;
  char32_t lowest = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, code = lead & 0x1F, lowest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, code = lead & 0x0F, lowest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, code = lead & 0x07, lowest = 0x10000;
  } else {
    return read;
  }
  for (size_t offset = 1; offset <= extra; ++offset) {
    if (text.size() - at <= offset) return read;
    const auto next = static_cast<unsigned char>(text[at + offset]);
    if ((next & 0xC0) != 0x80) return read;
    code = (code << 6) | (next & 0x3F);
    read.length = offset + 1;
  }
  if (code < lowest || code > 0x10FFFF) return read;
  return {code, extra + 1, true};
}
