// Findings placed at their line and column, and the report's forms.
#include "author/check_report.h"

#include <gtest/gtest.h>

#include "author/findings_import.h"
#include "json/json.h"
#include "platform/platform_test_hooks.h"
#include "support/code_page_scope.h"

namespace {

// The counts of rules and records are fixed whatever findings are passed in, so the summary line
// must print 2 rules read even though no finding says so.
CheckReport reportOf(std::vector<Finding> findings) {
  CheckReport report;
  report.fileName = "a.css";
  report.fileNameUtf8 = "a.css";
  report.rulesRead = 2;
  report.recordsMade = 1;
  report.findings = std::move(findings);
  return report;
}

TEST(CheckReportTest, PrintsCompilerLinesWithNotesThenTheSummary) {
  Finding dropped;
  dropped.kind = FindingKind::DeclarationDropped;
  dropped.offset = 4;
  dropped.message = "unknown property 'colr'";
  Finding overridden;
  overridden.kind = FindingKind::RuleOverridden;
  overridden.offset = 12;
  // An override has up to three places: the replacing declaration, the earlier one and the
  // selector. The last two become note lines of their own after the warning.
  overridden.relatedOffset = 2;
  overridden.selectorOffset = 0;
  overridden.message = "color: blue replaces color: red for p";
  Finding made;
  made.kind = FindingKind::RecordMade;
  made.offset = 0;
  made.message = "record 1 made: p";
  const CheckReport report = reportOf({dropped, overridden, made});
  // Offsets count from 0, lines and columns from 1. Offset 4 is the 'c' after the first line feed,
  // so 2:1; offset 12 is the second 'p', so 3:1; offset 2 is the 'a', so 1:3.
  const PositionMap map("p{a\ncolr:x}\np{b}");
  EXPECT_EQ(
      "a.css:2:1: warning: unknown property 'colr' [declaration-dropped]\n"
      "a.css:3:1: warning: color: blue replaces color: red for p "
      "[rule-overridden]\n"
      "a.css:1:3: note: the earlier declaration is here\n"
      "a.css:1:1: note: the selector of the record is here\n"
      "a.css:1:1: note: record 1 made: p [record-made]\n"
      "a.css: 2 rules read, 1 records made, 1 declaration-dropped, "
      "1 rule-overridden, 1 record-made\n",
      formatReport(report, map, false));
  // With true as the last argument the finding lines and their notes go, and the summary stays the
  // same.
  EXPECT_EQ(
      "a.css: 2 rules read, 1 records made, 1 declaration-dropped, "
      "1 rule-overridden, 1 record-made\n",
      formatReport(report, map, true));
  EXPECT_FALSE(keptEverything(report));
  // A record that was made is no loss, so a report with nothing else counts as having kept
  // everything.
  EXPECT_TRUE(keptEverything(reportOf({made})));
}

TEST(CheckReportTest, JsonHoldsPositionsKindsAndRecords) {
  Finding skipped;
  skipped.kind = FindingKind::AtRuleSkipped;
  skipped.offset = 1;
  skipped.count = 2;
  skipped.message = "at-rule skipped with 2 rules inside";
  skipped.text = "@media print";
  Finding made;
  made.kind = FindingKind::RecordMade;
  made.offset = 0;
  made.recordIndex = 1;
  // The single byte E9 must come out in the JSON as the two UTF-8 bytes C3 A9, which the list of
  // parts below looks for.
  made.recordName = "h\xE9";  // 1252
  made.message = "record 1 made";
  skipped.endOffset = 7;
  const std::string json =
      reportJson(reportOf({skipped, made}), PositionMap("\n@media"));
  // Searches the raw text, so the blank after each colon is part of what is tested. The nested
  // values are checked after parsing.
  for (const char* part :
       {"\"file\": \"a.css\"", "\"at-rule-skipped\": 1",
        "\"keptEverything\": false", "\"line\": 2", "\"column\": 1",
        "\"rulesInside\": 2", "\"text\": \"@media print\"",
        "\"name\": \"h\xC3\xA9\"", "\"relatedPosition\": null"}) {
    EXPECT_NE(std::string::npos, json.find(part)) << part << "\n" << json;
  }
  Json parsed;
  std::string error;
  ASSERT_TRUE(parseJson(json, parsed, error)) << error;
  // The end is just past the piece: "@media" is columns 1 to 6 of line 2.
  const Json& placed = parsed["findings"][0];
  EXPECT_EQ(2, placed["end"]["line"]);
  EXPECT_EQ(7, placed["end"]["column"]);
  // The made finding was given no endOffset, so its end is null. The selector's position is
  // handled differently: for this kind of finding the key is left out.
  EXPECT_TRUE(parsed["findings"][1]["end"].is_null());
  EXPECT_TRUE(placed["relatedEnd"].is_null());
  EXPECT_FALSE(placed.contains("selectorPosition"));
}

TEST(CheckReportTest, RangesOfFindingsAreThoseOfTheWholeDocument) {
  std::vector<Finding> findings;
  // Places the findings at offsets 0, 2, 4 and 6 with alternating kinds and numbered messages, so
  // that no two are alike and a range shifted by one is noticed.
  for (size_t at = 0; at < 4; ++at) {
    Finding finding;
    finding.kind =
        at % 2 ? FindingKind::DeclarationDropped : FindingKind::RecordMade;
    finding.offset = 2 * at;
    finding.endOffset = 2 * at + 1;
    finding.message = "finding " + std::to_string(at);
    findings.push_back(finding);
  }
  const CheckReport report = reportOf(findings);
  const PositionMap map("p{\na}\nb{c}");
  Json whole;
  std::string error;
  ASSERT_TRUE(parseJson(reportJson(report, map), whole, error)) << error;
  const Json& items = whole["findings"];
  ASSERT_EQ(4u, items.size());
  // first and count are what is asked for. The expected pair is the slice of the whole list, with
  // expectedEnd one past its last finding.
  struct Case {
    size_t first;
    size_t count;
    size_t expectedFirst;
    size_t expectedEnd;
  };
  // Ranges are clipped to the four findings: 9 from index 3 gives just the last one, and a start
  // at 4 or beyond gives an empty range, not an error.
  const Case cases[] = {
      {0, 4, 0, 4}, {1, 2, 1, 3}, {3, 9, 3, 4}, {4, 1, 4, 4}, {7, 1, 4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.count));
    Json range;
    ASSERT_TRUE(parseJson(reportFindingsJson(report, map, c.first, c.count),
                          range, error))
        << error;
    EXPECT_EQ(Json(items.begin() + static_cast<ptrdiff_t>(c.expectedFirst),
                   items.begin() + static_cast<ptrdiff_t>(c.expectedEnd)),
              range);
  }
}

