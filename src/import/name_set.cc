// The names of the records an import has built, for the duplicate test.
#include "import/name_set.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <type_traits>

#include "model/name_index.h"
#include "platform/platform.h"

namespace {
constexpr size_t kFirstSlotCount = 64;
}  // namespace

void ansiToWide(std::string_view text, std::u16string& wide) {
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  // One call converts at most what an int counts; a longer text is cut,
  // which only names far too long for a record can reach.
  const size_t sourceBytes =
      std::min<size_t>(text.size(), std::numeric_limits<int>::max());
  // An 8-bit code page never needs more UTF-16 units than bytes.
  wide.resize(sourceBytes);
  // Every ANSI code page maps a text of bytes below 0x80 unit for unit to
  // the same values, and selector names mostly are such texts.
  if (std::all_of(text.begin(), text.begin() + sourceBytes, [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
      })) {
    std::copy(text.begin(), text.begin() + sourceBytes, wide.begin());
    return;
  }
  int units = 0;
  if (sourceBytes > 0) {
    units =
        platform::multiByteToWide(platform::CodePage::ActiveAnsi, false,
                                  text.data(), static_cast<int>(sourceBytes),
                                  wide.data(), static_cast<int>(sourceBytes));
  }
  wide.resize(static_cast<size_t>(std::max(units, 0)));
}

namespace {

// A hash of UTF-16 units, four to a word, so that a name's units can be
// hashed from the ASCII bytes they come from as well as from the units.
template <typename Unit>
uint64_t hashUnits(std::basic_string_view<Unit> units) {
  const auto unitAt = [&](size_t i) {
    return uint64_t{static_cast<std::make_unsigned_t<Unit>>(units[i])};
  };
  const size_t count = units.size();
  uint64_t hash = mixHashWord(0, count);
  size_t i = 0;
  for (; count - i >= 4; i += 4) {
    hash = mixHashWord(hash, unitAt(i) | unitAt(i + 1) << 16 |
                                 unitAt(i + 2) << 32 | unitAt(i + 3) << 48);
  }
  if (i < count) {
    uint64_t word = 0;
    for (size_t shift = 0; i < count; ++i, shift += 16) {
      word |= unitAt(i) << shift;
    }
    hash = mixHashWord(hash, word);
  }
  return hash ^ (hash >> 32);
}

}  // namespace

uint64_t NameSet::hashOf(std::u16string_view wideName) {
  return hashUnits(wideName);
}

uint64_t NameSet::hashOfAscii(std::string_view asciiName) {
  return hashUnits(asciiName);
}

template <typename Matches>
bool NameSet::anyEntryOf(uint64_t hash, Matches matches) const {
  if (slots.empty()) return false;
  const size_t mask = slots.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint32_t index = slots[slot];
    if (index == 0) return false;
    const Entry& entry = entries[index - 1];
    if (entry.hash == hash && matches(entry)) return true;
  }
}

bool NameSet::contains(uint64_t hash, std::u16string_view wideName,
                       std::string_view ansiName) const {
  return anyEntryOf(hash, [&](const Entry& entry) {
    if (entry.ansiName == ansiName) return true;
    // Different 8-bit texts can still convert to the same units.
    ansiToWide(entry.ansiName, candidate);
    return candidate == wideName;
  });
}

bool NameSet::containsAscii(uint64_t hash, std::string_view asciiName) const {
  return anyEntryOf(hash, [&](const Entry& entry) {
    if (entry.ansiName == asciiName) return true;
    ansiToWide(entry.ansiName, candidate);
    return std::equal(candidate.begin(), candidate.end(), asciiName.begin(),
                      asciiName.end(), [](char16_t unit, char c) {
                        return unit == static_cast<unsigned char>(c);
                      });
  });
}

void NameSet::add(uint64_t hash, std::string_view ansiName) {
  // At most half the slots are used, so probes stay short and end.
  if (2 * (entries.size() + 1) > slots.size()) grow();
  entries.push_back({hash, ansiName});
  assert(entries.size() < std::numeric_limits<uint32_t>::max() &&
         "record counts are 32 bits");
  const size_t mask = slots.size() - 1;
  size_t slot = hash & mask;
  while (slots[slot] != 0) slot = (slot + 1) & mask;
  slots[slot] = static_cast<uint32_t>(entries.size());
}

void NameSet::grow() {
  slots.assign(std::max(kFirstSlotCount, 2 * slots.size()), 0);
  const size_t mask = slots.size() - 1;
  for (size_t index = 0; index < entries.size(); ++index) {
    size_t slot = entries[index].hash & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = static_cast<uint32_t>(index + 1);
  }
}
