// Places findings in the file and prints them.
#include "author/check_report.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "author/code_page_text.h"
#include "json/json.h"

namespace {

// What the related places of an override are.
constexpr std::string_view kEarlierNote = "the earlier declaration is here";
// This wording goes with a finding's selector offsets and is shared by the text report and the
// SARIF log; the plain JSON form tells the same by its member names.
constexpr std::string_view kSelectorNote = "the selector of the record is here";

// Warnings are what the import dropped or changed; a record made is news.
std::string_view severityOf(FindingKind kind) {
  // These words are printed in the text report and also written as SARIF levels, where "note" and
  // "warning" are among the few values allowed, so they cannot be reworded freely.
  return kind == FindingKind::RecordMade ? "note" : "warning";
}

// Gives "a.css:3:7:" for a known place and just "a.css:" otherwise. The colon is part of the
// result, so callers add only a space or their text.
std::string positionText(const CheckReport& report,
                         const SourcePosition& position) {
  std::string text = report.fileName + ":";
  if (!position.isKnown()) return text;
  return text + std::to_string(position.line) + ":" +
         std::to_string(position.column) + ":";
}

Json positionJson(const SourcePosition& position) {
  if (!position.isKnown()) return Json();
  Json json = Json::object();
  json["line"] = position.line;
  json["column"] = position.column;
  return json;
}

// A piece's place as two members of item, its start and the position just
// past its end; null for a piece without a place or an end.
void addRange(Json& item, const SourceRange& range, const char* startName,
              const char* endName) {
  // Both members are written even when the place is unknown, so a reader of the JSON can count on
  // the keys being there.
  item[startName] = positionJson(range.start);
  item[endName] = positionJson(range.end);
}

// What both JSON forms tell of a finding beside its place and message: its
// text, the rules inside a skipped at-rule, and its record (null if none).
void addFindingDetails(Json& item, const Finding& finding) {
  // Finding texts are held in the ANSI code page while JSON is UTF-8, so each one is converted on
  // its way in.
  item["text"] = utf8FromAnsiText(finding.text);
  if (finding.kind == FindingKind::AtRuleSkipped) {
    item["rulesInside"] = finding.count;
  }
  Json record;
  // Index 0 stands for no record, so real record indexes start at 1.
  if (finding.recordIndex != 0) {
    record = Json::object();
    record["index"] = finding.recordIndex;
    record["name"] = utf8FromAnsiText(finding.recordName);
  }
  item["record"] = std::move(record);
}

// "at-rule-skipped" as "AtRuleSkipped", the form SARIF gives a rule's name.
std::string upperCamelName(std::string_view kebabName) {
  std::string name;
  bool startsWord = true;
  for (const char c : kebabName) {
    if (c == '-') {
      startsWord = true;
      continue;
    }
    // Only a to z are raised, by plain arithmetic, so the process locale has no say. The dash
    // itself is dropped and only marks the next character as the start of a word.
    name.push_back(startsWord && c >= 'a' && c <= 'z'
                       ? static_cast<char>(c - 'a' + 'A')
                       : c);
    startsWord = false;
  }
  return name;
}

// The text is taken as it is, so a caller holding ANSI text has to convert it first, as
// sarifResult does.
Json sarifMessage(std::string_view text) {
  Json message = Json::object();
  message["text"] = text;
  return message;
}

// The rules stand in the order of the FindingKind values, because sarifResult writes a finding's
// kind as its ruleIndex into this array. Sorting or skipping entries here would make results point
// at the wrong rule.
Json sarifRules() {
  Json rules = Json::array();
  // This relies on the kinds being numbered from 0 to kFindingKindCount - 1 without gaps.
  for (size_t index = 0; index < kFindingKindCount; ++index) {
    const auto kind = static_cast<FindingKind>(index);
    Json rule = Json::object();
    rule["id"] = std::string(findingKindName(kind));
    rule["name"] = upperCamelName(findingKindName(kind));
    rule["shortDescription"] = sarifMessage(findingKindDescription(kind));
    Json configuration = Json::object();
    configuration["level"] = std::string(severityOf(kind));
    rule["defaultConfiguration"] = std::move(configuration);
    rules.push_back(std::move(rule));
  }
  return rules;
}

Json sarifArtifactLocation(const CheckReport& report) {
  Json location = Json::object();
  const std::string uri = artifactUri(report.fileNameUtf8);
  // Standard input has no URI; its location is then found by the index alone, which refers to the
  // run's "artifacts".
  if (!uri.empty()) location["uri"] = uri;
  location["index"] = report.artifactIndex;
  return location;
}

// A location of the file at range, without a region when it has no place.
Json sarifLocation(const CheckReport& report, const SourceRange& range) {
  Json physical = Json::object();
  physical["artifactLocation"] = sarifArtifactLocation(report);
  if (range.start.isKnown()) {
    Json region = Json::object();
    region["startLine"] = range.start.line;
    region["startColumn"] = range.start.column;
    // The end is the position just past the piece, which is also how SARIF defines endColumn, so
    // no adjustment is needed.
    if (range.end.isKnown()) {
      region["endLine"] = range.end.line;
      region["endColumn"] = range.end.column;
    }
    physical["region"] = std::move(region);
  }
  Json location = Json::object();
  location["physicalLocation"] = std::move(physical);
  return location;
}

// A related location of a result, when range has a place.
void addRelatedLocation(Json& locations, const CheckReport& report,
                        const SourceRange& range, std::string_view message) {
  if (!range.start.isKnown()) return;
  Json location = sarifLocation(report, range);
  // The id is the count before this location is added, so ids run from 0 without gaps within one
  // result, even when the first candidate had no place.
  location["id"] = locations.size();
  location["message"] = sarifMessage(message);
  locations.push_back(std::move(location));
}

Json sarifResult(const CheckReport& report, const PositionMap& map,
                 const Finding& finding) {
  Json result = Json::object();
  result["ruleId"] = std::string(findingKindName(finding.kind));
  // This is the position of the rule in the array built by sarifRules, which uses the same
  // numbering.
  result["ruleIndex"] = static_cast<size_t>(finding.kind);
  result["level"] = std::string(severityOf(finding.kind));
  result["message"] = sarifMessage(utf8FromAnsiText(finding.message));
  result["locations"] = Json::array(
      {sarifLocation(report, map.rangeOf(finding.offset, finding.endOffset))});
  Json related = Json::array();
  addRelatedLocation(
      related, report,
      map.rangeOf(finding.relatedOffset, finding.relatedEndOffset),
      kEarlierNote);
  addRelatedLocation(
      related, report,
      map.rangeOf(finding.selectorOffset, finding.selectorEndOffset),
      kSelectorNote);
  // The member is left out when neither related place is known, rather than written as an empty
  // array.
  if (!related.empty()) result["relatedLocations"] = std::move(related);
  Json properties = Json::object();
  addFindingDetails(properties, finding);
  // addFindingDetails always writes "record", null when there is none. The plain JSON keeps that
  // null; here the member is removed.
  if (finding.recordIndex == 0) properties.erase("record");
  result["properties"] = std::move(properties);
  return result;
}

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
}