TEST(CheckReportTest, SarifPlacesFindingsAndKeepsUnplacedOnesWithoutRegion) {
  Finding overridden;
  overridden.kind = FindingKind::RuleOverridden;
  overridden.offset = 3;
  overridden.endOffset = 5;
  overridden.relatedOffset = 2;
  overridden.relatedEndOffset = 3;
  overridden.selectorOffset = 0;
  overridden.selectorEndOffset = 1;
  overridden.message = "rule overridden";
  Finding unplaced;
  unplaced.kind = FindingKind::NoRecord;
  unplaced.message = "no record";
  Json log;
  std::string error;
  ASSERT_TRUE(parseJson(reportSarif(reportOf({overridden, unplaced}),
                                    PositionMap("a\nbcd"), "9.8.7"),
                        log, error))
      << error;
  const Json& run = log["runs"][0];
  EXPECT_EQ("9.8.7", run["tool"]["driver"]["version"]);
  // The log lists a rule for every finding kind, whether or not this report has such a finding.
  EXPECT_EQ(kFindingKindCount, run["tool"]["driver"]["rules"].size());
  EXPECT_EQ("a.css", run["artifacts"][0]["location"]["uri"]);
  const Json& placed = run["results"][0];
  // An index into the driver's rules list, so it changes when the order of the finding kinds does.
  EXPECT_EQ(4, placed["ruleIndex"]);
  EXPECT_EQ(2,
            placed["locations"][0]["physicalLocation"]["region"]["startLine"]);
  EXPECT_EQ(
      2, placed["locations"][0]["physicalLocation"]["region"]["startColumn"]);
  const Json& region = placed["locations"][0]["physicalLocation"]["region"];
  EXPECT_EQ(2, region["endLine"]);
  EXPECT_EQ(4, region["endColumn"]);
  // The earlier declaration, then the selector of the record.
  const Json& related = placed["relatedLocations"];
  ASSERT_EQ(2u, related.size());
  EXPECT_EQ(0, related[0]["id"]);
  EXPECT_EQ(2, related[0]["physicalLocation"]["region"]["startLine"]);
  EXPECT_EQ(1, related[0]["physicalLocation"]["region"]["startColumn"]);
  EXPECT_EQ(2, related[0]["physicalLocation"]["region"]["endColumn"]);
  EXPECT_EQ(1, related[1]["id"]);
  EXPECT_EQ(1, related[1]["physicalLocation"]["region"]["startLine"]);
  EXPECT_EQ(2, related[1]["physicalLocation"]["region"]["endColumn"]);
  // This finding has no offset. It still names its file through the artifact index, but gets
  // neither a region nor related locations.
  const Json& location = run["results"][1]["locations"][0]["physicalLocation"];
  EXPECT_FALSE(location.contains("region"));
  EXPECT_EQ(0, location["artifactLocation"]["index"]);
  EXPECT_FALSE(run["results"][1].contains("relatedLocations"));
}

