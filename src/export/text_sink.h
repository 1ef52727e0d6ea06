// Where the CSS writer delivers its text.
#pragma once

#include <cstddef>

class TextSink {
 public:
  virtual ~TextSink() = default;
  // Delivers the bytes or raises a result code (3 or 5).
  virtual void deliver(const char* data, size_t sizeBytes) = 0;
};
