// Attribute entries behind a record's name, and the cell record of
// table-like styles.
#include <cstring>
#include <string>

#include "base/numbers.h"
#include "import/alpha_rule.h"
#include "import/borders.h"
#include "import/record_mapping.h"
#include "keywords/box_sides.h"
#include "keywords/keyword_ids.h"
#include "keywords/keywords.h"
#include "keywords/property_set.h"
#include "record/record_format.h"
#include "values/color.h"
#include "values/length.h"

namespace {

// One row of a lookup from a parsed CSS keyword to the number an attribute entry stores for it.
// The mapping methods take a lookup result of 0 as a reason to append nothing, so a new row needs
// a nonzero code.
struct KeywordCode {
  ValueId keyword;
  uint32_t code;
};

constexpr KeywordCode kWhiteSpaceCodes[] = {
    {val::kNormal, 25}, {val::kPre, 26}, {val::kNowrap, 27}};
constexpr KeywordCode kPositionCodes[] = {{val::kStatic, 28},
                                          {val::kRelative, 29},
                                          {val::kAbsolute, 30},
                                          {val::kFixed, 31}};
// Left and right carry the same codes here as in kPageBreakCodes; a float keyword other than these
// two produces no entry.
constexpr KeywordCode kFloatCodes[] = {{val::kLeft, 34}, {val::kRight, 33}};
constexpr KeywordCode kPageBreakCodes[] = {{val::kRight, 33},
                                           {val::kLeft, 34},
                                           {val::kAlways, 35},
                                           {val::kAvoid, 36},
                                           {val::kAuto, 37}};

// 0 when keyword is not listed; no listed code is 0.
template <size_t N>
uint32_t codeOf(const KeywordCode (&table)[N], ValueId keyword) {
  for (const KeywordCode& row : table) {
    if (row.keyword == keyword) return row.code;
  }
  return 0;
}

constexpr uint32_t kDirectionLtr = 39;
constexpr uint32_t kDirectionRtl = 38;

// An entry's declared size covers its head and its payload. The 4 and the 1 must stay equal to the
// bytes that appendIntegerEntry and appendByteEntry append after the head.
constexpr uint32_t kValueEntrySize = sizeof(AttributeEntry);
constexpr uint32_t kIntegerEntrySize = sizeof(AttributeEntry) + 4;
constexpr uint32_t kByteEntrySize = sizeof(AttributeEntry) + 1;

// Sides left, top, right, bottom, as the cell record stores them.
constexpr int kPaddingUnset = -1;
// The shorthand together with the side longhands, so that one test tells whether a style sets any
// padding.
constexpr PropertySet kPaddingProperties{
    withShorthand(prop::kPadding, &SideLonghands::padding)};

}  // namespace

void RecordMapping::appendValueEntry(uint32_t attrId, uint32_t valueCode) {
  const AttributeEntry head{kValueEntrySize, attrId, valueCode,
                            attr::kPayloadNone};
  appendBytes(&head, sizeof head);
}

// When isCellStyle is set, the cell record must be the very next bytes appended. Anything appended
// in between would fall inside the size declared here and be taken for the payload.
void RecordMapping::appendDisplayEntry(uint32_t displayCode) {
  // A table-like style carries its cell record as the entry's payload; the
  // head counts it although mapTableCell appends it.
  const uint32_t entrySize =
      isCellStyle ? kValueEntrySize + sizeof(CellRecord) : kValueEntrySize;
  const AttributeEntry head{entrySize, attr::kDisplay, displayCode,
                            attr::kPayloadNone};
  appendBytes(&head, sizeof head);
}

void RecordMapping::appendIntegerEntry(uint32_t attrId, uint32_t unit,
                                       int32_t value) {
  const AttributeEntry head{kIntegerEntrySize, attrId, unit,
                            attr::kPayloadInt32};
  appendBytes(&head, sizeof head);
  appendBytes(&value, sizeof value);
}

void RecordMapping::appendByteEntry(uint32_t attrId, uint8_t value) {
  const AttributeEntry head{kByteEntrySize, attrId, 0, attr::kPayloadUint8};
  appendBytes(&head, sizeof head);
  appendBytes(&value, sizeof value);
}

