// The list style table.
#include "record/list_style.h"

#include "keywords/keyword_ids.h"
#include "record/record_format.h"

namespace {

// One table maps list-style-type keywords to the host's list fields and back, and both lookups
// scan it from the top. Row order matters where two keywords share a listType: kLowerAlpha stands
// before kLowerLatin, so type 4 reads back as kLowerAlpha.
constexpr ListStyle kListStyles[] = {
    {val::kNone, listTypes::kNone, 0},
    {val::kDisc, listTypes::kBullet, bullets::kDisc},
    {val::kCircle, listTypes::kBullet, bullets::kCircle},
    {val::kSquare, listTypes::kBullet, bullets::kSquare},
    {val::kDecimal, listTypes::kDecimal, 0},
    {val::kLowerAlpha, listTypes::kLowerAlpha, 0},
    {val::kLowerLatin, listTypes::kLowerAlpha, 0},
    {val::kUpperAlpha, listTypes::kUpperAlpha, 0},
    {val::kUpperLatin, listTypes::kUpperAlpha, 0},
    {val::kUpperRoman, listTypes::kUpperRoman, 0},
    {val::kLowerRoman, listTypes::kLowerRoman, 0},
};

// Its keyword is kNoValue, so a caller can tell this fallback from a real decimal row.
constexpr ListStyle kOtherKeyword = {kNoValue, listTypes::kDecimal, 0};

}  // namespace

ListStyle listStyleOfKeyword(ValueId keyword) {
  for (const ListStyle& row : kListStyles) {
    if (row.keyword == keyword) return row;
  }
  return kOtherKeyword;
}

ValueId listKeywordOf(uint16_t listType, uint16_t bulletChar) {
  // kNone counts as unnumbered, so it is also looked up by bulletChar: 0x25E6 gives kCircle, and 0
  // matches no bullet row and ends as disc.
  const bool numbered =
      listType != listTypes::kNone && listType != listTypes::kBullet;
  for (const ListStyle& row : kListStyles) {
    if (numbered && row.listType == listType) return row.keyword;
  }
  for (const ListStyle& row : kListStyles) {
    if (row.listType == listTypes::kBullet && row.bulletChar == bulletChar) {
      return row.keyword;
    }
  }
  return val::kDisc;
}
