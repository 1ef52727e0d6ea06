// Style fields: what kind of host style a name becomes and the fixed fields
// of its record. Every field set is announced by its mask bit.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "base/text_characters.h"
#include "import/borders.h"
#include "import/name_set.h"
#include "import/record_mapping.h"
#include "keywords/box_sides.h"
#include "keywords/keyword_ids.h"
#include "keywords/keywords.h"
#include "keywords/property_set.h"
#include "record/list_style.h"
#include "record/record_format.h"
#include "values/color.h"
#include "values/font_family.h"
#include "values/length.h"
#include "values/text.h"

namespace {

// A face name as a CSS string, so that it is never read as a generic family.
std::string cssString(std::string_view text) {
  // Wraps text in double quotes and puts a backslash before each quote or backslash in it, so a"b
  // comes out as "a\"b". Other characters pass through unchanged.
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// What one display keyword does to a record. isCellStyle selects the table cell mapping in
// mapStyle. goesOn is handed back by mapDisplay, and false ends the mapping once the display entry
// is written.
struct DisplayRow {
  ValueId keyword;
  uint16_t styleKind;
  uint32_t entryCode;  // 0: no display entry
  bool isCellStyle;
  bool goesOn;
};

// Searched from the top by mapDisplay. The rows with goesOn false leave styleKind at 0 but still
// write their entry: none, for example, gives entry code 21 and no further field or entry.
constexpr DisplayRow kDisplayRows[] = {
    {val::kInline, kCharacterStyle, 6, false, true},
    {val::kBlock, kParagraphStyle, 7, false, true},
    {val::kListItem, kParagraphStyle, 23, false, true},
    {val::kTable, kParagraphStyle, 11, true, true},
    {val::kInlineTable, kParagraphStyle, 12, true, true},
    {val::kTableRow, kParagraphStyle, 16, true, true},
    {val::kTableCell, kParagraphStyle, 19, true, true},
    {val::kNone, 0, 21, false, false},
    {val::kHidden, 0, 22, false, false},
    {val::kRunIn, 0, 8, false, false},
    {val::kCompact, 0, 9, false, false},
    {val::kMarker, 0, 10, false, false},
    {val::kTableRowGroup, 0, 13, false, false},
    {val::kTableHeaderGroup, 0, 14, false, false},
    {val::kTableFooterGroup, 0, 15, false, false},
    {val::kTableColumnGroup, 0, 17, false, false},
    {val::kTableColumn, 0, 18, false, false},
    {val::kTableCaption, 0, 20, false, false},
};
// Any other keyword makes no style and no entry.
constexpr DisplayRow kOtherDisplayKeyword = {kNoValue, 0, 0, false, false};
// Must equal the entryCode of the table-cell row above, since a style that becomes a cell through
// its properties gets the same entry as one that says so by keyword.
constexpr uint32_t kTableCellDisplayCode = 19;

// A style without a display keyword becomes a table cell when one of these
// has a text.
constexpr PropertyId kCellPropertyList[] = {
    prop::kBorder,
    prop::kBorderTop,
    prop::kBorderLeft,
    prop::kBorderRight,
    prop::kBorderBottom,
    prop::kPadding,
    prop::kPaddingTop,
    prop::kPaddingLeft,
    prop::kPaddingRight,
    prop::kPaddingBottom,
    prop::kVerticalAlign,
    prop::kBorderStyle,
    prop::kBorderBottomColor,
    prop::kBorderBottomStyle,
    prop::kBorderBottomWidth,
    prop::kBorderLeftColor,
    prop::kBorderLeftStyle,
    prop::kBorderLeftWidth,
    prop::kBorderRightColor,
    prop::kBorderRightStyle,
    prop::kBorderRightWidth,
    prop::kBorderTopColor,
    prop::kBorderTopStyle,
    prop::kBorderTopWidth,
};
// As a set, the whole list is tested against a name's properties in one intersection.
constexpr PropertySet kCellProperties{kCellPropertyList};

// The largest exact height or percentage lineSpacing holds.
constexpr int64_t kLineSpacingMax = kExactLineSpacing - 1;

// The four margin longhands and the shorthand itself. Without the shorthand, mapMargins would
// return early for a hand-built sheet whose name declares only margin.
constexpr PropertySet kMarginProperties{
    withShorthand(prop::kMargin, &SideLonghands::margin)};

// Every border longhand: colours, styles and widths.
constexpr PropertySet kBorderLonghands = [] {
  // Built at compile time from the side table, three families by four sides, so the set follows
  // kSideLonghands without a second list to maintain.
  PropertySet longhands;
  constexpr SideFamily kFamilies[] = {&SideLonghands::borderColor,
                                      &SideLonghands::borderStyle,
                                      &SideLonghands::borderWidth};
  for (const SideFamily family : kFamilies) {
    for (const SideLonghands& side : kSideLonghands)
      longhands.insert(side.*family);
  }
  return longhands;
}();

// The 8-bit field is measured in bytes and the UTF-16 field in units, because each is cut by its
// own count.
constexpr size_t kFontNameBytes = sizeof(StyleRecord::fontName);
constexpr size_t kFontNameUnits =
    sizeof(StyleRecord::fontNameW) / sizeof(uint16_t);

// Narrows a height or percentage to what fits below the exact-height marker: a negative value
// becomes 0 and one above kLineSpacingMax becomes kLineSpacingMax. Clamping happens in 64 bits,
// before the cast could wrap the value.
uint16_t lineSpacingOf(int64_t value) {
  return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, kLineSpacingMax));
}

}  // namespace

