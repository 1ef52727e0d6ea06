// Named ids of the keyword tables, for code that tests or emits keywords:
// prop::kFontSize, val::kBold, ... The ids are the rows' positions in the
// keyword list.
#pragma once

#include "keywords/keyword_types.h"

// Positions in the keyword list; the named constants below take their ids
// from these.
namespace property_positions {
enum Position : int {
#define PROPERTY_KEYWORD(id, name) id,
#define VALUE_KEYWORD(id, name)
#include "keywords/keywords.def"
  kEnd
};
}  // namespace property_positions
namespace value_positions {
enum Position : int {
  kStart = 0,
#define PROPERTY_KEYWORD(id, name)
#define VALUE_KEYWORD(id, name) id,
#include "keywords/keywords.def"
  kEnd
};
}  // namespace value_positions

static_assert(property_positions::kEnd == kPropertyCount);
static_assert(value_positions::kEnd == kValueCount + 1);

namespace prop {
#define PROPERTY_KEYWORD(id, name) \
  inline constexpr PropertyId id = property_positions::id;
#define VALUE_KEYWORD(id, name)
#include "keywords/keywords.def"
}  // namespace prop

namespace val {
#define PROPERTY_KEYWORD(id, name)
#define VALUE_KEYWORD(id, name) \
  inline constexpr ValueId id = value_positions::id;
#include "keywords/keywords.def"
}  // namespace val
