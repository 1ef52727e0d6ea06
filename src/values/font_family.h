// Generic CSS font families to Windows face names.
#pragma once

#include <string_view>

// The face name of a generic family (exact, case-sensitive), or empty.
std::string_view findFontFamily(std::string_view name);
