// Checks the host's CSS text and converts UTF-16 and UTF-8 text to the
// active ANSI code page.
#include "filter/input_text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/ascii.h"
#include "base/result_code.h"
#include "platform/platform.h"

namespace {

constexpr size_t kResultPointerSize = 8;
constexpr uint16_t kLittleEndianMark = 0xFEFF;  // bytes FF FE
constexpr uint16_t kBigEndianMark = 0xFFFE;     // bytes FE FF

// True for @charset "utf-8"; or @charset 'utf-8'; at the very start, with
// ASCII letters in any case and exactly one blank.
bool startsWithUtf8Charset(std::string_view text) {
  constexpr std::string_view kKeyword = "@charset ";
  constexpr std::string_view kEncoding = "utf-8";
  constexpr size_t kQuoteAt = kKeyword.size();
  constexpr size_t kLength = kQuoteAt + 1 + kEncoding.size() + 2;
  if (text.size() < kLength) return false;
  const char quote = text[kQuoteAt];
  if (quote != '"' && quote != '\'') return false;
  const size_t closeAt = kQuoteAt + 1 + kEncoding.size();
  return startsWithIgnoringCase(text, kKeyword) &&
         startsWithIgnoringCase(text.substr(kQuoteAt + 1), kEncoding) &&
         text[closeAt] == quote && text[closeAt + 1] == ';';
}

// Cuts text at its first NUL, as a C string ends. memchr finds it sixteen
// bytes at a time in both builds; the Windows runtime's strlen reads one
// byte at a time.
void cutAtNul(std::string& text) {
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
}

// Converts units (the last of which is the NUL) to the active ANSI code
// page, asking for the size first so that multi-byte code pages fit. Returns
// false when the converter fails.
bool wideToAnsiText(const char16_t* units, int unitCount, std::string& ansi) {
  const int needed = platform::wideToAnsi(units, unitCount, nullptr, 0);
  if (needed <= 0) return false;
  ansi.assign(static_cast<size_t>(needed), '\0');
  if (platform::wideToAnsi(units, unitCount, ansi.data(), needed) <= 0) {
    return false;
  }
  // The text ends at its NUL, the last byte converted.
  cutAtNul(ansi);
  return true;
}

// UTF-16 text with a byte-order mark: n units before the 16-bit NUL, the
// mark included. Raises ResultBadData when it is unreadable or cannot be
// converted.
std::string convertUtf16(const uint8_t* bytes, bool bigEndian) {
  size_t unitsBeforeNul = 0;
  if (!platform::isReadableWideString(reinterpret_cast<const char16_t*>(bytes),
                                      &unitsBeforeNul)) {
    raiseResult(ResultBadData);
  }
  // The units after the mark, the NUL included.
  const size_t unitCount = unitsBeforeNul;
  if (unitCount > INT_MAX) raiseResult(ResultBadData);
  const uint8_t* first = bytes + 2;
  std::u16string units;
  const char16_t* source = reinterpret_cast<const char16_t*>(first);
  // Big-endian and unaligned text is read through a copy in native order.
  if (bigEndian || reinterpret_cast<uintptr_t>(first) % alignof(char16_t)) {
    units.resize(unitCount);
    for (size_t unit = 0; unit < unitCount; ++unit) {
      const uint8_t low = first[2 * unit + (bigEndian ? 1 : 0)];
      const uint8_t high = first[2 * unit + (bigEndian ? 0 : 1)];
      units[unit] = static_cast<char16_t>(low | (high << 8));
    }
    source = units.data();
  }
  std::string ansi;
  if (!wideToAnsiText(source, static_cast<int>(unitCount), ansi)) {
    raiseResult(ResultBadData);
  }
  return ansi;
}

// Appends the conversion of one run of UTF-8 bytes, none of them ASCII, to
// ansi through UTF-16, asking each converter for the size first. False when
// the run is not valid UTF-8 or a converter fails.
bool appendConvertedRun(std::string_view run, std::u16string& wide,
                        std::string& ansi) {
  const int runBytes = static_cast<int>(run.size());
  const int units = platform::multiByteToWide(platform::CodePage::Utf8, true,
                                              run.data(), runBytes, nullptr, 0);
  if (units <= 0) return false;
  wide.resize(static_cast<size_t>(units));
  if (platform::multiByteToWide(platform::CodePage::Utf8, true, run.data(),
                                runBytes, wide.data(), units) != units) {
    return false;
  }
  const int needed = platform::wideToAnsi(wide.data(), units, nullptr, 0);
  if (needed <= 0) return false;
  const size_t at = ansi.size();
  ansi.resize(at + static_cast<size_t>(needed), '\0');
  return platform::wideToAnsi(wide.data(), units, ansi.data() + at, needed) > 0;
}

// The end of the run of ASCII bytes at from, read a word at a time: the
// scan runs over the whole of every UTF-8 sheet.
const char* asciiRunEnd(const char* from, const char* end) {
  constexpr uint64_t kTopBits = 0x8080808080808080u;
  for (; end - from >= 8; from += 8) {
    uint64_t word;
    std::memcpy(&word, from, sizeof word);
    if ((word & kTopBits) != 0) break;
  }
  while (from != end && (*from & 0x80) == 0) ++from;
  return from;
}

// Valid UTF-8 to the active ANSI code page; false when the text is not
// valid UTF-8 or cannot be converted. Every active code page keeps ASCII as
// it is, and no multi-byte UTF-8 sequence holds an ASCII byte, so ASCII is
// copied and only the runs of other bytes go through the converters: the
// text converted as a whole would give the same bytes.
bool convertUtf8(std::string_view utf8, std::string& ansi) {
  ansi.clear();
  if (utf8.size() > INT_MAX - 1) return false;
  ansi.reserve(utf8.size());
  std::u16string wide;
  const char* const end = utf8.data() + utf8.size();
  const char* next = utf8.data();
  while (next != end) {
    const char* const runStart = asciiRunEnd(next, end);
    ansi.append(next, runStart);
    if (runStart == end) break;
    next = std::find_if(runStart, end, [](char c) { return (c & 0x80) == 0; });
    if (!appendConvertedRun(
            std::string_view(runStart, static_cast<size_t>(next - runStart)),
            wide, ansi)) {
      return false;
    }
  }
  // The text ends at its first NUL, as a converter's output would.
  cutAtNul(ansi);
  return true;
}

}  // namespace

