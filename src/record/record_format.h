// The host's style record format, for both directions: style kinds, mask
// bits, flag bits, the "none" sentinels, list types and bullets, and the ids
// and units of attribute entries, as the host reads and writes them. The
// layout itself is the packed structs of css_filter.h.
#pragma once

#include <cstdint>

#include "css_filter.h"

// sectionTag of every section of a host block.
constexpr uint16_t kSectionTag = 2;

// styleKind: the two kinds a record describes; 0 makes no style.
constexpr uint16_t kParagraphStyle = 1;
constexpr uint16_t kCharacterStyle = 2;

// Colour fields that hold no colour.
constexpr uint32_t kNoTextColor = 0x40000000;
// backColor as the host may write it.
constexpr uint32_t kNoBackColor = 0x80000000;
// No shading; also no backColor, and no cellBackColor.
constexpr uint32_t kNoShading = 0x50000000;

// charMask: which character fields hold a value.
namespace charBit {
constexpr uint32_t kFontName = 0x1;
constexpr uint32_t kFontSize = 0x2;
constexpr uint32_t kFontWeight = 0x4;
constexpr uint32_t kItalic = 0x8;
constexpr uint32_t kUnderline = 0x10;
constexpr uint32_t kStrikeout = 0x20;
constexpr uint32_t kTextColor = 0x80;
constexpr uint32_t kBackColor = 0x100;
}  // namespace charBit

// paraMask: which paragraph fields hold a value.
namespace paraBit {
constexpr uint32_t kAlignment = 0x1;
constexpr uint32_t kLeftIndent = 0x2;
constexpr uint32_t kRightIndent = 0x4;
constexpr uint32_t kFirstLineIndent = 0x8;
constexpr uint32_t kSpaceBefore = 0x10;
constexpr uint32_t kSpaceAfter = 0x20;
constexpr uint32_t kLineSpacing = 0x40;
constexpr uint32_t kBorderFlags = 0x80;
constexpr uint32_t kBorderWidth = 0x100;
constexpr uint32_t kBorderDistance = 0x200;
constexpr uint32_t kListType = 0x800;
constexpr uint32_t kListParamA = 0x1000;
constexpr uint32_t kListParamC = 0x2000;
constexpr uint32_t kListParamE = 0x4000;
constexpr uint32_t kListParamF = 0x8000;
constexpr uint32_t kBulletChar = 0x10000;
constexpr uint32_t kListParamG = 0x20000;
constexpr uint32_t kListParamB = 0x40000;
constexpr uint32_t kListParamD = 0x80000;
constexpr uint32_t kKeeps = 0x100000;
constexpr uint32_t kBorderColor = 0x200000;
}  // namespace paraBit

// borderFlags: the sides, the line and whether borderColor holds a colour.
namespace borderBit {
constexpr uint16_t kLeft = 0x1;
constexpr uint16_t kRight = 0x2;
constexpr uint16_t kTop = 0x4;
constexpr uint16_t kBottom = 0x8;
constexpr uint16_t kSides = kLeft | kRight | kTop | kBottom;
constexpr uint16_t kSingleLine = 0x20;
constexpr uint16_t kDoubleLine = 0x40;
constexpr uint16_t kColor = 0x200;
}  // namespace borderBit

// paraFlags: keep and break flags in bits 0-13, the alignment in 14-15
// (left, right, center, justify).
namespace paraFlag {
constexpr uint16_t kKeepLinesTogether = 0x1;
constexpr uint16_t kKeepWithNext = 0x8;
constexpr uint16_t kPageBreakBefore = 0x10;
constexpr uint16_t kWidowControl2 = 0x20;
constexpr uint16_t kWidowControl3 = 0x40;
constexpr uint16_t kWidowControl4 = 0x80;
constexpr uint16_t kAlignmentBits = 0xC000;
constexpr int kAlignmentShift = 14;
}  // namespace paraFlag

// Bit 15 of lineSpacing marks an exact height in twips in bits 0-14;
// without it the field is a percentage.
constexpr uint16_t kExactLineSpacing = 0x8000;

// listType values; bullets use bulletChar, numbered lists the list params.
namespace listTypes {
constexpr uint16_t kNone = 1;
constexpr uint16_t kBullet = 2;
constexpr uint16_t kDecimal = 3;
constexpr uint16_t kLowerAlpha = 4;
constexpr uint16_t kUpperAlpha = 5;
constexpr uint16_t kUpperRoman = 6;
constexpr uint16_t kLowerRoman = 7;
}  // namespace listTypes

// bulletChar of the three bullet shapes.
namespace bullets {
constexpr uint16_t kDisc = 0x2022;
constexpr uint16_t kCircle = 0x25E6;
constexpr uint16_t kSquare = 0x25AA;
}  // namespace bullets

// cellMask of the cell record: a side bit and a colour bit per side (left,
// top, right, bottom), padding bits, and the back colour and alignment.
namespace cellBit {
constexpr uint32_t kSide[4] = {0x1, 0x2, 0x4, 0x8};
constexpr uint32_t kPadding[4] = {0x10, 0x20, 0x40, 0x80};
constexpr uint32_t kSideColor[4] = {0x100, 0x200, 0x400, 0x800};
constexpr uint32_t kBackColor = 0x1000;
constexpr uint32_t kVAlign = 0x2000;
}  // namespace cellBit

// Attribute entries: ids, payload units and payload types.
namespace attr {
constexpr uint32_t kDisplay = 1;
constexpr uint32_t kFontSize = 2;
constexpr uint32_t kMarginLeft = 4;
constexpr uint32_t kMarginTop = 5;
constexpr uint32_t kMarginRight = 6;
constexpr uint32_t kMarginBottom = 7;
constexpr uint32_t kWhiteSpace = 8;
constexpr uint32_t kWidth = 9;
constexpr uint32_t kTextIndent = 12;
constexpr uint32_t kPosition = 13;
constexpr uint32_t kTop = 14;
constexpr uint32_t kLeft = 15;
constexpr uint32_t kRight = 16;
constexpr uint32_t kBottom = 17;
constexpr uint32_t kHeight = 18;
constexpr uint32_t kFloat = 19;
constexpr uint32_t kPageBreakAfter = 20;
constexpr uint32_t kPageBreakBefore = 21;
constexpr uint32_t kZIndex = 22;
constexpr uint32_t kOpacity = 23;
constexpr uint32_t kBackgroundAlpha = 24;
constexpr uint32_t kDirection = 25;

constexpr uint32_t kUnitNone = 0;
constexpr uint32_t kUnitHundredthsEm = 1;
constexpr uint32_t kUnitTwips = 4;
constexpr uint32_t kUnitPercent = 5;

// Platform variant type codes.
constexpr uint32_t kPayloadNone = 0;
constexpr uint32_t kPayloadInt32 = 3;
constexpr uint32_t kPayloadUint8 = 17;
}  // namespace attr
