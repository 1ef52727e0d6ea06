/*
 * Both public UTF-16 conversions go through one helper that differs only in the code page, and
 * UTF-8 is reached from the active code page by way of UTF-16.
 */
#include "author/code_page_text.h"

#include <climits>

#include "author/preview_page.h"
#include "platform/platform.h"

namespace {

std::u16string unitsOf(platform::CodePage codePage, std::string_view text) {
  // The platform call takes int lengths, so longer text gives the empty result before the casts
  // below could overflow.
  if (text.empty() || text.size() > INT_MAX) return {};
  // No code page makes more units of a text than it has bytes.
  std::u16string units(text.size(), u'\0');
  const int converted = platform::multiByteToWide(
      codePage, false, text.data(), static_cast<int>(text.size()), units.data(),
      static_cast<int>(units.size()));
  units.resize(converted > 0 ? static_cast<size_t>(converted) : 0);
  return units;
}

}  // namespace

std::u16string unitsOfAnsiText(std::string_view text) {
  return unitsOf(platform::CodePage::ActiveAnsi, text);
}

std::u16string unitsOfUtf8Text(std::string_view text) {
  return unitsOf(platform::CodePage::Utf8, text);
}

std::string utf8FromAnsiText(std::string_view text) {
  return utf8FromUtf16(unitsOfAnsiText(text));
}