InputText prepareInput(const void* cssText, void** resultBlockPtr) {
  if (!platform::isReadable(resultBlockPtr, kResultPointerSize) ||
      !platform::isWritable(resultBlockPtr, kResultPointerSize)) {
    raiseResult(ResultUnexpected);
  }
  // Each byte is probed before it is read.
  if (cssText == nullptr || !platform::isReadable(cssText, 1)) {
    raiseResult(ResultBadData);
  }
  const auto* bytes = static_cast<const uint8_t*>(cssText);
  if (bytes[0] == 0 || !platform::isReadable(cssText, 2)) {
    raiseResult(ResultBadData);
  }

  InputText input;
  const uint16_t firstUnit = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  if (firstUnit == kLittleEndianMark || firstUnit == kBigEndianMark) {
    input.ansiText = convertUtf16(bytes, firstUnit == kBigEndianMark);
    input.converted = true;
    return input;
  }

  const char* text = static_cast<const char*>(cssText);
  size_t length = 0;
  if (!platform::isReadableString(text, &length)) raiseResult(ResultBadData);
  std::string_view hostText(text, length);
  const bool hasMark = hostText.starts_with(kUtf8Mark);
  if (hasMark) hostText.remove_prefix(kUtf8Mark.size());
  if ((hasMark || startsWithUtf8Charset(hostText)) &&
      convertUtf8(hostText, input.ansiText)) {
    input.converted = true;
    return input;
  }
  // Anything else, invalid UTF-8 included, is 8-bit text as it stands.
  input.hostText = hostText;
  return input;
}
