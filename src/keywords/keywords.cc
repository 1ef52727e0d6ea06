// The keyword tables and their lookups. Each lookup hashes the text once and
// compares it with the single row its perfect-hash slot names; the hash
// tables are built by the compiler from the keyword rows themselves.
#include "keywords/keywords.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "base/ascii.h"

namespace {

constexpr PropertyEntry kProperties[] = {
#define PROPERTY_KEYWORD(id, name) {name, prop::id},
#define VALUE_KEYWORD(id, name)
#include "keywords/keywords.def"
};

constexpr ValueEntry kValues[] = {
#define PROPERTY_KEYWORD(id, name)
#define VALUE_KEYWORD(id, name) {name, val::id},
#include "keywords/keywords.def"
};
static_assert(std::size(kProperties) == kPropertyCount);
static_assert(std::size(kValues) == kValueCount);

constexpr size_t kMinPropertyLength = 3;   // top
constexpr size_t kMaxPropertyLength = 21;  // background-attachment
constexpr size_t kMinValueLength = 3;      // ltr, 100
constexpr size_t kMaxValueLength = 20;     // decimal-leading-zero

// The count bytes at text[offset], eight or fewer, as one little-endian
// word: one load at run time on a little-endian machine, and byte by byte
// where the tables are built.
constexpr uint64_t wordAt(std::string_view text, size_t offset, size_t count) {
  if (!std::is_constant_evaluated() &&
      std::endian::native == std::endian::little) {
    if (count == 8) {
      uint64_t word;
      std::memcpy(&word, text.data() + offset, 8);
      return word;
    }
    if (count == 4) {
      uint32_t word;
      std::memcpy(&word, text.data() + offset, 4);
      return word;
    }
  }
  uint64_t word = 0;
  for (size_t i = 0; i < count; ++i) {
    word |= uint64_t{static_cast<unsigned char>(text[offset + i])} << (8 * i);
  }
  return word;
}

// A keyword's bytes as words: the first and the last eight (overlapping in
// a short one) and the eight after the first in a long one; a text of
// three bytes or fewer is its head alone, one of four to seven its first
// and last four. With the size they hold every byte of a text of up to 24
// bytes, so two such texts are equal exactly when their sizes and words
// are; every keyword is shorter, and a longer text is refused by its
// length first.
struct TextWords {
  uint64_t head = 0;
  uint64_t middle = 0;
  uint64_t tail = 0;

  friend constexpr bool operator==(const TextWords&,
                                   const TextWords&) = default;
};

constexpr TextWords wordsOf(std::string_view text) {
  const size_t size = text.size();
  TextWords words;
  if (size >= 8) {
    words.head = wordAt(text, 0, 8);
    words.tail = wordAt(text, size - 8, 8);
    if (size > 16) words.middle = wordAt(text, 8, 8);
  } else if (size >= 4) {
    words.head = wordAt(text, 0, 4);
    words.tail = wordAt(text, size - 4, 4);
  } else {
    words.head = wordAt(text, 0, size);
  }
  return words;
}

// The words and the size mixed, with a final avalanche so that the high
// bits used for the slot depend on every byte.
constexpr uint64_t hashWords(const TextWords& words, size_t size) {
  uint64_t hash = (words.head * 0x9E3779B97F4A7C15ull) ^ (words.tail + size) ^
                  (words.middle * 0xC2B2AE3D27D4EB4Full);
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53ull;
  hash ^= hash >> 33;
  return hash;
}

// The words with A-Z of every byte lowered.
constexpr TextWords lowerCapitals(const TextWords& words) {
  return {lowerAsciiCapitals(words.head), lowerAsciiCapitals(words.middle),
          lowerAsciiCapitals(words.tail)};
}

constexpr uint64_t hashText(std::string_view text) {
  return hashWords(wordsOf(text), text.size());
}

// A hash-and-displace perfect hash over a fixed key set. A key's hash picks a
// bucket and two slot offsets; the bucket's displacement, chosen at build
// time, moves all keys of the bucket onto slots no other key uses. SlotCount
// is a power of two and every step odd, so that every step visits every
// slot, and the slot arithmetic is masks and shifts.
template <size_t BucketCount, size_t SlotCount>
struct PerfectHash {
  std::array<uint32_t, BucketCount> displacement{};
  std::array<int16_t, SlotCount> rowOfSlot{};
  bool complete = false;