// Resolves the name's winning texts into propertyTexts, then runs the field and entry steps over
// them. The members set here are shared by those steps, so everything left from the previous name
// is reset first. The writer must already have started the record, because record refers to its
// fields. A caller that wants findings calls reportTo beforehand.
void RecordMapping::mapStyle(Stylesheet& sheet, std::string_view name,
                             uint32_t nameEntry) {
  stylesheet = &sheet;
  selectorText = name;
  selectorEntry = nameEntry;
  isCellStyle = false;
  // Makes nameDeclarations collect again. Left true, it would hand out the declarations of the
  // previous name.
  haveDeclarations = false;
  // Only the previous name's slots can be set.
  declaredProperties.forEach([&](PropertyId property) {
    // Clears only the slots that were used instead of the whole array. declaredProperties still
    // describes the previous name here, so this has to come before it is cleared.
    propertyTexts[static_cast<size_t>(property)] = std::string_view();
  });
  declaredProperties.clear();
  // Each name is mapped once, so its merge is made without being kept.
  const bool hasDeclarations = stylesheet->collectWinnerTexts(
      selectorEntry, propertyTexts, declaredProperties);
  presentProperties = declaredProperties;
  // A name without declarations keeps the record as the writer started it: no style kind, no
  // display entry, and not the listParamA default at the end either.
  if (!hasDeclarations) return;
  // Walks one set and erases from the other, so the set being walked doesn't change. A property
  // declared with an empty text stays in declaredProperties but drops out of presentProperties,
  // which hasAnyText reads.
  declaredProperties.forEach([&](PropertyId property) {
    if (propertyTexts[static_cast<size_t>(property)].empty()) {
      presentProperties.erase(property);
    }
  });

  // Has to run before the other steps: it decides isCellStyle, which mapParagraphFields reads to
  // leave out indents, paragraph borders, margins and floats.
  if (!mapDisplay()) return;
  if (isCellStyle) mapTableCell();
  mapParagraphFields();
  mapListFields();
  mapCharacterFields();
  mapPageBreaks();
  mapTrailing();
  // Runs last so that a value set by mapListFields stands. Numbered lists have set 1 there
  // already; bullets, lists of type none and names without a list style get it here if the field
  // is still 0.
  if (record.listParamA == 0) {
    record.listParamA = 1;
    record.paraMask |= paraBit::kListParamA;
  }
}

// Without a display keyword the name becomes a paragraph style, or a table cell if it has a text
// for a cell property, and the mapping goes on. With a keyword, the table row decides the kind,
// the entry and whether to go on.
bool RecordMapping::mapDisplay() {
  const ValueId display = keywordOf(prop::kDisplay);
  if (display == kNoValue) {
    record.styleKind = kParagraphStyle;
    if (hasCellProperty()) {
      // Set before the entry is appended, because appendDisplayEntry sizes the entry by this flag.
      isCellStyle = true;
      appendDisplayEntry(kTableCellDisplayCode);
    }
    return true;
  }
  // Stands when the text is a known keyword but not one of the display rows. The style kind is
  // then 0, no entry is written and the mapping stops.
  const DisplayRow* row = &kOtherDisplayKeyword;
  for (const DisplayRow& candidate : kDisplayRows) {
    if (candidate.keyword == display) {
      row = &candidate;
      break;
    }
  }
  record.styleKind = row->styleKind;
  // The flag must be in place before appendDisplayEntry, which reads it to choose the size.
  isCellStyle = row->isCellStyle;
  if (row->entryCode != 0) appendDisplayEntry(row->entryCode);
  return row->goesOn;
}

