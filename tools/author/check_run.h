// A check of many style sheets in one run: each file's part of the report
// as soon as the file is checked, and what covers them all at the end, in
// each of the formats of `cssfilter check`.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "author/check_report.h"
#include "author/position_map.h"
#include "json/json.h"

enum class CheckFormat { Text, Json, Sarif, Github };

// The formats:
// - Text: each checked file's lines as formatReport prints them, then one
//   line for the run (see totalsText); with quiet that line alone.
// - Json: one document, {"files": [...], "summary": {...}}: an entry per
//   file with its "file", its "failure" (null, or why it was not checked),
//   and its "summary" and "findings" as reportJson has them (null and
//   empty when it was not checked); the summary counts over all files.
// - Sarif: one SarifLog with every file as an artifact.
// - Github: one GitHub Actions workflow command per finding (see
//   githubCommand), then the line for the run; with quiet that line alone.
class CheckRun {
 public:
  CheckRun(CheckFormat format, bool quiet, std::string_view toolVersion);

  // Takes the next file of the run, with its findings placed by map, or,
  // when report.failure is set, a file that was not checked (map is not
  // read). Sets report.artifactIndex. Returns what to print now: the
  // file's part of the report (the JSON document's start, with its first
  // entry), or nothing for SARIF, which prints its log at the end.
  std::string addFile(CheckReport& report, const PositionMap& map);
  // What to print after the last file: the line for the run, the rest of
  // the JSON document, or the whole SARIF log. At least one file must have
  // been added.
  std::string finish() const;

  size_t filesNotRead() const { return notRead; }
  size_t filesNotKeptEverything() const { return notKept; }

  // "N files: R rules read, M records made, ...; A kept everything, B did
  // not, C could not be read", the counts as countsText has them. A file
  // the import refused did not keep everything.
  std::string totalsText() const;

 private:
  CheckFormat format;
  bool quiet;
  size_t files = 0;
  size_t kept = 0;
  size_t notKept = 0;
  size_t notRead = 0;
  CheckCounts counts;
  SarifLog sarif;
};

// One workflow command for a finding, as GitHub Actions reads it from a
// step's output:
//   ::LEVEL file=F,line=L,col=C,endLine=EL,endColumn=EC,title=KIND::MESSAGE
// LEVEL is "notice" for a record made and "warning" for anything the import
// dropped or changed. endLine and endColumn give the finding's last
// character (not the one past it, as JSON and SARIF do); a finding over
// more than one line has line and endLine without columns, which Actions
// takes only on one line, a finding without an end only line and col, and
// a finding without a place neither. The message of an override names the
// earlier declaration's line and column. Texts are UTF-8, escaped as Actions
// unescapes them: '%', CR and LF in the message, and ':' and ',' too in the
// properties.
std::string githubCommand(const CheckReport& report, const PositionMap& map,
                          const Finding& finding);
// The command for a file that was not checked: ::error file=F,
// title=not-checked::FAILURE.
std::string githubFailureCommand(const CheckReport& report);
