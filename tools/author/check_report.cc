// Places findings in the file and prints them.
#include "author/check_report.h"

#include <algorithm>
#include <array>

#include "json/json.h"
#include "json/utf8.h"
#include "platform/platform.h"

namespace {

// Warnings are what the import dropped or changed; a record made is news.
std::string_view severityOf(FindingKind kind) {
  return kind == FindingKind::RecordMade ? "note" : "warning";
}

std::string positionText(const CheckReport& report,
                         const SourcePosition& position) {
  std::string text = report.fileName + ":";
  if (!position.isKnown()) return text;
  return text + std::to_string(position.line) + ":" +
         std::to_string(position.column) + ":";
}

std::array<size_t, kFindingKindCount> countKinds(const CheckReport& report) {
  std::array<size_t, kFindingKindCount> counts{};
  for (const Finding& finding : report.findings) {
    ++counts[static_cast<size_t>(finding.kind)];
  }
  return counts;
}

Json positionJson(const SourcePosition& position) {
  if (!position.isKnown()) return Json();
  Json json = Json::object();
  json["line"] = position.line;
  json["column"] = position.column;
  return json;
}

// Texts from the file may hold bytes that are no UTF-8; JSON needs UTF-8.
std::string jsonText(std::string_view ansi) {
  if (ansi.empty()) return {};
  std::u16string units(ansi.size(), u'\0');
  const int converted =
      platform::multiByteToWide(platform::CodePage::ActiveAnsi, false,
                                ansi.data(), static_cast<int>(ansi.size()),
                                units.data(), static_cast<int>(units.size()));
  units.resize(converted > 0 ? static_cast<size_t>(converted) : 0);
  return jsonTextFromUtf16(units);
}

}  // namespace

PositionMap::PositionMap(std::string_view text) : text(text) {
  lineStarts.push_back(0);
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
    if (c == '\n' || c == '\r') lineStarts.push_back(at + 1);
  }
}

SourcePosition PositionMap::positionOf(size_t offset) const {
  if (offset == kNoOffset || offset > text.size()) return {};
  // The last line that starts at or before offset.
  const auto next =
      std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
  const size_t line = static_cast<size_t>(next - lineStarts.begin());
  const size_t lineStart = *(next - 1);
  return {line, charactersIn(lineStart, offset) + 1};
}

size_t PositionMap::charactersIn(size_t from, size_t to) const {
  size_t characters = 0;
  size_t at = from;
  while (at < to) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++characters;
      ++at;
      continue;
    }
    // A run of other bytes goes through the code page, so that double-byte
    // and UTF-8 code pages count characters, not bytes.
    size_t end = at;
    while (end < to && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
    std::u16string units(end - at, u'\0');
    const int converted =
        platform::multiByteToWide(platform::CodePage::ActiveAnsi, false,
                                  text.data() + at, static_cast<int>(end - at),
                                  units.data(), static_cast<int>(units.size()));
    for (int unit = 0; unit < converted; ++unit) {
      if (!isLowSurrogate(units[static_cast<size_t>(unit)])) ++characters;
    }
    at = end;
  }
  return characters;
}

bool keptEverything(const CheckReport& report) {
  return std::all_of(report.findings.begin(), report.findings.end(),
                     [](const Finding& finding) {
                       return finding.kind == FindingKind::RecordMade;
                     });
}

std::string formatReport(const CheckReport& report, const PositionMap& map,
                         bool quiet) {
  std::string out;
  if (!quiet) {
    for (const Finding& finding : report.findings) {
      out += positionText(report, map.positionOf(finding.offset)) + " ";
      out += severityOf(finding.kind);
      out += ": " + finding.message + " [";
      out += findingKindName(finding.kind);
      out += "]\n";
      if (finding.relatedOffset != kNoOffset) {
        out += positionText(report, map.positionOf(finding.relatedOffset)) +
               " note: the earlier declaration is here\n";
      }
    }
  }
  out += report.fileName + ": " + std::to_string(report.rulesRead) +
         " rules read, " + std::to_string(report.recordsMade) + " records made";
  const auto counts = countKinds(report);
  for (size_t kind = 0; kind < kFindingKindCount; ++kind) {
    if (counts[kind] == 0) continue;
    out += ", " + std::to_string(counts[kind]) + " ";
    out += findingKindName(static_cast<FindingKind>(kind));
  }
  out += "\n";
  return out;
}

std::string reportJson(const CheckReport& report, const PositionMap& map) {
  Json json = Json::object();
  json["file"] = jsonText(report.fileName);
  Json summary = Json::object();
  summary["rulesRead"] = report.rulesRead;
  summary["recordsMade"] = report.recordsMade;
  Json kinds = Json::object();
  const auto counts = countKinds(report);
  for (size_t kind = 0; kind < kFindingKindCount; ++kind) {
    kinds[std::string(findingKindName(static_cast<FindingKind>(kind)))] =
        counts[kind];
  }
  summary["findings"] = std::move(kinds);
  summary["keptEverything"] = keptEverything(report);
  json["summary"] = std::move(summary);
  Json findings = Json::array();
  for (const Finding& finding : report.findings) {
    Json item = Json::object();
    item["kind"] = std::string(findingKindName(finding.kind));
    item["severity"] = std::string(severityOf(finding.kind));
    item["position"] = positionJson(map.positionOf(finding.offset));
    item["relatedPosition"] =
        positionJson(map.positionOf(finding.relatedOffset));
    item["message"] = jsonText(finding.message);
    item["text"] = jsonText(finding.text);
    if (finding.kind == FindingKind::AtRuleSkipped) {
      item["rulesInside"] = finding.count;
    }
    if (finding.recordIndex != 0) {
      Json record = Json::object();
      record["index"] = finding.recordIndex;
      record["name"] = jsonText(finding.recordName);
      item["record"] = std::move(record);
    } else {
      item["record"] = Json();
    }
    findings.push_back(std::move(item));
  }
  json["findings"] = std::move(findings);
  return printJson(json);
}
