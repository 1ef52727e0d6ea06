// The value tests and the per-property validation table: the one gate every
// declaration passes on its way into a rule.
#include "css/value_tests.h"

#include <algorithm>
#include <initializer_list>

#include "keywords/keyword_ids.h"
#include "keywords/keywords.h"
#include "values/color.h"
#include "values/text.h"

namespace {

// An id of kNoValue, given for a word that is no keyword, is refused before the list is searched,
// so callers can pass a lookup result straight in.
bool isAnyOf(ValueId id, std::initializer_list<ValueId> accepted) {
  return id != kNoValue &&
         std::find(accepted.begin(), accepted.end(), id) != accepted.end();
}

// Compares exactly, against lower-case letters only; a caller that wants any letter case must fold
// both letters first, as lengthTest<true> does.
bool isLengthUnit(char first, char second) {
  static constexpr char kUnits[][2] = {{'c', 'm'}, {'e', 'm'}, {'i', 'n'},
                                       {'m', 'm'}, {'p', 'c'}, {'p', 't'},
                                       {'p', 'x'}};
  for (const auto& unit : kUnits) {
    if (unit[0] == first && unit[1] == second) return true;
  }
  return false;
}

// Longer than any colour keyword, so a longer text is never one.
constexpr size_t kColorKeywordLimit = 64;

// A text too long for the lowered buffer is refused before its view is read, which is what lets
// the buffer have a fixed size.
bool isColorKeyword(std::string_view text) {
  const LoweredText<kColorKeywordLimit> lowered(text);
  return lowered.fits() && !findColorKeyword(lowered.view()).empty();
}

// The bytes accepted after the opening parenthesis of an rgb function. They are tested one at a
// time, so the number of components and their range play no part.
bool isRgbFunctionChar(char c) {
  return isDigitChar(c) || c == ',' || c == ' ' || c == ')' || c == '.' ||
         c == '%';
}

// isLength, with the unit's letters lowered first when foldCase is set.
template <bool foldCase>
bool lengthTest(std::string_view text) {
  if (text.empty()) return false;
  char lead = text[0];
  // The first byte settles most words cheaply: "auto" and "+1px" both fail here.
  if (!isDigitChar(lead) && lead != '-' && lead != '.') return false;
  // A minus is stepped over because the loop below takes only digits and dots. For "-2px" position
  // goes from 1 to 2 and stops at the 'p'.
  size_t position = lead == '-' ? 1 : 0;
  while (position < text.size() &&
         (isDigitChar(text[position]) || text[position] == '.')) {
    ++position;
  }
  // The number ran to the end without a unit, so a bare number such as "12" is no length. This
  // also keeps the read of the unit below inside the text.
  if (position == text.size()) return false;
  const auto unitChar = [&](size_t at) {
    return foldCase ? toLowerChar(text[at]) : text[at];
  };
  char unit = unitChar(position);
  // With one byte left only a percent sign can be a unit; returning here keeps the read of
  // position + 1 inside the text.
  if (position + 1 == text.size()) return unit == '%';
  // What follows the unit is not read. The font shorthand relies on this: "12px/14px" stops at
  // position 2, finds 'p' and 'x' and passes, and expandFont then cuts it at the slash into size
  // and line height.
  return unit == '%' || isLengthUnit(unit, unitChar(position + 1));
}

// isColor, with the rgb function's name matched in any letter case when
// foldCase is set. The rest of the test reads no letter that folding would
// change: hex digits are taken in both cases, keywords are lowered anyway.
template <bool foldCase>
bool colorTest(std::string_view text) {
  // Trailing spaces must go before the size tests below: "#fff " counts five bytes as written but
  // four once trimmed.
  text = trimRightView(text);
  // Also guarantees that text[0] exists for the '#' test further down.
  if (text.size() < 3) return false;
  const bool rgb =
      foldCase ? startsWithIgnoringCase(text, "rgb") : text.starts_with("rgb");
  // A text that starts with rgb is settled inside this branch and never reaches the keyword
  // lookup.
  if (rgb) {
    size_t position = 3;
    if (position == text.size()) return false;
    if ((foldCase ? toLowerChar(text[position]) : text[position]) == 'a') {
      ++position;
    }
    // rgba alone passes; nothing is read past the end.
    if (position == text.size()) return true;
    // The parenthesis must follow the name directly, so "rgb (1,2,3)" fails.
    if (text[position] != '(') return false;
    return std::all_of(text.begin() + position + 1, text.end(),
                       isRgbFunctionChar);
  }
  if (text[0] != '#') return isColorKeyword(text);
  // The sizes include the '#': 4 for three hex digits, 7 for six. "#12345" has size 6 and fails.
  if (text.size() != 4 && text.size() != 7) return false;
  return std::all_of(text.begin() + 1, text.end(),
                     [](char c) { return isHexDigitChar(c); });
}

}  // namespace

// At most one minus is removed, so "--5" fails, and a lone "-" leaves an empty text, which
// isDigits refuses.
bool isInteger(std::string_view text) {
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  return isDigits(text);
}

