// Shorthand expansion. Words are classified by simple tests rather than by a
// grammar; a word that fits no class, or a longhand that fails validation,
// simply yields nothing.
#include "css/shorthands.h"

#include "base/text_characters.h"
#include "css/declaration_parser.h"
#include "css/value_tests.h"
#include "keywords/keyword_ids.h"
#include "keywords/keywords.h"
#include "model/model_factory.h"
#include "values/color.h"
#include "values/text.h"

namespace {

bool isQuote(char c) { return c == '"' || c == '\''; }

// Calls emit for each word of text followed by one space: text is cut at
// each space (0x20) and the spaces after a cut are skipped. A leading space
// gives an empty first word; no other word is empty.
template <typename Emit>
void forEachWord(std::string_view text, Emit emit) {
  size_t position = 0;
  for (;;) {
    size_t space = findCharacter(text, ' ', position);
    if (space == text.size()) {
      emit(text.substr(position));
      return;
    }
    emit(text.substr(position, space - position));
    position = space;
    while (position < text.size() && isSpaceChar(text[position])) ++position;
    if (position == text.size()) return;
  }
}

enum class BorderWordKind { Width, Style, Color, Other };

// The first class that fits word: a length as written, a width keyword (then
// pixels holds its pixel text), a style keyword, a colour as written.
BorderWordKind classifyBorderWord(std::string_view word,
                                  std::string_view& pixels) {
  if (isLength(word)) return BorderWordKind::Width;
  const ValueId id = valueIdIgnoringCase(word);
  switch (borderWidthPixels(id)) {
    case 2:
      pixels = "2px";
      return BorderWordKind::Width;
    case 4:
      pixels = "4px";
      return BorderWordKind::Width;
    case 6:
      pixels = "6px";
      return BorderWordKind::Width;
    default:
      break;
  }
  if (isBorderStyleKeyword(id)) return BorderWordKind::Style;
  if (isColor(word)) return BorderWordKind::Color;
  return BorderWordKind::Other;
}

}  // namespace

void splitWords(std::string_view value, std::string& wordText,
                std::vector<std::string_view>& words) {
  std::string_view text = unquote(value);
  // Only a colour function can be squeezed; without one the words are
  // views of value itself.
  if (text.find("rgb") != std::string_view::npos) {
    wordText.assign(text);
    compactColorFunctions(wordText);
    text = wordText;
  }
  words.clear();
  forEachWord(text, [&](std::string_view word) { words.push_back(word); });
}

int widthKeywordPixels(std::string_view word) {
  return borderWidthPixels(valueIdIgnoringCase(word));
}

bool isBorderStyle(std::string_view word) {
  return isBorderStyleKeyword(valueIdIgnoringCase(word));
}

ShorthandExpander::ShorthandExpander(DeclarationParser& longhands)
    : longhands(longhands) {}

std::string_view ShorthandExpander::lowered(std::string_view word) {
  loweredWord.assign(word);
  toLower(loweredWord);
  return loweredWord;
}

void ShorthandExpander::addSides(DeclarationList& list, const BoxSides& sides,
                                 const std::vector<std::string_view>& values) {
  constexpr size_t kTop = 0;
  constexpr size_t kRight = 1;
  constexpr size_t kBottom = 2;
  constexpr size_t kLeft = 3;
  // Side and value per call, in the order CSS spreads one to four values.
  struct Spread {
    size_t side;
    size_t value;
  };
  constexpr Spread kSpreads[4][4] = {
      {{kTop, 0}, {kBottom, 0}, {kRight, 0}, {kLeft, 0}},
      {{kTop, 0}, {kBottom, 0}, {kRight, 1}, {kLeft, 1}},
      {{kTop, 0}, {kRight, 1}, {kLeft, 1}, {kBottom, 2}},
      {{kTop, 0}, {kRight, 1}, {kBottom, 2}, {kLeft, 3}},
  };
  if (values.empty() || values.size() > 4) return;
  // The four longhands of a family share one validation rule, so each
  // value is tested once, for the top side.
  bool accepted[4];
  for (size_t value = 0; value < values.size(); ++value) {
    accepted[value] = longhands.acceptsValue(sides[kTop], values[value]);
  }
  for (const Spread& spread : kSpreads[values.size() - 1]) {
    if (!accepted[spread.value]) continue;
    longhands.appendLonghand(list, sides[spread.side], values[spread.value]);
  }
}

void ShorthandExpander::expandBoxSides(DeclarationList& list,
                                       const BoxSides& sides,
                                       std::string_view value) {
  splitWords(value, wordText, words);
  addSides(list, sides, words);
}

