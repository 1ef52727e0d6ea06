// The names of the records an import has built, for the duplicate test.
#include "import/name_set.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <limits>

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

uint64_t NameSet::hashOf(std::u16string_view wideName) {
  return std::hash<std::u16string_view>{}(wideName);
}

bool NameSet::contains(uint64_t hash, std::u16string_view wideName,
                       std::string_view ansiName) const {
  if (slots.empty()) return false;
  const size_t mask = slots.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint32_t index = slots[slot];
    if (index == 0) return false;
    const Entry& entry = entries[index - 1];
    if (entry.hash != hash) continue;
    if (entry.ansiName == ansiName) return true;
    // Different 8-bit texts can still convert to the same units.
    ansiToWide(entry.ansiName, candidate);
    if (candidate == wideName) return true;
  }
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
