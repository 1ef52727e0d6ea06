// The forms of a check of many files.
#include "author/check_run.h"

#include <gtest/gtest.h>

#include "json/json.h"

namespace {

Finding findingAt(FindingKind kind, size_t offset, const char* message) {
  Finding finding;
  finding.kind = kind;
  finding.offset = offset;
  finding.message = message;
  return finding;
}

CheckReport reportNamed(const char* fileName) {
  CheckReport report;
  report.fileName = fileName;
  report.fileNameUtf8 = fileName;
  return report;
}

// The runner reads a property up to ',' or "::" and turns %25, %0D, %0A,
// %3A and %2C back into the bytes they stand for.
// A backslash of a Windows path becomes the '/' that Actions names files by.
TEST(CheckRunTest, WorkflowCommandsEscapeWhatTheRunnerUnescapes) {
  const CheckReport report = reportNamed("dir\\a,b:c%.css");
  const PositionMap map("p{}\nq{colr:x}");
  EXPECT_EQ(
      "::warning file=dir/a%2Cb%3Ac%25.css,line=2,col=3,"
      "title=declaration-dropped::line%0D%0Abreak: 100%25, ok\n",
      githubCommand(report, map,
                    findingAt(FindingKind::DeclarationDropped, 6,
                              "line\r\nbreak: 100%, ok")));
}

// Actions wants the last column of a piece, and columns only on one line.
TEST(CheckRunTest, WorkflowCommandsEndAtTheLastCharacter) {
  struct Row {
    FindingKind kind;
    size_t offset;
    size_t endOffset;
    const char* command;
  };
  const Row rows[] = {
      {FindingKind::DeclarationDropped, 6, 10,
       "::warning file=a.css,line=2,col=3,endLine=2,endColumn=6,"
       "title=declaration-dropped::colr\n"},
      {FindingKind::DeclarationDropped, 6, 13,
       "::warning file=a.css,line=2,endLine=3,title=declaration-dropped::"
       "colr\n"},
      {FindingKind::RecordMade, 0, 1,
       "::notice file=a.css,line=1,col=1,endLine=1,endColumn=1,"
       "title=record-made::colr\n"},
      {FindingKind::RecordMade, 0, kNoOffset,
       "::notice file=a.css,line=1,col=1,title=record-made::colr\n"},
  };
  const CheckReport report = reportNamed("a.css");
  const PositionMap map("p{}\nq{colr:\nx}");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    Finding finding = findingAt(row.kind, row.offset, "colr");
    finding.endOffset = row.endOffset;
    EXPECT_EQ(row.command, githubCommand(report, map, finding));
  }
}

TEST(CheckRunTest, WorkflowCommandsForPlacelessFindingsOverridesAndFailures) {
  CheckReport report = reportNamed("a,b:c%.css");
  const PositionMap map("p{}\nq{colr:x}");
  EXPECT_EQ(
      "::notice file=a%2Cb%3Ac%25.css,title=record-made::made\n",
      githubCommand(report, map,
                    findingAt(FindingKind::RecordMade, kNoOffset, "made")));
  Finding overridden =
      findingAt(FindingKind::RuleOverridden, 6, "color: b replaces a");
  overridden.relatedOffset = 2;
  EXPECT_EQ(
      "::warning file=a%2Cb%3Ac%25.css,line=2,col=3,title=rule-overridden::"
      "color: b replaces a (the earlier declaration is at line 1, column 3)\n",
      githubCommand(report, map, overridden));
  report.failure = "cannot read a,b:c%.css: gone\nfor good";
  EXPECT_EQ(
      "::error file=a%2Cb%3Ac%25.css,title=not-checked::"
      "cannot read a,b:c%25.css: gone%0Afor good\n",
      githubFailureCommand(report));
}

// The JSON document and the SARIF log are printed a piece at a time; read
// back and printed whole they must come out the same, byte for byte.
TEST(CheckRunTest, DocumentsPrintedInPiecesAreThoseOfOnePrint) {
  for (const CheckFormat format : {CheckFormat::Json, CheckFormat::Sarif}) {
    CheckRun run(format, false, "1.2.3");
    std::string text;
    const PositionMap map("p{}\nq{colr:x}");
    CheckReport first = reportNamed("a.css");
    first.findings = {findingAt(FindingKind::RecordMade, 0, "made"),
                      findingAt(FindingKind::DeclarationDropped, 6, "colr")};
    text += run.addFile(first, map);
    CheckReport refused = reportNamed("b.css");
    refused.failure = "the import returned 1 (ResultBadData)";
    text += run.addFile(refused, map);
    CheckReport second = reportNamed("c.css");
    second.findings = {findingAt(FindingKind::RecordMade, 4, "made")};
    text += run.addFile(second, map);
    text += run.finish();
    Json document;
    std::string error;
    ASSERT_TRUE(parseJson(text, document, error)) << error << "\n" << text;
    EXPECT_EQ(printJson(document), text);
    const Json& results = format == CheckFormat::Json
                              ? document["files"]
                              : document["runs"][0]["results"];
    EXPECT_EQ(3u, results.size());
  }
}

}  // namespace
