// Places offsets into the 8-bit text the import read in the style sheet's
// own characters: lines, and columns in characters, UTF-16 units and UTF-8
// bytes. The check report and the language server share it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "author/code_page_text.h"

// A position in the style sheet. line and column are 1-based, the column in
// characters (code points); the two others are 0-based columns in the units
// an editor counts.
struct SourcePosition {
  size_t line = 0;
  size_t column = 0;
  size_t utf16Column = 0;
  size_t utf8Column = 0;
  bool isKnown() const { return line != 0; }
};

// A piece of the style sheet: the position of its first character and the
// position just past its last; end is unknown when the piece has no end.
struct SourceRange {
  SourcePosition start;
  SourcePosition end;
};

// The units a column is counted in.
enum class ColumnUnit { Utf16, Utf8 };

// Line breaks are LF, CR LF and a lone CR. The conversion into the code page
// keeps every ASCII character and line break as it is, but a character
// outside the code page may become another number of bytes (a character
// outside the BMP becomes two "?"), so the map keeps, for each run of other
// characters, how many bytes of the 8-bit text it became.
class PositionMap {
 public:
  // The style sheet is the 8-bit text itself: its characters are the
  // active code page's, a lead byte and the byte after it one character
  // (one column) as the readers step, whatever that byte is. The text must
  // outlive the map.
  explicit PositionMap(std::string_view ansiText);
  // The import converted units (UTF-16 without the byte-order mark, up to
  // the first NUL) into ansiText, which must outlive the map.
  PositionMap(std::string_view ansiText, std::u16string units);

  // The position of the character whose 8-bit text starts at offset;
  // unknown for kNoOffset and offsets past the end. An offset inside the
  // bytes of one character gives that character's position.
  SourcePosition positionOf(size_t offset) const;
  // The piece from offset to just before end; its end is unknown when end
  // is kNoOffset or before offset, all of it when offset has no position.
  SourceRange rangeOf(size_t offset, size_t end) const;
  // The offset in the 8-bit text of a 0-based line and column; a column
  // past the line's end gives the end of the line, a line past the last
  // the end of the text. A column inside a character gives its start.
  size_t offsetOf(size_t line, size_t column, ColumnUnit unit) const;
  size_t lineCount() const { return lineStarts.size(); }
  std::string_view text() const { return ansiText; }

  // Counts from the start of the text up to an offset.
  struct Measure {
    size_t characters = 0;
    size_t utf16Units = 0;
    size_t utf8Bytes = 0;
  };

 private:
  // A run of characters that are not ASCII, with the counts of all runs
  // before it, so that a measure is one binary search away.
  struct Run {
    size_t ansiStart = 0;
    size_t ansiEnd = 0;
    size_t unitStart = 0;  // into units; converted text only
    Measure atStart;       // from the start of the text to the run
    Measure own;           // of the run's characters
  };

  void addRun(Run run);
  // Scans the 8-bit text for runs and line breaks.
  void mapAnsiText();
  // False when the conversion does not account for every byte.
  bool mapConvertedText();
  Measure measureOf(size_t offset) const;
  // The counts of run's characters in the bytes up to offset, and where
  // the character that holds offset starts.
  Measure partialMeasure(const Run& run, size_t offset,
                         size_t* characterStart) const;
  size_t column(const Measure& measure, ColumnUnit unit) const;

  std::string_view ansiText;
  std::u16string units;
  bool converted = false;
  std::vector<size_t> lineStarts;
  std::vector<Run> runs;
};

// The map of a file as the import read it: fileBytes as the host passes
// them, ansiText the import's 8-bit text, converted whether the import
// converted the file (UTF-16 with its mark, or UTF-8).
PositionMap positionMapOfFile(std::string_view fileBytes,
                              std::string_view ansiText, bool converted);
