// The string probes' split between the backends and the shared part: each
// backend supplies the page walk (which pieces of memory may be read);
// string_probe.cc finds the terminator in the pieces and counts the units
// before it.
#pragma once

#include <cstddef>

namespace platform::detail {

// Takes consecutive readable pieces of memory; returning true ends the walk.
class PieceScan {
 public:
  virtual ~PieceScan() = default;
  virtual bool scan(const unsigned char* piece, size_t sizeBytes) = 0;
};

// Supplied by the backend: calls scan on consecutive readable pieces of the
// memory from text on until it returns true (then returns true) or the next
// piece is not readable (then returns false). Null is not readable.
bool scanReadable(const void* text, PieceScan& scan);

}  // namespace platform::detail
