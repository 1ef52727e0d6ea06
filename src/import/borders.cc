// Border sides gathered from a name's declarations.
#include "import/borders.h"

#include <algorithm>
#include <string>
#include <utility>

#include "keywords/box_sides.h"
#include "keywords/keyword_ids.h"
#include "keywords/keywords.h"
#include "record/record_format.h"
#include "values/color.h"
#include "values/length.h"

namespace {

// Style codes: none still draws a side; 6 stands for every single line.
constexpr int kStyleUnset = 0;
constexpr int kStyleNone = 2;
constexpr int kStyleSingle = 6;
constexpr int kStyleDouble = 7;

// Any negative width marks a side without one, so a width of 0 still counts as given.
constexpr int32_t kWidthUnset = -1;

// borderFlags bits per side, indexed left, top, right, bottom.
constexpr uint32_t kSideLineBits[4] = {borderBit::kLeft, borderBit::kTop,
                                       borderBit::kRight, borderBit::kBottom};

enum class BorderPart { None, Color, Style, Width };

struct BorderProperty {
  BorderPart part;
  int side;
};

// Tries the colour, style and width families in turn; sideOf gives a negative number when the
// property is not in the family. The side of a None result is a placeholder.
BorderProperty borderPropertyOf(PropertyId property) {
  constexpr std::pair<BorderPart, SideFamily> kParts[] = {
      {BorderPart::Color, &SideLonghands::borderColor},
      {BorderPart::Style, &SideLonghands::borderStyle},
      {BorderPart::Width, &SideLonghands::borderWidth},
  };
  for (const auto& [part, family] : kParts) {
    const int side = sideOf(family, property);
    if (side >= 0) return {part, side};
  }
  return {BorderPart::None, 0};
}

// An unrecognised text gives kStyleUnset, which drops the side in countSides, whereas "none" gives
// a code of its own and keeps it.
int styleCodeOf(std::string_view text) {
  switch (valueIdOf(text)) {
    case val::kNone:
      return kStyleNone;
    case val::kDotted:
    case val::kDashed:
    case val::kSolid:
    case val::kGroove:
    case val::kRidge:
    case val::kInset:
    case val::kOutset:
      return kStyleSingle;
    case val::kDouble:
      return kStyleDouble;
    default:
      return kStyleUnset;
  }
}

// Widths are in twips, 20 to a point: thin, medium and thick are 0.75, 1.5 and 3 points.
int32_t widthOf(std::string_view text) {
  switch (valueIdOf(text)) {
    case val::kMedium:
      return 30;
    case val::kThick:
      return 60;
    case val::kThin:
      return 15;
    default:
      break;
  }
  const LengthValue length = parseLength(text);
  // Without a unit there is no width, and countSides then leaves the side out whatever its style.
  if (length.unit == UnitNone) return kWidthUnset;
  return toTwips(length.number, length.unit);
}

// Counts the sides with a width and a style into borders.
void countSides(const int32_t (&width)[4], const int (&style)[4],
                BorderSet& borders) {
  int runningStyle = kStyleUnset;
  // The side order shows in minWidth: widths 15, 0, 30, 30 end at 30, because the 0 met second
  // gives way to the 30 after it.
  for (int side = 0; side < 4; ++side) {
    if (width[side] < 0 || style[side] == kStyleUnset) continue;
    borders.sideWidth[side] = width[side];
    borders.sides |= cellBit::kSide[side];
    borders.lineBits |= kSideLineBits[side];
    // One line kind serves the whole set, so differing styles fall back to single: double, double,
    // none, double runs 7, 7, 6, 6. The double line needs every counted side to be double.
    if (runningStyle == kStyleUnset) {
      runningStyle = style[side];
    } else if (runningStyle != style[side]) {
      runningStyle = kStyleSingle;
    }
    // A zero minimum is replaced by the next side's width rather than kept.
    borders.minWidth = borders.minWidth == 0
                           ? width[side]
                           : std::min(borders.minWidth, width[side]);
  }
  if (borders.sides != 0) {
    borders.lineBits |= runningStyle == kStyleDouble ? borderBit::kDoubleLine
                                                     : borderBit::kSingleLine;
  }
}

}  // namespace

// Later declarations overwrite earlier ones side by side. Width and style may come in either
// order, so sides are counted after the loop.
BorderSet collectBorders(const DeclarationRefs& declarations) {
  int32_t width[4] = {kWidthUnset, kWidthUnset, kWidthUnset, kWidthUnset};
  int style[4] = {kStyleUnset, kStyleUnset, kStyleUnset, kStyleUnset};
  BorderSet borders;
  std::string alpha;

  for (const Declaration* declaration : declarations) {
    const BorderProperty target = borderPropertyOf(declaration->property());
    const std::string_view value = declaration->value();
    switch (target.part) {
      case BorderPart::None:
        break;
      case BorderPart::Color: {
        // An unreadable colour keeps what an earlier declaration gave.
        const int32_t color = parseColor(value, alpha);
        if (color == -1) break;
        borders.sideColor[target.side] = static_cast<uint32_t>(color);
        borders.colorBits |= cellBit::kSideColor[target.side];
        break;
      }
      case BorderPart::Style:
        // Unlike a colour, an unrecognised style or width replaces the earlier value: "solid"
        // followed by an unknown word leaves the side unset.
        style[target.side] = styleCodeOf(value);
        break;
      case BorderPart::Width:
        width[target.side] = widthOf(value);
        break;
    }
  }
  countSides(width, style, borders);
  return borders;
}

// Works from one text per property instead of the declaration list. Each property in declared must
// have its text in texts, indexed by property id.
bool collectWinningBorders(
    std::span<const std::string_view, kPropertyCount> texts,
    const PropertySet& declared, BorderSet& borders) {
  int32_t width[4] = {kWidthUnset, kWidthUnset, kWidthUnset, kWidthUnset};
  int style[4] = {kStyleUnset, kStyleUnset, kStyleUnset, kStyleUnset};
  borders = BorderSet{};
  std::string alpha;
  const auto textOf = [&](PropertyId property) {
    return texts[static_cast<size_t>(property)];
  };
  for (int side = 0; side < 4; ++side) {
    // A copy of five ids, read where the Debug tree's bounds check sees
    // the index.
    const SideLonghands names = kSideLonghands[side];
    if (declared.contains(names.borderWidth)) {
      width[side] = widthOf(textOf(names.borderWidth));
    }
    if (declared.contains(names.borderStyle)) {
      style[side] = styleCodeOf(textOf(names.borderStyle));
    }
    if (!declared.contains(names.borderColor)) continue;
    const int32_t color = parseColor(textOf(names.borderColor), alpha);
    // The colour an earlier declaration gave, which collectBorders would keep, cannot be found
    // from texts. On false, borders may hold colours of earlier sides but no counted sides, so it
    // must not be used as a result.
    if (color == -1) return false;
    borders.sideColor[side] = static_cast<uint32_t>(color);
    borders.colorBits |= cellBit::kSideColor[side];
  }
  countSides(width, style, borders);
  return true;
}
