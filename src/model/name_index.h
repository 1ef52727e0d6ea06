// The lookup table of a Stylesheet: for each distinct name, the rules whose
// selectors carry it and the name's cached merge.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

// A hash of text's bytes, the same for equal texts within one process.
uint64_t hashName(std::string_view text);
// hashName(text), and whether text is plain ASCII as isPlainAscii tells,
// found in the same pass over its bytes.
struct NameHash {
  uint64_t hash;
  bool plainAscii;
};
NameHash hashNameNotingPlainAscii(std::string_view text);

// One step of hashName: mixes eight bytes of a text into hash. Other
// hashes of names use it too, so that all are made alike.
inline uint64_t mixHashWord(uint64_t hash, uint64_t word) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15;
  hash = (hash ^ word) * kMultiplier;
  return hash ^ (hash >> 29);
}

// Keeps no copies: every text it is given must stay alive and unchanged as
// long as the index is used. Entries are numbered from 0 in the order they
// are added.
class NameIndex {
 public:
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

  // Makes room for textCount more entries and rules, so that adding them
  // does not grow the table step by step.
  void reserve(size_t textCount);
  // The entry of text, or kNone. hash is hashName(text).
  uint32_t find(std::string_view text, uint64_t hash) const;
  // The entry of text, added without rules or style when missing.
  uint32_t add(std::string_view text, uint64_t hash);
  // The same for a caller that knows whether text is plain ASCII
  // (isPlainAscii of text).
  uint32_t add(std::string_view text, uint64_t hash, bool plainAscii);
  // Starts loading the slot where a lookup of hash begins, for a caller
  // that knows its next names ahead: in a large table every lookup would
  // otherwise wait for memory. Changes nothing.
  void prefetch(uint64_t hash) const {
    if (!slots.empty()) __builtin_prefetch(&slots[hash & (slots.size() - 1)]);
  }
  // Starts loading the entry, for a caller that knows its next entries
  // ahead. Changes nothing.
  void prefetchEntry(uint32_t entry) const {
    if (entry < entries.size()) __builtin_prefetch(&entries[entry]);
  }
  // Appends rule to the entry's rules unless it is the last of them
  // already, so a group that repeats a text lists its rule once. Rules are
  // added in ascending order.
  void addRule(uint32_t entry, uint32_t rule);
  // Calls visit(rule) for each rule of the entry, in the order added.
  template <typename Visit>
  void forEachRule(uint32_t entry, Visit visit) const {
    for (uint32_t link = entries[entry].firstLink; link != kNone;
         link = links[link].next) {
      visit(links[link].rule);
    }
  }
  size_t size() const { return entries.size(); }
  // The bytes of all entries' texts together.
  uint64_t textBytes() const { return entryTextBytes; }
  // The text the entry was added with.
  std::string_view text(uint32_t entry) const { return entries[entry].text; }
  // Whether that text is plain ASCII, as isPlainAscii tells.
  bool isPlainAscii(uint32_t entry) const { return entries[entry].plainAscii; }
  // The number the owner gave the entry's cached style, or kNone.
  uint32_t style(uint32_t entry) const { return entries[entry].style; }
  void setStyle(uint32_t entry, uint32_t style) {
    entries[entry].style = style;
  }

 private:
  struct Entry {
    std::string_view text;
    uint64_t hash;
    uint32_t firstLink;
    uint32_t lastLink;
    uint32_t style;
    bool plainAscii;
  };
  // One rule of an entry and the next link of the same entry. All entries'
  // chains share this one array, so an entry costs no list of its own.
  struct Link {
    uint32_t rule;
    uint32_t next;
  };

  // Rebuilds the slots with room for entryCount entries.
  void rehash(size_t entryCount);

  std::vector<Entry> entries;
  std::vector<Link> links;
  // Open addressing over entries. A slot holds an entry number and the high
  // half of its hash, so that a probe passes other names without reading
  // their entries, which lie all over memory in a large sheet; kFreeSlot
  // marks a free slot. At most half the slots are in use, so probes stay
  // short.
  struct Slot {
    uint32_t entry;
    uint32_t hashTag;
  };
  static constexpr Slot kFreeSlot{kNone, 0};
  static uint32_t tagOf(uint64_t hash) {
    return static_cast<uint32_t>(hash >> 32);
  }
  std::vector<Slot> slots;
  uint64_t entryTextBytes = 0;
};
