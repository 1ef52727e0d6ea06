// Reading the code page tables: look-up by number, the single-byte runs and
// the derived map of a double-byte code page.
#include "platform/code_page_tables.h"

#include <algorithm>
#include <iterator>

namespace platform::code_page_data {

// Finds a table by its number, then goes from UTF-16 units back to bytes in two ways. Single-byte
// pages search sorted runs for each unit; double-byte pages are inverted once into an array the
// caller indexes by unit.
const CodePageTable* codePageTableOf(unsigned codePage) {
  for (const CodePageTable* table : kCodePages) {
    if (table->number == codePage) return table;
  }
  return nullptr;
}

// The run that holds the unit, found by binary search.
char singleByteOf(const CodePageTable& table, char16_t unit) {
  const WideRun* runs = table.wideRuns;
  const WideRun* end = runs + table.wideRunCount;
  // Needs runs sorted by firstUnit: this is the first run starting above unit, so only the one
  // before it can hold unit.
  const WideRun* after = std::upper_bound(
      runs, end, unit,
      [](char16_t value, const WideRun& run) { return value < run.firstUnit; });
  if (after == runs) return kDefaultChar;
  const WideRun& run = *(after - 1);
  // The unit falls in a gap between runs.
  if (unit > run.lastUnit) return kDefaultChar;
  return static_cast<char>(run.firstByte + (unit - run.firstUnit));
}

void deriveWideCodes(const CodePageTable& table, uint16_t (&codes)[0x10000]) {
  std::fill(std::begin(codes), std::end(codes), 0);
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (isInvalidByte(table, static_cast<unsigned char>(byte))) continue;
    uint16_t& code = codes[table.byteUnits[byte]];
    // Zero marks a free slot, so the lowest byte wins.
    if (code == 0) code = static_cast<uint16_t>(byte);
  }
  for (unsigned lead = 0; lead < 256; ++lead) {
    const TrailRow& row = table.rows[lead];
    if (row.firstTrail == 0) continue;
    // An unsigned counter can pass 0xFF, so a row ending there still terminates.
    for (unsigned trail = row.firstTrail; trail <= row.lastTrail; ++trail) {
      const char16_t unit =
          table.pairs[row.firstPair + (trail - row.firstTrail)];
      if (unit == kInvalidPair) continue;
      uint16_t& code = codes[unit];
      // Lead 0x81 with trail 0x40 gives 0x8140.
      if (code == 0) code = static_cast<uint16_t>((lead << 8) | trail);
    }
  }
  // Runs last because exceptions overwrite derived codes, even with 0.
  for (size_t at = 0; at < table.exceptionCount; ++at) {
    codes[table.exceptions[at].unit] = table.exceptions[at].code;
  }
}

}  // namespace platform::code_page_data
