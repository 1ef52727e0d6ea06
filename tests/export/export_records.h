// Host style records for the export tests and the export benchmark.
#pragma once

#include <cstdint>
#include <string_view>

#include "record/host_style.h"

// A record as the host writes an unset style: all zero except the "none"
// colours, the border colour bit and, so that paragraph fixtures stay
// short, no list.
StyleRecord blankRecord(uint16_t styleKind);

// Sets fontName (and its wide copy) to name, cut at 32 bytes.
void setFontName(StyleRecord& record, std::string_view name);
