// A text built from pieces of one source: while each piece follows the one
// before in the source, the text is a view of the source; from the first
// gap (a byte dropped, a byte changed) on, it is a copy.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class PieceText {
 public:
  PieceText() = default;
  PieceText(const PieceText&) = delete;
  PieceText& operator=(const PieceText&) = delete;

  void clear() {
    viewBegin = nullptr;
    viewSize = 0;
    copied = false;
  }
  bool empty() const { return viewSize == 0 && !copied; }

  // Appends the count bytes at bytes, which lie in the source.
  void append(const char* bytes, size_t count) {
    if (count == 0) return;
    if (copied) {
      copy.append(bytes, count);
    } else if (viewSize == 0) {
      viewBegin = bytes;
      viewSize = count;
    } else if (viewBegin + viewSize == bytes) {
      viewSize += count;
    } else {
      startCopy();
      copy.append(bytes, count);
    }
  }
  // Appends a byte that the source does not hold at this place.
  void appendOther(char byte) {
    if (!copied) startCopy();
    copy.push_back(byte);
  }

  // Valid until the next change, and as long as the source.
  std::string_view view() const {
    return copied ? std::string_view(copy)
                  : std::string_view(viewBegin, viewSize);
  }

 private:
  void startCopy() {
    copy.assign(viewBegin, viewSize);
    copied = true;
  }

  const char* viewBegin = nullptr;
  size_t viewSize = 0;
  bool copied = false;
  std::string copy;
};
