// The value tests used by validation, on texts as the validation sees them.
#include "css/value_tests.h"

#include <gtest/gtest.h>

#include <string_view>

#include "keywords/keyword_ids.h"

namespace {

// Tables of texts and expected answers for the tests that decide whether a value is a length, a
// number or a color. The first five tests call one value test each, with no property involved. The
// last one goes through isValidValue, where the property decides which values fit and letter case
// no longer matters.
struct TestCase {
  std::string_view text;
  bool expected;
};

// Test is deduced from the function handed in, so one helper serves every value test. The name
// passed must stand for a single function, since an overloaded one could not be deduced.
template <typename Test>
void expectAll(Test test, std::initializer_list<TestCase> cases) {
  for (const TestCase& row : cases) {
    SCOPED_TRACE(testing::Message() << "text: \"" << row.text << "\"");
    // The two sides are plain truth values, so only the trace above tells which text failed.
    EXPECT_EQ(row.expected, test(row.text));
  }
}

// The text must open with a minus, a dot or a digit; a plus or a bare unit fails. Dots are not
// counted, so 1.2.3px passes. The unit must follow at once and in lower case, and ex is not among
// those known. A number without a unit fails even when it is 0, which matters to the shorthands
// that ask for a length.
TEST(ValueTestsTest, LengthNeedsAUnitAfterTheNumber) {
  expectAll(isLength, {
                          {"0px", true},
                          {"12pt", true},
                          {"1.5em", true},
                          {"-2mm", true},
                          {".5in", true},
                          {"3cm", true},
                          {"1pc", true},
                          {"50%", true},
                          // Nothing after the unit's two bytes is examined.
                          {"12pxx", true},
                          {"5%x", true},
                          {"1.2.3px", true},
                          {"-px", true},
                          {"0", false},
                          {"12", false},
                          {"-", false},
                          {"", false},
                          {"1ex", false},
                          {"1p", false},
                          {"1PX", false},
                          {"px", false},
                          {"+1px", false},
                          {"1 px", false},
                          {"--1px", false},
                      });
}

// At least one digit must follow the minus, so a lone minus fails, and a plus sign is not
// accepted.
TEST(ValueTestsTest, IntegerIsAnOptionalMinusAndDigits) {
  expectAll(isInteger, {
                           {"0", true},
                           {"-3", true},
                           {"123", true},
                           {"", false},
                           {"-", false},
                           {"1.5", false},
                           {"+1", false},
                           {"--1", false},
                           {"1a", false},
                       });
}

// In "-  2.5" the minus is taken, the two blanks are skipped, and 2.5 is read with its one dot.
// Blanks may also lead without a minus, but something other than blanks has to follow. A second
// dot or an exponent ends the match.
TEST(ValueTestsTest, NumberAllowsOneDotAndSpacesAfterTheMinus) {
  expectAll(isNumber, {
                          {"0.5", true},
                          {"1", true},
                          {".", true},
                          {"-  2.5", true},
                          {"-.5", true},
                          {"0.5.1", false},
                          {"", false},
                          {"-", false},
                          {"- ", false},
                          {" 1", true},
                          {"1e3", false},
                      });
}

// Stricter than isInteger: no minus is allowed, and a blank at the end already fails.
TEST(ValueTestsTest, DigitsAreOneOrMoreDigitsOnly) {
  expectAll(isDigits, {
                          {"3", true},
                          {"0042", true},
                          {"", false},
                          {"-1", false},
                          {"two", false},
                          {"1 ", false},
                      });
}

// Keywords match in any letter case and may have blanks behind them, but not in front. A # needs
// exactly three or six hex digits. The function name must be in lower case with its parenthesis
// directly after it, and its arguments are looked at too, so rgb(a) fails. System colors such as
// buttonface count, while transparent does not.
TEST(ValueTestsTest, ColorFormsAndKeywords) {
  expectAll(isColor, {
                         {"red", true},
                         {"RED", true},
                         {"lightgoldenrodyellow", true},
                         {"buttonface", true},
                         {"red   ", true},
                         {"#fff", true},
                         {"#A0b1C2", true},
                         {"rgb(255, 0, 0)", true},
                         {"rgba(1,2,3,0.5)", true},
                         {"rgb(50%,100%,0%)", true},
                         {"rgba", true},
                         {"rgba(", true},
                         {"rgb(", true},
                         {"rgb", false},
                         {"rgbx", false},
                         {"rgb(a)", false},
                         {"rgb (1,2,3)", false},
                         {"RGB(1,2,3)", false},
                         {"transparent", false},
                         {"#ffff", false},
                         {"#ff", false},
                         {"#ggg", false},
                         {"#12345g", false},
                         {" red", false},
                         {"re", false},
                         {"", false},
                         {"notacolor", false},
                     });
}

// Validation reads a value in any letter case: keywords, units and the rgb
// function's name match with A-Z lowered, while isLength and isColor above
// stay as case-sensitive as the shorthands need them.
TEST(ValueTestsTest, ValidationMatchesKeywordsAndUnitsInAnyLetterCase) {
  // The property belongs to the case because the same text can pass for one and fail for another:
  // AUTO is good for top but not for margin-top.
  struct Case {
    PropertyId property;
    std::string_view value;
    bool expected;
  };
  // Folding case loosens nothing else: 10P still lacks half its unit, and SOLIDS and RGBX are
  // still no known words. The last literal is cut in two because the C after \xD3 is a hex digit
  // and would be read as part of the escape.
  const Case cases[] = {
      {prop::kMarginTop, "10PX", true},
      {prop::kMarginTop, "1.5Em", true},
      {prop::kMarginTop, "10P", false},
      {prop::kMarginTop, "AUTO", false},
      {prop::kTop, "AUTO", true},
      {prop::kBorderTopWidth, "Thin", true},
      {prop::kBorderTopWidth, "2PT", true},
      {prop::kBorderTopStyle, "SOLID", true},
      {prop::kBorderTopStyle, "SOLIDS", false},
      {prop::kColor, "RGB(1,2,3)", true},
      {prop::kColor, "RgBa(1, 2, 3, 0.5)", true},
      {prop::kColor, "RGBA", true},
      {prop::kColor, "RGBX", false},
      {prop::kColor, "#ABCDEF", true},
      {prop::kColor, "Red", true},
      {prop::kOutlineColor, "INVERT", true},
      {prop::kDisplay, "Table-Cell", true},
      {prop::kFontWeight, "BOLD", true},
      {prop::kZIndex, "Auto", true},
      {prop::kZIndex, "-12", true},
      {prop::kOpacity, "1E", false},
      {prop::kOrphans, "3", true},
      {prop::kWhiteSpace, "NOWRAP", true},
      // Only A-Z fold: a byte above 0x7F is no capital.
      {prop::kDisplay,
       "BL\xD3"
       "CK",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.property << ": " << c.value);
    EXPECT_EQ(isValidValue(c.property, c.value), c.expected);
  }
}

}  // namespace
