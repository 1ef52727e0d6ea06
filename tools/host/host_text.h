// Unicode text as a host passes it to QP_Import.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The units as UTF-16 bytes, little-endian or big-endian, after the
// byte-order mark U+FEFF when withMark is set, and ending in a 16-bit NUL.
std::vector<uint8_t> utf16HostText(std::u16string_view units, bool bigEndian,
                                   bool withMark);
