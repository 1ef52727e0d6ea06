// The name table of a Stylesheet: open addressing over an array of entries,
// with the rules of all entries in one array of links.
#include "model/name_index.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/ascii.h"
#include "base/result_code.h"

namespace {

constexpr size_t kFirstSlotCount = 64;

}  // namespace

namespace {

// Eight bytes per step; selector texts are mostly short, so a cheap mix per
// word beats a stronger hash's setup. NotePlain also tells whether every
// byte is from 0x01 to 0x7F, as isPlainAscii does.
template <bool NotePlain>
NameHash hashBytes(std::string_view text) {
  constexpr uint64_t kLowBits = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  const char* bytes = text.data();
  size_t left = text.size();
  uint64_t hash = mixHashWord(0, left);
  // A high bit of a byte marks a byte from 0x80 up or, by the borrow trick,
  // a zero byte.
  uint64_t unplainBits = 0;
  while (left >= 8) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    hash = mixHashWord(hash, word);
    if constexpr (NotePlain) unplainBits |= word | ((word - kLowBits) & ~word);
    bytes += 8;
    left -= 8;
  }
  if (left > 0) {
    // The last bytes as the low bytes of a word, zeros above them, read
    // without a byte loop and without reading outside the text: a text of
    // eight bytes or more gives the word that ends with it, shifted down;
    // a shorter one two overlapping halves or three single bytes, whose
    // overlaps put the same bytes in the same places.
    uint64_t word = 0;
    if (text.size() >= 8) {
      std::memcpy(&word, bytes + left - 8, 8);
      word >>= 8 * (8 - left);
    } else if (left >= 4) {
      uint32_t low;
      uint32_t high;
      std::memcpy(&low, bytes, 4);
      std::memcpy(&high, bytes + left - 4, 4);
      word = uint64_t{low} | uint64_t{high} << (8 * (left - 4));
    } else {
      const auto byteAt = [&](size_t i) {
        return uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
      };
      word = byteAt(0) | byteAt(left / 2) | byteAt(left - 1);
    }
    hash = mixHashWord(hash, word);
    if constexpr (NotePlain) {
      // The bytes past the text count as 0x01, which is plain.
      const uint64_t filled = word | kLowBits << (8 * left);
      unplainBits |= filled | ((filled - kLowBits) & ~filled);
    }
  }
  return {hash ^ (hash >> 32), (unplainBits & kHighBits) == 0};
}

}  // namespace

uint64_t hashName(std::string_view text) { return hashBytes<false>(text).hash; }

NameHash hashNameNotingPlainAscii(std::string_view text) {
  return hashBytes<true>(text);
}

void NameIndex::reserve(size_t textCount) {
  entries.reserve(entries.size() + textCount);
  links.reserve(links.size() + textCount);
  if (2 * (entries.size() + textCount) > slots.size()) {
    rehash(entries.size() + textCount);
  }
}

uint32_t NameIndex::find(std::string_view text, uint64_t hash) const {
  if (slots.empty()) return kNone;
  const size_t mask = slots.size() - 1;
  const uint32_t tag = tagOf(hash);
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot probe = slots[slot];
    if (probe.entry == kNone) return kNone;
    if (probe.hashTag == tag && entries[probe.entry].hash == hash &&
        entries[probe.entry].text == text) {
      return probe.entry;
    }
  }
}

uint32_t NameIndex::add(std::string_view text, uint64_t hash) {
  return add(text, hash, ::isPlainAscii(text));
}

uint32_t NameIndex::add(std::string_view text, uint64_t hash, bool plainAscii) {
  if (2 * (entries.size() + 1) > slots.size()) rehash(entries.size() + 1);
  const size_t mask = slots.size() - 1;
  const uint32_t tag = tagOf(hash);
  size_t slot = hash & mask;
  for (; slots[slot].entry != kNone; slot = (slot + 1) & mask) {
    const Slot probe = slots[slot];
    if (probe.hashTag != tag) continue;
    const Entry& entry = entries[probe.entry];
    if (entry.hash == hash && entry.text == text) return probe.entry;
  }
  // Entry numbers must stay below kNone; no sheet that fits in memory
  // comes near.
  if (entries.size() >= kNone - 1) raiseResult(ResultUnexpected);
  const auto number = static_cast<uint32_t>(entries.size());
  entries.push_back({text, hash, kNone, kNone, kNone, plainAscii});
  entryTextBytes += text.size();
  slots[slot] = {number, tag};
  return number;
}

void NameIndex::addRule(uint32_t entry, uint32_t rule) {
  Entry& named = entries[entry];
  if (named.lastLink != kNone && links[named.lastLink].rule == rule) return;
  if (links.size() >= kNone - 1) raiseResult(ResultUnexpected);
  const auto link = static_cast<uint32_t>(links.size());
  links.push_back({rule, kNone});
  if (named.lastLink == kNone) {
    named.firstLink = link;
  } else {
    links[named.lastLink].next = link;
  }
  named.lastLink = link;
}

void NameIndex::rehash(size_t entryCount) {
  const size_t slotCount =
      std::bit_ceil(std::max(kFirstSlotCount, 2 * entryCount));
  slots.assign(slotCount, kFreeSlot);
  const size_t mask = slotCount - 1;
  for (size_t number = 0; number < entries.size(); ++number) {
    const uint64_t hash = entries[number].hash;
    size_t slot = hash & mask;
    while (slots[slot].entry != kNone) slot = (slot + 1) & mask;
    slots[slot] = {static_cast<uint32_t>(number), tagOf(hash)};
  }
}
