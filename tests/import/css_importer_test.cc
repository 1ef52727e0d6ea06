// The import driver: one record per distinct selector text in rule order,
// the result block, its growth and its failures.
#include "import/css_importer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "import/import_fixture.h"
#include "keywords/keywords.h"
#include "model/model_factory.h"
#include "platform/platform_test_hooks.h"

namespace {

StyleRecord coloured(uint32_t color) {
  StyleRecord record = paragraphRecord();
  record.textColor = color;
  record.charMask = 0x80;
  return record;
}

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kLime = 0x00FF00;
constexpr uint32_t kBlue = 0xFF0000;

class CssImporterTest : public ImportTest {};

TEST_F(CssImporterTest, SelectorGroupGivesOneRecordPerSelector) {
  const ImportOutcome outcome =
      importSheet(sheetOf({{{"h1", "h2"}, {{"color", "red"}}}}));
  ASSERT_RESULT(ResultOk, outcome.code);
  EXPECT_SAME_BYTES(blockBytes({recordBytes(coloured(kRed), u"h1"),
                                recordBytes(coloured(kRed), u"h2")}),
                    outcome.block);
}

TEST_F(CssImporterTest, NameRepeatedLaterMergesIntoItsFirstRecord) {
  const ImportOutcome outcome = importSheet(sheetOf({
      {{"h1"}, {{"color", "red"}}},
      {{"h2", "h1"}, {{"color", "lime"}}},
      {{"h1"}, {{"color", "blue"}}},
  }));
  ASSERT_RESULT(ResultOk, outcome.code);
  EXPECT_SAME_BYTES(blockBytes({recordBytes(coloured(kBlue), u"h1"),
                                recordBytes(coloured(kLime), u"h2")}),
                    outcome.block);
}

TEST_F(CssImporterTest, NamesAreComparedByteForByte) {
  const ImportOutcome outcome = importSheet(sheetOf({
      {{"H1", "h1", "h1 "}, {{"color", "red"}}},
      {{"h1"}, {{"color", "blue"}}},
  }));
  ASSERT_RESULT(ResultOk, outcome.code);
  EXPECT_SAME_BYTES(blockBytes({recordBytes(coloured(kRed), u"H1"),
                                recordBytes(coloured(kBlue), u"h1"),
                                recordBytes(coloured(kRed), u"h1 ")}),
                    outcome.block);
}

TEST_F(CssImporterTest, SelectorKindsKeepTheirTextAsName) {
  auto sheet = std::make_unique<Stylesheet>();
  const Selector selectors[] = {
      Selector(SelectorKind::Dot, "p.note", 1),
      Selector(SelectorKind::Hash, "#x1", 0),
      makeWildcardSelector(),
  };
  const Declaration declarations[] = {{propertyIdOf("color"), "red"}};
  sheet->addRule(selectors, declarations);
  const ImportOutcome outcome = importSheet(std::move(sheet));
  ASSERT_RESULT(ResultOk, outcome.code);
  EXPECT_SAME_BYTES(blockBytes({recordBytes(coloured(kRed), u"p.note"),
                                recordBytes(coloured(kRed), u"#x1"),
                                recordBytes(coloured(kRed), u"*")}),
                    outcome.block);
}

TEST_F(CssImporterTest, RulesWithoutSelectorsGiveAnEmptyBlock) {
  const ImportOutcome outcome =
      importSheet(sheetOf({{{}, {{"color", "red"}}}, {{}, {}}}));
  ASSERT_RESULT(ResultOk, outcome.code);
  EXPECT_SAME_BYTES(blockBytes({}), outcome.block);
  EXPECT_EQ(outcome.block.size(), 12u);
}

TEST_F(CssImporterTest, SheetWithoutRulesFails) {
  EXPECT_RESULT(ResultUnexpected, importSheet(sheetOf({})).code);
  EXPECT_RESULT(ResultUnexpected, importSheet(nullptr).code);
}

TEST_F(CssImporterTest, NamesAreConvertedWithTheActiveCodePage) {
  ASSERT_TRUE(platform::hooks::setActiveCodePage(1252));
  ImportOutcome outcome =
      importSheet(sheetOf({{{"caf\xE9"}, {{"color", "red"}}}}));
  ASSERT_RESULT(ResultOk, outcome.code);
  EXPECT_SAME_BYTES(blockBytes({recordBytes(coloured(kRed), u"caf\u00E9")}),
                    outcome.block);

  ASSERT_TRUE(platform::hooks::setActiveCodePage(65001));
  outcome = importSheet(sheetOf({{{"caf\xC3\xA9"}, {{"color", "red"}}}}));
  ASSERT_RESULT(ResultOk, outcome.code);
  EXPECT_SAME_BYTES(blockBytes({recordBytes(coloured(kRed), u"caf\u00E9")}),
                    outcome.block);
}

TEST_F(CssImporterTest, AsciiNamesOfEveryLengthAroundAStepAreWidened) {
  // Names end at every offset of the sixteen bytes widened per step, and
  // the same names follow one with a high byte, which makes them take the
  // converting path too.
  std::vector<std::string> names;
  for (size_t size = 1; size <= 40; ++size) {
    std::string name(size, 'a');
    for (size_t i = 0; i < size; ++i) name[i] = static_cast<char>('!' + i);
    names.push_back(name);
  }
  ASSERT_TRUE(platform::hooks::setActiveCodePage(1252));
  for (const bool afterHighByte : {false, true}) {
    SCOPED_TRACE(afterHighByte ? "after a high byte" : "plain");
    std::vector<std::string_view> selectors;
    std::vector<Bytes> records;
    if (afterHighByte) {
      selectors.push_back("caf\xE9");
      records.push_back(recordBytes(coloured(kRed), u"caf\u00E9"));
    }
    for (const std::string& name : names) {
      selectors.push_back(name);
      records.push_back(recordBytes(coloured(kRed),
                                    std::u16string(name.begin(), name.end())));
    }
    const ImportOutcome outcome =
        importSheet(sheetOf({{selectors, {{"color", "red"}}}}));
    ASSERT_RESULT(ResultOk, outcome.code);
    EXPECT_SAME_BYTES(blockBytes(records), outcome.block);
  }
}

TEST_F(CssImporterTest, NamesThatConvertToTheSameUnitsAreDuplicates) {
  // In UTF-8 both invalid bytes become U+FFFD, so the second selector names
  // the record the first one made.
  ASSERT_TRUE(platform::hooks::setActiveCodePage(65001));
  const ImportOutcome outcome = importSheet(sheetOf({
      {{"a\xFF", "a\xFE", "b"}, {{"color", "red"}}},
  }));
  ASSERT_RESULT(ResultOk, outcome.code);
  EXPECT_SAME_BYTES(blockBytes({recordBytes(coloured(kRed), u"a\uFFFD"),
                                recordBytes(coloured(kRed), u"b")}),
                    outcome.block);

  // Enough such names that many share the first place their look-up tries.
  constexpr int kNames = 300;
  std::vector<std::string> texts;
  std::vector<Bytes> records;
  for (const char* invalid : {"\xFF", "\xFE"}) {
    for (int number = 0; number < kNames; ++number) {
      texts.push_back("n" + std::to_string(number) + invalid);
    }
  }
  for (int number = 0; number < kNames; ++number) {
    const std::string digits = std::to_string(number);
    records.push_back(recordBytes(
        coloured(kRed),
        u"n" + std::u16string(digits.begin(), digits.end()) + u"\uFFFD"));
  }
  const std::vector<std::string_view> selectors(texts.begin(), texts.end());
  const ImportOutcome many =
      importSheet(sheetOf({{selectors, {{"color", "red"}}}}));
  ASSERT_RESULT(ResultOk, many.code);
  EXPECT_SAME_BYTES(blockBytes(records), many.block);
}

// A name ends at its first NUL, so texts that differ only after one name
// the same record, whichever comes first; the merge is that of the cut
// name's own text, which the rules carry as written.
TEST_F(CssImporterTest, TextsThatDifferOnlyAfterANulAreOneName) {
  using namespace std::literals;
  // The same records without NULs: a red and bold, or bold alone when no
  // red rule is written for a itself; b red.
  const ImportOutcome redAndBold = importSheet(sheetOf({
      {{"a", "b"}, {{"color", "red"}}},
      {{"a"}, {{"font-weight", "bold"}}},
  }));
  const ImportOutcome boldOnly = importSheet(sheetOf({
      {{"a"}, {{"font-weight", "bold"}}},
      {{"b"}, {{"color", "red"}}},
  }));
  struct Case {
    const char* label;
    std::vector<std::string_view> selectors;
    const ImportOutcome& expected;
  };
  const Case cases[] = {
      {"plain first", {"a"sv, "a\0x"sv, "b"sv}, redAndBold},
      {"cut first", {"a\0x"sv, "a"sv, "b"sv}, redAndBold},
      {"two cut", {"a\0x"sv, "a\0y"sv, "b"sv}, boldOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ImportOutcome outcome = importSheet(sheetOf({
        {c.selectors, {{"color", "red"}}},
        {{"a"}, {{"font-weight", "bold"}}},
    }));
    ASSERT_RESULT(ResultOk, outcome.code);
    EXPECT_SAME_BYTES(c.expected.block, outcome.block);
  }
}

TEST_F(CssImporterTest, NameTooLongForNameSizeIsDropped) {
  // 32766 characters and the NUL fill nameSize exactly; one more does not
  // fit and that selector makes no record. In UTF-8 the longest name of
  // ideographs takes three bytes for each of its units.
  struct Case {
    const char* label;
    unsigned codePage;
    std::string character;
    char16_t unit;
    std::string otherCharacter;
  };
  const Case cases[] = {
      {"ASCII", 1252, "a", u'a', "b"},
      {"UTF-8 ideographs", 65001, "\xE4\xB8\x80", u'\u4E00', "\xE4\xB8\x81"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(platform::hooks::setActiveCodePage(c.codePage));
    std::string longest, tooLong;
    for (int i = 0; i < 32766; ++i) longest += c.character;
    for (int i = 0; i < 32767; ++i) tooLong += c.otherCharacter;
    const ImportOutcome outcome = importSheet(sheetOf({
        {{"h1", tooLong, longest, "h2"}, {{"color", "red"}}},
        {{tooLong}, {{"color", "blue"}}},
    }));
    ASSERT_RESULT(ResultOk, outcome.code);
    EXPECT_SAME_BYTES(
        blockBytes({recordBytes(coloured(kRed), u"h1"),
                    recordBytes(coloured(kRed), std::u16string(32766, c.unit)),
                    recordBytes(coloured(kRed), u"h2")}),
        outcome.block);
  }
}

// Enough records to overflow the 64000-byte staging buffer several times,
// with one record in the middle larger than the buffer on its own.
struct LargeSheet {
  std::vector<RuleSpec> rules;
  std::vector<Bytes> records;
  std::vector<std::string> names;
};

LargeSheet makeLargeSheet() {
  constexpr std::string_view kZIndexTexts[] = {"0", "1", "2", "3", "4"};
  constexpr int kCount = 600;
  LargeSheet large;
  for (int i = 0; i < kCount; ++i) {
    large.names.push_back("style" + std::to_string(i));
  }
  large.names.push_back(std::string(32000, 'L'));
  const auto wide = [](const std::string& name) {
    return std::u16string(name.begin(), name.end());
  };
  for (int i = 0; i < kCount; ++i) {
    // The big record comes after a third of the small ones.
    if (i == kCount / 3) {
      large.rules.push_back(
          {{large.names[kCount]}, {{"width", "1pt"}, {"z-index", "1"}}});
      large.records.push_back(
          recordBytes(paragraphRecord(), wide(large.names[kCount]),
                      {integerEntry(9, 4, 20), integerEntry(22, 0, 1)}));
    }
    large.rules.push_back(
        {{large.names[i]}, {{"z-index", kZIndexTexts[i % 5]}}});
    large.records.push_back(recordBytes(paragraphRecord(), wide(large.names[i]),
                                        {integerEntry(22, 0, i % 5)}));
  }
  return large;
}

TEST_F(CssImporterTest, ResultLargerThanStagingMatchesRecordsBuiltAlone) {
  const LargeSheet large = makeLargeSheet();
  const ImportOutcome outcome = importSheet(sheetOf(large.rules));
  ASSERT_RESULT(ResultOk, outcome.code);
  const Bytes expected = blockBytes(large.records);
  ASSERT_GT(expected.size(), 3u * 64000);
  EXPECT_SAME_BYTES(expected, outcome.block);
}

TEST_F(CssImporterTest, DuplicatesAreFoundAmongFlushedRecords) {
  LargeSheet large = makeLargeSheet();
  // Repeat every name after all records exist; nothing new may appear.
  std::vector<std::string_view> again(large.names.begin(), large.names.end());
  large.rules.push_back({again, {{"color", "red"}}});
  const ImportOutcome outcome = importSheet(sheetOf(large.rules));
  ASSERT_RESULT(ResultOk, outcome.code);
  uint32_t recordCount = 0;
  std::memcpy(&recordCount, outcome.block.data() + 8, 4);
  EXPECT_EQ(recordCount, large.records.size());
}

// Makes the callNumber-th global block call fail, for callNumber = 1, 2, ...
// until the run succeeds; every failing run must give 3 and leave nothing.
// Returns the number of failing runs, that is the run's global block calls.
unsigned countFailingGlobalCalls(const std::vector<RuleSpec>& rules) {
  for (unsigned call = 1; call < 1000; ++call) {
    SCOPED_TRACE("failing global call " + std::to_string(call));
    platform::hooks::failGlobalCall(call);
    const ImportOutcome outcome = importSheet(sheetOf(rules));
    platform::hooks::failGlobalCall(0);
    if (outcome.code == ResultOk) return call - 1;
    EXPECT_RESULT(ResultNoMemory, outcome.code);
  }
  ADD_FAILURE() << "the run never succeeded";
  return 0;
}

// count names s000, s001, ... (as many digits as count - 1 takes), each in
// a rule of the one declaration given.
std::vector<RuleSpec> numberedRules(int count, DeclarationSpec declaration,
                                    std::vector<std::string>& names) {
  names.clear();
  const size_t digits = std::to_string(count - 1).size();
  for (int i = 0; i < count; ++i) {
    std::string number = std::to_string(i);
    names.push_back("s" + std::string(digits - number.size(), '0') + number);
  }
  std::vector<RuleSpec> rules;
  for (const std::string& name : names)
    rules.push_back({{name}, {declaration}});
  return rules;
}

std::u16string wideOf(const std::string& name) {
  return std::u16string(name.begin(), name.end());
}

TEST_F(CssImporterTest, GlobalBlockFailuresGiveCode3AndLeaveNothing) {
  // The block is allocated once, at what the sheet leads the importer to
  // expect, and locked while the records go in; the end writes the header
  // and cuts the block to size.
  std::vector<std::string> names;
  EXPECT_EQ(
      countFailingGlobalCalls(numberedRules(1000, {"z-index", "1"}, names)),
      3u);

  // Without records only the 12-byte header block is made and locked.
  EXPECT_EQ(countFailingGlobalCalls({{{}, {}}}), 2u);
}

TEST_F(CssImporterTest, LargeResultIsAllocatedOnceAndCutToSize) {
  // 5000 records of 306 bytes: one allocation, one lock, one cut.
  std::vector<std::string> names;
  const std::vector<RuleSpec> rules =
      numberedRules(5000, {"z-index", "1"}, names);
  const ImportOutcome outcome = importSheet(sheetOf(rules));
  ASSERT_RESULT(ResultOk, outcome.code);
  EXPECT_EQ(outcome.block.size(), 12u + 5000u * (274 + 12 + 20));
  EXPECT_EQ(countFailingGlobalCalls(rules), 3u);
}

TEST_F(CssImporterTest, RecordsBeyondTheExpectedSizeGrowTheBlock) {
  // A table cell's display entry carries the 100-byte cell record, more
  // than one declaration is expected to give, so the block has to grow
  // once on the way: each global call of it fails in turn with code 3 and
  // nothing left, and the block that results holds every record.
  std::vector<std::string> names;
  const std::vector<RuleSpec> rules =
      numberedRules(1000, {"display", "table-cell"}, names);
  std::vector<Bytes> records;
  for (const std::string& name : names) {
    records.push_back(recordBytes(paragraphRecord(), wideOf(name),
                                  {cellEntry(19, newCell())}));
  }
  const ImportOutcome outcome = importSheet(sheetOf(rules));
  ASSERT_RESULT(ResultOk, outcome.code);
  EXPECT_SAME_BYTES(blockBytes(records), outcome.block);
  // Allocation and lock, unlock and resize and lock, unlock and the cut.
  EXPECT_EQ(countFailingGlobalCalls(rules), 5u);
}

TEST_F(CssImporterTest, TextIsReadIntoRecords) {
  const ImportOutcome outcome =
      importText("p { color: red; margin: 1pt }\nh1, h2 { font-size: 12pt }");
  ASSERT_RESULT(ResultOk, outcome.code);
  StyleRecord p = coloured(kRed);
  p.leftIndent = p.spaceBefore = p.rightIndent = p.spaceAfter = 20;
  p.paraMask |= 0x2 | 0x10 | 0x4 | 0x20;
  StyleRecord heading = paragraphRecord();
  heading.fontSize = -240;
  heading.charMask = 0x2;
  EXPECT_SAME_BYTES(
      blockBytes({recordBytes(p, u"p",
                              {integerEntry(4, 4, 20), integerEntry(5, 4, 20),
                               integerEntry(6, 4, 20), integerEntry(7, 4, 20)}),
                  recordBytes(heading, u"h1"), recordBytes(heading, u"h2")}),
      outcome.block);
}

TEST_F(CssImporterTest, DeclinedOrEmptyTextFails) {
  const char* const texts[] = {"", "/* nothing but a comment */", "   \r\n"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_RESULT(ResultUnexpected, importText(text).code);
  }
}

}  // namespace
