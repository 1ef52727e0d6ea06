// Text helpers with C-locale character classes.
#include "values/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using TextCase = std::pair<std::string_view, std::string_view>;

TEST(TextTest, ToLowerChangesAsciiCapitalsOnly) {
  // '@' and '[' are the neighbours of 'A' and 'Z', '`' and '{' those of 'a' and 'z', so a range
  // that is one too wide shows here. The bytes above 0x7F are capitals with umlauts in Latin-1 and
  // have to stay.
  const TextCase kCases[] = {
      {"AbC-Z", "abc-z"},
      {"@[`{", "@[`{"},
      {"\xC4\xD6\xDC", "\xC4\xD6\xDC"},
      {"", ""},
  };
  for (const auto& [input, lowered] : kCases) {
    SCOPED_TRACE(testing::Message() << "text '" << input << "'");
    std::string text(input);
    toLower(text);
    EXPECT_EQ(lowered, text);
  }
}

TEST(TextTest, TrimLeftRemovesLeadingWhiteSpace) {
  // 0xA0 is the no-break space of Latin-1, which some locales class as white space; here it counts
  // as text.
  const TextCase kCases[] = {
      {"  a b ", "a b "}, {"abc", "abc"}, {"\t\n\v\f\r x", "x"},
      {"\xA0x", "\xA0x"}, {"   ", ""},    {"", ""},
  };
  for (const auto& [input, trimmed] : kCases) {
    SCOPED_TRACE(testing::Message() << "text '" << input << "'");
    std::string text(input);
    trimLeft(text);
    EXPECT_EQ(trimmed, text);
  }
}

TEST(TextTest, TrimRightRemovesTrailingWhiteSpace) {
  const TextCase kCases[] = {
      {"   ", ""},        {" a b \t\r\n\v\f", " a b"}, {"abc", "abc"},
      {"x\xA0", "x\xA0"}, {"x\x85", "x\x85"},          {"", ""},
  };
  for (const auto& [input, trimmed] : kCases) {
    SCOPED_TRACE(testing::Message() << "text '" << input << "'");
    // One table holds both forms to the same result: the view, which leaves its input alone, and
    // the string trimmed in place.
    EXPECT_EQ(trimmed, trimRightView(input));
    std::string text(input);
    trimRight(text);
    EXPECT_EQ(trimmed, text);
  }
}

struct SplitCase {
  std::string_view text;
  std::string_view separators;
  std::vector<std::string_view> words;
};

TEST(TextTest, SplitAnyReturnsRunsBetweenSeparators) {
  // The separators are a set of characters, not one string: with ", " either a comma or a blank
  // splits. Empty runs give no word, so ",a,,b ," has two. Blanks that are not in the set stay in
  // the word, as in " Arial".
  const SplitCase kCases[] = {
      {",a,,b ,", ", ", {"a", "b"}},
      {"1, 2 ,3", ", ", {"1", "2", "3"}},
      {"serif, Arial,  x", ",", {"serif", " Arial", "  x"}},
      {"a;b", ",", {"a;b"}},
      {"a", ",", {"a"}},
      {",,, ", ", ", {}},
      {"", ", ", {}},
  };
  for (const SplitCase& row : kCases) {
    SCOPED_TRACE(testing::Message() << "text '" << row.text << "'");
    EXPECT_EQ(row.words, splitAny(row.text, row.separators));
  }
}

}  // namespace
