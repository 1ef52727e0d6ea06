// The CSS text writer: exact bytes, buffered delivery.
#include "export/css_text_writer.h"

#include <algorithm>
#include <cstring>

#include "keywords/keyword_ids.h"
#include "keywords/keywords.h"
#include "model/stylesheet.h"

void CssTextWriter::writeRule(std::span<const Selector> selectors,
                              std::span<const Declaration> declarations) {
  std::string_view selector;
  if (!selectors.empty()) selector = selectors.front().text();
  appendLine({selector, " {"});
  for (const Declaration& declaration : declarations) {
    std::string_view name = propertyNameOf(declaration.property());
    std::string_view quote =
        declaration.property() == prop::kFontFamily ? "'" : "";
    appendLine({"\r\n\t", name, ": ", quote, declaration.value(), quote, ";"});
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
    for (std::string_view part : parts) {
      std::memcpy(out, part.data(), part.size());
      out += part.size();
    }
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
