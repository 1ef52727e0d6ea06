// Declarations: unquoting and class choice in makeDeclaration, and the two
// comparisons.
#include "model/declaration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "keywords/keyword_ids.h"
#include "model/model_factory.h"

namespace {

TEST(DeclarationTest, MakeDeclarationRemovesOnePairOfQuotes) {
  struct Case {
    std::string_view text;
    std::string_view stored;
  };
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
    ASSERT_NE(declaration, nullptr);
    EXPECT_EQ(declaration->property(), prop::kFontFamily);
    EXPECT_EQ(declaration->value(), c.stored);
  }
}

TEST(DeclarationTest, MakeDeclarationChoosesTheClassByProperty) {
  struct Case {
    PropertyId property;
    const std::type_info& type;
  };
  const Case cases[] = {
      {prop::kColor, typeid(ColorDecl)},
      {prop::kBackgroundColor, typeid(ColorDecl)},
      {prop::kDisplay, typeid(DisplayDecl)},
      {prop::kFontFamily, typeid(Declaration)},
      {prop::kBorderColor, typeid(Declaration)},
      {prop::kTextDecorationColor, typeid(Declaration)},
      {prop::kBackground, typeid(Declaration)},
      {prop::kZIndex, typeid(Declaration)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    auto declaration = makeDeclaration(c.property, "'red'");
    ASSERT_NE(declaration, nullptr);
    EXPECT_EQ(typeid(*declaration), c.type);
    EXPECT_EQ(declaration->property(), c.property);
    EXPECT_EQ(declaration->value(), "red");
  }
}

TEST(DeclarationTest, MakeDeclarationRefusesMissingTextAndUnknownProperty) {
  EXPECT_EQ(makeDeclaration(prop::kColor, std::string_view()), nullptr);
  EXPECT_EQ(makeDeclaration(kNoProperty, "red"), nullptr);
  EXPECT_EQ(makeDeclaration(kPropertyCount, "red"), nullptr);
  auto empty = makeDeclaration(prop::kColor, "");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->value(), "");
}

TEST(DeclarationTest, ValueEqualsFoldsAsciiLettersOnly) {
  struct Case {
    std::string_view value;
    std::string_view text;
    bool expected;
  };
  const Case cases[] = {
      {"Bold", "bold", true},
      {"bold", "BOLD", true},
      {"Times New Roman", "times new ROMAN", true},
      {"", "", true},
      {"bold", "bolder", false},
      {"bolder", "bold", false},
      {"bold", "", false},
      // Bytes that differ by 0x20 outside A-Z are different characters.
      {"[", "{", false},
      {"@", "`", false},
      {"\xC9", "\xE9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " / " + std::string(c.text));
    Declaration declaration(prop::kFontWeight, std::string(c.value));
    EXPECT_EQ(declaration.valueEquals(c.text), c.expected);
  }
}

TEST(DeclarationTest, EqualsNeedsSamePropertyAndSameBytes) {
  Declaration bold(prop::kFontWeight, "bold");
  EXPECT_TRUE(bold.equals(Declaration(prop::kFontWeight, "bold")));
  EXPECT_FALSE(bold.equals(Declaration(prop::kFontWeight, "Bold")));
  EXPECT_FALSE(bold.equals(Declaration(prop::kFontStyle, "bold")));
  EXPECT_FALSE(bold.equals(Declaration(prop::kFontWeight, "bold ")));
  // The class plays no part.
  EXPECT_TRUE(
      ColorDecl(prop::kColor, "red").equals(Declaration(prop::kColor, "red")));
}

TEST(DeclarationTest, SetAndToPropertyValueCopyBothFields) {
  Declaration declaration(prop::kColor, "red");
  PropertyValue before = declaration.toPropertyValue();
  declaration.set(prop::kBackgroundColor, "blue");
  EXPECT_EQ(before.property, prop::kColor);
  EXPECT_EQ(before.value, "red");
  PropertyValue after = declaration.toPropertyValue();
  EXPECT_EQ(after.property, prop::kBackgroundColor);
  EXPECT_EQ(after.value, "blue");
}

}  // namespace
