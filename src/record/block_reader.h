// Bounds-checked little-endian reads from a block the host handed in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/result_code.h"

// Reads fields at 64-bit offsets from [base, base + sizeBytes). A read or a
// range that does not lie wholly inside raises ResultBadData, so offsets
// built from host fields can never reach past the block.
class BlockReader {
 public:
  BlockReader(const uint8_t* base, uint64_t sizeBytes)
      : base(base), sizeBytes(sizeBytes) {}

  uint64_t size() const { return sizeBytes; }
  // The bytes at offset, for a range checked with require first.
  const uint8_t* bytesAt(uint64_t offset) const { return base + offset; }

  bool contains(uint64_t offset, uint64_t length) const {
    return offset <= sizeBytes && length <= sizeBytes - offset;
  }
  void require(uint64_t offset, uint64_t length) const {
    if (!contains(offset, length)) raiseResult(ResultBadData);
  }

  uint8_t readU8(uint64_t offset) const {
    require(offset, 1);
    return base[offset];
  }
  uint16_t readU16(uint64_t offset) const {
    require(offset, 2);
    const uint8_t* p = base + offset;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
  }
  uint32_t readU32(uint64_t offset) const {
    require(offset, 4);
    const uint8_t* p = base + offset;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
  }
  // Copies length bytes; the packed host structs are little-endian like
  // every target we build for.
  void copy(uint64_t offset, void* destination, size_t length) const {
    require(offset, length);
    if (length != 0) std::memcpy(destination, base + offset, length);
  }

 private:
  const uint8_t* base;
  uint64_t sizeBytes;
};
