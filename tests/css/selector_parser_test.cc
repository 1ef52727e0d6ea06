// Selector groups: members, the tidying of spaces and combinators, and the
// form each member takes.
#include "css/selector_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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

// The group as the tidying copy makes it, member by member: cut at each
// comma, control characters dropped, then normalizeSelector.
std::string describeTidiedCopies(std::string_view prelude) {
  if (prelude.empty()) return "<none>";
  std::string text;
  size_t begin = 0;
  for (size_t end = 0; end <= prelude.size(); ++end) {
    if (end < prelude.size() && prelude[end] != ',') continue;
    std::string member(prelude.substr(begin, end - begin));
    begin = end + 1;
    std::erase_if(member, [](char c) {
      return static_cast<unsigned char>(c) < 0x20 || c == '\x7F';
    });
    if (member.empty()) continue;
    normalizeSelector(member);
    if (!text.empty()) text += ' ';
    text += describeSelector(makeSelector(member));
  }
  return text;
}

TEST(SelectorParserTest, MembersMadeInPlaceAreWhatTheTidyingMakes) {
  // Every piece of up to three bytes of those the members are told by, in
  // a prelude of one or two steps at every place, so that a piece crosses
  // a step, leads or ends a member, or stands beside a comma.
  const char marks[] = {' ', ',', '.', '#', '>', '+', '\t', '\x01', 'a', '*'};
  std::vector<std::string> pieces = {""};
  for (size_t length = 1; length <= 3; ++length) {
    const size_t count = pieces.size();
    for (size_t index = 0; index < count; ++index) {
      if (pieces[index].size() != length - 1) continue;
      for (char mark : marks) pieces.push_back(pieces[index] + mark);
    }
  }
  for (const std::string& piece : pieces) {
    // The last filler is one tidy member across the step, so that only the
    // piece can make it untidy.
    for (const std::string_view filler :
         {"ab,c d", "x.y>z#w, p  q+r s,t.u", "abcdefghijklmno pqrstu"}) {
      for (size_t place = 0; place <= filler.size(); ++place) {
        std::string prelude(filler);
        prelude.insert(place, piece);
        SCOPED_TRACE(testing::Message() << "prelude: \"" << prelude << "\"");
        EXPECT_EQ(describeTidiedCopies(prelude), describeGroup(prelude));
      }
    }
  }
}

TEST(SelectorParserTest, RuleTextsAreTheTidiedMembers) {
  EXPECT_EQ("div>p,a+b,.note{color:red}",
            readAndDump("div > p , a + b,  .note  {color: red}"));
}

}  // namespace
