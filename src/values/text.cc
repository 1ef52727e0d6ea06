// Trimming and splitting.
#include "values/text.h"

#include "base/text_characters.h"

// Trims and splits byte text, taking care at right ends and word ends that the second byte of a
// two-byte character is not cut as a space or separator.
void trimLeft(std::string& text) {
  size_t start = 0;
  while (start < text.size() &&
         isSpaceChar(static_cast<unsigned char>(text[start]))) {
    ++start;
  }
  text.erase(0, start);
}

// The trimmed view starts at the string's first byte, so its size alone is the new length.
void trimRight(std::string& text) { text.resize(trimRightView(text).size()); }

std::string_view trimTrailingSpaces(std::string_view text) {
  size_t end = text.size();
  // "ab  " takes end from 4 to 2; text of spaces alone ends at 0, an empty view.
  while (end > 0 && isSpaceChar(static_cast<unsigned char>(text[end - 1])) &&
         !isSecondByteAt(text, 0, end - 1)) {
    --end;
  }
  return text.substr(0, end);
}

// The words are views into text, so its bytes must outlive the list.
std::vector<std::string_view> splitAny(std::string_view text,
                                       std::string_view separators) {
  std::vector<std::string_view> words;
  forEachWord(text, separators,
              [&](std::string_view word) { words.push_back(word); });
  return words;
}

std::string_view firstWord(std::string_view text, std::string_view separators) {
  const size_t start = text.find_first_not_of(separators);
  if (start == std::string_view::npos) return {};
  return text.substr(start, findCharacterOf(text, separators, start) - start);
}
