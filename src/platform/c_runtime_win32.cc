// memchr, memcmp, memcpy, memmove and memset for the Windows build, in place
// of the C runtime's, which under Wine read a byte at a time (memchr,
// memcmp: a 10 MB search took 35 times as long as the Linux C library's)
// or are reached through an import slot and a general entry for the short
// copies the library makes by the million. The linker takes these
// definitions before the runtime's for every object of the library, the
// statically linked C++ runtime included.
#include <cstddef>

#include "platform/byte_search.h"

extern "C" {

void* memchr(const void* bytes, int value, size_t sizeBytes) {
  return const_cast<void*>(platform::findByte(bytes, value, sizeBytes));
}

int memcmp(const void* left, const void* right, size_t sizeBytes) {
  return platform::compareBytes(left, right, sizeBytes);
}

void* memcpy(void* destination, const void* source, size_t sizeBytes) {
  platform::copyBytes(destination, source, sizeBytes);
  return destination;
}

void* memmove(void* destination, const void* source, size_t sizeBytes) {
  platform::copyBytes(destination, source, sizeBytes);
  return destination;
}

void* memset(void* destination, int value, size_t sizeBytes) {
  platform::fillBytes(destination, value, sizeBytes);
  return destination;
}

}  // extern "C"
