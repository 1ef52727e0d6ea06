// Checks of what the entry points hand to a host, shared by the fuzz targets
// and the reliability tests. Each returns an empty text when the output is
// sound and otherwise says what is wrong and where.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// An import result block: blockSize is the block's size and 12 plus the sum
// of the records' entrySize; firstRecordOffset is 12; recordCount records
// lie back to back, each with an even nameSize whose only 16-bit NUL ends
// the name, a known style kind, zero reserved bytes and attribute entries of
// 16, 17, 20 or 100 bytes (with the payload type their size implies) that
// fill the record exactly; no two records share a name.
std::string importBlockFault(std::span<const uint8_t> block);

// Export text: rules back to back, each a selector (no braces, no NUL) and
// " {", then one or more lines "\r\n\t" property ": " value ";" with a known
// property and a value without line breaks or semicolons (for font-family a
// quoted name of at most 32 bytes, empty when the name was only quotes),
// then "\r\n}\r\n". Empty text is sound.
std::string cssTextFault(std::string_view text);
