// A set of property keywords held as bits, so that asking whether a name
// has any property of a group is one test of a few words, not a lookup per
// member.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "keywords/keyword_types.h"

class PropertySet {
 public:
  constexpr PropertySet() = default;
  // The set of properties; every one must be a property keyword.
  constexpr explicit PropertySet(std::span<const PropertyId> properties) {
    for (const PropertyId property : properties) insert(property);
  }

  // Ids outside the keyword table are never members and are not added.
  constexpr void insert(PropertyId property) {
    if (!isKeyword(property)) return;
    const auto bit = static_cast<size_t>(property);
    words[bit / 64] |= uint64_t{1} << (bit % 64);
  }
  constexpr bool contains(PropertyId property) const {
    if (!isKeyword(property)) return false;
    const auto bit = static_cast<size_t>(property);
    return (words[bit / 64] >> (bit % 64) & 1) != 0;
  }
  constexpr void erase(PropertyId property) {
    if (!isKeyword(property)) return;
    const auto bit = static_cast<size_t>(property);
    words[bit / 64] &= ~(uint64_t{1} << (bit % 64));
  }
  // Calls visit(property) for each member in ascending order.
  template <typename Visit>
  constexpr void forEach(Visit visit) const {
    for (size_t word = 0; word < kWordCount; ++word) {
      for (uint64_t bits = words[word]; bits != 0; bits &= bits - 1) {
        visit(static_cast<PropertyId>(word * 64 + std::countr_zero(bits)));
      }
    }
  }
  constexpr bool isEmpty() const {
    uint64_t any = 0;
    for (const uint64_t bits : words) any |= bits;
    return any == 0;
  }
  // Whether the two sets share a member.
  constexpr bool intersects(const PropertySet& other) const {
    uint64_t shared = 0;
    for (size_t word = 0; word < kWordCount; ++word) {
      shared |= words[word] & other.words[word];
    }
    return shared != 0;
  }
  constexpr void clear() { words = {}; }

 private:
  static constexpr size_t kWordCount = (kPropertyCount + 63) / 64;
  static constexpr bool isKeyword(PropertyId property) {
    return property >= 0 && property < kPropertyCount;
  }

  std::array<uint64_t, kWordCount> words{};
};
