// Runs of non-ASCII characters and line starts, measured once, so that each
// position costs a binary search.
#include "author/position_map.h"

#include <algorithm>
#include <climits>

#include "author/code_page_text.h"
#include "base/findings.h"
#include "base/text_characters.h"
#include "filter/input_text.h"
#include "json/utf8.h"
#include "platform/platform.h"

namespace {

// Translates between byte offsets in the 8-bit text and lines and columns in several units. Both
// constructors fill lineStarts and runs in text order; the converted form walks the UTF-16 units
// and falls back to scanning the bytes when the totals disagree. Outside the runs every character
// is one byte, one unit and one column, so plain subtraction bridges the gaps. positionOf takes
// the difference of two measures, one at the line start and one at the offset, while offsetOf
// searches the same runs by column. The converted flag tells the lookups whether to step through
// units or through code page bytes.
bool isAscii(char16_t unit) { return unit < 0x80; }

// UTF-8 bytes of one UTF-16 unit; a pair's two units make four bytes, a
// lone surrogate its three-byte form.
size_t utf8BytesOfUnit(char16_t unit) {
  if (unit < 0x80) return 1;
  if (unit < 0x800) return 2;
  return 3;
}

// The units of the character at units[at]: two for a surrogate pair.
size_t characterUnits(std::u16string_view units, size_t at) {
  return isHighSurrogate(units[at]) && at + 1 < units.size() &&
                 isLowSurrogate(units[at + 1])
             ? 2
             : 1;
}

// Characters, UTF-16 units and UTF-8 bytes of units.
PositionMap::Measure measureUnits(std::u16string_view units) {
  // An e with acute accent followed by one emoji gives 2 characters, 3 units (1 + 2) and 6 UTF-8
  // bytes (2 + 4).
  PositionMap::Measure measure;
  for (size_t unit = 0; unit < units.size();) {
    const size_t width = characterUnits(units, unit);
    measure.utf16Units += width;
    measure.utf8Bytes += width == 2 ? 4 : utf8BytesOfUnit(units[unit]);
    ++measure.characters;
    unit += width;
  }
  return measure;
}

// The bytes units become in the active code page.
size_t ansiBytesOf(std::u16string_view units) {
  // Zero stands for empty input, for a length that does not fit an int, and for a failed
  // conversion. mapConvertedText takes it as a reason to give up.
  if (units.empty() || units.size() > INT_MAX) return 0;
  const int bytes = platform::wideToAnsi(
      units.data(), static_cast<int>(units.size()), nullptr, 0);
  return bytes > 0 ? static_cast<size_t>(bytes) : 0;
}

}  // namespace

PositionMap::PositionMap(std::string_view ansiText) : ansiText(ansiText) {
  mapAnsiText();
}

PositionMap::PositionMap(std::string_view ansiText, std::u16string units)
    : ansiText(ansiText), units(std::move(units)), converted(true) {
  if (mapConvertedText()) return;
  // A conversion that gave other bytes than these is not what made the
  // text; the code page's own characters still give sound positions.
  this->units.clear();
  // The lookups choose their path by this flag, and the runs built by mapAnsiText have no
  // unitStart, so it must be false once the units are gone.
  converted = false;
  mapAnsiText();
}

// Runs must come in text order without overlap, as the gap to the last run is an unsigned
// difference. Take "a", a one-byte accented letter of two UTF-8 bytes, "b", and that letter again:
// the first run starts at {1, 1, 1}, the second at 1 + 1 + 1 = 3 characters, 3 units and 1 + 2 + 1
// = 4 UTF-8 bytes.
void PositionMap::addRun(Run run) {
  if (!runs.empty()) {
    const Run& last = runs.back();
    run.atStart.characters = last.atStart.characters + last.own.characters +
                             (run.ansiStart - last.ansiEnd);
    run.atStart.utf16Units = last.atStart.utf16Units + last.own.utf16Units +
                             (run.ansiStart - last.ansiEnd);
    run.atStart.utf8Bytes = last.atStart.utf8Bytes + last.own.utf8Bytes +
                            (run.ansiStart - last.ansiEnd);
  } else {
    // Only ASCII comes before the first run, so all three counts equal the byte offset.
    run.atStart = {run.ansiStart, run.ansiStart, run.ansiStart};
  }
  runs.push_back(run);
}