// Ems are stored as hundredths, so 1.5em becomes 150. Every other unit is labelled a percentage
// with its number unscaled, so callers must pass only em or percent lengths.
void RecordMapping::appendRelativeEntry(uint32_t attrId,
                                        const LengthValue& length) {
  if (length.unit == UnitEm) {
    appendIntegerEntry(attrId, attr::kUnitHundredthsEm,
                       saturateToInt32(length.number * 100));
  } else {
    appendIntegerEntry(attrId, attr::kUnitPercent,
                       saturateToInt32(length.number));
  }
}

// Absolute lengths are stored in twips, 2em as 200 and 50% as 50. An empty text or one with any
// other unit leaves no entry.
void RecordMapping::mapLengthEntry(uint32_t attrId, PropertyId property) {
  const std::string_view text = textOf(property);
  if (text.empty()) return;
  const LengthValue length = parseLength(text);
  uint32_t unit = attr::kUnitNone;
  int32_t value = 0;
  if (isAbsoluteUnit(length.unit)) {
    unit = attr::kUnitTwips;
    value = toTwips(length.number, length.unit);
  } else if (length.unit == UnitEm) {
    unit = attr::kUnitHundredthsEm;
    value = saturateToInt32(length.number * 100);
  } else if (length.unit == UnitPercent) {
    unit = attr::kUnitPercent;
    value = saturateToInt32(length.number);
  } else {
    return;
  }
  // The test comes after the conversion and holds for offsets such as top and left as well as for
  // sizes. Zero passes and gets its entry.
  if (value < 0) return;
  appendIntegerEntry(attrId, unit, value);
}

void RecordMapping::mapBoxEntries() {
  // This list must name every property read below: one left out would be lost whenever it is the
  // only one the style sets.
  constexpr PropertyId kBoxPropertyList[] = {
      prop::kWidth, prop::kHeight, prop::kPosition, prop::kTop,
      prop::kRight, prop::kBottom, prop::kLeft};
  constexpr PropertySet kBoxProperties{kBoxPropertyList};
  // Most names set none of them.
  if (!hasAnyText(kBoxProperties)) return;
  mapLengthEntry(attr::kWidth, prop::kWidth);
  mapLengthEntry(attr::kHeight, prop::kHeight);
  const uint32_t position = codeOf(kPositionCodes, keywordOf(prop::kPosition));
  if (position != 0) appendValueEntry(attr::kPosition, position);
  mapLengthEntry(attr::kTop, prop::kTop);
  mapLengthEntry(attr::kRight, prop::kRight);
  mapLengthEntry(attr::kBottom, prop::kBottom);
  mapLengthEntry(attr::kLeft, prop::kLeft);
}

void RecordMapping::mapFloat() {
  const uint32_t code = codeOf(kFloatCodes, keywordOf(prop::kFloat));
  if (code != 0) appendValueEntry(attr::kFloat, code);
}

void RecordMapping::mapWhiteSpace() {
  const uint32_t code = codeOf(kWhiteSpaceCodes, keywordOf(prop::kWhiteSpace));
  if (code != 0) appendValueEntry(attr::kWhiteSpace, code);
}

// An empty text leaves the entry out instead of storing 0. A text of 0.5 scales to 127.5 and is
// stored as 128.
void RecordMapping::mapBackgroundAlpha(std::string_view alphaText) {
  if (alphaText.empty()) return;
  appendByteEntry(attr::kBackgroundAlpha, alphaByte(alphaText));
}

// An explicit auto has a code of its own and is stored, while an unlisted keyword leaves that side
// of the break without an entry.
void RecordMapping::mapPageBreaks() {
  const uint32_t before =
      codeOf(kPageBreakCodes, keywordOf(prop::kPageBreakBefore));
  if (before != 0) appendValueEntry(attr::kPageBreakBefore, before);
  const uint32_t after =
      codeOf(kPageBreakCodes, keywordOf(prop::kPageBreakAfter));
  if (after != 0) appendValueEntry(attr::kPageBreakAfter, after);
}

void RecordMapping::mapTrailing() {
  const std::string_view zIndex = textOf(prop::kZIndex);
  if (!zIndex.empty()) {
    appendIntegerEntry(attr::kZIndex, attr::kUnitNone, leadingInteger(zIndex));
  }
  const std::string_view opacity = textOf(prop::kOpacity);
  if (!opacity.empty()) {
    // The sink only receives notes. The stored byte is the same without one, because alphaByte
    // clamps for itself: 1.7 is noted as clamped to 1 and stored as 255. A text that reads as nan
    // fails both comparisons, so it is stored as 0 without a note.
    if (sink != nullptr) {
      const double alpha = leadingDecimal(opacity);
      if (alpha > 1) noteChange(prop::kOpacity, "clamped", "1", "1");
      if (alpha < 0) noteChange(prop::kOpacity, "clamped", "0", "0");
    }
    appendByteEntry(attr::kOpacity, alphaByte(opacity));
  }
  const std::string_view direction = textOf(prop::kDirection);
  if (!direction.empty()) {
    // Any text that is not one of the two directions still gets an entry.
    const ValueId keyword = valueIdOf(direction);
    const uint32_t code = keyword == val::kLtr   ? kDirectionLtr
                          : keyword == val::kRtl ? kDirectionRtl
                                                 : 0;
    appendValueEntry(attr::kDirection, code);
  }
}