// A sheet in code page 932 checked as the import reads it: each character
// one column, the second byte of 出 (an 'o') too, and the names in the JSON
// and SARIF logs in UTF-8 as the author wrote them.
TEST(CheckReportTest, ChecksASheetOfTwoByteCharactersInItsCodePage) {
  // Set for the whole test, since both the import and the reports after it run under this code
  // page.
  const ScopedCodePage codePage(932);
  if (!codePage.isActive()) GTEST_SKIP() << "no code page 932 here";
  // .見出し { colr: red } and the four zero bytes after a host's text.
  std::string bytes = ".\x8C\xA9\x8F\x6F\x82\xB5 { colr: red }";
  bytes.append(4, '\0');
  FindingsImport import;
  ASSERT_EQ(0, importWithFindings(bytes, import));
  CheckReport report = reportOf(import.findings);
  // Built from import.text, the text that the import hands back with its findings, and not from
  // the raw bytes.
  const PositionMap map(import.text);
  Json json;
  std::string error;
  ASSERT_TRUE(parseJson(reportJson(report, map), json, error)) << error;
  Json log;
  ASSERT_TRUE(parseJson(reportSarif(report, map, "1.0.0"), log, error))
      << error;
  ASSERT_EQ(2u, json["findings"].size());
  for (size_t index = 0; index < 2; ++index) {
    const Json& finding = json["findings"][index];
    const Json& region = log["runs"][0]["results"][index]["locations"][0]
                            ["physicalLocation"]["region"];
    SCOPED_TRACE(finding["kind"].get<std::string>());
    // The order of the two findings is left open; the kind decides which columns are expected.
    const bool made = finding["kind"] == "record-made";
    // Counted in characters, the dot and three letters fill columns 1 to 4, so the selector ends
    // at 5 and "colr: red" runs from 8 to just before 17. Counted in bytes, colr would start at
    // 11.
    EXPECT_EQ(made ? 1 : 8, finding["position"]["column"]);
    EXPECT_EQ(made ? 5 : 17, finding["end"]["column"]);
    EXPECT_EQ(finding["position"]["column"], region["startColumn"]);
    EXPECT_EQ(finding["end"]["column"], region["endColumn"]);
    if (made) {
      EXPECT_EQ(".\xE8\xA6\x8B\xE5\x87\xBA\xE3\x81\x97",
                finding["record"]["name"]);
    }
  }
  EXPECT_TRUE(formatReport(report, map, false)
                  .starts_with("a.css:1:8: warning: declaration dropped"))
      << formatReport(report, map, false);
}

TEST(CheckReportTest, ArtifactAddressesEscapeNamesAndMarkAbsoluteOnes) {
  const struct {
    const char* fileName;
    const char* uri;
  } cases[] = {
      {"a.css", "a.css"},
      {"styles/site-1_b~.css", "styles/site-1_b~.css"},
      {"my sheet 100%.css", "my%20sheet%20100%25.css"},
      {"caf\xC3\xA9.css", "caf%C3%A9.css"},
      {"a:b.css", "a%3Ab.css"},
      {"dir\\a#1.css", "dir/a%231.css"},
      {"/srv/www/a.css", "file:///srv/www/a.css"},
      {"C:\\Styles\\a b.css", "file:///C:/Styles/a%20b.css"},
      {"\\\\server\\share\\a.css", "file://server/share/a.css"},
      {"-", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.fileName);
    EXPECT_EQ(row.uri, artifactUri(row.fileName));
  }
}

}  // namespace