  static constexpr size_t bucketOf(uint64_t hash) { return hash % BucketCount; }

  static constexpr size_t slotOf(uint64_t hash, uint32_t displacement) {
    constexpr uint64_t kMask = SlotCount - 1;
    const uint64_t start = hash >> 16;
    const uint64_t step = (hash >> 40) | 1;
    const uint64_t multiple = displacement / SlotCount;
    const uint64_t offset = displacement & kMask;
    return (start + multiple * step + offset) & kMask;
  }

  // The only row that can hold the text of hash, or -1.
  constexpr int candidateRow(uint64_t hash) const {
    return rowOfSlot[slotOf(hash, displacement[bucketOf(hash)])];
  }
};

// Places the largest buckets first, each at the smallest displacement that
// puts its keys on free slots. The result is incomplete when some bucket
// finds no place or two keys share a hash; a static_assert rejects that.
template <size_t BucketCount, size_t SlotCount, typename Row, size_t RowCount>
constexpr PerfectHash<BucketCount, SlotCount> buildPerfectHash(
    const Row (&rows)[RowCount]) {
  static_assert(RowCount < SlotCount && SlotCount < 32768);
  static_assert(std::has_single_bit(SlotCount));
  constexpr size_t kMaxBucketSize = 16;
  PerfectHash<BucketCount, SlotCount> table;
  table.rowOfSlot.fill(-1);

  std::array<uint64_t, RowCount> hashes{};
  std::array<std::array<int16_t, kMaxBucketSize>, BucketCount> members{};
  std::array<size_t, BucketCount> bucketSize{};
  for (size_t row = 0; row < RowCount; ++row) {
    hashes[row] = hashText(rows[row].name);
    for (size_t earlier = 0; earlier < row; ++earlier) {
      if (hashes[earlier] == hashes[row]) return table;
    }
    size_t bucket = table.bucketOf(hashes[row]);
    if (bucketSize[bucket] == kMaxBucketSize) return table;
    members[bucket][bucketSize[bucket]++] = static_cast<int16_t>(row);
  }

  std::array<size_t, BucketCount> order{};
  for (size_t bucket = 0; bucket < BucketCount; ++bucket) {
    order[bucket] = bucket;
  }
  for (size_t i = 1; i < BucketCount; ++i) {
    for (size_t j = i; j > 0 && bucketSize[order[j - 1]] < bucketSize[order[j]];
         --j) {
      std::swap(order[j - 1], order[j]);
    }
  }

  constexpr uint32_t kDisplacementCount = SlotCount * SlotCount;
  for (size_t bucket : order) {
    size_t size = bucketSize[bucket];
    if (size == 0) break;
    bool placed = false;
    for (uint32_t displacement = 0;
         !placed && displacement < kDisplacementCount; ++displacement) {
      std::array<size_t, kMaxBucketSize> slots{};
      bool fits = true;
      for (size_t i = 0; fits && i < size; ++i) {
        slots[i] = table.slotOf(hashes[members[bucket][i]], displacement);
        fits = table.rowOfSlot[slots[i]] < 0;
        for (size_t j = 0; fits && j < i; ++j) fits = slots[j] != slots[i];
      }
      if (!fits) continue;
      for (size_t i = 0; i < size; ++i) {
        table.rowOfSlot[slots[i]] = members[bucket][i];
      }
      table.displacement[bucket] = displacement;
      placed = true;
    }
    if (!placed) return table;
  }
  table.complete = true;
  return table;
}

constexpr auto kPropertyHash = buildPerfectHash<64, 256>(kProperties);
constexpr auto kValueHash = buildPerfectHash<128, 512>(kValues);
static_assert(kPropertyHash.complete, "property keywords need a new hash");
static_assert(kValueHash.complete, "value keywords need a new hash");

// The words of every row, for the comparison that confirms a candidate.
template <typename Row, size_t RowCount>
constexpr std::array<TextWords, RowCount> wordsOfRows(
    const Row (&rows)[RowCount]) {
  std::array<TextWords, RowCount> words{};
  for (size_t row = 0; row < RowCount; ++row)
    words[row] = wordsOf(rows[row].name);
  return words;
}
constexpr auto kPropertyWords = wordsOfRows(kProperties);
constexpr auto kValueWords = wordsOfRows(kValues);

// The row of rows whose name has words and size, found through table; -1
// when there is none.
template <typename Row, size_t RowCount, typename Hash>
int rowOf(const TextWords& words, size_t size, const Row (&rows)[RowCount],
          const std::array<TextWords, RowCount>& rowWords, const Hash& table) {
  const int row = table.candidateRow(hashWords(words, size));
  if (row < 0 || rows[row].name.size() != size || rowWords[row] != words) {
    return -1;
  }
  return row;
}

// The tables must stay in id order: lookups return rows by index.
template <typename Row, size_t RowCount>
constexpr bool idsFollowRows(const Row (&rows)[RowCount], int firstId) {
  for (size_t row = 0; row < RowCount; ++row) {
    if (rows[row].id != firstId + static_cast<int>(row)) return false;
  }
  return true;
}
static_assert(idsFollowRows(kProperties, 0));
static_assert(idsFollowRows(kValues, 1));

// The length windows reject texts before hashing; they must admit every row.
template <typename Row, size_t RowCount>
constexpr bool namesFitWindow(const Row (&rows)[RowCount], size_t minLength,
                              size_t maxLength) {
  for (const Row& row : rows) {
    if (row.name.size() < minLength || row.name.size() > maxLength) {
      return false;
    }
  }
  return true;
}
static_assert(namesFitWindow(kProperties, kMinPropertyLength,
                             kMaxPropertyLength));
static_assert(namesFitWindow(kValues, kMinValueLength, kMaxValueLength));
static_assert(kMaxPropertyLength <= 24 && kMaxValueLength <= 24,
              "the words of a text hold 24 bytes at most");

// The row of rows whose name is text, with A-Z lowered first when
// foldCase is set; -1 when there is none. A text outside the length window
// is refused before it is hashed. A lead byte matches no name, so folding
// the second byte after it changes no answer.
template <bool foldCase, typename Row, size_t RowCount, typename Hash>
int lookUp(std::string_view text, size_t minLength, size_t maxLength,
           const Row (&rows)[RowCount],
           const std::array<TextWords, RowCount>& rowWords, const Hash& table) {
  if (text.size() < minLength || text.size() > maxLength) return -1;
  const TextWords words = wordsOf(text);
  return rowOf(foldCase ? lowerCapitals(words) : words, text.size(), rows,
               rowWords, table);
}

}  // namespace

