// Selectors: the text each form is written back as.
#include "model/selector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/model_factory.h"

namespace {

TEST(SelectorTest, FactoryFormsRebuildTheWrittenText) {
  struct Case {
    std::unique_ptr<SimpleSelector> selector;
    std::string text;
    SelectorKind kind;
    std::string name;
  };
  Case cases[] = {
      {makeSimpleSelector("p"), "p", SelectorKind::Simple, "p"},
      {makeSimpleSelector({}), "", SelectorKind::Simple, ""},
      {makeSimpleSelector("ul li:hover"), "ul li:hover", SelectorKind::Simple,
       "ul li:hover"},
      {makeWildcardSelector(), "*", SelectorKind::Wildcard, "*"},
      {makeDotSelector("", "note"), ".note", SelectorKind::Dot, ""},
      {makeDotSelector("p", "note"), "p.note", SelectorKind::Dot, "p"},
      {makeDotSelector("p", "a.b#c"), "p.a.b#c", SelectorKind::Dot, "p"},
      {makeHashSelector("p", "x1"), "p#x1", SelectorKind::Hash, "p"},
      {makeHashSelector("", "x1"), "#x1", SelectorKind::Hash, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.selector->text(), c.text);
    EXPECT_EQ(c.selector->kind(), c.kind);
    EXPECT_EQ(c.selector->name(), c.name);
  }
}

TEST(SelectorTest, PartsAreKeptApart) {
  auto dot = makeDotSelector("p", "note");
  EXPECT_EQ(dot->className(), "note");
  auto hash = makeHashSelector("h1", "top");
  EXPECT_EQ(hash->idName(), "top");
  EXPECT_EQ(hash->name(), "h1");
}

TEST(SelectorTest, KindsThatReadAlikeHaveTheSameText) {
  struct Case {
    const char* label;
    std::unique_ptr<Selector> left;
    std::unique_ptr<Selector> right;
    bool expected;
  };
  Case cases[] = {
      {"star names the wildcard", makeSimpleSelector("*"),
       makeWildcardSelector(), true},
      {"dot without element", makeSimpleSelector(".note"),
       makeDotSelector("", "note"), true},
      {"hash against simple", makeHashSelector("p", "x1"),
       makeSimpleSelector("p#x1"), true},
      {"case differs", makeSimpleSelector("H1"), makeSimpleSelector("h1"),
       false},
      {"nothing trimmed", makeSimpleSelector("p"), makeSimpleSelector("p "),
       false},
      {"class is not its element", makeDotSelector("p", "note"),
       makeSimpleSelector("p"), false},
      {"empty texts", makeSimpleSelector({}), makeSimpleSelector(""), true},
      {"empty against a name", makeSimpleSelector(""), makeSimpleSelector("p"),
       false},
      {"prefix", makeSimpleSelector("h1"), makeSimpleSelector("h"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.left->text() == c.right->text(), c.expected);
  }
}

}  // namespace
