// The import's input: the host's CSS text checked and brought into 8-bit
// form in the active ANSI code page.
#pragma once

#include <string>
#include <string_view>

// The byte-order mark that opens UTF-8 text.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The text the reader parses: either the host's own 8-bit text or the
// filter's converted copy, which this object owns.
class InputText {
 public:
  // The text before its terminating NUL, which follows it in memory. Valid
  // while this object and the host's text live.
  std::string_view text() const {
    return converted ? std::string_view(ansiText) : hostText;
  }
  bool isConverted() const { return converted; }

 private:
  friend InputText prepareInput(const void* cssText, void** resultBlockPtr);

  std::string_view hostText;
  std::string ansiText;
  bool converted = false;
};

// Checks resultBlockPtr (ResultUnexpected unless readable and writable for 8
// bytes) and then the text (ResultBadData for null, empty or unreadable text
// and for UTF-16 that cannot be converted). UTF-16 with a byte-order mark,
// and UTF-8 with its mark or a leading @charset "utf-8"; are converted; any
// other text, and UTF-8 that is not valid, is taken as 8-bit text, without
// the UTF-8 mark. The host's text is never written to.
InputText prepareInput(const void* cssText, void** resultBlockPtr);
