// The constant property and value keyword tables and their exact-match
// lookups. Every lookup is constant-time and allocates nothing.
#pragma once

#include <string_view>

#include "keywords/keyword_ids.h"
#include "keywords/keyword_types.h"

struct PropertyEntry {
  std::string_view name;  // lower-case keyword
  PropertyId id;
};

struct ValueEntry {
  std::string_view name;  // lower-case keyword
  ValueId id;
};

// The row whose name equals text byte for byte, or null.
const PropertyEntry* findProperty(std::string_view text);
// The id of text with A-Z lowered, or kNoProperty.
PropertyId propertyIdOf(std::string_view text);
// The row whose name equals text byte for byte, or null.
const ValueEntry* findValue(std::string_view text);
// The id of text compared as it stands (no case folding), or kNoValue.
ValueId valueIdOf(std::string_view text);
// The id of text with A-Z lowered, or kNoValue.
ValueId valueIdIgnoringCase(std::string_view text);
// The keyword of id; empty for an id outside 0 to 102.
std::string_view propertyNameOf(PropertyId id);
// The keyword of id; empty for an id outside 1 to 173.
std::string_view valueNameOf(ValueId id);
