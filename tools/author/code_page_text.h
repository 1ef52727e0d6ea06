// Text moved between the active code page, UTF-8 and UTF-16 through the
// platform's conversions, for what the tools show an author.
#pragma once

#include <string>
#include <string_view>

// The 8-bit text in UTF-16 through the active code page; empty when it
// cannot be converted.
std::u16string unitsOfAnsiText(std::string_view text);

// UTF-8 text in UTF-16; bytes that are no UTF-8 become U+FFFD, and text
// that cannot be converted at all gives the empty text.
std::u16string unitsOfUtf8Text(std::string_view text);

// The 8-bit text in UTF-8, through the active code page.
std::string utf8FromAnsiText(std::string_view text);
