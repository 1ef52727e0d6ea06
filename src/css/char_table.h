// Byte class tables for the reader's hot loops: one lookup per byte instead
// of a chain of comparisons.
#pragma once

#include <array>
#include <cstdint>

using CharTable = std::array<bool, 256>;

// A table that holds true for every byte that member accepts.
template <typename Predicate>
constexpr CharTable makeCharTable(Predicate member) {
  CharTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    table[byte] = member(static_cast<unsigned char>(byte));
  }
  return table;
}

// Compile-time twin of isAlnumChar for building tables.
constexpr bool isAlnumByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

inline bool inTable(const CharTable& table, char c) {
  return table[static_cast<unsigned char>(c)];
}
