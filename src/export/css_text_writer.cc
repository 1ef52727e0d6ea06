// The CSS text writer: exact bytes, buffered delivery.
#include "export/css_text_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "keywords/keyword_ids.h"
#include "keywords/keywords.h"
#include "model/stylesheet.h"

namespace {

// The first and the last sizeof(Word) bytes of a part of at least that size,
// as one load and store each; for a part shorter than two words they overlap.
template <typename Word>
void copyHeadAndTail(char* out, const char* in, size_t size) {
  Word head;
  Word tail;
  std::memcpy(&head, in, sizeof(Word));
  std::memcpy(&tail, in + size - sizeof(Word), sizeof(Word));
  std::memcpy(out, &head, sizeof(Word));
  std::memcpy(out + size - sizeof(Word), &tail, sizeof(Word));
}

// Copies one part of a line. Almost all parts are short: those go as one or
// two loads and stores of a fixed size, which may overlap, in place of a
// call. Nothing outside the part's bytes is read or written.
char* appendPart(char* out, std::string_view part) {
  const char* in = part.data();
  const size_t size = part.size();
  if (size > 16) {
    std::memcpy(out, in, size);
  } else if (size >= 8) {
    copyHeadAndTail<uint64_t>(out, in, size);
  } else if (size >= 4) {
    copyHeadAndTail<uint32_t>(out, in, size);
  } else if (size > 0) {
    // One to three bytes: the first, the middle and the last.
    out[0] = in[0];
    out[size / 2] = in[size / 2];
    out[size - 1] = in[size - 1];
  }
  return out + size;
}

}  // namespace

void CssTextWriter::writeRule(std::span<const Selector> selectors,
                              std::span<const Declaration> declarations) {
  std::string_view selector;
  if (!selectors.empty()) selector = selectors.front().text();
  appendLine({selector, " {"});
  for (const Declaration& declaration : declarations) {
    const std::string_view name = propertyNameOf(declaration.property());
    const std::string_view value = declaration.value();
    const bool quoted = declaration.property() == prop::kFontFamily;
    // "\r\n\t", ": " and ";", and the quotes around a font-family value.
    const size_t lineBytes = name.size() + value.size() + 6 + (quoted ? 2 : 0);
    if (lineBytes > kTextBufferSize - pending) {
      const std::string_view quote = quoted ? "'" : "";
      appendLine({"\r\n\t", name, ": ", quote, value, quote, ";"});
      continue;
    }
    // The common case, written without the general line's loops.
    char* out = textBuffer.data() + pending;
    std::memcpy(out, "\r\n\t", 3);
    out = appendPart(out + 3, name);
    std::memcpy(out, ": ", 2);
    out += 2;
    if (quoted) *out++ = '\'';
    out = appendPart(out, value);
    if (quoted) *out++ = '\'';
    *out = ';';
    pending += lineBytes;
  }
  appendLine({"\r\n}\r\n"});
  if (pending >= kDeliveryThreshold) deliverPending();
}

void CssTextWriter::deliverPending() {
  if (pending == 0) return;
  // Cleared first so that a sink that raises leaves no stale count behind.
  size_t sizeBytes = pending;
  pending = 0;
  sink.deliver(textBuffer.data(), sizeBytes);
}

void CssTextWriter::appendLine(std::initializer_list<std::string_view> parts) {
  size_t lineBytes = 0;
  for (std::string_view part : parts) lineBytes += part.size();
  if (lineBytes <= kTextBufferSize - pending) {
    char* out = textBuffer.data() + pending;
    for (std::string_view part : parts) out = appendPart(out, part);
    pending += lineBytes;
    return;
  }
  deliverPending();
  for (std::string_view part : parts) copyIntoBuffer(part);
}

void CssTextWriter::copyIntoBuffer(std::string_view text) {
  while (!text.empty()) {
    if (pending == kTextBufferSize) deliverPending();
    size_t chunk = std::min(text.size(), kTextBufferSize - pending);
    std::memcpy(textBuffer.data() + pending, text.data(), chunk);
    pending += chunk;
    text.remove_prefix(chunk);
  }
}
