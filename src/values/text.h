// Small text helpers: trimming and splitting with the C-locale white space.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "base/text_characters.h"

void trimLeft(std::string& text);
void trimRight(std::string& text);
// The trimming of trimRightView for a text that ends in a space character.
std::string_view trimTrailingSpaces(std::string_view text);
// text without its trailing space characters; a second byte of a
// character that looks like one stays.
inline std::string_view trimRightView(std::string_view text) {
  // Most values and members end in no space: one test, and no call.
  if (text.empty() || !isSpaceChar(static_cast<unsigned char>(text.back()))) {
    return text;
  }
  return trimTrailingSpaces(text);
}
// Maximal runs of characters not in separators (ASCII bytes), in text
// order; the second byte of a character separates nothing.
std::vector<std::string_view> splitAny(std::string_view text,
                                       std::string_view separators);
// Calls visit(word) for each word splitAny would list, without the list.
template <typename Visit>
void forEachWord(std::string_view text, std::string_view separators,
                 Visit visit) {
  size_t position = 0;
  while (position < text.size()) {
    const size_t start = text.find_first_not_of(separators, position);
    if (start == std::string_view::npos) break;
    const size_t end = findCharacterOf(text, separators, start);
    visit(text.substr(start, end - start));
    position = end;
  }
}
// The first word splitAny would list, or empty when it lists none.
std::string_view firstWord(std::string_view text, std::string_view separators);
