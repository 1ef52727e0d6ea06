// The keyword tables and their lookups. Each lookup hashes the text once and
// compares it with the single row its perfect-hash slot names; the hash
// tables are built by the compiler from the keyword rows themselves.
#include "keywords/keywords.h"

#include <array>
#include <cstddef>
#include <cstdint>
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

// FNV-1a with a final avalanche, so that the high bits used for the slot
// depend on every byte of a short keyword.
constexpr uint64_t hashText(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53ull;
  hash ^= hash >> 33;
  return hash;
}

constexpr bool isPrime(size_t number) {
  if (number < 2) return false;
  for (size_t divisor = 2; divisor * divisor <= number; ++divisor) {
    if (number % divisor == 0) return false;
  }
  return true;
}

// A hash-and-displace perfect hash over a fixed key set. A key's hash picks a
// bucket and two slot offsets; the bucket's displacement, chosen at build
// time, moves all keys of the bucket onto slots no other key uses. SlotCount
// is prime so that every step size visits every slot.
template <size_t BucketCount, size_t SlotCount>
struct PerfectHash {
  std::array<uint32_t, BucketCount> displacement{};
  std::array<int16_t, SlotCount> rowOfSlot{};
  bool complete = false;

  static constexpr size_t bucketOf(uint64_t hash) { return hash % BucketCount; }

  static constexpr size_t slotOf(uint64_t hash, uint32_t displacement) {
    uint64_t start = (hash >> 16) % SlotCount;
    uint64_t step = (hash >> 40) % (SlotCount - 1) + 1;
    uint64_t multiple = displacement / SlotCount;
    uint64_t offset = displacement % SlotCount;
    return (start + multiple * step + offset) % SlotCount;
  }

  // The only row that can hold text, or -1.
  constexpr int candidateRow(std::string_view text) const {
    uint64_t hash = hashText(text);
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
  static_assert(isPrime(SlotCount));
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

constexpr auto kPropertyHash = buildPerfectHash<64, 211>(kProperties);
constexpr auto kValueHash = buildPerfectHash<128, 347>(kValues);
static_assert(kPropertyHash.complete, "property keywords need a new hash");
static_assert(kValueHash.complete, "value keywords need a new hash");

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

}  // namespace

const PropertyEntry* findProperty(std::string_view text) {
  if (text.size() < kMinPropertyLength || text.size() > kMaxPropertyLength) {
    return nullptr;
  }
  int row = kPropertyHash.candidateRow(text);
  if (row < 0 || kProperties[row].name != text) return nullptr;
  return &kProperties[row];
}

PropertyId propertyIdOf(std::string_view text) {
  if (text.size() < kMinPropertyLength || text.size() > kMaxPropertyLength) {
    return kNoProperty;
  }
  const LoweredText<kMaxPropertyLength> lowered(text);
  const PropertyEntry* entry = findProperty(lowered.view());
  return entry != nullptr ? entry->id : kNoProperty;
}

const ValueEntry* findValue(std::string_view text) {
  if (text.size() < kMinValueLength || text.size() > kMaxValueLength) {
    return nullptr;
  }
  int row = kValueHash.candidateRow(text);
  if (row < 0 || kValues[row].name != text) return nullptr;
  return &kValues[row];
}

ValueId valueIdOf(std::string_view text) {
  const ValueEntry* entry = findValue(text);
  return entry != nullptr ? entry->id : kNoValue;
}

std::string_view propertyNameOf(PropertyId id) {
  if (id < 0 || id >= kPropertyCount) return {};
  return kProperties[id].name;
}

std::string_view valueNameOf(ValueId id) {
  if (id < 1 || id > kValueCount) return {};
  return kValues[id - 1].name;
}
