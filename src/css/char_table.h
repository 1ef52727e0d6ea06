// Byte class tables for the reader's hot loops: one lookup per byte instead
// of a chain of comparisons.
#pragma once

#include <array>
#include <cstdint>

#include "base/ascii.h"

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

inline bool inTable(const CharTable& table, char c) {
  return table[static_cast<unsigned char>(c)];
}
