// Selectors: the text each form is written back as and the parts it keeps
// apart.
#include "model/selector.h"

#include <gtest/gtest.h>

#include <string>

#include "model/model_factory.h"

namespace {

// Checks the selector forms, built by the factory or by the constructor that takes a kind, a text
// and the offset of the separator. The two helpers find that offset themselves, so their text must
// contain the mark. One table compares the text and parts of each form, the other compares texts
// across kinds, which is what a style sheet lookup goes by.
Selector dotSelector(std::string_view text) {
  return Selector(SelectorKind::Dot, text, text.find('.'));
}

// The offset is also the length of the element name: 1 for p#x1, and 0 for #x1, whose name is then
// empty.
Selector hashSelector(std::string_view text) {
  return Selector(SelectorKind::Hash, text, text.find('#'));
}

TEST(SelectorTest, FormsKeepTheWrittenTextAndTheirParts) {
  struct Case {
    Selector selector;
    std::string text;
    SelectorKind kind;
    std::string name;
    std::string second;  // className of a dot, idName of a hash selector
  };
  // The first separator alone splits: p.a.b#c has offset 1, so the name is p and the class keeps
  // the later marks as a.b#c. A simple selector is not split, so p.note is its own whole name.
  const Case cases[] = {
      {makeSimpleSelector("p"), "p", SelectorKind::Simple, "p", ""},
      {makeSimpleSelector({}), "", SelectorKind::Simple, "", ""},
      {makeSimpleSelector("ul li:hover"), "ul li:hover", SelectorKind::Simple,
       "ul li:hover", ""},
      {makeSimpleSelector("p.note"), "p.note", SelectorKind::Simple, "p.note",
       ""},
      {makeWildcardSelector(), "*", SelectorKind::Wildcard, "*", ""},
      {dotSelector(".note"), ".note", SelectorKind::Dot, "", "note"},
      {dotSelector("p.note"), "p.note", SelectorKind::Dot, "p", "note"},
      {dotSelector("p.a.b#c"), "p.a.b#c", SelectorKind::Dot, "p", "a.b#c"},
      {hashSelector("p#x1"), "p#x1", SelectorKind::Hash, "p", "x1"},
      {hashSelector("#x1"), "#x1", SelectorKind::Hash, "", "x1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.selector.text(), c.text);
    EXPECT_EQ(c.selector.kind(), c.kind);
    EXPECT_EQ(c.selector.name(), c.name);
    // Simple and wildcard rows go through className() too, and expect it to be empty.
    const std::string_view second = c.kind == SelectorKind::Hash
                                        ? c.selector.idName()
                                        : c.selector.className();
    EXPECT_EQ(second, c.second);
  }
  // Each form answers only for its own part.
  EXPECT_EQ(dotSelector("p.note").idName(), "");
  EXPECT_EQ(hashSelector("p#x1").className(), "");
}

TEST(SelectorTest, KindsThatReadAlikeHaveTheSameText) {
  struct Case {
    const char* label;
    Selector left;
    Selector right;
    bool expected;
  };
  // The comparison is byte for byte and ignores the kind: p#x1 as a hash selector equals p#x1 as a
  // simple one, while one trailing space or a change of case makes two texts differ.
  const Case cases[] = {
      {"star names the wildcard", makeSimpleSelector("*"),
       makeWildcardSelector(), true},
      {"dot without element", makeSimpleSelector(".note"), dotSelector(".note"),
       true},
      {"hash against simple", hashSelector("p#x1"), makeSimpleSelector("p#x1"),
       true},
      {"case differs", makeSimpleSelector("H1"), makeSimpleSelector("h1"),
       false},
      {"nothing trimmed", makeSimpleSelector("p"), makeSimpleSelector("p "),
       false},
      {"class is not its element", dotSelector("p.note"),
       makeSimpleSelector("p"), false},
      {"empty texts", makeSimpleSelector({}), makeSimpleSelector(""), true},
      {"empty against a name", makeSimpleSelector(""), makeSimpleSelector("p"),
       false},
      {"prefix", makeSimpleSelector("h1"), makeSimpleSelector("h"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.left.text() == c.right.text(), c.expected);
  }
}

}  // namespace
