#include "cli/check_command.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <utility>

#include "author/check_report.h"
#include "author/check_run.h"
#include "author/findings_import.h"
#include "author/position_map.h"
#include "base/result_code.h"
#include "cli/command_io.h"
#include "cli/style_sheet_files.h"
#include "css_filter.h"

namespace {

constexpr int kKeptEverything = 0;
constexpr int kNotKeptEverything = 1;
constexpr int kNotRead = 2;

// A file's bytes, the import of them and the report; the map of its
// positions points into the first two, so the three stay together.
struct CheckedFile {
  std::string bytes;
  FindingsImport import;
  CheckReport report;
};

// The import in this process returns only the codes that have names.
std::string importFailure(uint16_t code) {
  return "the import returned " + std::to_string(code) + " (" +
         std::string(resultCodeName(code)) + ")";
}

// Imports the bytes read into file.bytes and fills in the report; returns
// the import's result code.
uint16_t importFile(CheckedFile& file) {
  CheckReport& report = file.report;
  report.fileSizeBytes = file.bytes.size();
  // Four zero bytes end 8-bit and UTF-16 text alike.
  file.bytes.append(4, '\0');
  const uint16_t code = importWithFindings(file.bytes, file.import);
  if (code != ResultOk) return code;
  report.rulesRead = file.import.rulesRead;
  report.recordsMade = file.import.recordsMade;
  report.findings = std::move(file.import.findings);
  // In text order, as a compiler lists them; what has no place goes last.
  std::stable_sort(report.findings.begin(), report.findings.end(),
                   [](const Finding& left, const Finding& right) {
                     return left.offset < right.offset;
                   });
  return ResultOk;
}

PositionMap positionMapOf(const CheckedFile& file) {
  return positionMapOfFile(file.bytes, file.import.text, file.import.converted);
}

void namePath(CheckReport& report, const std::string& path) {
  report.fileName = path;
  report.fileNameUtf8 = utf8FromArgument(path);
}

bool printOutput(std::string_view text) {
  if (text.empty()) return true;
  std::string failure;
  if (writeOutput(kStandardStream, text, failure)) return true;
  std::cerr << "cssfilter: " << failure << "\n";
  return false;
}

// One file, reported as the command always has.
int checkOneFile(const CheckOptions& options, std::string_view toolVersion) {
  CheckedFile file;
  namePath(file.report, options.paths.front());
  std::string failure;
  if (!readInput(file.report.fileName, file.bytes, failure)) {
    std::cerr << "cssfilter: " << failure << "\n";
    return kNotRead;
  }
  if (const uint16_t code = importFile(file); code != ResultOk) {
    file.report.failure = importFailure(code);
    std::cerr << "cssfilter: " << file.report.failure << "\n";
    // A log that says the run failed, for the service that reads it.
    if (options.format == "sarif") {
      const PositionMap noText("");
      if (!printOutput(reportSarif(file.report, noText, toolVersion))) {
        return kNotRead;
      }
    }
    return code;
  }
  const PositionMap map = positionMapOf(file);
  std::string text;
  if (options.format == "json") {
    text = reportJson(file.report, map);
  } else if (options.format == "sarif") {
    text = reportSarif(file.report, map, toolVersion);
  } else {
    text = formatReport(file.report, map, options.quiet);
  }
  if (!printOutput(text)) return kNotRead;
  return keptEverything(file.report) ? kKeptEverything : kNotKeptEverything;
}

CheckFormat formatNamed(const std::string& name) {
  if (name == "json") return CheckFormat::Json;
  if (name == "sarif") return CheckFormat::Sarif;
  if (name == "github") return CheckFormat::Github;
  return CheckFormat::Text;
}

}  // namespace

int runCheck(const CheckOptions& options, std::string_view toolVersion) {
  const std::vector<StyleSheetFile> files =
      findStyleSheets(options.paths, options.excludes);
  if (options.paths.size() == 1 && !files.front().inFolder &&
      options.format != "github") {
    return checkOneFile(options, toolVersion);
  }
  CheckRun run(formatNamed(options.format), options.quiet, toolVersion);
  for (const StyleSheetFile& found : files) {
    CheckedFile file;
    CheckReport& report = file.report;
    namePath(report, found.path);
    // The line for standard error; the report says the same in UTF-8.
    std::string failure = found.failure;
    if (failure.empty()) readInput(found.path, file.bytes, failure);
    if (!failure.empty()) {
      report.read = false;
      report.failure = utf8FromArgument(failure);
    } else if (const uint16_t code = importFile(file); code != ResultOk) {
      report.failure = importFailure(code);
      failure = found.path + ": " + report.failure;
    }
    if (!failure.empty()) std::cerr << "cssfilter: " << failure << "\n";
    const PositionMap map =
        report.failure.empty() ? positionMapOf(file) : PositionMap("");
    if (!printOutput(run.addFile(report, map))) return kNotRead;
  }
  if (!printOutput(run.finish())) return kNotRead;
  if (run.filesNotRead() > 0) return kNotRead;
  return run.filesNotKeptEverything() > 0 ? kNotKeptEverything
                                          : kKeptEverything;
}
