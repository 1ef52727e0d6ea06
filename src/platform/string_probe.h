// The NUL search shared by both backends' string probes. Each backend
// supplies the page walk (which pieces of memory may be read); this part
// finds the terminator in the pieces and counts the units before it.
#pragma once

#include <cstddef>
#include <cstring>

namespace platform::detail {

// Measures the string of unitBytes-wide units (1 or 2) at text. scanReadable
// (text, scan) must call scan(piece, size) on consecutive readable pieces
// from text on until scan returns true (and then return true) or the next
// piece is unreadable (and then return false). On success *lengthUnits, when
// given, is the number of units before the NUL.
template <typename ScanReadable>
bool measureReadableString(ScanReadable scanReadable, const void* text,
                           size_t unitBytes, size_t* lengthUnits) {
  size_t lengthBytes = 0;
  // A 16-bit unit may straddle two pieces: its first byte waits here.
  int pendingByte = -1;
  const bool found =
      scanReadable(text, [&](const unsigned char* piece, size_t size) {
        if (unitBytes == 1) {
          const void* nul = std::memchr(piece, 0, size);
          if (nul == nullptr) {
            lengthBytes += size;
            return false;
          }
          lengthBytes += static_cast<size_t>(
              static_cast<const unsigned char*>(nul) - piece);
          return true;
        }
        for (size_t at = 0; at < size; ++at) {
          if (pendingByte < 0) {
            pendingByte = piece[at];
            continue;
          }
          const bool isNul = pendingByte == 0 && piece[at] == 0;
          pendingByte = -1;
          if (isNul) return true;
          lengthBytes += 2;
        }
        return false;
      });
  if (found && lengthUnits != nullptr) *lengthUnits = lengthBytes / unitBytes;
  return found;
}

}  // namespace platform::detail
