// Keyword lookups: every row found by its own text and id, case rules, the
// length windows, and texts that are near misses of keywords.
#include "keywords/keywords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "keywords/keyword_ids.h"

namespace {

struct PropertyRow {
  std::string_view name;
  PropertyId id;
  std::string_view initial;
  bool inherited;
};

// In id order, so a row's index is its numeric id.
constexpr PropertyRow kPropertyRows[] = {
    {"background", prop::kBackground, "", false},
    {"background-attachment", prop::kBackgroundAttachment, "scroll", false},
    {"background-color", prop::kBackgroundColor, "transparent", false},
    {"background-image", prop::kBackgroundImage, "", false},
    {"background-position", prop::kBackgroundPosition, "", false},
    {"background-repeat", prop::kBackgroundRepeat, "repeat", false},
    {"border", prop::kBorder, "", false},
    {"border-bottom", prop::kBorderBottom, "", false},
    {"border-bottom-color", prop::kBorderBottomColor, "", false},
    {"border-bottom-style", prop::kBorderBottomStyle, "", false},
    {"border-bottom-width", prop::kBorderBottomWidth, "medium", false},
    {"border-collapse", prop::kBorderCollapse, "collapse", true},
    {"border-color", prop::kBorderColor, "", false},
    {"border-left", prop::kBorderLeft, "", false},
    {"border-left-color", prop::kBorderLeftColor, "", false},
    {"border-left-style", prop::kBorderLeftStyle, "", false},
    {"border-left-width", prop::kBorderLeftWidth, "medium", false},
    {"border-right", prop::kBorderRight, "", false},
    {"border-right-color", prop::kBorderRightColor, "", false},
    {"border-right-style", prop::kBorderRightStyle, "", false},
    {"border-right-width", prop::kBorderRightWidth, "medium", false},
    {"border-spacing", prop::kBorderSpacing, "0", true},
    {"border-style", prop::kBorderStyle, "", false},
    {"border-top", prop::kBorderTop, "", false},
    {"border-top-color", prop::kBorderTopColor, "", false},
    {"border-top-style", prop::kBorderTopStyle, "", false},
    {"border-top-width", prop::kBorderTopWidth, "medium", false},
    {"border-width", prop::kBorderWidth, "", false},
    {"bottom", prop::kBottom, "auto", false},
    {"caption-side", prop::kCaptionSide, "top", true},
    {"clear", prop::kClear, "", false},
    {"clip", prop::kClip, "auto", false},
    {"color", prop::kColor, "", true},
    {"content", prop::kContent, "", false},
    {"counter-increment", prop::kCounterIncrement, "", false},
    {"counter-reset", prop::kCounterReset, "", false},
    {"cursor", prop::kCursor, "auto", true},
    {"direction", prop::kDirection, "ltr", true},
    {"display", prop::kDisplay, "inline", false},
    {"empty-cells", prop::kEmptyCells, "show", true},
    {"float", prop::kFloat, "", false},
    {"font", prop::kFont, "", true},
    {"font-family", prop::kFontFamily, "", true},
    {"font-size", prop::kFontSize, "medium", true},
    {"font-size-adjust", prop::kFontSizeAdjust, "", true},
    {"font-stretch", prop::kFontStretch, "normal", true},
    {"font-style", prop::kFontStyle, "normal", true},
    {"font-variant", prop::kFontVariant, "normal", true},
    {"font-weight", prop::kFontWeight, "normal", true},
    {"height", prop::kHeight, "auto", false},
    {"left", prop::kLeft, "auto", false},
    {"letter-spacing", prop::kLetterSpacing, "normal", true},
    {"line-height", prop::kLineHeight, "normal", true},
    {"list-style", prop::kListStyle, "", true},
    {"list-style-image", prop::kListStyleImage, "", true},
    {"list-style-position", prop::kListStylePosition, "outside", true},
    {"list-style-type", prop::kListStyleType, "disc", true},
    {"margin", prop::kMargin, "", false},
    {"margin-bottom", prop::kMarginBottom, "0", false},
    {"margin-left", prop::kMarginLeft, "0", false},
    {"margin-right", prop::kMarginRight, "0", false},
    {"margin-top", prop::kMarginTop, "0", false},
    {"marker-offset", prop::kMarkerOffset, "auto", false},
    {"max-height", prop::kMaxHeight, "", false},
    {"max-width", prop::kMaxWidth, "", false},
    {"min-height", prop::kMinHeight, "0", false},
    {"min-width", prop::kMinWidth, "", false},
    {"opacity", prop::kOpacity, "1.0", false},
    {"orphans", prop::kOrphans, "2", true},
    {"outline", prop::kOutline, "", false},
    {"outline-color", prop::kOutlineColor, "invert", false},
    {"outline-style", prop::kOutlineStyle, "", false},
    {"outline-width", prop::kOutlineWidth, "medium", false},
    {"overflow", prop::kOverflow, "visible", false},
    {"padding", prop::kPadding, "", false},
    {"padding-bottom", prop::kPaddingBottom, "0", false},
    {"padding-left", prop::kPaddingLeft, "0", false},
    {"padding-right", prop::kPaddingRight, "0", false},
    {"padding-top", prop::kPaddingTop, "0", false},
    {"page", prop::kPage, "auto", true},
    {"page-break-after", prop::kPageBreakAfter, "auto", false},
    {"page-break-before", prop::kPageBreakBefore, "auto", false},
    {"page-break-inside", prop::kPageBreakInside, "auto", false},
    {"position", prop::kPosition, "static", false},
    {"quotes", prop::kQuotes, "", true},
    {"right", prop::kRight, "auto", false},
    {"size", prop::kSize, "auto", false},
    {"table-layout", prop::kTableLayout, "auto", false},
    {"text-align", prop::kTextAlign, "left", true},
    {"text-decoration", prop::kTextDecoration, "", false},
    {"text-decoration-color", prop::kTextDecorationColor, "", false},
    {"text-indent", prop::kTextIndent, "0", true},
    {"text-shadow", prop::kTextShadow, "", false},
    {"text-transform", prop::kTextTransform, "", true},
    {"top", prop::kTop, "auto", false},
    {"unicode-bidi", prop::kUnicodeBidi, "normal", false},
    {"vertical-align", prop::kVerticalAlign, "baseline", false},
    {"visibility", prop::kVisibility, "inherit", false},
    {"white-space", prop::kWhiteSpace, "normal", true},
    {"widows", prop::kWidows, "2", true},
    {"width", prop::kWidth, "auto", false},
    {"word-spacing", prop::kWordSpacing, "normal", true},
    {"z-index", prop::kZIndex, "auto", false},
};

struct ValueRow {
  std::string_view name;
  ValueId id;
};

// In id order, so a row's index plus one is its numeric id.
constexpr ValueRow kValueRows[] = {
    {"inherit", val::kInherit},
    {"none", val::kNone},
    {"hidden", val::kHidden},
    {"dotted", val::kDotted},
    {"dashed", val::kDashed},
    {"solid", val::kSolid},
    {"double", val::kDouble},
    {"groove", val::kGroove},
    {"ridge", val::kRidge},
    {"inset", val::kInset},
    {"outset", val::kOutset},
    {"xx-small", val::kXxSmall},
    {"x-small", val::kXSmall},
    {"small", val::kSmall},
    {"medium", val::kMedium},
    {"large", val::kLarge},
    {"x-large", val::kXLarge},
    {"xx-large", val::kXxLarge},
    {"smaller", val::kSmaller},
    {"larger", val::kLarger},
    {"italic", val::kItalic},
    {"oblique", val::kOblique},
    {"small-caps", val::kSmallCaps},
    {"normal", val::kNormal},
    {"bold", val::kBold},
    {"bolder", val::kBolder},
    {"lighter", val::kLighter},
    {"light", val::kLight},
    {"100", val::kWeight100},
    {"200", val::kWeight200},
    {"300", val::kWeight300},
    {"400", val::kWeight400},
    {"500", val::kWeight500},
    {"600", val::kWeight600},
    {"700", val::kWeight700},
    {"800", val::kWeight800},
    {"900", val::kWeight900},
    {"transparent", val::kTransparent},
    {"repeat", val::kRepeat},
    {"repeat-x", val::kRepeatX},
    {"repeat-y", val::kRepeatY},
    {"no-repeat", val::kNoRepeat},
    {"baseline", val::kBaseline},
    {"sub", val::kSub},
    {"super", val::kSuper},
    {"top", val::kTop},
    {"text-top", val::kTextTop},
    {"middle", val::kMiddle},
    {"bottom", val::kBottom},
    {"text-bottom", val::kTextBottom},
    {"left", val::kLeft},
    {"right", val::kRight},
    {"center", val::kCenter},
    {"justify", val::kJustify},
    {"-konq-center", val::kKonqCenter},
    {"outside", val::kOutside},
    {"inside", val::kInside},
    {"disc", val::kDisc},
    {"circle", val::kCircle},
    {"square", val::kSquare},
    {"decimal", val::kDecimal},
    {"decimal-leading-zero", val::kDecimalLeadingZero},
    {"lower-roman", val::kLowerRoman},
    {"upper-roman", val::kUpperRoman},
    {"lower-greek", val::kLowerGreek},
    {"lower-alpha", val::kLowerAlpha},
    {"lower-latin", val::kLowerLatin},
    {"upper-alpha", val::kUpperAlpha},
    {"upper-latin", val::kUpperLatin},
    {"hebrew", val::kHebrew},
    {"armenian", val::kArmenian},
    {"georgian", val::kGeorgian},
    {"cjk-ideographic", val::kCjkIdeographic},
    {"hiragana", val::kHiragana},
    {"katakana", val::kKatakana},
    {"hiragana-iroha", val::kHiraganaIroha},
    {"katakana-iroha", val::kKatakanaIroha},
    {"inline", val::kInline},
    {"block", val::kBlock},
    {"list-item", val::kListItem},
    {"run-in", val::kRunIn},
    {"compact", val::kCompact},
    {"marker", val::kMarker},
    {"table", val::kTable},
    {"inline-table", val::kInlineTable},
    {"table-row-group", val::kTableRowGroup},
    {"table-header-group", val::kTableHeaderGroup},
    {"table-footer-group", val::kTableFooterGroup},
    {"table-row", val::kTableRow},
    {"table-column-group", val::kTableColumnGroup},
    {"table-column", val::kTableColumn},
    {"table-cell", val::kTableCell},
    {"table-caption", val::kTableCaption},
    {"auto", val::kAuto},
    {"crosshair", val::kCrosshair},
    {"default", val::kDefault},
    {"pointer", val::kPointer},
    {"move", val::kMove},
    {"e-resize", val::kEResize},
    {"ne-resize", val::kNeResize},
    {"nw-resize", val::kNwResize},
    {"n-resize", val::kNResize},
    {"se-resize", val::kSeResize},
    {"sw-resize", val::kSwResize},
    {"s-resize", val::kSResize},
    {"w-resize", val::kWResize},
    {"text", val::kText},
    {"wait", val::kWait},
    {"help", val::kHelp},
    {"ltr", val::kLtr},
    {"rtl", val::kRtl},
    {"capitalize", val::kCapitalize},
    {"uppercase", val::kUppercase},
    {"lowercase", val::kLowercase},
    {"visible", val::kVisible},
    {"collapse", val::kCollapse},
    {"above", val::kAbove},
    {"absolute", val::kAbsolute},
    {"always", val::kAlways},
    {"avoid", val::kAvoid},
    {"below", val::kBelow},
    {"bidi-override", val::kBidiOverride},
    {"blink", val::kBlink},
    {"both", val::kBoth},
    {"caption", val::kCaption},
    {"close-quote", val::kCloseQuote},
    {"condensed", val::kCondensed},
    {"crop", val::kCrop},
    {"cross", val::kCross},
    {"embed", val::kEmbed},
    {"expanded", val::kExpanded},
    {"extra-condensed", val::kExtraCondensed},
    {"extra-expanded", val::kExtraExpanded},
    {"fixed", val::kFixed},
    {"hand", val::kHand},
    {"hide", val::kHide},
    {"higher", val::kHigher},
    {"icon", val::kIcon},
    {"invert", val::kInvert},
    {"landscape", val::kLandscape},
    {"level", val::kLevel},
    {"line-through", val::kLineThrough},
    {"loud", val::kLoud},
    {"lower", val::kLower},
    {"menu", val::kMenu},
    {"message-box", val::kMessageBox},
    {"mix", val::kMix},
    {"narrower", val::kNarrower},
    {"no-close-quote", val::kNoCloseQuote},
    {"no-open-quote", val::kNoOpenQuote},
    {"nowrap", val::kNowrap},
    {"open-quote", val::kOpenQuote},
    {"overline", val::kOverline},
    {"portrait", val::kPortrait},
    {"pre", val::kPre},
    {"relative", val::kRelative},
    {"scroll", val::kScroll},
    {"semi-condensed", val::kSemiCondensed},
    {"semi-expanded", val::kSemiExpanded},
    {"separate", val::kSeparate},
    {"show", val::kShow},
    {"small-caption", val::kSmallCaption},
    {"static", val::kStatic},
    {"static-position", val::kStaticPosition},
    {"status-bar", val::kStatusBar},
    {"thick", val::kThick},
    {"thin", val::kThin},
    {"ultra-condensed", val::kUltraCondensed},
    {"ultra-expanded", val::kUltraExpanded},
    {"underline", val::kUnderline},
    {"wider", val::kWider},
    {"-konq-normal", val::kKonqNormal},
    {"-konq-around-floats", val::kKonqAroundFloats},
};

std::string upperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The names of one table, to tell a near miss from another keyword.
template <typename Row, size_t RowCount>
std::set<std::string, std::less<>> namesOf(const Row (&rows)[RowCount]) {
  std::set<std::string, std::less<>> names;
  for (const Row& row : rows) names.emplace(row.name);
  return names;
}

TEST(KeywordsTest, EveryPropertyIsFoundByItsTextAndId) {
  ASSERT_EQ(std::size(kPropertyRows), size_t{kPropertyCount});
  for (size_t index = 0; index < std::size(kPropertyRows); ++index) {
    const PropertyRow& row = kPropertyRows[index];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.id, static_cast<PropertyId>(index));
    const PropertyEntry* entry = findProperty(row.name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, row.name);
    EXPECT_EQ(entry->id, row.id);
    EXPECT_EQ(entry->initial, row.initial);
    EXPECT_EQ(entry->inherited, row.inherited);
    EXPECT_EQ(propertyIdOf(row.name), row.id);
    EXPECT_EQ(propertyIdOf(upperCased(row.name)), row.id);
    EXPECT_EQ(propertyNameOf(row.id), row.name);
  }
}