// Works on bytes, not characters, so a UTF-8 character becomes one triple per byte: é, the bytes
// C3 A9, gives "%C3%A9", and a space gives "%20". Slashes stay because they separate the parts of
// the path.
void appendPercentEncoded(std::string& uri, std::string_view path) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  for (const char c : path) {
    // char may be signed; without the cast a byte above 0x7F could shift to a negative index into
    // kHexDigits.
    const auto byte = static_cast<unsigned char>(c);
    if (isUnreserved(byte) || c == '/') {
      uri.push_back(c);
      continue;
    }
    uri.push_back('%');
    uri.push_back(kHexDigits[byte >> 4]);
    uri.push_back(kHexDigits[byte & 0xF]);
  }
}

}  // namespace

// The texts become the short descriptions of the SARIF rules. The switch has no default, so
// compilers can warn when a new kind gets no text here.
std::string_view findingKindDescription(FindingKind kind) {
  switch (kind) {
    case FindingKind::AtRuleSkipped:
      return "The import skips an at-rule together with the rules inside "
             "its block.";
    case FindingKind::SelectorDropped:
      return "A selector or prelude gives no rule, so the import drops it.";
    case FindingKind::DeclarationDropped:
      return "A declaration of an unknown property, or with a value its "
             "property refuses, does not enter its rule.";
    case FindingKind::ValueChanged:
      return "The import clamps, rounds or maps a value to one the host "
             "keeps.";
    case FindingKind::RuleOverridden:
      return "A later declaration of a property replaces an earlier one.";
    case FindingKind::NoRecord:
      return "A selector makes no style record of the host.";
    case FindingKind::RecordMade:
      return "The import makes a style record of the host for a selector.";
  }
  return {};
}

