// Selector groups: members, the tidying of spaces and combinators, and the
// form each member takes.
#include "css/selector_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "model/stylesheet.h"
#include "support/stylesheet_dump.h"

namespace {

struct SelectorCase {
  std::string_view prelude;
  std::string_view selectors;  // describeSelector of each, joined by " "
};

std::string describeGroup(std::string_view prelude) {
  SelectorParser parser;
  Stylesheet sheet;
  if (!parser.parseSelectorGroup(prelude, ParseTexts(prelude, sheet))) {
    return "<none>";
  }
  std::string text;
  for (const Selector& selector : parser.selectors()) {
    if (!text.empty()) text += ' ';
    text += describeSelector(selector);
  }
  return text;
}

void expectGroups(std::initializer_list<SelectorCase> cases) {
  for (const SelectorCase& row : cases) {
    SCOPED_TRACE(testing::Message() << "prelude: \"" << row.prelude << "\"");
    EXPECT_EQ(row.selectors, describeGroup(row.prelude));
  }
}

TEST(SelectorParserTest, MembersAreCutAtCommas) {
  expectGroups({
      {"h1, h2", "Simple(h1) Simple(h2)"},
      {"h1,,h2", "Simple(h1) Simple(h2)"},
      {",h1,", "Simple(h1)"},
      {",", ""},
      {",,,", ""},
      {"", "<none>"},
      // A one-byte member is not tidied; two spaces tidy to nothing.
      {"h1, , h2", "Simple(h1) Simple( ) Simple(h2)"},
      {"h1,  , h2", "Simple(h1) Simple() Simple(h2)"},
  });
}

TEST(SelectorParserTest, MemberFormsFollowTheFirstDotThenTheFirstHash) {
  expectGroups({
      {"*", "Wildcard"},
      {" * ", "Wildcard"},
      {"* p", "Simple(* p)"},
      {"**", "Simple(**)"},
      {".note", "Dot(|note)"},
      {"p.note", "Dot(p|note)"},
      {"p.", "Dot(p|)"},
      {"a.b.c", "Dot(a|b.c)"},
      {"div p.note", "Dot(div p|note)"},
      {"p#intro.note", "Dot(p#intro|note)"},
      {"#main", "Hash(|main)"},
      {"div#main", "Hash(div|main)"},
      {"div#main p", "Hash(div|main p)"},
      {"a:hover", "Simple(a:hover)"},
      {"input[type]", "Simple(input[type])"},
      {"P", "Simple(P)"},
  });
}

TEST(SelectorParserTest, SpacesAndCombinatorsAreTidied) {
  expectGroups({
      {"  p  ", "Simple(p)"},
      {"div  p", "Simple(div p)"},
      {"div   >   p", "Simple(div>p)"},
      {"a + b", "Simple(a+b)"},
      {"a>b", "Simple(a>b)"},
      {"a > > b", "Simple(a>>b)"},
      {"a + > b", "Simple(a+>b)"},
      {"> a", "Simple(>a)"},
      {"a +", "Simple(a+)"},
      {"ul li > a + span", "Simple(ul li>a+span)"},
      // Only the space next to a combinator goes; other spaces stay one.
      {"a ~ b", "Simple(a ~ b)"},
      {"div > p.note", "Dot(div>p|note)"},
  });
}

TEST(SelectorParserTest, NormalizeSelectorLeavesOneByteMembersAlone) {
  struct Case {
    std::string member;
    std::string tidied;
  };
  const Case cases[] = {
      {" ", " "}, {">", ">"}, {"  ", ""}, {" a", "a"}, {"a  b  c", "a b c"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.member);
    std::string member = row.member;
    normalizeSelector(member);
    EXPECT_EQ(row.tidied, member);
  }
}

TEST(SelectorParserTest, NormalizeSelectorTidiesLongRunsAndOtherSpaces) {
  struct Case {
    std::string member;
    std::string tidied;
  };
  const Case cases[] = {
      // Long runs between the places that change, and other space
      // characters, which count as spaces and keep their own byte.
      {"\t.navigation-bar-item\t\n>\t.navigation-bar-link:hover  ",
       ".navigation-bar-item>.navigation-bar-link:hover"},
      {"div.first-long-class-name\t\t.second-long-class-name + em",
       "div.first-long-class-name\t.second-long-class-name+em"},
      {"a > b  c\n\nd+ e +f >  g", "a>b c\nd+e+f>g"},
      {"abcdefghijklmnopqrstuvwxyz0123456789",
       "abcdefghijklmnopqrstuvwxyz0123456789"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.member);
    std::string member = row.member;
    normalizeSelector(member);
    EXPECT_EQ(row.tidied, member);
  }
}

TEST(SelectorParserTest, RuleTextsAreTheTidiedMembers) {
  EXPECT_EQ("div>p,a+b,.note{color:red}",
            readAndDump("div > p , a + b,  .note  {color: red}"));
}

}  // namespace