bool isNumber(std::string_view text) {
  if (text.empty()) return false;
  // Spaces may stand before the digits, even after the minus: "- 0.5" starts its digits at
  // position 2.
  size_t position = text[0] == '-' ? 1 : 0;
  while (position < text.size() && text[position] == ' ') ++position;
  if (position == text.size()) return false;
  bool seenDot = false;
  for (; position < text.size(); ++position) {
    char c = text[position];
    if (c == '.') {
      // A second dot ends the test, so "1.5" passes and "1.2.3" does not.
      if (seenDot) return false;
      seenDot = true;
    } else if (!isDigitChar(c)) {
      return false;
    }
  }
  return true;
}

// The test for empty is needed because all_of is true for an empty range; isInteger depends on it
// as well.
bool isDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return isDigitChar(c); });
}

// Units match in lower case only, so classifyBorderWord does not take "2PX" for a width, although
// isValidValue accepts it for one. expandFont lowers its words before calling this.
bool isLength(std::string_view text) { return lengthTest<false>(text); }

// Only the function name is matched as written: "RGB(1,2,3)" fails, while "RED" passes because
// keywords are lowered.
bool isColor(std::string_view text) { return colorTest<false>(text); }

bool isBorderStyleKeyword(ValueId id) {
  return isAnyOf(
      id, {val::kNone, val::kHidden, val::kDotted, val::kDashed, val::kSolid,
           val::kDouble, val::kGroove, val::kRidge, val::kInset, val::kOutset});
}

// Zero means no width keyword, and isValidValue tests for just that. classifyBorderWord switches
// on 2, 4 and 6 to choose the pixel text, so a number changed here must be changed there too.
int borderWidthPixels(ValueId id) {
  switch (id) {
    case val::kThin:
      return 2;
    case val::kMedium:
      return 4;
    case val::kThick:
      return 6;
    default:
      return 0;
  }
}

// Normal is left out: expandFont takes it as a font style, and isValidValue adds it for
// font-weight. expandFont asks this before isDigits, so "700" becomes a weight and "12" a size.
bool isFontWeightKeyword(ValueId id) {
  return isAnyOf(id, {val::kBold, val::kBolder, val::kLighter, val::kLight,
                      val::kWeight100, val::kWeight200, val::kWeight300,
                      val::kWeight400, val::kWeight500, val::kWeight600,
                      val::kWeight700, val::kWeight800, val::kWeight900});
}

// None is not in the list; isValidValue adds it for list-style-type, whereas expandListStyle gives
// it no type.
bool isListStyleTypeKeyword(ValueId id) {
  return isAnyOf(
      id, {val::kDisc, val::kCircle, val::kSquare, val::kDecimal,
           val::kDecimalLeadingZero, val::kLowerRoman, val::kUpperRoman,
           val::kLowerGreek, val::kLowerAlpha, val::kLowerLatin,
           val::kUpperAlpha, val::kUpperLatin, val::kArmenian, val::kGeorgian});
}