// Builds the payload that appendDisplayEntry has already counted, so it must run directly after
// that call. A bit in cellMask marks a field the style set itself; a field without its bit holds a
// default.
void RecordMapping::mapTableCell() {
  CellRecord cell{};
  // Left and right padding start at 30 without their mask bits. A usable padding from the style
  // replaces the value and sets the bit.
  cell.cellPadding[0] = 30;
  cell.cellPadding[2] = 30;
  cell.cellBackColor = kNoShading;

  const BorderSet borders = nameBorders();
  cell.cellMask |= borders.sides;
  for (int side = 0; side < 4; ++side) {
    if ((borders.sides & cellBit::kSide[side]) == 0) continue;
    // Saturating keeps a very wide border at the 16-bit limit instead of letting it wrap to a
    // wrong width.
    cell.cellBorderWidth[side] = saturateToInt16(borders.sideWidth[side]);
    const uint32_t colorBit = cellBit::kSideColor[side];
    // A side with a border but no colour keeps its width and side bit, while its colour stays 0
    // with the colour bit clear.
    if ((borders.colorBits & colorBit) == 0) continue;
    cell.cellBorderColor[side] = borders.sideColor[side];
    cell.cellMask |= colorBit;
  }

  const std::string_view backText = textOf(prop::kBackgroundColor);
  std::string alpha;
  // -1 stands for no colour, whether the property is absent or parseColor returns it; the cell
  // then keeps kNoShading and a clear bit.
  const int32_t backColor = backText.empty() ? -1 : parseColor(backText, alpha);
  if (backColor != -1) {
    cell.cellBackColor = static_cast<uint32_t>(backColor);
    cell.cellMask |= cellBit::kBackColor;
  }

  switch (keywordOf(prop::kVerticalAlign)) {
    case val::kTop:
      // Top is 0, the same as the zeroed default, so only the mask bit tells an explicit top from
      // a style without a vertical alignment.
      cell.cellVAlign = 0;
      cell.cellMask |= cellBit::kVAlign;
      break;
    case val::kMiddle:
      cell.cellVAlign = 1;
      cell.cellMask |= cellBit::kVAlign;
      break;
    case val::kBottom:
      cell.cellVAlign = 2;
      cell.cellMask |= cellBit::kVAlign;
      break;
    default:
      break;
  }

  // A later padding that is no absolute length unsets the side again.
  int32_t padding[4] = {kPaddingUnset, kPaddingUnset, kPaddingUnset,
                        kPaddingUnset};
  // 3pt gives 60 twips, while a percentage or em padding gives kPaddingUnset.
  const auto paddingOf = [](std::string_view text) {
    const LengthValue length = parseLength(text);
    return isAbsoluteUnit(length.unit) ? toTwips(length.number, length.unit)
                                       : kPaddingUnset;
  };
  if (hasAnyText(kPaddingProperties)) {
    // Each call overwrites the side's slot, so the last text decides: 3pt followed by 10% for the
    // left side ends as unset, and the default 30 stays.
    forEachSideText(&SideLonghands::padding, prop::kPadding,
                    [&](int side, PropertyId, std::string_view text) {
                      padding[side] = paddingOf(text);
                    });
  }
  for (int side = 0; side < 4; ++side) {
    // This skips unset sides and negative lengths alike. A padding of 0 passes, replaces the
    // default 30 and sets its bit.
    if (padding[side] < 0) continue;
    cell.cellPadding[side] = saturateToInt16(padding[side]);
    cell.cellMask |= cellBit::kPadding[side];
  }

  // The record goes out before the calls below, since mapBoxEntries and mapFloat append entries of
  // their own that must follow the finished display entry.
  appendBytes(&cell, sizeof cell);
  mapMargins();
  mapBoxEntries();
  mapFloat();
}
