// The names of the records an import has built, for the duplicate test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Converts 8-bit text in the active ANSI code page to UTF-16, replacing the
// content of wide; the text ends at its first NUL, as a C string would.
void ansiToWide(std::string_view text, std::u16string& wide);

// A set of UTF-16 names that keeps no copies: each name is held as the 8-bit
// text it was converted from, which must outlive the set. Names are equal
// when their UTF-16 units are, even if their 8-bit texts differ.
class NameSet {
 public:
  static uint64_t hashOf(std::u16string_view wideName);
  // hashOf the units of a text of bytes from 0x01 to 0x7F, each of which
  // is its own unit, without converting it.
  static uint64_t hashOfAscii(std::string_view asciiName);

  // wideName is ansiToWide of ansiName and hash its hashOf.
  bool contains(uint64_t hash, std::u16string_view wideName,
                std::string_view ansiName) const;
  // The same for a name of bytes from 0x01 to 0x7F; hash is its
  // hashOfAscii.
  bool containsAscii(uint64_t hash, std::string_view asciiName) const;
  bool isEmpty() const { return entries.empty(); }
  // Adds a name that contains() did not find.
  void add(uint64_t hash, std::string_view ansiName);

 private:
  struct Entry {
    uint64_t hash;
    std::string_view ansiName;
  };
  void grow();
  // Calls matches(entry) for each entry of hash until one answers true.
  template <typename Matches>
  bool anyEntryOf(uint64_t hash, Matches matches) const;

  std::vector<Entry> entries;
  // Open addressing over entries: 0 is empty, else the entry's index + 1.
  std::vector<uint32_t> slots;
  // Scratch for converting a stored name when two hashes meet.
  mutable std::u16string candidate;
};