const PropertyEntry* findProperty(std::string_view text) {
  const int row = lookUp<false>(text, kMinPropertyLength, kMaxPropertyLength,
                                kProperties, kPropertyWords, kPropertyHash);
  return row < 0 ? nullptr : &kProperties[row];
}

PropertyId propertyIdOf(std::string_view text) {
  // The names are in lower case, so the lowered words find them.
  const int row = lookUp<true>(text, kMinPropertyLength, kMaxPropertyLength,
                               kProperties, kPropertyWords, kPropertyHash);
  return row < 0 ? kNoProperty : kProperties[row].id;
}

const ValueEntry* findValue(std::string_view text) {
  const int row = lookUp<false>(text, kMinValueLength, kMaxValueLength, kValues,
                                kValueWords, kValueHash);
  return row < 0 ? nullptr : &kValues[row];
}

ValueId valueIdOf(std::string_view text) {
  const ValueEntry* entry = findValue(text);
  return entry != nullptr ? entry->id : kNoValue;
}

ValueId valueIdIgnoringCase(std::string_view text) {
  const int row = lookUp<true>(text, kMinValueLength, kMaxValueLength, kValues,
                               kValueWords, kValueHash);
  return row < 0 ? kNoValue : kValues[row].id;
}

std::string_view propertyNameOf(PropertyId id) {
  if (id < 0 || id >= kPropertyCount) return {};
  return kProperties[id].name;
}

std::string_view valueNameOf(ValueId id) {
  if (id < 1 || id > kValueCount) return {};
  return kValues[id - 1].name;
}