void PositionMap::mapAnsiText() {
  // Starts afresh, because a failed mapConvertedText leaves its own line starts and runs behind.
  lineStarts.assign(1, 0);
  runs.clear();
  size_t at = 0;
  while (at < ansiText.size()) {
    const auto byte = static_cast<unsigned char>(ansiText[at]);
    if (byte < 0x80) {
      // A CR directly before an LF adds no line start; the LF does, so the pair counts as one
      // break.
      if (byte == '\n' || (byte == '\r' && (at + 1 == ansiText.size() ||
                                            ansiText[at + 1] != '\n'))) {
        lineStarts.push_back(at + 1);
      }
      ++at;
      continue;
    }
    // A run of other bytes is whole characters: a two-byte character takes
    // its second byte along, which may be ASCII.
    size_t end = at;
    size_t characters = 0;
    while (end < ansiText.size() &&
           static_cast<unsigned char>(ansiText[end]) >= 0x80) {
      end += characterBytesAt(ansiText, end);
      ++characters;
    }
    Run run;
    run.ansiStart = at;
    run.ansiEnd = end;
    const std::u16string runUnits =
        unitsOfAnsiText(ansiText.substr(at, end - at));
    run.own = measureUnits(runUnits);
    // With lead bytes, a character is one step over the bytes, however many code points it decodes
    // to. partialMeasure makes the same replacement, so counts inside a run and at its end agree.
    if (codePageHasLeadBytes()) run.own.characters = characters;
    addRun(run);
    at = end;
  }
}

bool PositionMap::mapConvertedText() {
  lineStarts.assign(1, 0);
  runs.clear();
  // The 8-bit text ends at the first NUL, so units after it would spoil the byte total compared at
  // the end.
  const size_t nul = units.find(u'\0');
  if (nul != std::u16string::npos) units.resize(nul);
  const std::u16string_view view = units;
  size_t ansiAt = 0;
  size_t unit = 0;
  while (unit < view.size()) {
    const char16_t value = view[unit];
    if (isAscii(value)) {
      if (value == u'\n' || (value == u'\r' && (unit + 1 == view.size() ||
                                                view[unit + 1] != '\n'))) {
        lineStarts.push_back(ansiAt + 1);
      }
      ++ansiAt;
      ++unit;
      continue;
    }
    size_t end = unit;
    Run run;
    while (end < view.size() && !isAscii(view[end])) ++end;
    run.own = measureUnits(view.substr(unit, end - unit));
    run.ansiStart = ansiAt;
    run.unitStart = unit;
    const size_t bytes = ansiBytesOf(view.substr(unit, end - unit));
    if (bytes == 0) return false;
    ansiAt += bytes;
    run.ansiEnd = ansiAt;
    addRun(run);
    unit = end;
  }
  // Only the total length is compared. A difference sends the constructor back to mapping the
  // bytes themselves.
  return ansiAt == ansiText.size();
}

// Expects an offset strictly between the run's start and end, which is all measureOf passes; the
// unit loop relies on meeting the character that holds it.
PositionMap::Measure PositionMap::partialMeasure(const Run& run, size_t offset,
                                                 size_t* characterStart) const {
  Measure measure;
  if (!converted) {
    // The code page's characters before the one that holds offset.
    size_t start = run.ansiStart;
    size_t characters = 0;
    while (start < offset) {
      const size_t width = characterBytesAt(ansiText, start);
      // A character that reaches past offset is not counted, so an offset at its second byte
      // measures the same as one at its first.
      if (start + width > offset) break;
      start += width;
      ++characters;
    }
    *characterStart = start;
    measure = measureUnits(
        unitsOfAnsiText(ansiText.substr(run.ansiStart, start - run.ansiStart)));
    if (codePageHasLeadBytes()) measure.characters = characters;
    return measure;
  }
  const std::u16string_view view = units;
  size_t ansiAt = run.ansiStart;
  size_t unit = run.unitStart;
  for (;;) {
    const size_t width = characterUnits(view, unit);
    const size_t bytes = ansiBytesOf(view.substr(unit, width));
    if (ansiAt + bytes > offset || bytes == 0) break;
    ansiAt += bytes;
    measure.utf16Units += width;
    measure.utf8Bytes += width == 2 ? 4 : utf8BytesOfUnit(view[unit]);
    ++measure.characters;
    unit += width;
  }
  *characterStart = ansiAt;
  return measure;
}

PositionMap::Measure PositionMap::measureOf(size_t offset) const {
  // The comparison is strict, so an offset right at a run's start is measured from the run before
  // it, or as plain ASCII when there is none. Either way gives that run's atStart.
  const auto after = std::partition_point(
      runs.begin(), runs.end(),
      [offset](const Run& run) { return run.ansiStart < offset; });
  if (after == runs.begin()) return {offset, offset, offset};
  const Run& run = *(after - 1);
  Measure measure = run.atStart;
  // Everything between this run's end and offset is ASCII, as the next run starts no earlier than
  // offset.
  if (offset >= run.ansiEnd) {
    const size_t ascii = offset - run.ansiEnd;
    measure.characters += run.own.characters + ascii;
    measure.utf16Units += run.own.utf16Units + ascii;
    measure.utf8Bytes += run.own.utf8Bytes + ascii;
    return measure;
  }
  size_t characterStart = 0;
  const Measure part = partialMeasure(run, offset, &characterStart);
  measure.characters += part.characters;
  measure.utf16Units += part.utf16Units;
  measure.utf8Bytes += part.utf8Bytes;
  return measure;
}

size_t PositionMap::column(const Measure& measure, ColumnUnit unit) const {
  return unit == ColumnUnit::Utf16 ? measure.utf16Units : measure.utf8Bytes;
}

