// What the active ANSI code page makes of 8-bit text: which bytes open a
// two-byte character, and whether multi-byte characters follow the rules of
// UTF-8. Every reader of 8-bit text steps by character through these
// questions; the load hook fills the table once, and again when the code
// page changes while no job runs.
#pragma once

#include <algorithm>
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

// An ASCII byte never opens a character, so ASCII text never asks the table.
inline bool isLeadByte(unsigned char c) {
  return c >= 0x80 && text_characters::activeCharacters.leadBytes[c];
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

// Whether the byte at text[at] is the second byte of a two-byte character,
// given that a character starts at from (from <= at < text.size()). Only
// the lead bytes right before at are looked at: a byte that opens no
// character always ends one, so the characters after it pair off the lead
// bytes that follow it. Always false in a code page without lead bytes.
inline bool isSecondByteAt(std::string_view text, size_t from, size_t at) {
  if (!codePageHasLeadBytes() || text[at] == '\0') return false;
  size_t leads = 0;
  while (at - leads > from &&
         isLeadByte(static_cast<unsigned char>(text[at - leads - 1]))) {
    ++leads;
  }
  return leads % 2 == 1;
}

// find(position) resumed after every stop it gives that is the second byte
// of a character, so that the stop it gives starts a character: only a stop
// with a lead byte before it sends the scan to ask the table, and in a code
// page without lead bytes it is find(position). position must start a
// character; find gives a position from its argument up to text.size().
template <typename Find>
size_t wholeCharacterEnd(std::string_view text, size_t position, Find find) {
  // One call of find, so that it inlines into the caller's loop as it would
  // without this wrapper.
  for (size_t from = position;;) {
    const size_t end = find(from);
    if (!codePageHasLeadBytes() || end == text.size() || end == position ||
        !isSecondByteAt(text, position, end)) [[likely]] {
      return end;
    }
    from = end + 1;
  }
}

// The first character from position on that is c (an ASCII byte), never the
// second byte of a two-byte character; text.size() when there is none.
inline size_t findCharacter(std::string_view text, char c,
                            size_t position = 0) {
  // Without lead bytes every stop starts a character: the plain search,
  // which inlines where the loop around it would not.
  if (!codePageHasLeadBytes()) [[likely]] {
    return std::min(text.find(c, position), text.size());
  }
  return wholeCharacterEnd(text, position, [&](size_t from) {
    return std::min(text.find(c, from), text.size());
  });
}

// The same for the first character that is one of characters (ASCII bytes).
inline size_t findCharacterOf(std::string_view text,
                              std::string_view characters,
                              size_t position = 0) {
  if (!codePageHasLeadBytes()) [[likely]] {
    return std::min(text.find_first_of(characters, position), text.size());
  }
  return wholeCharacterEnd(text, position, [&](size_t from) {
    return std::min(text.find_first_of(characters, from), text.size());
  });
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