void ShorthandExpander::expandBorder(DeclarationList& list,
                                     std::string_view value) {
  splitWords(value, wordText, words);
  widths.clear();
  styles.clear();
  colors.clear();
  for (std::string_view word : words) {
    std::string_view pixels = word;
    switch (classifyBorderWord(word, pixels)) {
      case BorderWordKind::Width:
        widths.push_back(pixels);
        break;
      case BorderWordKind::Style:
        styles.push_back(word);
        break;
      case BorderWordKind::Color:
        colors.push_back(word);
        break;
      case BorderWordKind::Other:
        break;
    }
  }
  addSides(list, kBorderWidthSides, widths);
  addSides(list, kBorderStyleSides, styles);
  addSides(list, kBorderColorSides, colors);
}

void ShorthandExpander::expandBorderSide(DeclarationList& list, BorderSide side,
                                         std::string_view value) {
  const SideLonghands& names = kSideLonghands[static_cast<int>(side)];
  splitWords(value, wordText, words);
  for (std::string_view word : words) {
    std::string_view pixels = word;
    switch (classifyBorderWord(word, pixels)) {
      case BorderWordKind::Width:
        longhands.addLonghand(list, names.borderWidth, pixels);
        break;
      case BorderWordKind::Style:
        longhands.addLonghand(list, names.borderStyle, word);
        break;
      case BorderWordKind::Color:
        longhands.addLonghand(list, names.borderColor, word);
        break;
      case BorderWordKind::Other:
        break;
    }
  }
}

void ShorthandExpander::expandBackground(DeclarationList& list,
                                         std::string_view value) {
  splitWords(value, wordText, words);
  for (std::string_view word : words) {
    if (isColor(word)) {
      longhands.addLonghand(list, prop::kBackgroundColor, word);
      return;
    }
  }
}

// Keywords are matched as written, so upper-case ones are not recognised.
void ShorthandExpander::expandListStyle(DeclarationList& list,
                                        std::string_view value) {
  splitWords(value, wordText, words);
  for (std::string_view word : words) {
    ValueId id = valueIdOf(word);
    if (id == val::kInside || id == val::kOutside) {
      longhands.addLonghand(list, prop::kListStylePosition, word);
    } else if (isListStyleTypeKeyword(id)) {
      longhands.addLonghand(list, prop::kListStyleType, word);
    } else if (word.size() >= 4 && word.starts_with("url(")) {
      longhands.addLonghand(list, prop::kListStyleImage, word);
    }
  }
}

void ShorthandExpander::expandTextDecoration(DeclarationList& list,
                                             std::string_view value) {
  splitWords(value, wordText, words);
  decoration.clear();
  for (std::string_view word : words) {
    if (word == "line-through" || word == "underline" || word == "none") {
      decoration.append(word);
      decoration.push_back(' ');
    }
  }
  if (!decoration.empty()) {
    longhands.addLonghand(list, prop::kTextDecoration, decoration);
  }
}

// The value is cut at spaces without removing quotes or squeezing colour
// functions; a quoted family may span several words.
void ShorthandExpander::expandFont(DeclarationList& list,
                                   std::string_view value) {
  bool familyTaken = false;
  forEachWord(value, [&](std::string_view word) {
    std::string_view family = word;
    if (!word.empty() && isQuote(word.front())) {
      size_t start = static_cast<size_t>(word.data() - value.data()) + 1;
      const size_t end = findCharacter(value, word.front(), start);
      family = value.substr(start, end - start);
    }
    std::string_view lowerWord = lowered(word);
    ValueId id = valueIdOf(lowerWord);
    if (id == val::kNormal || id == val::kItalic || id == val::kOblique) {
      longhands.addLonghand(list, prop::kFontStyle, lowerWord);
    } else if (id == val::kSmallCaps) {
      longhands.addLonghand(list, prop::kFontVariant, lowerWord);
    } else if (isFontWeightKeyword(id)) {
      longhands.addLonghand(list, prop::kFontWeight, lowerWord);
    } else if (isDigits(lowerWord) || isLength(lowerWord)) {
      const size_t slash = findCharacter(lowerWord, '/');
      if (slash == lowerWord.size()) {
        longhands.addLonghand(list, prop::kFontSize, lowerWord);
      } else {
        longhands.addLonghand(list, prop::kFontSize,
                              lowerWord.substr(0, slash));
        longhands.addLonghand(list, prop::kLineHeight,
                              lowerWord.substr(slash + 1));
      }
    } else if (!familyTaken) {
      addFontFamily(list, family);
      familyTaken = true;
    }
  });
}

void ShorthandExpander::addFontFamily(DeclarationList& list,
                                      std::string_view value) {
  size_t start = 0;
  while (start < value.size() && isSpaceChar(value[start])) ++start;
  if (start == value.size()) return;
  char terminator = isQuote(value.front()) ? value.front() : ',';
  if (terminator != ',') {
    ++start;
    while (start < value.size() && isSpaceChar(value[start])) ++start;
  }
  const size_t end = findCharacter(value, terminator, start);
  std::string_view family = trimRightView(value.substr(start, end - start));
  if (!family.empty()) longhands.addLonghand(list, prop::kFontFamily, family);
}
