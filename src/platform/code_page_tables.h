// Reading the code page tables of code_page_data.h: the one interpretation
// of their layout, which the Linux layer converts with and the Windows
// build's tests hold against the system's converter.
#pragma once

#include <cstdint>

#include "platform/code_page_data.h"

namespace platform::code_page_data {

// Codes below this are one byte; from it up, a lead byte and a second byte
// as (lead << 8) | second.
inline constexpr uint16_t kFirstTwoByteCode = 0x100;

// The table of a code page, or null when there is none.
const CodePageTable* codePageTableOf(unsigned codePage);

inline bool isLeadByte(const CodePageTable& table, unsigned char byte) {
  return (table.leadBytes[byte >> 6] >> (byte & 63)) & 1;
}

// True for a byte that a strict conversion refuses alone.
inline bool isInvalidByte(const CodePageTable& table, unsigned char byte) {
  return (table.invalidBytes[byte >> 6] >> (byte & 63)) & 1;
}

inline bool isDoubleByte(const CodePageTable& table) {
  return table.rows != nullptr;
}

// The unit of a lead byte and the byte after it (not NUL), or kInvalidPair.
inline char16_t pairUnitOf(const CodePageTable& table, unsigned char lead,
                           unsigned char trail) {
  const TrailRow& row = table.rows[lead];
  if (trail < row.firstTrail || trail > row.lastTrail) return kInvalidPair;
  return table.pairs[row.firstPair + (trail - row.firstTrail)];
}

// The byte of a unit in a single-byte code page, best-fit letters included,
// or kDefaultChar.
char singleByteOf(const CodePageTable& table, char16_t unit);

// Fills codes with the bytes of every unit in a double-byte code page: a
// code as above, or 0 for the default character (U+0000 is byte 0 itself).
// The first valid byte, then the first valid pair, that reads as a unit
// gives its code; the table's exceptions say where the converter answers
// otherwise (best-fit mappings, units it writes as the default character).
void deriveWideCodes(const CodePageTable& table, uint16_t (&codes)[0x10000]);

}  // namespace platform::code_page_data
