#include "host/host_text.h"

std::vector<uint8_t> utf16HostText(std::u16string_view units, bool bigEndian,
                                   bool withMark) {
  std::vector<uint8_t> bytes;
  bytes.reserve(2 * units.size() + 4);
  const auto append = [&](char16_t unit) {
    const auto low = static_cast<uint8_t>(unit);
    const auto high = static_cast<uint8_t>(unit >> 8);
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
  };
  if (withMark) append(u'\uFEFF');
  for (const char16_t unit : units) append(unit);
  append(u'\0');
  return bytes;
}