// Turns a file name into a URI reference: an absolute path gets a file scheme, while a relative
// one stays relative and is only encoded. The result is empty for "-" or no name, which callers
// take as standard input.
std::string artifactUri(std::string_view fileName) {
  if (fileName.empty() || fileName == "-") return {};
  std::string path(fileName);
  // Backslashes are turned first because the tests below look only for forward slashes.
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string uri;
  // A slash must follow the colon, so "C:a.css" does not count as a drive path, and its colon is
  // encoded like other characters.
  const bool hasDrive = path.size() >= 3 && path[1] == ':' && path[2] == '/' &&
                        ((path[0] >= 'A' && path[0] <= 'Z') ||
                         (path[0] >= 'a' && path[0] <= 'z'));
  if (hasDrive) {
    uri = "file:///";  // C:/dir/a.css
    uri += path.substr(0, 2);
    path.erase(0, 2);
  } else if (path.compare(0, 2, "//") == 0) {
    uri = "file:";  // a share: //server/share/a.css
  } else if (path.front() == '/') {
    uri = "file://";
  }
  appendPercentEncoded(uri, path);
  return uri;
}

// True also for a report without findings. Any kind other than RecordMade makes it false.
bool keptEverything(const CheckReport& report) {
  return std::all_of(report.findings.begin(), report.findings.end(),
                     [](const Finding& finding) {
                       return finding.kind == FindingKind::RecordMade;
                     });
}

// Adds to what is already there, so one CheckCounts can total several reports.
void CheckCounts::add(const CheckReport& report) {
  rulesRead += report.rulesRead;
  recordsMade += report.recordsMade;
  for (const Finding& finding : report.findings) {
    // The kind's value is the index, so kinds needs an entry for each of the kFindingKindCount
    // kinds.
    ++kinds[static_cast<size_t>(finding.kind)];
  }
}

std::string countsText(const CheckCounts& counts) {
  std::string text = std::to_string(counts.rulesRead) + " rules read, " +
                     std::to_string(counts.recordsMade) + " records made";
  for (size_t kind = 0; kind < kFindingKindCount; ++kind) {
    // Kinds that did not occur are left out, as in "3 rules read, 2 records made, 1
    // at-rule-skipped". countsJson, in contrast, lists every kind with its zero.
    if (counts.kinds[kind] == 0) continue;
    text += ", " + std::to_string(counts.kinds[kind]) + " ";
    text += findingKindName(static_cast<FindingKind>(kind));
  }
  return text;
}

Json countsJson(const CheckCounts& counts) {
  Json json = Json::object();
  json["rulesRead"] = counts.rulesRead;
  json["recordsMade"] = counts.recordsMade;
  Json kinds = Json::object();
  for (size_t kind = 0; kind < kFindingKindCount; ++kind) {
    kinds[std::string(findingKindName(static_cast<FindingKind>(kind)))] =
        counts.kinds[kind];
  }
  json["findings"] = std::move(kinds);
  return json;
}

// Each finding gives a line such as "a.css:3:7: warning: message [at-rule-skipped]", followed by a
// note line for each related place. With quiet set, only the closing summary line remains.
std::string formatReport(const CheckReport& report, const PositionMap& map,
                         bool quiet) {
  std::string out;
  if (!quiet) {
    for (const Finding& finding : report.findings) {
      out += positionText(report, map.positionOf(finding.offset)) + " ";
      out += severityOf(finding.kind);
      // The message goes out in its own code page here, unlike in the JSON forms, which convert it
      // to UTF-8.
      out += ": " + finding.message + " [";
      out += findingKindName(finding.kind);
      out += "]\n";
      for (const auto& [offset, note] :
           {std::pair(finding.relatedOffset, kEarlierNote),
            std::pair(finding.selectorOffset, kSelectorNote)}) {
        // Most of the choice lies with the finding: a piece it does not have carries kNoOffset and
        // gets no note line.
        if (offset == kNoOffset) continue;
        out += positionText(report, map.positionOf(offset)) + " note: ";
        out += note;
        out += "\n";
      }
    }
  }
  CheckCounts counts;
  counts.add(report);
  out += report.fileName + ": " + countsText(counts) + "\n";
  return out;
}

