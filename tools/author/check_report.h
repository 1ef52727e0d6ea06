// The report of `cssfilter check`: findings placed at their line and column
// in the file, printed in the compiler convention or as one JSON document.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/findings.h"

// A 1-based line and column; the column counts characters, not bytes.
struct SourcePosition {
  size_t line = 0;
  size_t column = 0;
  bool isKnown() const { return line != 0; }
};

// Turns byte offsets of the 8-bit text the reader read (in the active code
// page) into positions. Line breaks are LF, CR LF and a lone CR; their
// count and the characters of every line are those of the file, whatever
// its encoding was, because the import's conversion keeps both. The text
// must outlive the map.
class PositionMap {
 public:
  explicit PositionMap(std::string_view text);
  // The position of the character at offset; unknown for kNoOffset and
  // offsets past the end.
  SourcePosition positionOf(size_t offset) const;

 private:
  // Characters in text[from, to), which starts at a character.
  size_t charactersIn(size_t from, size_t to) const;

  std::string_view text;
  std::vector<size_t> lineStarts;
};

struct CheckReport {
  std::string fileName;  // as given on the command line
  size_t rulesRead = 0;
  size_t recordsMade = 0;
  std::vector<Finding> findings;
};

// True when the import kept everything: no finding but records made.
bool keptEverything(const CheckReport& report);

// Findings one a line, "FILE:LINE:COL: warning: MESSAGE [kind]" (a record
// made is a "note"), each followed by a "note:" line at its related
// position, then the summary; with quiet only the summary. The summary is
// "N rules read, M records made" and the count of each kind found.
std::string formatReport(const CheckReport& report, const PositionMap& map,
                         bool quiet);

// The same as one JSON document: file, summary, and the findings with
// their positions, kind, message, text, and record.
std::string reportJson(const CheckReport& report, const PositionMap& map);
