// Texts read out of a host style record.
#pragma once

#include <string_view>

#include "css_filter.h"

// The face name up to its first NUL; a name of 32 bytes has no NUL and is
// taken whole, but for half a character at its end in the active code page.
// The view points into record.
std::string_view fontNameOf(const StyleRecord& record);

// True when name is exactly the four letters of "body", A-Z taken as a-z.
bool isBodyName(std::u16string_view name);
