// Border sides gathered from a name's declarations, shared by paragraph
// borders and table cells.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "keywords/keyword_types.h"
#include "keywords/property_set.h"
#include "model/stylesheet.h"

// Sides are indexed left, top, right, bottom.
struct BorderSet {
  int32_t sideWidth[4] = {0, 0, 0, 0};   // twips of each counted side
  uint32_t sideColor[4] = {0, 0, 0, 0};  // 0 when not given
  int32_t minWidth = 0;
  uint32_t lineBits = 0;   // in the layout of borderFlags
  uint32_t sides = 0;      // cellBit::kSide of each counted side
  uint32_t colorBits = 0;  // cellBit::kSideColor of each side with a colour

  bool anySide() const { return sides != 0; }
};

// Reads the border longhands among declarations, later ones replacing
// earlier ones of the same property. A side counts when it has a width of 0
// or more and a style (none included).
BorderSet collectBorders(const DeclarationRefs& declarations);
// The same from the winning text of each border longhand a name declares:
// texts is indexed by property, declared holds the properties whose slots
// are set. False, with borders unspecified, when a declared colour's
// winning text is unreadable: an earlier declaration's colour then stands,
// which only collectBorders over all the declarations finds.
bool collectWinningBorders(
    std::span<const std::string_view, kPropertyCount> texts,
    const PropertySet& declared, BorderSet& borders);