namespace {

// The members of a report before its findings: the file and the summary.
Json documentHead(const CheckReport& report) {
  // Shared by reportJson and reportDocument, so both give the same head. They add "findings" after
  // it, which keeps that member last.
  Json json = Json::object();
  json["file"] = report.fileNameUtf8;
  CheckCounts counts;
  counts.add(report);
  Json summary = countsJson(counts);
  summary["keptEverything"] = keptEverything(report);
  json["summary"] = std::move(summary);
  return json;
}

// One finding as an item of the report's "findings".
Json findingJson(const Finding& finding, const PositionMap& map) {
  Json item = Json::object();
  item["kind"] = std::string(findingKindName(finding.kind));
  item["severity"] = std::string(severityOf(finding.kind));
  addRange(item, map.rangeOf(finding.offset, finding.endOffset), "position",
           "end");
  addRange(item, map.rangeOf(finding.relatedOffset, finding.relatedEndOffset),
           "relatedPosition", "relatedEnd");
  // Only an overridden rule gets the selector members at all; for the other kinds the keys are
  // absent, not null.
  if (finding.kind == FindingKind::RuleOverridden) {
    addRange(item,
             map.rangeOf(finding.selectorOffset, finding.selectorEndOffset),
             "selectorPosition", "selectorEnd");
  }
  item["message"] = utf8FromAnsiText(finding.message);
  addFindingDetails(item, finding);
  return item;
}

// Large reports print each item of their longest array as it is made, not
// kept in one tree of them all: this adds one item printed at depth.
void appendPrintedItem(std::string& items, const Json& item, int depth) {
  // The separator goes before the item, so the text never ends in a comma and can be put between
  // brackets as it is. The indent of two spaces per level has to match that of printJson.
  items += items.empty() ? "\n" : ",\n";
  items.append(static_cast<size_t>(2 * depth), ' ');
  items += printJsonAt(item, depth);
}

// The printed document text with the printed items put into its last empty
// array, emptyMember ("name": []), whose items sit at depth. Quotes inside
// strings are escaped, so only the member itself reads so.
std::string withPrintedItems(std::string text, std::string_view emptyMember,
                             const std::string& items, int depth) {
  if (items.empty()) return text;
  // The search runs from the end, so an earlier member that reads the same is not taken.
  // emptyMember has to match the spacing printJson uses.
  const size_t at = text.rfind(emptyMember);
  assert(at != std::string::npos && "the document ends with the array");
  // The position is that of the closing bracket, so the items land between the brackets. The
  // bracket then goes on a line of its own, one level further out: for items at depth 2 it is
  // indented by two spaces.
  text.insert(
      at + emptyMember.size() - 1,
      items + "\n" + std::string(static_cast<size_t>(2 * (depth - 1)), ' '));
  return text;
}

}  // namespace

std::string reportJson(const CheckReport& report, const PositionMap& map) {
  // The items of "findings", the document's last member, at depth 2.
  std::string items;
  for (const Finding& finding : report.findings) {
    // The depth here and the one given to withPrintedItems below must be the same, or the closing
    // bracket would not line up with the items.
    appendPrintedItem(items, findingJson(finding, map), 2);
  }
  Json json = documentHead(report);
  json["findings"] = Json::array();
  return withPrintedItems(printJson(json), "\"findings\": []", items, 2);
}

// Prints a slice of the findings as a bare array, without the head. A first past the end gives an
// empty array, and a count beyond the end stops at the last finding.
std::string reportFindingsJson(const CheckReport& report,
                               const PositionMap& map, size_t first,
                               size_t count) {
  Json items = Json::array();
  const std::vector<Finding>& findings = report.findings;
  // The test subtracts instead of comparing with first + count, which could wrap around for a very
  // large count.
  for (size_t at = first; at < findings.size() && at - first < count; ++at) {
    items.push_back(findingJson(findings[at], map));
  }
  return printJson(items);
}

