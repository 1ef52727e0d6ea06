// `cssfilter check`: imports style sheets in this process, with a sink of
// findings, and reports what the import dropped, changed and made.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CheckOptions {
  // Files, folders (every style sheet below them) and "-".
  std::vector<std::string> paths;
  // Patterns of what a folder's walk leaves out (see findStyleSheets).
  std::vector<std::string> excludes;
  std::string format = "text";  // text, json, sarif or github
  bool quiet = false;
};

// Checks the files and prints the report on standard output; a file that
// cannot be read, or that the import refuses, gets one line on standard
// error that says why, and the others are still checked. Returns the exit
// status: 0 when every file kept everything, 1 when one did not (the
// import refused it, or dropped or changed something), 2 when one could
// not be read or the report could not be written.
//
// One path that names a file (or "-") is reported as one file, in the
// forms of formatReport, reportJson and reportSarif, and a file the import
// refuses ends with the import's result code; anything else is a run of
// many files (see CheckRun), a folder even when it holds one.
int runCheck(const CheckOptions& options, std::string_view toolVersion);
