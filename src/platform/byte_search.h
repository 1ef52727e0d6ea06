// Byte searches, comparisons, copies and fills of our own, sixteen bytes at
// a time where the processor has SSE2. The Windows build puts them in place
// of the C runtime's memchr, memcmp, memcpy, memmove and memset
// (c_runtime_win32.cc); both builds test them.
#pragma once

#include <cstddef>

namespace platform {

// The first of the sizeBytes bytes at bytes equal to (unsigned char) value,
// or null; as memchr. Reads none of the bytes after the sizeBytes.
const void* findByte(const void* bytes, int value, size_t sizeBytes);

// Below, at or above zero as the first differing byte of left is below or
// above that of right, read as unsigned; zero when none differ; as memcmp.
// Reads none of the bytes after the sizeBytes.
int compareBytes(const void* left, const void* right, size_t sizeBytes);

// Copies sizeBytes bytes from source to destination, which may overlap; as
// memmove. Touches no byte outside the two ranges.
void copyBytes(void* destination, const void* source, size_t sizeBytes);

// Sets sizeBytes bytes at destination to (unsigned char) value; as memset.
void fillBytes(void* destination, int value, size_t sizeBytes);

}  // namespace platform