bool RecordMapping::hasCellProperty() const {
  return hasAnyText(kCellProperties);
}

// Alignment and the keep flags share paraFlags, so each part is written without disturbing the
// other's bits, and each has its own mask bit. Line height and white space are mapped for every
// style that gets here, the rest only for styles that are not cells.
void RecordMapping::mapParagraphFields() {
  switch (keywordOf(prop::kTextAlign)) {
    case val::kLeft:
      // Left is the value 0 of the alignment field, so clearing the bits is enough. The mask bit
      // is what tells it from an alignment that was not given.
      record.paraFlags &= ~paraFlag::kAlignmentBits;
      record.paraMask |= paraBit::kAlignment;
      break;
    case val::kRight:
      // The old bits are cleared before the new value is merged in; otherwise right (1) over
      // center (2) would combine into justified.
      record.paraFlags = (record.paraFlags & ~paraFlag::kAlignmentBits) |
                         (1 << paraFlag::kAlignmentShift);
      record.paraMask |= paraBit::kAlignment;
      break;
    case val::kCenter:
      record.paraFlags = (record.paraFlags & ~paraFlag::kAlignmentBits) |
                         (2 << paraFlag::kAlignmentShift);
      record.paraMask |= paraBit::kAlignment;
      break;
    case val::kJustify:
      // Justified is the value with all alignment bits set, so nothing needs clearing first.
      record.paraFlags |= paraFlag::kAlignmentBits;
      record.paraMask |= paraBit::kAlignment;
      break;
    default:
      break;
  }

  uint16_t keeps = 0;
  if (keywordOf(prop::kPageBreakInside) == val::kAvoid) {
    keeps |= paraFlag::kKeepLinesTogether;
  }
  if (keywordOf(prop::kPageBreakAfter) == val::kAvoid)
    keeps |= paraFlag::kKeepWithNext;
  if (keywordOf(prop::kPageBreakBefore) == val::kAlways) {
    keeps |= paraFlag::kPageBreakBefore;
  }
  // Widows and orphans default to 2 lines.
  const std::string_view widows = textOf(prop::kWidows);
  const std::string_view orphans = textOf(prop::kOrphans);
  // The record has one control for both, so the larger count wins. Widows 3 without orphans gives
  // max(3, 2) = 3. Widows 1 without orphans still gives 2, because the missing one counts as 2;
  // only when both are given below 2 is no control bit set.
  const int32_t lines = std::max(widows.empty() ? 2 : leadingInteger(widows),
                                 orphans.empty() ? 2 : leadingInteger(orphans));
  if (lines == 2) {
    keeps |= paraFlag::kWidowControl2;
  } else if (lines == 3) {
    keeps |= paraFlag::kWidowControl3;
  } else if (lines >= 4) {
    keeps |= paraFlag::kWidowControl4;
  }
  // Replaces everything in paraFlags but the alignment set above. Since widow control defaults to
  // 2 lines, a name without any of these properties also gets here.
  if (keeps != 0) {
    record.paraFlags = (record.paraFlags & paraFlag::kAlignmentBits) | keeps;
    record.paraMask |= paraBit::kKeeps;
  }

  mapLineHeight();

  const std::string_view indentText = textOf(prop::kTextIndent);
  if (!isCellStyle && !indentText.empty()) {
    const LengthValue indent = parseLength(indentText);
    if (isAbsoluteUnit(indent.unit)) {
      // The field is 16 bits, so an indent beyond its range is held at the nearest limit instead
      // of wrapping to the other sign.
      record.firstLineIndent =
          saturateToInt16(toTwips(indent.number, indent.unit));
      record.paraMask |= paraBit::kFirstLineIndent;
    } else if (indent.unit == UnitEm || indent.unit == UnitPercent) {
      // The field holds twips and can't express a share of the font size or width, so em and
      // percentage indents go into an attribute entry and leave the field and its mask bit alone.
      appendRelativeEntry(attr::kTextIndent, indent);
    }
  }
  // Cell styles have been through mapTableCell instead, which mapStyle calls before this method.
  if (!isCellStyle) {
    mapParagraphBorders();
    mapMargins();
    mapBoxEntries();
    mapFloat();
  }
  mapWhiteSpace();
}

