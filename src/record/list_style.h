// The one table of list styles, read both ways: a list-style-type keyword
// to the listType and bulletChar the host stores, and those fields back to
// a keyword.
#pragma once

#include <cstdint>

#include "keywords/keyword_types.h"

struct ListStyle {
  ValueId keyword;
  uint16_t listType;
  uint16_t bulletChar;  // 0 unless listType is listTypes::kBullet
};

// The row of keyword; a keyword outside the table (kNoValue excluded by the
// caller) numbers the list with decimals.
ListStyle listStyleOfKeyword(ValueId keyword);

// The keyword that gives listType and bulletChar: a numbered type by its
// own row (the first, where two keywords give it), anything else by its
// bullet, and disc for a bullet no row names.
ValueId listKeywordOf(uint16_t listType, uint16_t bulletChar);
