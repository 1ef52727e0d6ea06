// What the reader reports to a sink: each at-rule, prelude and declaration it
// drops, at the offset where it was written, and the same sheet as without
// a sink.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/findings.h"
#include "css/reader.h"
#include "model/stylesheet.h"
#include "support/stylesheet_dump.h"

namespace {

class ListSink : public FindingSink {
 public:
  void report(Finding finding) override {
    if (!dump.empty()) dump += " ";
    dump += std::string(findingKindName(finding.kind)) + "@" +
            (finding.offset == kNoOffset ? std::string("?")
                                         : std::to_string(finding.offset));
    if (finding.kind == FindingKind::AtRuleSkipped) {
      dump += "x" + std::to_string(finding.count);
    }
  }
  std::string dump;
};

struct FindingCase {
  const char* css;
  const char* expected;  // kind@offset, at-rules with x and the rules inside
};

TEST(ReaderFindingsTest, ReportsWhatItDropsWhereItWasWritten) {
  const FindingCase cases[] = {
      {"p { color: red }", ""},
      {"@import url(a.css); p{a:b}",
       "at-rule-skipped@0x0 declaration-dropped@22"},
      {"@media print { p {x:y} h1 {x:y} } q{}",
       "at-rule-skipped@0x2 selector-dropped@34"},
      {"@font-face { src: x }", "at-rule-skipped@0x0"},
      {"h1; p { color: red }", "selector-dropped@0"},
      {"p {}", "selector-dropped@0"},
      {"  p { color:", "declaration-dropped@6"},
      {"p { colr: red; color: bold; color: }",
       "declaration-dropped@4 declaration-dropped@15 "
       "declaration-dropped@28"},
      {"p {\n\t/* c */ margin: 0;\n  margin: 1px }", "declaration-dropped@13"},
      {"p { color: red } trailing", "selector-dropped@17"},
      {"@charset x", "at-rule-skipped@0x0"},
  };
  for (const FindingCase& row : cases) {
    SCOPED_TRACE(row.css);
    ListSink sink;
    Stylesheet withSink;
    Stylesheet without;
    ASSERT_EQ(0, readStyleSheet(row.css, withSink, &sink));
    ASSERT_EQ(0, readStyleSheet(row.css, without));
    EXPECT_EQ(row.expected, sink.dump);
    EXPECT_EQ(dumpStylesheet(without), dumpStylesheet(withSink));
  }
}

// Without a sink the scanner leaves a prelude's control characters to the
// selector parser; with one it drops them itself. Either way the sheet is
// the same.
TEST(ReaderFindingsTest, ControlCharactersInPreludesGiveTheSameSheet) {
  const std::string_view sheets[] = {
      "h1,\n  h2 > a,\n.note\t{color:red}",
      "\x01{color:red} p{color:blue}",
      "\x01 {color:red}",
      " \x01\x02 , \x7F{color:red}",
      ",\x01,{color:red}",
      "a\n{color:red} b\r\n,\r\nc {color:red}",
      "h1\x01h2{color:red} ul \n li{color:red} a\n>\nb{color:red}",
      "\t.a\t,\t#b\t{color:red} p.x \x01 ,\x01 *\x01{color:red}",
      "@media\n print { p {color:red} }\n\x01;\n\x01 q{color:red}",
  };
  for (std::string_view css : sheets) {
    SCOPED_TRACE(testing::PrintToString(std::string(css)));
    ListSink sink;
    Stylesheet withSink;
    Stylesheet without;
    ASSERT_EQ(0, readStyleSheet(css, withSink, &sink));
    ASSERT_EQ(0, readStyleSheet(css, without));
    EXPECT_EQ(dumpStylesheet(withSink), dumpStylesheet(without));
  }
}

// The sink keeps where each selector the reader kept was written, in rule
// order; a position past them, or any position before a sheet is read, has
// no place.
TEST(ReaderFindingsTest, SelectorPlacesEndAfterTheLastSelectorKept) {
  ListSink unread;
  EXPECT_EQ(unread.placeOfSelector(0).offset, kNoOffset);
  EXPECT_EQ(unread.placeOfSelector(0).end, kNoOffset);

  ListSink sink;
  Stylesheet sheet;
  ASSERT_EQ(0, readStyleSheet("p{a:b} h1,h2{c:d}", sheet, &sink));
  const struct {
    size_t position;
    size_t offset;
    size_t end;
  } places[] = {
      {0, 0, 1},
      {1, 7, 9},
      {2, 10, 12},
      {3, kNoOffset, kNoOffset},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.position);
    EXPECT_EQ(sink.placeOfSelector(place.position).offset, place.offset);
    EXPECT_EQ(sink.placeOfSelector(place.position).end, place.end);
  }
}

}  // namespace
