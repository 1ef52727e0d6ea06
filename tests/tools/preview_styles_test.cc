// The preview of a style sheet built a few styles at a time: each style
// with its place, its source declarations and the findings listed under it.
#include "author/preview_styles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char kSheet[] =
    "p, p { colr: x }\n"
    ".a { color: red; colour: blue }\n"
    "@media print { .a { color: black } }\n";

// "LOCATION MESSAGE [KIND]" for each finding of the style.
std::vector<std::string> findingsOf(const PreviewStyle& style) {
  std::vector<std::string> lines;
  for (const PreviewFinding& finding : style.findings) {
    lines.push_back(finding.location + " " + finding.message + " [" +
                    finding.kind + "]");
  }
  return lines;
}

class PreviewSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes = std::string(kSheet) + std::string(4, '\0');
    importWithFindings(bytes, import);
    map.emplace(positionMapOfFile(bytes, import.text, import.converted));
    std::string error;
    ASSERT_TRUE(
        sheet.build("a.css", bytes, import.resultBlock, import, *map, error))
        << error;
  }

  std::string bytes;
  FindingsImport import;
  std::optional<PositionMap> map;
  PreviewSheet sheet;
};

TEST_F(PreviewSheetTest, StylesCarryTheirPlaceSourceAndFindingsOnce) {
  ASSERT_EQ(2u, sheet.styleCount());
  const PreviewDocument whole = sheet.document(0, 10);
  ASSERT_EQ(2u, whole.styles.size());
  const PreviewStyle& p = whole.styles[0];
  EXPECT_EQ(1u, p.recordIndex);
  EXPECT_EQ("p", p.name);
  EXPECT_EQ("1:1", p.location);
  EXPECT_EQ("colr: x;\ncolr: x;", p.sourceCss);
  // The rule names p twice: its dropped declaration is listed once, and
  // the second name, which makes no record, under the record it names.
  const std::vector<std::string> expectedOfP = {
      "1:8 declaration dropped: unknown property 'colr' "
      "[declaration-dropped]",
      "1:4 no record: the name has one already, which takes in this rule's "
      "declarations: p [no-record]"};
  EXPECT_EQ(expectedOfP, findingsOf(p));
  const PreviewStyle& a = whole.styles[1];
  EXPECT_EQ(".a", a.name);
  EXPECT_EQ("2:1", a.location);
  EXPECT_EQ(std::vector<std::string>{"2:18 declaration dropped: unknown "
                                     "property 'colour' [declaration-dropped]"},
            findingsOf(a));
  EXPECT_EQ(3u, whole.summary.size());
  EXPECT_EQ("3 findings of the import listed under the styles they concern",
            whole.summary[2]);
}

TEST_F(PreviewSheetTest, ADocumentOfSomeStylesKeepsTheWholeSummary) {
  const PreviewDocument whole = sheet.document(0, 2);
  struct Case {
    size_t first;
    size_t count;
    std::vector<size_t> recordIndexes;
  };
  const Case cases[] = {
      {0, 1, {1}}, {1, 1, {2}}, {1, 9, {2}}, {2, 1, {}}, {5, 1, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.count));
    const PreviewDocument part = sheet.document(c.first, c.count);
    std::vector<size_t> indexes;
    for (const PreviewStyle& style : part.styles) {
      indexes.push_back(style.recordIndex);
    }
    EXPECT_EQ(c.recordIndexes, indexes);
    EXPECT_EQ(whole.summary, part.summary);
    EXPECT_EQ("a.css", part.fileName);
  }
}

}  // namespace
