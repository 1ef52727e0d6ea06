// The report of `cssfilter check`: findings placed at their line and column
// in the file, printed in the compiler convention or as one JSON document.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "author/position_map.h"
#include "base/findings.h"
#include "json/json.h"

struct CheckReport {
  // As given on the command line, printed as it is in text lines; "-" is
  // standard input.
  std::string fileName;
  std::string fileNameUtf8;  // the same in UTF-8, for JSON and SARIF
  size_t fileSizeBytes = 0;
  // False for a file that could not be read, whose size is unknown.
  bool read = true;
  // The file's place among the artifacts of a SARIF run of many files.
  size_t artifactIndex = 0;
  size_t rulesRead = 0;
  size_t recordsMade = 0;
  std::vector<Finding> findings;
  // Why the file was not checked, such as "the import returned 1
  // (ResultBadData)" or "cannot read a.css: Permission denied"; empty when
  // the import ran.
  std::string failure;
};

// True when the import kept everything: no finding but records made.
bool keptEverything(const CheckReport& report);

// What a summary counts, over one file or many.
struct CheckCounts {
  size_t rulesRead = 0;
  size_t recordsMade = 0;
  std::array<size_t, kFindingKindCount> kinds{};  // by FindingKind

  void add(const CheckReport& report);
};

// "N rules read, M records made", then ", K KIND" for each kind found, in
// the order of FindingKind.
std::string countsText(const CheckCounts& counts);
// The same as JSON: rulesRead, recordsMade, and findings with the count of
// every kind.
Json countsJson(const CheckCounts& counts);

// Findings one a line, "FILE:LINE:COL: warning: MESSAGE [kind]" (a record
// made is a "note"), an override followed by a "note:" line at its earlier
// declaration and one at its record's selector, then the summary; with quiet
// only the summary. The summary is "N rules read, M records made" and the count
// of each kind found.
std::string formatReport(const CheckReport& report, const PositionMap& map,
                         bool quiet);

// The same as one JSON document: file, summary, and the findings with
// their places, kind, message, text, and record. A place is "position",
// the line and column of its first character, and "end", the line and
// column just past its last, the columns counted as the text lines count
// them; "relatedPosition" and "relatedEnd" place the earlier declaration of
// an override, "selectorPosition" and "selectorEnd" the selector whose
// record it is. Each is null when the finding has no such place.
std::string reportJson(const CheckReport& report, const PositionMap& map);
// Up to count items of that document's "findings" from the 0-based finding
// first on, as one JSON array.
std::string reportFindingsJson(const CheckReport& report,
                               const PositionMap& map, size_t first,
                               size_t count);
// That document before it is printed.
Json reportDocument(const CheckReport& report, const PositionMap& map);

// The same as one SARIF 2.1.0 log of one run: the tool "cssfilter" at
// toolVersion with one rule per finding kind, the file as the run's one
// artifact, and one result per finding with its region from its start to
// just past its end, the earlier declaration and the selector of an
// override as related locations. Columns count Unicode code
// points, as the other forms do, and line breaks are those PositionMap
// knows. With a failure the run has no results and an error notification.
std::string reportSarif(const CheckReport& report, const PositionMap& map,
                        std::string_view toolVersion);

// A SARIF 2.1.0 log of one run over files checked one after another, as
// reportSarif writes it for one: each file is an artifact, whose results
// point at it by index, and a file that was not checked has no results but
// an error notification at its artifact, which marks the run as failed.
class SarifLog {
 public:
  explicit SarifLog(std::string_view toolVersion);

  // Adds the file as the next artifact, whose index report.artifactIndex
  // must give, with its findings placed by map.
  void addFile(const CheckReport& report, const PositionMap& map);
  std::string print() const;

 private:
  std::string toolVersion;
  Json artifacts = Json::array();
  Json notifications = Json::array();
  // The results as print() places them in the log, kept as text: a run of
  // many large files has hundreds of thousands, which as JSON values would
  // take several times the memory.
  std::string resultsText;
};

// The SARIF artifact address of a file name in UTF-8: a relative reference
// for a relative name, a file URI for an absolute one, backslashes read as
// separators, and every byte beyond unreserved characters, '/' and a drive's
// colon percent-encoded. Empty for "-".
std::string artifactUri(std::string_view fileName);

// One sentence on what a finding of the kind means, for a reader of SARIF.
std::string_view findingKindDescription(FindingKind kind);
