// The four sides of a box and the longhand properties of each. Sides are
// indexed in the order of the host's records, left, top, right, bottom; the
// CSS shorthands list them top, right, bottom, left (kCssSideOrder).
#pragma once

#include <array>
#include <cstddef>

#include "keywords/keyword_ids.h"
#include "keywords/keyword_types.h"

inline constexpr int kLeftSide = 0;
inline constexpr int kTopSide = 1;
inline constexpr int kRightSide = 2;
inline constexpr int kBottomSide = 3;
inline constexpr size_t kSideCount = 4;

struct SideLonghands {
  PropertyId margin;
  PropertyId padding;
  PropertyId borderWidth;
  PropertyId borderStyle;
  PropertyId borderColor;
};

inline constexpr SideLonghands kSideLonghands[kSideCount] = {
    {prop::kMarginLeft, prop::kPaddingLeft, prop::kBorderLeftWidth,
     prop::kBorderLeftStyle, prop::kBorderLeftColor},
    {prop::kMarginTop, prop::kPaddingTop, prop::kBorderTopWidth,
     prop::kBorderTopStyle, prop::kBorderTopColor},
    {prop::kMarginRight, prop::kPaddingRight, prop::kBorderRightWidth,
     prop::kBorderRightStyle, prop::kBorderRightColor},
    {prop::kMarginBottom, prop::kPaddingBottom, prop::kBorderBottomWidth,
     prop::kBorderBottomStyle, prop::kBorderBottomColor},
};

inline constexpr int kCssSideOrder[kSideCount] = {kTopSide, kRightSide,
                                                  kBottomSide, kLeftSide};

// A family of longhands: one member of SideLonghands.
using SideFamily = PropertyId SideLonghands::*;

// The side whose longhand of family is property; -1 when it is none.
constexpr int sideOf(SideFamily family, PropertyId property) {
  for (size_t side = 0; side < kSideCount; ++side) {
    if (kSideLonghands[side].*family == property) return static_cast<int>(side);
  }
  return -1;
}

// The longhands of family in the CSS order, top, right, bottom, left.
constexpr std::array<PropertyId, kSideCount> cssOrderOf(SideFamily family) {
  std::array<PropertyId, kSideCount> longhands{};
  for (size_t position = 0; position < kSideCount; ++position) {
    longhands[position] = kSideLonghands[kCssSideOrder[position]].*family;
  }
  return longhands;
}

// The shorthand, then the longhands of family side by side.
constexpr std::array<PropertyId, kSideCount + 1> withShorthand(
    PropertyId shorthand, SideFamily family) {
  std::array<PropertyId, kSideCount + 1> properties{shorthand};
  for (size_t side = 0; side < kSideCount; ++side) {
    properties[side + 1] = kSideLonghands[side].*family;
  }
  return properties;
}
