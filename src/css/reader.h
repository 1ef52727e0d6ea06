// The forgiving CSS reader: text in, rules out, no syntax errors reported.
#pragma once

#include <string_view>

class FindingSink;
class Stylesheet;

// Reads 8-bit CSS text into sheet, appending rules in document order. The
// rules view cssText wherever the reader leaves a text as written, so it
// must stay alive and unchanged as long as sheet.
// Returns 0 when the text was read to its end (with or without rules), -1
// when it was declined: empty, or beginning like an HTML document. Holds no
// state between calls, so parses may run on several threads at once.
// With a sink, every at-rule skipped, prelude or rule dropped and
// declaration dropped is reported to it, in text order.
int readStyleSheet(std::string_view cssText, Stylesheet& sheet,
                   FindingSink* sink = nullptr);