SourcePosition PositionMap::positionOf(size_t offset) const {
  // An offset equal to the text's size is allowed and gives the position just past the last
  // character.
  if (offset == kNoOffset || offset > ansiText.size()) return {};
  // The last line that starts at or before offset.
  const auto next =
      std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
  const size_t line = static_cast<size_t>(next - lineStarts.begin());
  const Measure start = measureOf(*(next - 1));
  const Measure here = measureOf(offset);
  SourcePosition position;
  position.line = line;
  position.column = here.characters - start.characters + 1;
  position.utf16Column = here.utf16Units - start.utf16Units;
  position.utf8Column = here.utf8Bytes - start.utf8Bytes;
  return position;
}

SourceRange PositionMap::rangeOf(size_t offset, size_t end) const {
  SourceRange range{positionOf(offset), {}};
  // An end past the text passes this test but still comes out unknown, through positionOf.
  if (range.start.isKnown() && end != kNoOffset && end >= offset) {
    range.end = positionOf(end);
  }
  return range;
}

size_t PositionMap::offsetOf(size_t line, size_t columnWanted,
                             ColumnUnit unit) const {
  if (line >= lineStarts.size()) return ansiText.size();
  const size_t lineStart = lineStarts[line];
  // The line ends before its break.
  size_t lineEnd =
      line + 1 < lineStarts.size() ? lineStarts[line + 1] - 1 : ansiText.size();
  if (line + 1 < lineStarts.size() && lineEnd > lineStart &&
      ansiText[lineEnd] == '\n' && ansiText[lineEnd - 1] == '\r') {
    --lineEnd;
  }
  const size_t startColumn = column(measureOf(lineStart), unit);
  // Guards the addition below: a huge column would wrap round to a small target instead of meaning
  // the line's end.
  if (columnWanted > SIZE_MAX - startColumn) return lineEnd;
  const size_t target = startColumn + columnWanted;
  // The last run that starts at or before the target column.
  const auto after = std::partition_point(
      runs.begin(), runs.end(),
      [&](const Run& run) { return column(run.atStart, unit) <= target; });
  // Holds when no run starts at or before the target, since up to there a column is a byte.
  size_t offset = target;
  if (after != runs.begin()) {
    const Run& run = *(after - 1);
    Measure end = run.atStart;
    end.utf16Units += run.own.utf16Units;
    end.utf8Bytes += run.own.utf8Bytes;
    if (target >= column(end, unit)) {
      offset = run.ansiEnd + (target - column(end, unit));
    } else {
      offset = run.ansiStart;
      if (converted) {
        // Character by character to the one that holds the column.
        const std::u16string_view view = units;
        size_t at = column(run.atStart, unit);
        size_t index = run.unitStart;
        while (index < view.size() && !isAscii(view[index])) {
          const size_t width = characterUnits(view, index);
          const size_t size =
              unit == ColumnUnit::Utf16
                  ? width
                  : (width == 2 ? 4 : utf8BytesOfUnit(view[index]));
          // A UTF-16 column between the halves of a pair stops here, leaving offset at the start
          // of that character.
          if (at + size > target) break;
          at += size;
          offset += ansiBytesOf(view.substr(index, width));
          index += width;
        }
      }
    }
  }
  // The search ignores line breaks, so a column beyond a short line lands in a later one; this
  // pulls it back to the line's end.
  return std::clamp(offset, lineStart, std::max(lineStart, lineEnd));
}

PositionMap positionMapOfFile(std::string_view fileBytes,
                              std::string_view ansiText, bool converted) {
  if (!converted) return PositionMap(ansiText);
  std::u16string units;
  const auto byteAt = [&](size_t at) {
    return static_cast<unsigned char>(fileBytes[at]);
  };
  if (fileBytes.size() >= 2 && ((byteAt(0) == 0xFF && byteAt(1) == 0xFE) ||
                                (byteAt(0) == 0xFE && byteAt(1) == 0xFF))) {
    const bool bigEndian = byteAt(0) == 0xFE;
    units.reserve((fileBytes.size() - 2) / 2);
    // An odd byte at the end makes no unit and is left out. The bytes 41 00 after an FF FE mark
    // give the unit 0x0041.
    for (size_t at = 2; at + 1 < fileBytes.size(); at += 2) {
      const auto unit =
          static_cast<char16_t>(bigEndian ? (byteAt(at) << 8 | byteAt(at + 1))
                                          : (byteAt(at) | byteAt(at + 1) << 8));
      if (unit == 0) break;
      units.push_back(unit);
    }
    return PositionMap(ansiText, std::move(units));
  }
  // UTF-8, which the import converts only when it is valid.
  std::string_view utf8 = fileBytes.substr(0, fileBytes.find('\0'));
  // The map expects units without the mark; left in, it would count as a character of the first
  // line.
  if (utf8.starts_with(kUtf8Mark)) utf8.remove_prefix(kUtf8Mark.size());
  if (utf8.size() > INT_MAX) return PositionMap(ansiText);
  return PositionMap(ansiText, unitsOfUtf8Text(utf8));
}
