// Code-page conversions of the Linux emulation: the single- and double-byte
// code pages of Windows (from the tables that the Windows converter gave)
// and UTF-8, with the lengths, sizing and invalid-input rules of the Windows
// calls.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "platform/code_page_data.h"
#include "platform/code_page_tables.h"
#include "platform/emulated/emulation.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

namespace platform {
namespace {

using emulation::kUtf8CodePage;
using emulation::state;

constexpr char16_t kReplacementCharacter = 0xFFFD;

using code_page_data::CodePageTable;
using code_page_data::kDefaultChar;
using code_page_data::kFirstTwoByteCode;

// The bytes of each unit in the selected double-byte code page, derived
// when it is selected (while no conversion runs). 128 KiB that only such a
// code page touches.
constinit uint16_t derivedCodes[0x10000] = {};
// The code page that derivedCodes holds, so that a switch back and forth
// derives it once.
constinit const CodePageTable* derivedFor = nullptr;

const CodePageTable& activeTable() {
  const CodePageTable* table = state().codePageTable;
  return table != nullptr ? *table : code_page_data::kCodePage1252;
}

// The number of units at the start of text, up to units, that are ASCII
// (below 0x80). Style sheets are mostly ASCII, so runs are taken a word at a
// time and handed on whole.
template <typename Unit>
size_t asciiRunLength(const Unit* text, size_t units) {
  // Every unit's bits from 0x80 up, over one 8-byte word.
  constexpr uint64_t kHighBits =
      sizeof(Unit) == 1 ? 0x8080808080808080 : 0xFF80FF80FF80FF80;
  constexpr size_t kUnitsPerWord = 8 / sizeof(Unit);
  size_t run = 0;
  while (units - run >= kUnitsPerWord) {
    uint64_t word;
    std::memcpy(&word, text + run, 8);
    if ((word & kHighBits) != 0) break;
    run += kUnitsPerWord;
  }
  using Unsigned = std::make_unsigned_t<Unit>;
  while (run < units && static_cast<Unsigned>(text[run]) < 0x80) ++run;
  return run;
}

// The two passes of a conversion: one counts the output units, the other
// writes them. Both take single units and whole runs of ASCII units, which
// every code page here maps to themselves.
template <typename Unit>
struct CountingSink {
  size_t count = 0;
  void operator()(Unit) { ++count; }
  template <typename Source>
  void run(const Source*, size_t units) {
    count += units;
  }
};

template <typename Unit>
struct WritingSink {
  Unit* next;
  void operator()(Unit unit) { *next++ = unit; }
  template <typename Source>
  void run(const Source* source, size_t units) {
    for (size_t at = 0; at < units; ++at) {
      next[at] = static_cast<Unit>(source[at]);
    }
    next += units;
  }
};

// Trailing bytes that a UTF-8 lead byte announces; 0 for bytes that cannot
// lead (continuation bytes, the overlong leads C0 and C1, F5 to FF).
constexpr int trailingBytesOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

// Decodes one UTF-8 sequence at text[*at] (a byte of 0x80 or above) and
// advances *at. Returns the code point, or -1 for an invalid sequence. What
// one invalid sequence swallows follows Windows: a sequence cut short by the
// end of the text takes the rest of the text; otherwise the bytes up to the
// one that proves it invalid (an overlong form, a surrogate or a value above
// U+10FFFF is proven by the first trailing byte).
long decodeUtf8Sequence(const unsigned char* text, size_t sizeBytes,
                        size_t* at) {
  unsigned char lead = text[*at];
  int trailing = trailingBytesOf(lead);
  ++*at;
  if (trailing == 0) return -1;
  if (static_cast<size_t>(trailing) > sizeBytes - *at) {
    *at = sizeBytes;
    return -1;
  }
  constexpr unsigned char kLeadMasks[4] = {0x7F, 0x1F, 0x0F, 0x07};
  long codePoint = lead & kLeadMasks[trailing];
  for (int index = 0; index < trailing; ++index) {
    unsigned char next = text[*at];
    if ((next & 0xC0) != 0x80) return -1;
    codePoint = (codePoint << 6) | (next & 0x3F);
    ++*at;
    if (index != 0) continue;
    // The first trailing byte settles whether the sequence can be valid.
    constexpr long kMinimumPrefix[4] = {0, 0, 0x20, 0x10};
    if (codePoint < kMinimumPrefix[trailing]) return -1;
    if (trailing == 2 && codePoint >= (0xD800 >> 6) &&
        codePoint <= (0xDFFF >> 6))
      return -1;
    if (trailing == 3 && codePoint >= (0x110000 >> 12)) return -1;
  }
  return codePoint;
}

// Decodes UTF-8 into UTF-16 units passed to emit. An invalid sequence fails
// when failOnInvalid is set and otherwise becomes one U+FFFD.
template <typename Emit>
bool decodeUtf8(const unsigned char* text, size_t sizeBytes, bool failOnInvalid,
                Emit& emit) {
  size_t at = 0;
  while (at < sizeBytes) {
    if (const size_t run = asciiRunLength(text + at, sizeBytes - at)) {
      emit.run(text + at, run);
      at += run;
      continue;
    }
    long codePoint = decodeUtf8Sequence(text, sizeBytes, &at);
    if (codePoint < 0) {
      if (failOnInvalid) return false;
      emit(kReplacementCharacter);
    } else if (codePoint >= 0x10000) {
      codePoint -= 0x10000;
      emit(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
      emit(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    } else {
      emit(static_cast<char16_t>(codePoint));
    }
  }
  return true;
}

// Encodes UTF-16 as UTF-8 bytes passed to emit; an unpaired surrogate
// becomes U+FFFD.
template <typename Emit>
void encodeUtf8(const char16_t* text, size_t units, Emit& emit) {
  for (size_t at = 0; at < units; ++at) {
    if (const size_t run = asciiRunLength(text + at, units - at)) {
      emit.run(text + at, run);
      at += run - 1;
      continue;
    }
    char32_t codePoint = text[at];
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF && at + 1 < units &&
        text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF) {
      codePoint =
          0x10000 + ((codePoint - 0xD800) << 10) + (text[at + 1] - 0xDC00);
      ++at;
    } else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
      codePoint = kReplacementCharacter;
    }
    if (codePoint < 0x80) {
      emit(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
      emit(static_cast<char>(0xC0 | (codePoint >> 6)));
      emit(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
      emit(static_cast<char>(0xE0 | (codePoint >> 12)));
      emit(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
      emit(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
      emit(static_cast<char>(0xF0 | (codePoint >> 18)));
      emit(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
      emit(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
      emit(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
  }
}

// Resolves a source length of -1 (up to and including the NUL); returns
// false for lengths that Windows rejects.
template <typename Unit>
bool sourceLength(const Unit* source, int sourceUnits, size_t* length) {
  if (source == nullptr || sourceUnits == 0 || sourceUnits < -1) return false;
  if (sourceUnits > 0) {
    *length = static_cast<size_t>(sourceUnits);
    return true;
  }
  size_t units = 0;
  while (source[units] != 0) ++units;
  *length = units + 1;
  return true;
}

// Runs a conversion twice when needed: once to size, once to write. produce
// hands each output unit or ASCII run to its sink and returns false on
// invalid input.
template <typename Unit, typename Produce>
int convert(Unit* destination, int destinationUnits, Produce produce) {
  CountingSink<Unit> counter;
  if (!produce(counter)) return 0;
  const size_t needed = counter.count;
  if (needed > static_cast<size_t>(INT32_MAX)) return 0;
  if (destination == nullptr || destinationUnits <= 0)
    return static_cast<int>(needed);
  if (needed > static_cast<size_t>(destinationUnits)) return 0;
  WritingSink<Unit> writer{destination};
  produce(writer);
  return static_cast<int>(needed);
}

}  // namespace

int multiByteToWide(CodePage codePage, bool failOnInvalid, const char* source,
                    int sourceBytes, char16_t* destination,
                    int destinationUnits) {
  if (state().faults.conversionFails(
          codePage == CodePage::Utf8 ? hooks::kUtf8ToWide : hooks::kAnsiToWide))
    return 0;
  size_t length = 0;
  if (!sourceLength(source, sourceBytes, &length)) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(source);
  bool utf8 = codePage == CodePage::Utf8 || state().codePage == kUtf8CodePage;
  const CodePageTable& table = activeTable();
  return convert(destination, destinationUnits, [&](auto& emit) {
    if (utf8) return decodeUtf8(bytes, length, failOnInvalid, emit);
    for (size_t at = 0; at < length;) {
      if (const size_t run = asciiRunLength(bytes + at, length - at)) {
        emit.run(bytes + at, run);
        at += run;
        continue;
      }
      const unsigned char byte = bytes[at];
      // A lead byte takes the next byte unless the text ends there or
      // holds NUL; alone it is invalid, as an invalid pair is.
      if (code_page_data::isLeadByte(table, byte) && at + 1 < length &&
          bytes[at + 1] != 0) {
        char16_t unit = code_page_data::pairUnitOf(table, byte, bytes[at + 1]);
        at += 2;
        if (unit == code_page_data::kInvalidPair) {
          if (failOnInvalid) return false;
          unit = table.defaultUnit;
        }
        emit(unit);
        continue;
      }
      if (failOnInvalid && code_page_data::isInvalidByte(table, byte))
        return false;
      emit(table.byteUnits[byte]);
      ++at;
    }
    return true;
  });
}

int wideToAnsi(const char16_t* source, int sourceUnits, char* destination,
               int destinationBytes) {
  if (state().faults.conversionFails(hooks::kWideToAnsi)) return 0;
  size_t length = 0;
  if (!sourceLength(source, sourceUnits, &length)) return 0;
  bool utf8 = state().codePage == kUtf8CodePage;
  return convert(destination, destinationBytes, [&](auto& emit) {
    if (utf8) {
      encodeUtf8(source, length, emit);
      return true;
    }
    const CodePageTable& table = activeTable();
    const bool doubleByte = code_page_data::isDoubleByte(table);
    for (size_t at = 0; at < length; ++at) {
      if (const size_t run = asciiRunLength(source + at, length - at)) {
        emit.run(source + at, run);
        at += run - 1;
        continue;
      }
      if (!doubleByte) {
        emit(code_page_data::singleByteOf(table, source[at]));
        continue;
      }
      const uint16_t code = derivedCodes[source[at]];
      if (code == 0) {
        emit(kDefaultChar);
      } else if (code < kFirstTwoByteCode) {
        emit(static_cast<char>(code));
      } else {
        emit(static_cast<char>(code >> 8));
        emit(static_cast<char>(code & 0xFF));
      }
    }
    return true;
  });
}

uint32_t activeAnsiCodePage() { return state().codePage; }

bool selectAnsiCodePage(uint32_t codePage) {
  if (codePage == kUtf8CodePage) {
    state().codePage = codePage;
    state().codePageTable = nullptr;
    return true;
  }
  const CodePageTable* table = code_page_data::codePageTableOf(codePage);
  if (table == nullptr) return false;
  if (code_page_data::isDoubleByte(*table) && table != derivedFor) {
    code_page_data::deriveWideCodes(*table, derivedCodes);
    derivedFor = table;
  }
  state().codePage = codePage;
  state().codePageTable = table;
  return true;
}

// UTF-8 has no lead bytes in this sense: its sequences are read whole.
void activeLeadBytes(bool (&leadBytes)[256]) {
  std::fill(std::begin(leadBytes), std::end(leadBytes), false);
  if (state().codePage == kUtf8CodePage) return;
  const CodePageTable& table = activeTable();
  for (unsigned byte = 0; byte < 256; ++byte) {
    leadBytes[byte] =
        code_page_data::isLeadByte(table, static_cast<unsigned char>(byte));
  }
}

namespace hooks {

bool setActiveCodePage(unsigned codePage) {
  return selectAnsiCodePage(codePage);
}

unsigned activeCodePage() { return state().codePage; }

}  // namespace hooks
}  // namespace platform
