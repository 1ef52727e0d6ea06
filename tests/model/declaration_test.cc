// Declarations: unquoting and class choice in makeDeclaration.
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

}  // namespace