// lineSpacing holds either a percentage or, with the kExactLineSpacing marker, a height in twips.
// So 1.5em and 150% both give 150, while 12pt gives the marker with 240.
void RecordMapping::mapLineHeight() {
  const std::string_view text = textOf(prop::kLineHeight);
  if (text.empty()) return;
  if (equalsIgnoringCase(text, "normal")) {
    record.lineSpacing = 100;
  } else {
    const LengthValue height = parseLength(text);
    if (isAbsoluteUnit(height.unit)) {
      // Bit 15 must stay the exact-height marker, so the twips are kept
      // within bits 0-14.
      record.lineSpacing = kExactLineSpacing |
                           lineSpacingOf(toTwips(height.number, height.unit));
    } else if (height.unit == UnitEm) {
      record.lineSpacing = lineSpacingOf(saturateToInt32(height.number * 100));
    } else if (height.unit == UnitPercent) {
      record.lineSpacing = lineSpacingOf(saturateToInt32(height.number));
    } else {
      // Leaves before the mask bit is set, so a height in any other unit counts as not given.
      return;
    }
  }
  record.paraMask |= paraBit::kLineSpacing;
}

BorderSet RecordMapping::nameBorders() {
  // Without any longhand text no side can count; the declarations need not
  // be collected.
  if (!hasAnyText(kBorderLonghands)) return BorderSet{};
  // The winning texts tell the sides unless a colour among them is
  // unreadable; only then are the declarations collected.
  BorderSet borders;
  // A false result leaves borders unspecified, so it is dropped and the sides are gathered afresh
  // from the declarations.
  if (collectWinningBorders(propertyTexts, declaredProperties, borders)) {
    return borders;
  }
  return collectBorders(nameDeclarations());
}

// A paragraph has a single width and a single colour for all its sides: the width is minWidth, the
// colour is the first one found.
void RecordMapping::mapParagraphBorders() {
  const BorderSet borders = nameBorders();
  if (!borders.anySide()) return;
  record.borderWidth = saturateToUint16(borders.minWidth);
  record.paraMask |= paraBit::kBorderWidth;
  // A minimum width of 0 is still announced as the width, but the line bits are then left out and
  // borderFlags keeps its value.
  if (borders.minWidth != 0) {
    // The line bits replace the default colour bit as well.
    record.borderFlags = static_cast<uint16_t>(borders.lineBits);
    record.paraMask |= paraBit::kBorderFlags;
  }
  if (borders.colorBits != 0) {
    // Looks in the order left, top, right, bottom and takes the first colour that is not 0. With
    // colours only on top and bottom, the top one is used. If a side has a colour but all values
    // are 0, the result is 0.
    const uint32_t* color =
        std::find_if(std::begin(borders.sideColor), std::end(borders.sideColor),
                     [](uint32_t c) { return c != 0; });
    record.borderColor = color == std::end(borders.sideColor) ? 0 : *color;
    record.paraMask |= paraBit::kBorderColor;
  }
}

