// Declarations: unquoting in makeDeclaration, and values as views.
#include "model/declaration.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "keywords/keyword_ids.h"
#include "model/model_factory.h"

namespace {

// Checks makeDeclaration, which pairs a property id with a value text and returns an optional,
// from three sides: which quotes it strips, where the stored value points, and which inputs give
// no declaration. The tests share no state, and a result is asserted to exist before it is read.
TEST(DeclarationTest, MakeDeclarationRemovesOnePairOfQuotes) {
  struct Case {
    std::string_view text;
    std::string_view stored;
  };
  // The two ends need not match, and what lies between is not looked at: 'Arial', 'Courier' loses
  // just its outer quotes. A quote at one end alone stays, yet a text that is a single quote
  // becomes empty.
  const Case cases[] = {
      {"'Times New Roman'", "Times New Roman"},
      {"\"Arial\"", "Arial"},
      {"\"mixed'", "mixed"},
      {"'mixed\"", "mixed"},
      {"'open", "'open"},
      {"close'", "close'"},
      {"'Arial', 'Courier'", "Arial', 'Courier"},
      {"\"", ""},
      {"'", ""},
      {"''", ""},
      {"'''", "'"},
      {"\"\"\"\"", "\"\""},
      {"", ""},
      {" 'padded' ", " 'padded' "},
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto declaration = makeDeclaration(prop::kFontFamily, c.text);
    ASSERT_TRUE(declaration.has_value());
    EXPECT_EQ(declaration->property(), prop::kFontFamily);
    EXPECT_EQ(declaration->value(), c.stored);
  }
}

// The value is the given text less its quotes, not a copy of it.
TEST(DeclarationTest, MakeDeclarationViewsTheText) {
  const std::string text = "'red'";
  for (PropertyId property :
       {prop::kColor, prop::kDisplay, prop::kFontFamily, prop::kZIndex}) {
    SCOPED_TRACE(property);
    auto declaration = makeDeclaration(property, text);
    ASSERT_TRUE(declaration.has_value());
    EXPECT_EQ(declaration->property(), property);
    EXPECT_EQ(declaration->value(), "red");
    // One past the start, as the view skips the opening quote; text must therefore outlive the
    // declaration.
    EXPECT_EQ(declaration->value().data(), text.data() + 1);
  }
}

TEST(DeclarationTest, MakeDeclarationRefusesMissingTextAndUnknownProperty) {
  // A default string_view has a null data pointer and counts as missing; "" has a non-null one, so
  // it gives an empty value.
  EXPECT_FALSE(makeDeclaration(prop::kColor, std::string_view()).has_value());
  EXPECT_FALSE(makeDeclaration(kNoProperty, "red").has_value());
  EXPECT_FALSE(makeDeclaration(kPropertyCount, "red").has_value());
  auto empty = makeDeclaration(prop::kColor, "");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->value(), "");
}

}  // namespace
