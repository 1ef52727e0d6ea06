// What the active ANSI code page makes of 8-bit text: which bytes open a
// two-byte character, and whether multi-byte characters follow the rules of
// UTF-8. Every reader of 8-bit text steps by character through these
// questions; the load hook fills the table once, and again when the code
// page changes while no job runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace text_characters {

struct CodePageCharacters {
  // True for each byte that opens a two-byte character.
  bool leadBytes[256];
  // True when any byte does: the readers' ASCII-only fast paths ask it once.
  bool hasLeadBytes;
  // True in UTF-8, whose sequences never hold an ASCII byte but must not be
  // cut apart.
  bool utf8;
};

// A single-byte code page until the load hook says otherwise.
extern constinit CodePageCharacters activeCharacters;

}  // namespace text_characters

// Replaces the table: leadBytes as the platform tells them, utf8 for code
// page 65001.
void setCodePageCharacters(const bool (&leadBytes)[256], bool utf8);

inline bool isLeadByte(unsigned char c) {
  return text_characters::activeCharacters.leadBytes[c];
}
inline bool codePageHasLeadBytes() {
  return text_characters::activeCharacters.hasLeadBytes;
}
inline bool isUtf8CodePage() { return text_characters::activeCharacters.utf8; }

// The bytes of the character that starts at text[at] (at < text.size()): 2
// for a lead byte with a byte after it that is not NUL, else 1. A lead byte
// at the end, or before a NUL, is a character of its own.
inline size_t characterBytesAt(std::string_view text, size_t at) {
  return isLeadByte(static_cast<unsigned char>(text[at])) &&
                 at + 1 < text.size() && text[at + 1] != '\0'
             ? 2
             : 1;
}

// The longest start of text that is at most limitBytes long and ends on a
// character boundary: after a whole two-byte character, and in UTF-8 not
// inside a sequence. In a single-byte code page it is limitBytes (or the
// whole text when shorter). Bytes that form no valid sequence count as
// characters of one byte each, so the cut never backs off by more than one
// character.
size_t characterCutBytes(std::string_view text, size_t limitBytes);

// The bytes of text that end after its last whole character: a lead byte at
// the end, or in UTF-8 a sequence that the end cuts short, is left out, so
// that a field of fixed size that was cut apart yields no half character.
// In a single-byte code page it is the whole text.
size_t wholeCharacterBytes(std::string_view text);

// The same for UTF-16: never between the two units of a surrogate pair.
size_t wideCutUnits(std::u16string_view text, size_t limitUnits);