// Each margin in absolute units is written twice, as an attribute entry and as a fixed field.
void RecordMapping::mapMargins() {
  if (!hasAnyText(kMarginProperties)) return;
  // Sides left, top, right, bottom; later declarations win.
  LengthValue sides[4];
  // The property and text each side comes from, for the findings.
  PropertyId sideProperties[4] = {kNoProperty, kNoProperty, kNoProperty,
                                  kNoProperty};
  std::string_view sideTexts[4];
  // Each call overwrites its side, so the last text wins even when it is not an absolute length;
  // such a side then gets neither entry nor field.
  forEachSideText(&SideLonghands::margin, prop::kMargin,
                  [&](int side, PropertyId property, std::string_view text) {
                    sides[side] = parseLength(text);
                    sideProperties[side] = property;
                    sideTexts[side] = text;
                  });

  constexpr uint32_t kEntryIds[4] = {attr::kMarginLeft, attr::kMarginTop,
                                     attr::kMarginRight, attr::kMarginBottom};
  for (int side = 0; side < 4; ++side) {
    if (!isAbsoluteUnit(sides[side].unit)) continue;
    const int32_t twips = toTwips(sides[side].number, sides[side].unit);
    // A side no text has set has no property to name in a finding.
    if (sink != nullptr && sideProperties[side] != kNoProperty) {
      noteRounding(sideProperties[side], sideTexts[side], sides[side], twips);
    }
    appendIntegerEntry(kEntryIds[side], attr::kUnitTwips, twips);
    // The entry above keeps the full twips while the field saturates: 2000pt is 40000 twips in the
    // entry and 32767 in the field.
    const int16_t field = saturateToInt16(twips);
    switch (side) {
      case 0:
        record.leftIndent = field;
        record.paraMask |= paraBit::kLeftIndent;
        break;
      case 1:
        record.spaceBefore = field;
        record.paraMask |= paraBit::kSpaceBefore;
        break;
      case 2:
        record.rightIndent = field;
        record.paraMask |= paraBit::kRightIndent;
        break;
      default:
        record.spaceAfter = field;
        record.paraMask |= paraBit::kSpaceAfter;
        break;
    }
  }
}

// Sets the list type and the parameters that go with it. Type none is announced as well, but needs
// no parameters, so it returns before them.
void RecordMapping::mapListFields() {
  const ValueId keyword = keywordOf(prop::kListStyleType);
  if (keyword == kNoValue) return;

  const ListStyle style = listStyleOfKeyword(keyword);
  record.listType = style.listType;
  record.paraMask |= paraBit::kListType;
  if (style.listType == listTypes::kNone) return;

  if (style.listType == listTypes::kBullet) {
    record.bulletChar = style.bulletChar;
    record.listParamF = 0;
    record.listParamG = -1;
    record.paraMask |=
        paraBit::kListParamF | paraBit::kBulletChar | paraBit::kListParamG;
  } else {
    record.listParamD = 1;
    record.listParamA = 1;
    record.listParamF = 32;
    record.paraMask |=
        paraBit::kListParamD | paraBit::kListParamF | paraBit::kListParamA;
  }
  record.listParamB = 32;
  record.paraMask |= paraBit::kListParamB;
}

