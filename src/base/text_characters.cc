// The active code page's character table and the cuts that respect it.
#include "base/text_characters.h"

#include <algorithm>

namespace text_characters {

constinit CodePageCharacters activeCharacters{};

}  // namespace text_characters

void setCodePageCharacters(const bool (&leadBytes)[256], bool utf8) {
  auto& table = text_characters::activeCharacters;
  table.hasLeadBytes = false;
  // ASCII is the same in every ANSI code page: no byte below 0x80 leads.
  for (size_t byte = 0; byte < 256; ++byte) {
    table.leadBytes[byte] = byte >= 0x80 && leadBytes[byte];
    table.hasLeadBytes = table.hasLeadBytes || table.leadBytes[byte];
  }
  table.utf8 = utf8;
}

namespace {

constexpr bool isUtf8Continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The bytes a UTF-8 sequence that opens with c claims, 1 for a byte that
// opens none.
constexpr size_t utf8SequenceBytes(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 1;
}

}  // namespace

size_t characterCutBytes(std::string_view text, size_t limitBytes) {
  if (text.size() <= limitBytes) return text.size();
  if (isUtf8CodePage()) {
    // Back off to the start of the sequence that the limit falls into, and
    // keep it only when it ends at or before the limit.
    size_t start = limitBytes;
    while (start > 0 && limitBytes - start < 3 &&
           isUtf8Continuation(static_cast<unsigned char>(text[start])))
      --start;
    const size_t claimed =
        utf8SequenceBytes(static_cast<unsigned char>(text[start]));
    if (start < limitBytes && start + claimed > limitBytes) return start;
    return limitBytes;
  }
  if (!codePageHasLeadBytes()) return limitBytes;
  // A second byte may look like a lead byte, so the boundary is only known
  // from the start.
  size_t at = 0;
  while (at < limitBytes) {
    const size_t next = at + characterBytesAt(text, at);
    if (next > limitBytes) break;
    at = next;
  }
  return at;
}

size_t wholeCharacterBytes(std::string_view text) {
  if (text.empty()) return 0;
  if (isUtf8CodePage()) {
    // The sequence that the last byte belongs to, if it opens within three
    // bytes of the end.
    size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 &&
           isUtf8Continuation(static_cast<unsigned char>(text[start])))
      --start;
    const size_t claimed =
        utf8SequenceBytes(static_cast<unsigned char>(text[start]));
    return start + claimed > text.size() ? start : text.size();
  }
  if (!codePageHasLeadBytes()) return text.size();
  size_t at = 0;
  while (at + 1 < text.size()) at += characterBytesAt(text, at);
  const bool endsInLeadByte =
      at + 1 == text.size() && isLeadByte(static_cast<unsigned char>(text[at]));
  return endsInLeadByte ? at : text.size();
}

size_t wideCutUnits(std::u16string_view text, size_t limitUnits) {
  if (text.size() <= limitUnits) return text.size();
  if (limitUnits == 0) return 0;
  const char16_t last = text[limitUnits - 1];
  const char16_t next = text[limitUnits];
  const bool splitsPair =
      last >= 0xD800 && last <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF;
  return splitsPair ? limitUnits - 1 : limitUnits;
}
