// The string probes of both backends, on the page walk each supplies.
#include "platform/string_probe.h"

#include <cstring>

#include "platform/platform.h"

namespace platform {
namespace {

// Looks for the NUL of a string of unitBytes-wide units (1 or 2) and counts
// the bytes before it.
class NulSearch final : public detail::PieceScan {
 public:
  explicit NulSearch(size_t unitBytes) : unitBytes(unitBytes) {}

  bool scan(const unsigned char* piece, size_t size) override {
    if (unitBytes == 1) {
      const void* nul = std::memchr(piece, 0, size);
      if (nul == nullptr) {
        lengthBytes += size;
        return false;
      }
      lengthBytes +=
          static_cast<size_t>(static_cast<const unsigned char*>(nul) - piece);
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
  }

  size_t lengthUnits() const { return lengthBytes / unitBytes; }

 private:
  size_t unitBytes;
  size_t lengthBytes = 0;
  // A 16-bit unit may straddle two pieces: its first byte waits here.
  int pendingByte = -1;
};

// On success *lengthUnits, when given, is the number of units before the NUL.
bool measureReadableString(const void* text, size_t unitBytes,
                           size_t* lengthUnits) {
  NulSearch search(unitBytes);
  if (!detail::scanReadable(text, search)) return false;
  if (lengthUnits != nullptr) *lengthUnits = search.lengthUnits();
  return true;
}

}  // namespace

bool isReadableString(const char* text, size_t* lengthUnits) {
  return measureReadableString(text, 1, lengthUnits);
}

bool isReadableWideString(const char16_t* text, size_t* lengthUnits) {
  return measureReadableString(text, 2, lengthUnits);
}

}  // namespace platform
