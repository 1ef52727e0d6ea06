// Mask bits of the style record and the attribute ids and units of its
// entries, as the host reads them.
#pragma once

#include <cstdint>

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
