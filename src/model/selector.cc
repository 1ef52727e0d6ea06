// Selector texts, inside the selector or on the heap.
#include "model/selector.h"

#include <cstring>
#include <limits>

#include "base/result_code.h"

char* SelectorText::reserve(size_t sizeBytes) {
  // Sizes are 32-bit; no selector that fits in memory comes near.
  if (sizeBytes > std::numeric_limits<uint32_t>::max()) {
    raiseResult(ResultUnexpected);
  }
  size = static_cast<uint32_t>(sizeBytes);
  if (sizeBytes <= kInlineBytes) return inlineBytes;
  heapBytes = std::make_unique_for_overwrite<char[]>(sizeBytes);
  return heapBytes.get();
}

SelectorText::SelectorText(std::string_view text) {
  char* bytes = reserve(text.size());
  if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
}

SelectorText::SelectorText(std::string_view head, char separator,
                           std::string_view tail) {
  char* bytes = reserve(head.size() + 1 + tail.size());
  if (!head.empty()) std::memcpy(bytes, head.data(), head.size());
  bytes[head.size()] = separator;
  if (!tail.empty())
    std::memcpy(bytes + head.size() + 1, tail.data(), tail.size());
}
