// Identity types of the CSS keyword tables.
#pragma once

#include <cstdint>

// One of the 103 property keywords, 0 to 102 in byte order of their names;
// kNoProperty for a text that is no property.
using PropertyId = int16_t;
inline constexpr PropertyId kNoProperty = -1;
inline constexpr int kPropertyCount = 103;

// One of the 173 value keywords, 1 to 173; kNoValue for a text that is none.
using ValueId = int16_t;
inline constexpr ValueId kNoValue = 0;
inline constexpr int kValueCount = 173;
