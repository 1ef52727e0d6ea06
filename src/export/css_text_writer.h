// Prints rules as CSS text into a fixed buffer and hands the text to a sink
// in chunks of several thousand bytes.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

#include "export/text_sink.h"
#include "model/declaration.h"
#include "model/selector.h"

class CssTextWriter {
 public:
  static constexpr size_t kTextBufferSize = 8000;
  // A rule that leaves this many bytes pending delivers them.
  static constexpr size_t kDeliveryThreshold = 6000;

  // sink must outlive the writer.
  explicit CssTextWriter(TextSink& sink) : sink(sink) {}
  CssTextWriter(const CssTextWriter&) = delete;
  CssTextWriter& operator=(const CssTextWriter&) = delete;

  // Appends the rule of selectors and declarations: its first selector and
  // " {", one "\r\n\t" property
  // ": " value ";" line per declaration (the font-family value in single
  // quotes, no value escaped), then "\r\n}\r\n". Delivers when the rule
  // leaves kDeliveryThreshold bytes or more pending; the rest stays pending.
  // Passes on the sink's result codes.
  void writeRule(std::span<const Selector> selectors,
                 std::span<const Declaration> declarations);
  // Hands the pending bytes to the sink, if there are any.
  void deliverPending();

  size_t pendingBytes() const { return pending; }

 private:
  // Appends one line made of parts. A line that does not fit into the room
  // left delivers the pending text first; a line longer than the buffer is
  // passed through it in buffer-sized deliveries.
  void appendLine(std::initializer_list<std::string_view> parts);
  void copyIntoBuffer(std::string_view text);

  TextSink& sink;
  std::array<char, kTextBufferSize> textBuffer;
  size_t pending = 0;
};