// Builds the same content as reportJson, but as one tree for a caller that wants a Json value
// instead of text.
Json reportDocument(const CheckReport& report, const PositionMap& map) {
  Json json = documentHead(report);
  Json findings = Json::array();
  for (const Finding& finding : report.findings) {
    findings.push_back(findingJson(finding, map));
  }
  json["findings"] = std::move(findings);
  return json;
}

std::string reportSarif(const CheckReport& report, const PositionMap& map,
                        std::string_view toolVersion) {
  SarifLog log(toolVersion);
  // The log is still empty, so the report's artifactIndex has to be 0 to pass the assertion in
  // addFile.
  log.addFile(report, map);
  return log.print();
}

SarifLog::SarifLog(std::string_view toolVersion) : toolVersion(toolVersion) {}

void SarifLog::addFile(const CheckReport& report, const PositionMap& map) {
  // Locations refer to their file by artifactIndex, so it must equal the place the artifact is
  // about to take in the array.
  assert(report.artifactIndex == artifacts.size() &&
         "files are added in the order of their artifact indexes");
  Json artifact = Json::object();
  const std::string uri = artifactUri(report.fileNameUtf8);
  if (uri.empty()) {
    artifact["description"] = sarifMessage("standard input");
  } else {
    Json location = Json::object();
    location["uri"] = uri;
    artifact["location"] = std::move(location);
  }
  // The length is given only for a file that was read; otherwise there is no size to report.
  if (report.read) artifact["length"] = report.fileSizeBytes;
  artifact["roles"] = Json::array({"analysisTarget"});
  artifact["sourceLanguage"] = "css";
  artifacts.push_back(std::move(artifact));

  // A file that failed is still listed among the artifacts, but gives a notification in place of
  // results. Its location names the file without a region.
  if (!report.failure.empty()) {
    Json notification = Json::object();
    notification["level"] = "error";
    notification["message"] = sarifMessage(report.failure);
    Json locations = Json::array({sarifLocation(report, SourceRange())});
    notification["locations"] = std::move(locations);
    notifications.push_back(std::move(notification));
    return;
  }
  // Each result is an item of the array "results" at depth 3 of the log.
  for (const Finding& finding : report.findings) {
    appendPrintedItem(resultsText, sarifResult(report, map, finding), 4);
  }
}

// Leaves the log unchanged by copying its artifacts and notifications, so it can be printed again
// or take more files afterwards.
std::string SarifLog::print() const {
  Json driver = Json::object();
  driver["name"] = "cssfilter";
  driver["version"] = toolVersion;
  driver["semanticVersion"] = toolVersion;
  // All the rules are listed, even those without a result in this log, so that each ruleIndex
  // finds its entry.
  driver["rules"] = sarifRules();
  Json tool = Json::object();
  tool["driver"] = std::move(driver);

  Json invocation = Json::object();
  // One failed file is enough to mark the whole invocation as unsuccessful.
  invocation["executionSuccessful"] = notifications.empty();
  if (!notifications.empty()) {
    invocation["toolExecutionNotifications"] = notifications;
  }

  Json run = Json::object();
  run["tool"] = std::move(tool);
  run["invocations"] = Json::array({std::move(invocation)});
  run["artifacts"] = artifacts;
  // The breaks PositionMap counts, and characters as columns.
  run["newlineSequences"] = Json::array({"\r\n", "\n", "\r"});
  run["columnKind"] = "unicodeCodePoints";
  // Stays empty in the tree because the results are already printed text. The members of the log
  // are at depth 1, the run at 2 and its members at 3, hence the depth of 4 for the items.
  run["results"] = Json::array();

  Json log = Json::object();
  log["$schema"] = "https://json.schemastore.org/sarif-2.1.0.json";
  log["version"] = "2.1.0";
  log["runs"] = Json::array({std::move(run)});
  // The run's last member is its empty "results", where the results go.
  return withPrintedItems(printJson(log), "\"results\": []", resultsText, 4);
}