// ShorthandExpander::addSides tests each value for the top side alone and applies the answer to
// all four, so the sides of one margin, padding or border family must keep sharing a rule here.
bool isValidValue(PropertyId property, std::string_view value) {
  // Looked up only by the properties that take keywords.
  auto keyword = [value] { return valueIdIgnoringCase(value); };
  // Only letters differ between the cases, so the tests that take none
  // (numbers, digits) read value as it stands.
  const auto isLengthInAnyCase = [](std::string_view text) {
    return lengthTest<true>(text);
  };
  const auto isColorInAnyCase = [](std::string_view text) {
    return colorTest<true>(text);
  };
  switch (property) {
    case prop::kColor:
    case prop::kBackgroundColor:
    case prop::kBorderTopColor:
    case prop::kBorderRightColor:
    case prop::kBorderBottomColor:
    case prop::kBorderLeftColor:
    case prop::kTextDecorationColor:
      return isColorInAnyCase(value);
    case prop::kOutlineColor:
      // The colour test does not know invert, so the keyword is looked up only after that test
      // fails.
      return isColorInAnyCase(value) || keyword() == val::kInvert;
    case prop::kBorderTopStyle:
    case prop::kBorderRightStyle:
    case prop::kBorderBottomStyle:
    case prop::kBorderLeftStyle:
    case prop::kOutlineStyle:
      return isBorderStyleKeyword(keyword());
    case prop::kBorderTopWidth:
    case prop::kBorderRightWidth:
    case prop::kBorderBottomWidth:
    case prop::kBorderLeftWidth:
    case prop::kOutlineWidth:
      return borderWidthPixels(keyword()) != 0 || isLengthInAnyCase(value);
    case prop::kMarginTop:
    case prop::kMarginRight:
    case prop::kMarginBottom:
    case prop::kMarginLeft:
    case prop::kPaddingTop:
    case prop::kPaddingRight:
    case prop::kPaddingBottom:
    case prop::kPaddingLeft:
    case prop::kMinWidth:
    case prop::kMinHeight:
    case prop::kMaxWidth:
    case prop::kMaxHeight:
    case prop::kWidth:
    case prop::kTextIndent:
    case prop::kBorderSpacing:
      return isLengthInAnyCase(value);
    case prop::kTop:
    case prop::kRight:
    case prop::kBottom:
    case prop::kLeft:
    case prop::kHeight:
      return keyword() == val::kAuto || isLengthInAnyCase(value);
    case prop::kLetterSpacing:
    case prop::kLineHeight:
    case prop::kWordSpacing:
      return keyword() == val::kNormal || isLengthInAnyCase(value);
    case prop::kZIndex:
      return keyword() == val::kAuto || isInteger(value);
    case prop::kOpacity:
      return isNumber(value);
    case prop::kFontFamily:
    case prop::kFontSize:
    case prop::kTextDecoration:
      // Any text passes, the empty one included. expandTextDecoration hands over several words at
      // once, such as "underline line-through ", which a single keyword lookup would not match.
      return true;
    case prop::kOrphans:
    case prop::kWidows:
      return isDigits(value);
    case prop::kQuotes:
      return !value.empty();
    case prop::kBackgroundAttachment:
      return isAnyOf(keyword(), {val::kFixed, val::kScroll});
    case prop::kBorderCollapse:
      return isAnyOf(keyword(), {val::kCollapse, val::kSeparate});
    case prop::kCaptionSide:
      // These are value ids; the properties top and bottom have ids of their own under prop.
      return isAnyOf(keyword(), {val::kTop, val::kBottom});
    case prop::kClear:
      return isAnyOf(keyword(),
                     {val::kNone, val::kLeft, val::kRight, val::kBoth});
    case prop::kDirection:
      return isAnyOf(keyword(), {val::kLtr, val::kRtl});
    case prop::kDisplay:
      return isAnyOf(
          keyword(),
          {val::kNone, val::kInline, val::kBlock, val::kListItem, val::kRunIn,
           val::kTable, val::kInlineTable, val::kTableRowGroup,
           val::kTableHeaderGroup, val::kTableFooterGroup, val::kTableRow,
           val::kTableColumnGroup, val::kTableColumn, val::kTableCell,
           val::kTableCaption});
    case prop::kEmptyCells:
      return isAnyOf(keyword(), {val::kShow, val::kHide});
    case prop::kFloat:
      return isAnyOf(keyword(), {val::kNone, val::kLeft, val::kRight});
    case prop::kFontStyle:
      return isAnyOf(keyword(), {val::kNormal, val::kItalic, val::kOblique});
    case prop::kFontVariant:
      return isAnyOf(keyword(), {val::kNormal, val::kSmallCaps});
    case prop::kFontWeight: {
      // Kept in a variable so that both tests below share one lookup.
      const ValueId id = keyword();
      return id == val::kNormal || isFontWeightKeyword(id);
    }
    case prop::kListStylePosition:
      return isAnyOf(keyword(), {val::kInside, val::kOutside});
    case prop::kListStyleType: {
      const ValueId id = keyword();
      return id == val::kNone || isListStyleTypeKeyword(id);
    }
    case prop::kOverflow:
      return isAnyOf(keyword(),
                     {val::kVisible, val::kHidden, val::kScroll, val::kAuto});
    case prop::kPageBreakBefore:
    case prop::kPageBreakAfter:
      return isAnyOf(keyword(), {val::kAuto, val::kAlways, val::kAvoid,
                                 val::kLeft, val::kRight});
    case prop::kPageBreakInside:
      return isAnyOf(keyword(), {val::kAuto, val::kAvoid});
    case prop::kPosition:
      return isAnyOf(keyword(), {val::kStatic, val::kRelative, val::kAbsolute,
                                 val::kFixed});
    case prop::kTableLayout:
      return isAnyOf(keyword(), {val::kAuto, val::kFixed});
    case prop::kTextAlign:
      return isAnyOf(keyword(),
                     {val::kLeft, val::kRight, val::kCenter, val::kJustify});
    case prop::kTextTransform:
      return isAnyOf(keyword(), {val::kNone, val::kCapitalize, val::kUppercase,
                                 val::kLowercase});
    case prop::kUnicodeBidi:
      return isAnyOf(keyword(),
                     {val::kNormal, val::kEmbed, val::kBidiOverride});
    case prop::kVerticalAlign:
      return isAnyOf(keyword(), {val::kBaseline, val::kSub, val::kSuper,
                                 val::kTop, val::kTextTop, val::kMiddle,
                                 val::kBottom, val::kTextBottom});
    case prop::kVisibility:
      return isAnyOf(keyword(), {val::kVisible, val::kHidden, val::kCollapse});
    case prop::kWhiteSpace:
      return isAnyOf(keyword(), {val::kNormal, val::kPre, val::kNowrap});
    // A property without a case is refused whatever its value, so a newly added one needs a case
    // here before its declarations can pass.
    default:
      return false;
  }
}