void RecordMapping::mapCharacterFields() {
  constexpr PropertyId kCharacterPropertyList[] = {
      prop::kFontFamily,    prop::kFontSize, prop::kFontWeight,
      prop::kFontStyle,     prop::kColor,    prop::kBackgroundColor,
      prop::kTextDecoration};
  constexpr PropertySet kCharacterProperties{kCharacterPropertyList};
  // Without any of them no field or entry is set.
  if (!hasAnyText(kCharacterProperties)) return;
  const std::string_view family = textOf(prop::kFontFamily);
  if (!family.empty()) mapFontName(family);
  mapFontSize();

  const ValueId weight = keywordOf(prop::kFontWeight);
  // The keywords bold and normal are what the record holds already, so only other weights are
  // worth a finding.
  if (sink != nullptr && weight != kNoValue && weight != val::kBold &&
      weight != val::kNormal) {
    // These two groups repeat the case lists of the switch below. A weight added to one must be
    // added to the other, or the finding and the record would disagree.
    const bool bold = weight == val::kBolder || weight == val::kWeight600 ||
                      weight == val::kWeight700 || weight == val::kWeight800 ||
                      weight == val::kWeight900;
    const bool light = weight == val::kLighter || weight == val::kLight ||
                       weight == val::kWeight100 || weight == val::kWeight200 ||
                       weight == val::kWeight300 || weight == val::kWeight400 ||
                       weight == val::kWeight500;
    if (bold) noteChange(prop::kFontWeight, "mapped", "bold (700)", "bold");
    if (light)
      noteChange(prop::kFontWeight, "mapped", "normal (400)", "normal");
  }
  switch (weight) {
    case val::kNormal:
    case val::kLighter:
    case val::kLight:
    case val::kWeight100:
    case val::kWeight200:
    case val::kWeight300:
    case val::kWeight400:
    case val::kWeight500:
      record.fontWeight = 400;
      record.charMask |= charBit::kFontWeight;
      break;
    case val::kBold:
    case val::kBolder:
    case val::kWeight600:
    case val::kWeight700:
    case val::kWeight800:
    case val::kWeight900:
      record.fontWeight = 700;
      record.charMask |= charBit::kFontWeight;
      break;
    default:
      break;
  }

  switch (keywordOf(prop::kFontStyle)) {
    case val::kItalic:
      record.italic = 1;
      record.charMask |= charBit::kItalic;
      break;
    case val::kNormal:
      // Upright is announced too, so that it differs from a name that gives no font style.
      record.italic = 0;
      record.charMask |= charBit::kItalic;
      break;
    default:
      break;
  }

  // Words apply from left to right onto the same fields. "underline line-through" sets both, and
  // "underline none" ends with both at 0, because none clears what came before it.
  forEachWord(textOf(prop::kTextDecoration), " ", [&](std::string_view word) {
    switch (valueIdOf(word)) {
      case val::kNone:
        record.underline = 0;
        record.strikeout = 0;
        record.charMask |= charBit::kUnderline | charBit::kStrikeout;
        break;
      case val::kLineThrough:
        record.strikeout = 1;
        record.charMask |= charBit::kStrikeout;
        break;
      case val::kUnderline:
        record.underline = 1;
        record.charMask |= charBit::kUnderline;
        break;
      default:
        break;
    }
  });

  // Only the background colour's alpha makes an entry.
  std::string alpha;
  const std::string_view colorText = textOf(prop::kColor);
  // -1 means no colour, either because the property has no text or because parseColor gave none;
  // the field and its mask bit then stay untouched.
  const int32_t textColor =
      colorText.empty() ? -1 : parseColor(colorText, alpha);
  if (textColor != -1) {
    record.textColor = static_cast<uint32_t>(textColor);
    record.charMask |= charBit::kTextColor;
  }
  // Drops what the text colour may have left, which would otherwise reach mapBackgroundAlpha as
  // the background's alpha when there is no background text.
  alpha.clear();
  const std::string_view backText = textOf(prop::kBackgroundColor);
  const int32_t backColor = backText.empty() ? -1 : parseColor(backText, alpha);
  if (backColor != -1) {
    record.backColor = static_cast<uint32_t>(backColor);
    record.charMask |= charBit::kBackColor;
  }
  mapBackgroundAlpha(alpha);
}

// Only the first family of the list is used, since the record has room for one face. It is stored
// in the 8-bit and the UTF-16 field, each cut on its own, under one mask bit.
void RecordMapping::mapFontName(std::string_view family) {
  std::string_view faceName = firstWord(family, ",");
  if (faceName.empty()) return;
  // A generic family is replaced by the face findFontFamily gives for it; an empty answer means
  // the name is used as written.
  const std::string_view generic = findFontFamily(faceName);
  if (!generic.empty()) {
    if (sink != nullptr) {
      noteChange(prop::kFontFamily, "mapped", generic, cssString(generic));
    }
    faceName = generic;
  }
  // Both fields are cut after their last whole character: never inside a
  // double-byte character or a UTF-8 sequence, never between the units of a
  // surrogate pair.
  const size_t keptBytes = characterCutBytes(faceName, kFontNameBytes);
  if (sink != nullptr && faceName.size() > kFontNameBytes) {
    const std::string_view cut = faceName.substr(0, keptBytes);
    const std::string how = "cut to " + std::to_string(keptBytes) + " bytes";
    noteChange(prop::kFontFamily, how, cut, cssString(cut));
  }

  // Zeroed first, so that no bytes of an earlier content follow a shorter name.
  std::memset(record.fontName, 0, kFontNameBytes);
  std::memcpy(record.fontName, faceName.data(), keptBytes);

  // The whole name is converted and then cut, so that the UTF-16 field holds
  // as many characters as fit in its units.
  std::u16string& wide = wideFaceName;
  ansiToWide(faceName, wide);
  wide.resize(wideCutUnits(wide, kFontNameUnits));
  // Starts as zeros and is copied whole, so the units after a short name are zero in the record
  // too.
  uint16_t wideName[kFontNameUnits] = {};
  std::copy(wide.begin(), wide.end(), wideName);
  std::memcpy(record.fontNameW, wideName, sizeof wideName);
  record.charMask |= charBit::kFontName;
}