TEST(KeywordsTest, EveryValueIsFoundByItsText) {
  ASSERT_EQ(std::size(kValueRows), size_t{kValueCount});
  for (size_t index = 0; index < std::size(kValueRows); ++index) {
    const ValueRow& row = kValueRows[index];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.id, static_cast<ValueId>(index + 1));
    const ValueEntry* entry = findValue(row.name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, row.name);
    EXPECT_EQ(entry->id, row.id);
    EXPECT_EQ(valueIdOf(row.name), row.id);
  }
}

TEST(KeywordsTest, PropertyIdOfFoldsAsciiCaseOnly) {
  struct Case {
    std::string_view text;
    PropertyId expected;
  };
  const Case cases[] = {
      {"MARGIN-LEFT", prop::kMarginLeft},
      {"Margin-Left", prop::kMarginLeft},
      {"margin", prop::kMargin},
      {"Z-INDEX", prop::kZIndex},
      {"margins", kNoProperty},
      {"margin-lef", kNoProperty},
      {"", kNoProperty},
      {" margin", kNoProperty},
      {"margin ", kNoProperty},
      {std::string_view("color\0", 6), kNoProperty},
      // Only A-Z are folded: a carriage return plus 0x20 would be a hyphen,
      // and bytes above 0x7F stay as they are.
      {"MARGIN\rLEFT", kNoProperty},
      {"M\xC1RGIN", kNoProperty},
      // A view ends at its size, not at a terminator.
      {std::string_view("colorful", 5), prop::kColor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(propertyIdOf(c.text), c.expected);
  }
}

TEST(KeywordsTest, FindsMatchBytesExactly) {
  EXPECT_EQ(findProperty("Color"), nullptr);
  EXPECT_EQ(findProperty("colo"), nullptr);
  EXPECT_EQ(findValue("Bold"), nullptr);
  ASSERT_NE(findValue("bold"), nullptr);
  EXPECT_EQ(findValue("bold")->id, val::kBold);
}

TEST(KeywordsTest, ValueIdOfComparesTextAsItStands) {
  struct Case {
    std::string_view text;
    ValueId expected;
  };
  const Case cases[] = {
      {"bold", val::kBold},
      {"Bold", kNoValue},
      {"BOLD", kNoValue},
      {"400", val::kWeight400},
      {"decimal-leading-zero", val::kDecimalLeadingZero},
      {"-konq-around-floats", val::kKonqAroundFloats},
      {"ltr", val::kLtr},
      {"", kNoValue},
      {"bol", kNoValue},
      {"bold ", kNoValue},
      {"decimal-leading-zeros", kNoValue},
      {std::string_view("bold\0", 5), kNoValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(valueIdOf(c.text), c.expected);
  }
}

// Any text longer than the longest keyword of a table is rejected, even when
// it starts with a keyword.
TEST(KeywordsTest, TextsBeyondTheLengthWindowAreNeverKeywords) {
  for (const PropertyRow& row : kPropertyRows) {
    std::string text(row.name);
    text.resize(22, 'x');
    SCOPED_TRACE(text);
    EXPECT_EQ(findProperty(text), nullptr);
    EXPECT_EQ(propertyIdOf(text), kNoProperty);
    EXPECT_EQ(propertyIdOf(text + std::string(300, 'y')), kNoProperty);
  }
  for (const ValueRow& row : kValueRows) {
    std::string text(row.name);
    text.resize(21, '-');
    SCOPED_TRACE(text);
    EXPECT_EQ(findValue(text), nullptr);
    EXPECT_EQ(valueIdOf(text), kNoValue);
  }
}

// Changing any one byte of a keyword must not find the keyword's row; only a
// text that is itself some other keyword may be found.
TEST(KeywordsTest, NearMissesOfKeywordsAreNotFound) {
  auto checkNearMisses = [](const auto& rows, auto isFound) {
    const auto names = namesOf(rows);
    for (const auto& row : rows) {
      std::string text(row.name);
      for (size_t position = 0; position < text.size(); ++position) {
        const char original = text[position];
        for (int byte = 0; byte < 256; ++byte) {
          text[position] = static_cast<char>(byte);
          if (text[position] == original) continue;
          if (isFound(text) != (names.count(text) != 0)) {
            ADD_FAILURE() << "near miss of " << row.name << " at " << position
                          << " with byte " << byte;
            return;
          }
        }
        text[position] = original;
      }
    }
  };
  checkNearMisses(kPropertyRows, [](std::string_view text) {
    return findProperty(text) != nullptr;
  });
  checkNearMisses(kValueRows, [](std::string_view text) {
    return findValue(text) != nullptr;
  });
}

TEST(KeywordsTest, PropertyNameOfAcceptsOnlyTableIds) {
  struct Case {
    PropertyId id;
    std::string_view expected;
  };
  const Case cases[] = {
      {0, "background"},
      {41, "font"},
      {42, "font-family"},
      {90, "text-decoration-color"},
      {102, "z-index"},
      {103, ""},
      {-1, ""},
      {INT16_MIN, ""},
      {INT16_MAX, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(propertyNameOf(c.id), c.expected);
  }
}

}  // namespace
