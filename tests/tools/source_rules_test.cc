// Cutting a style sheet into rules as a browser does, and naming their
// selectors as the filter does.
#include "author/source_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "support/code_page_scope.h"

namespace {

// "prelude{block}" per rule, then "@N" for the at-rules skipped.
std::string dumpSheet(std::string_view text) {
  // Preludes and blocks are shown as they were cut, inner spaces and comments included, so the
  // expected texts also fix what is trimmed. The count comes last and does not tell where the
  // at-rules stood.
  const SourceSheet sheet = splitSourceRules(text);
  std::string dump;
  for (const SourceRule& rule : sheet.rules) {
    dump += std::string(rule.prelude) + "{" + std::string(rule.block) + "}";
  }
  return dump + "@" + std::to_string(sheet.atRuleCount);
}

TEST(SourceRulesTest, CutsRulesAsCssSyntaxDoes) {
  // Braces and semicolons count only outside comments and strings. An at-rule ends at its
  // semicolon or with its block, so the @media rule with two rules inside counts as one and gives
  // neither. A block left open runs to the end of the text, but a prelude with no block makes no
  // rule.
  const std::pair<const char*, const char*> cases[] = {
      {"p { color: red }", "p { color: red }@0"},
      {"/* a } */ p{a:b} /* c */ h1{c:d}", "p{a:b}h1{c:d}@0"},
      {"<!-- p{a:b} --> h1{c:d}", "p{a:b}h1{c:d}@0"},
      {"p{content: \"}\"; x: y}", "p{content: \"}\"; x: y}@0"},
      {"p{a: b /* } */ ; c: d}", "p{a: b /* } */ ; c: d}@0"},
      {"@media print { p {a:b} h1 {c:d} } h2{e:f}", "h2{e:f}@1"},
      {"@import url(a.css); @charset \"x;y\"; p{a:b}", "p{a:b}@2"},
      {"p{a:b", "p{a:b}@0"},
      {"p{x{y}z} q{}", "p{x{y}z}q{}@0"},
      {"a[title=\"{\"] {a:b}", "a[title=\"{\"] {a:b}@0"},
      {"p", "@0"},
      {"", "@0"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(expected, dumpSheet(text));
  }
}

TEST(SourceRulesTest, NamesSelectorsAsTheFilterDoes) {
  using Names = std::vector<std::string>;
  // A line break between names vanishes, joining h1 and h2, while a run of spaces shrinks to one
  // or to none beside '>'. Empty places between commas are skipped, but one that holds a space
  // yields a name of a single space.
  const std::pair<const char*, Names> cases[] = {
      {"h1, h2", {"h1", "h2"}},
      {",,h1,", {"h1"}},
      {"div   >   p", {"div>p"}},
      {"div  p.note ", {"div p.note"}},
      {"h1\nh2", {"h1h2"}},
      {"a/* x */b", {"ab"}},
      {"h1, , h2", {"h1", " ", "h2"}},
      {"", {}},
  };
  for (const auto& [prelude, expected] : cases) {
    SCOPED_TRACE(prelude);
    EXPECT_EQ(expected, selectorNamesOf(prelude));
  }
}

TEST(SourceRulesTest, CutsDeclarationsOutsideStringsAndBrackets) {
  using Declarations = std::vector<std::string>;
  // The escaped quote in the third case does not end its string, so the semicolon after it still
  // belongs to the value. Line breaks and tabs become spaces, and pieces with nothing in them are
  // left out.
  const std::pair<const char*, Declarations> cases[] = {
      {" color: red; margin: 0 ", {"color: red", "margin: 0"}},
      {"font-family: 'a;b', serif;;", {"font-family: 'a;b', serif"}},
      {"background: url(x;y) red; a: \"q\\\";\"",
       {"background: url(x;y) red", "a: \"q\\\";\""}},
      {"margin:\n1px\t2px", {"margin: 1px 2px"}},
      {" ; ", {}},
  };
  for (const auto& [block, expected] : cases) {
    SCOPED_TRACE(block);
    EXPECT_EQ(expected, declarationsOf(block));
  }
}

// In code page 932 a character's second byte may be '{', '}', '[' or a
// backslash: 本 is 96 7B, 扶 95 7D, ゼ 83 5B, ソ 83 5C. None of them opens or
// closes anything.
TEST(SourceRulesTest, StepsOverTwoByteCharactersWhateverTheirSecondByte) {
  // Must be in place before the calls below, since the cutting depends on which bytes begin a
  // two-byte character.
  const ScopedLeadBytes leadBytes(932);
  // Taken alone, 7D would close the block of p early, and 7B in the @media prelude would open a
  // level that swallows h1. After a backslash the escape has to cover both bytes, or the 7B left
  // over would open the block.
  const std::pair<const char*, const char*> sheets[] = {
      {".\x96\x7B\x95\xB6 { color: red }",
       ".\x96\x7B\x95\xB6 { color: red }@0"},
      {"p { a: \x95\x7D } q{}", "p { a: \x95\x7D }q{}@0"},
      {"p\\\x96\x7B{a:b}", "p\\\x96\x7B{a:b}@0"},
      {"@media \x96\x7B { p {a:b} } h1{c:d}", "h1{c:d}@1"},
  };
  for (const auto& [text, expected] : sheets) {
    SCOPED_TRACE(text);
    EXPECT_EQ(expected, dumpSheet(text));
  }
  using Declarations = std::vector<std::string>;
  // Read as a backslash, 5C would escape the closing quote and the string would run on over the
  // semicolon. Read as a bracket, 5B would hide the semicolon in the same way.
  const std::pair<const char*, Declarations> blocks[] = {
      {"font-family: \"\x83\x5C\"; color: red",
       {"font-family: \"\x83\x5C\"", "color: red"}},
      {"a: \x83\x5B; b: c", {"a: \x83\x5B", "b: c"}},
  };
  for (const auto& [block, expected] : blocks) {
    SCOPED_TRACE(block);
    EXPECT_EQ(expected, declarationsOf(block));
  }
}

}  // namespace