// An absolute size or size keyword goes into the field, and an em or percentage size into an
// attribute entry. Other units, and relative sizes of 0, leave no trace.
void RecordMapping::mapFontSize() {
  const std::string_view sizeText = textOf(prop::kFontSize);
  if (sizeText.empty()) return;
  const LengthValue size = parseLength(sizeText);
  if (isAbsoluteUnit(size.unit)) {
    // Negated in 64 bits: the most negative twips count has no int32 negation.
    const int32_t twips = toTwips(size.number, size.unit);
    // The field holds font sizes as negative twips: 12pt is 240 twips and is stored as -240.
    const int64_t negated = -int64_t{twips};
    // A size of 0 counts as not given, so the mask bit stays clear.
    if (negated == 0) return;
    if (sink != nullptr) {
      noteRounding(prop::kFontSize, textOf(prop::kFontSize), size, twips);
    }
    record.fontSize = saturateToInt16(negated);
    record.charMask |= charBit::kFontSize;
  } else if (size.unit == UnitSizeKeyword) {
    // Stored without a change of sign, unlike the absolute sizes above.
    record.fontSize =
        saturateToInt16(toTwips(fontSizeStep(size.keyword), UnitSizeKeyword));
    record.charMask |= charBit::kFontSize;
    if (sink != nullptr) {
      // Dividing by -20 turns the stored negative twips back into points: -240 reads as 12pt.
      const std::string points = formatNumber(record.fontSize / -20.0) + "pt";
      noteChange(prop::kFontSize, "mapped", points, points);
    }
  } else if ((size.unit == UnitEm || size.unit == UnitPercent) &&
             size.number != 0) {
    appendRelativeEntry(attr::kFontSize, size);
  }
}

ValueId RecordMapping::keywordOf(PropertyId property) const {
  // Most properties have no text for a name; those need no lookup.
  const std::string_view text = textOf(property);
  return text.empty() ? kNoValue : valueIdOf(text);
}

// Collects on the first call for a name and returns the same list until mapStyle resets the flag.
// Most names never need it, as their winning texts are enough.
const DeclarationRefs& RecordMapping::nameDeclarations() {
  if (!haveDeclarations) {
    stylesheet->collectDeclarationsOf(selectorEntry, declarations);
    haveDeclarations = true;
  }
  return declarations;
}

// Takes the winning text as the value being reported. Like the longer form, it may be called only
// with a sink set.
void RecordMapping::noteChange(PropertyId property, std::string_view how,
                               std::string_view now,
                               std::string_view keptValue) const {
  noteChange(property, textOf(property), how, now, keptValue);
}

void RecordMapping::noteRounding(PropertyId property, std::string_view text,
                                 const LengthValue& length,
                                 int32_t twips) const {
  // A thousandth of a twip is below any length a style sheet writes.
  constexpr double kScale = 1000;
  // Repeats the conversion at a thousand times the length to see the fraction that whole twips
  // lose. 10pt gives 200000 against 200 * 1000, so nothing is reported; 10.01pt gives 200200
  // against 200000 and is reported as 200 twips (10pt).
  if (toTwips(length.number * kScale, length.unit) ==
      static_cast<int64_t>(twips) * kScale) {
    return;
  }
  const std::string points = formatNumber(twips / 20.0) + "pt";
  noteChange(property, text, "rounded",
             std::to_string(twips) + " twips (" + points + ")", points);
}

// Uses sink without testing it, so callers check for null first. A font-weight of bolder on h1
// gives "value changed: font-weight: bolder mapped to bold (700) for h1".
void RecordMapping::noteChange(PropertyId property, std::string_view text,
                               std::string_view how, std::string_view now,
                               std::string_view keptValue) const {
  Finding finding;
  finding.kind = FindingKind::ValueChanged;
  const SourceSpan place = sink->placeOfValue(sourceText, text);
  finding.offset = place.offset;
  finding.endOffset = place.end;
  finding.text.assign(propertyNameOf(property));
  finding.text += ": ";
  finding.text += text;
  finding.message = "value changed: " + finding.text + " " + std::string(how);
  if (!now.empty()) finding.message += " to " + std::string(now);
  finding.message += " for " + std::string(selectorText);
  // The number comes from the last reportTo call, which therefore has to be made anew for each
  // record before mapStyle.
  finding.recordIndex = findingRecord;
  finding.recordName.assign(selectorText);
  finding.keptValue.assign(keptValue);
  sink->report(std::move(finding));
}
