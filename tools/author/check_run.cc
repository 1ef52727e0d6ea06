#include "author/check_run.h"

#include <algorithm>
#include <utility>

#include "author/code_page_text.h"

namespace {

// The runner turns %25, %0D and %0A back into '%', CR and LF in a
// command's message, and %3A and %2C into ':' and ',' in its properties;
// an unescaped ':' or ',' there would end the property.
std::string escapeWorkflowText(std::string_view text, bool isProperty) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '%':
        escaped += "%25";
        break;
      case '\r':
        escaped += "%0D";
        break;
      case '\n':
        escaped += "%0A";
        break;
      case ':':
        escaped += isProperty ? "%3A" : ":";
        break;
      case ',':
        escaped += isProperty ? "%2C" : ",";
        break;
      default:
        escaped.push_back(c);
    }
  }
  return escaped;
}

// Actions names files with '/', as the repository does; in UTF-8 a
// backslash byte is always a backslash.
std::string workflowFileProperty(const CheckReport& report) {
  std::string path = report.fileNameUtf8;
  std::replace(path.begin(), path.end(), '\\', '/');
  return "file=" + escapeWorkflowText(path, true);
}

// Actions takes an end line and an end column that is the piece's last,
// not the one past it, and columns only for a piece on one line.
std::string workflowPlaceProperties(const PositionMap& map,
                                    const Finding& finding) {
  const SourcePosition start = map.positionOf(finding.offset);
  if (!start.isKnown()) return {};
  const std::string line = ",line=" + std::to_string(start.line);
  const std::string column = ",col=" + std::to_string(start.column);
  if (finding.endOffset == kNoOffset || finding.endOffset <= finding.offset) {
    return line + column;
  }
  const SourcePosition last = map.positionOf(finding.endOffset - 1);
  if (!last.isKnown()) return line + column;
  const std::string endLine = ",endLine=" + std::to_string(last.line);
  if (last.line != start.line) return line + endLine;
  return line + column + endLine + ",endColumn=" + std::to_string(last.column);
}

}  // namespace

std::string githubCommand(const CheckReport& report, const PositionMap& map,
                          const Finding& finding) {
  const bool isNews = finding.kind == FindingKind::RecordMade;
  std::string command = isNews ? "::notice " : "::warning ";
  command += workflowFileProperty(report);
  command += workflowPlaceProperties(map, finding);
  command += ",title=";
  command += escapeWorkflowText(findingKindName(finding.kind), true);
  std::string message = utf8FromAnsiText(finding.message);
  const SourcePosition related = map.positionOf(finding.relatedOffset);
  if (related.isKnown()) {
    message += " (the earlier declaration is at line " +
               std::to_string(related.line) + ", column " +
               std::to_string(related.column) + ")";
  }
  command += "::" + escapeWorkflowText(message, false) + "\n";
  return command;
}

std::string githubFailureCommand(const CheckReport& report) {
  return "::error " + workflowFileProperty(report) +
         ",title=not-checked::" + escapeWorkflowText(report.failure, false) +
         "\n";
}

CheckRun::CheckRun(CheckFormat format, bool quiet, std::string_view toolVersion)
    : format(format), quiet(quiet), sarif(toolVersion) {}

std::string CheckRun::addFile(CheckReport& report, const PositionMap& map) {
  report.artifactIndex = files++;
  const bool checked = report.failure.empty();
  if (!report.read) {
    ++notRead;
  } else if (checked && keptEverything(report)) {
    ++kept;
  } else {
    ++notKept;
  }
  if (checked) counts.add(report);

  switch (format) {
    case CheckFormat::Text:
      return checked && !quiet ? formatReport(report, map, false) : "";
    case CheckFormat::Github: {
      if (quiet) return {};
      if (!checked) return githubFailureCommand(report);
      std::string commands;
      for (const Finding& finding : report.findings) {
        commands += githubCommand(report, map, finding);
      }
      return commands;
    }
    case CheckFormat::Json: {
      // The document is printed an entry at a time, as printJson would
      // print it whole, so that a run of many large files keeps no more
      // than one file's findings.
      Json entry = Json::object();
      entry["file"] = report.fileNameUtf8;
      if (checked) {
        Json document = reportDocument(report, map);
        entry["failure"] = nullptr;
        entry["summary"] = std::move(document["summary"]);
        entry["findings"] = std::move(document["findings"]);
      } else {
        entry["failure"] = utf8FromAnsiText(report.failure);
        entry["summary"] = nullptr;
        entry["findings"] = Json::array();
      }
      const char* before = files == 1 ? "{\n  \"files\": [\n    " : ",\n    ";
      return before + printJsonAt(entry, 2);
    }
    case CheckFormat::Sarif:
      sarif.addFile(report, map);
      return {};
  }
  return {};
}

std::string CheckRun::totalsText() const {
  return std::to_string(files) + (files == 1 ? " file: " : " files: ") +
         countsText(counts) + "; " + std::to_string(kept) +
         " kept everything, " + std::to_string(notKept) + " did not, " +
         std::to_string(notRead) + " could not be read\n";
}

std::string CheckRun::finish() const {
  switch (format) {
    case CheckFormat::Text:
    case CheckFormat::Github:
      return totalsText();
    case CheckFormat::Json: {
      Json summary = Json::object();
      summary["files"] = files;
      const Json totals = countsJson(counts);
      summary.insert(totals.begin(), totals.end());
      summary["filesKeptEverything"] = kept;
      summary["filesNotKeptEverything"] = notKept;
      summary["filesNotRead"] = notRead;
      summary["keptEverything"] = kept == files;
      return "\n  ],\n  \"summary\": " + printJsonAt(summary, 1) + "\n}\n";
    }
    case CheckFormat::Sarif:
      return sarif.print();
  }
  return {};
}
