// Shorthand expansion: shorthand declarations become longhands, each of
// which goes through the validation like a hand-written one.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "keywords/box_sides.h"
#include "keywords/keyword_ids.h"
#include "keywords/keyword_types.h"
#include "model/stylesheet.h"

class DeclarationParser;

// Longhand names of one box family, in the order top, right, bottom, left.
using BoxSides = std::array<PropertyId, 4>;

inline constexpr BoxSides kMarginSides = cssOrderOf(&SideLonghands::margin);
inline constexpr BoxSides kPaddingSides = cssOrderOf(&SideLonghands::padding);
inline constexpr BoxSides kBorderWidthSides =
    cssOrderOf(&SideLonghands::borderWidth);
inline constexpr BoxSides kBorderStyleSides =
    cssOrderOf(&SideLonghands::borderStyle);
inline constexpr BoxSides kBorderColorSides =
    cssOrderOf(&SideLonghands::borderColor);

// The sides of the border-top, -right, -bottom and -left shorthands.
enum class BorderSide {
  Top = kTopSide,
  Right = kRightSide,
  Bottom = kBottomSide,
  Left = kLeftSide
};

// Cuts value into words: one pair of surrounding quotes (either kind on
// either side) goes, the blanks inside rgb( and rgba( groups go, and the
// rest is cut at spaces. A leading space gives an empty first word. The
// words view value itself when no rgb group is squeezed, else wordText,
// which is overwritten.
void splitWords(std::string_view value, std::string& wordText,
                std::vector<std::string_view>& words);
// 2, 4 or 6 for thin, medium or thick in any letter case; 0 otherwise.
int widthKeywordPixels(std::string_view word);
// True when word, lowered, is a border style keyword.
bool isBorderStyle(std::string_view word);

// Expands shorthands into longhands that it hands to the parser's
// addLonghand. Its buffers are reused from call to call.
class ShorthandExpander {
 public:
  explicit ShorthandExpander(DeclarationParser& longhands);
  ShorthandExpander(const ShorthandExpander&) = delete;
  ShorthandExpander& operator=(const ShorthandExpander&) = delete;

  // One to four words over the sides by the usual CSS rule; nothing for no
  // word or more than four.
  void expandBoxSides(DeclarationList& list, const BoxSides& sides,
                      std::string_view value);
  // Widths, then styles, then colours, each list spread over the sides.
  void expandBorder(DeclarationList& list, std::string_view value);
  // Every word that fits a class sets that class on the one side.
  void expandBorderSide(DeclarationList& list, BorderSide side,
                        std::string_view value);
  // The first colour word becomes background-color; the rest is ignored.
  void expandBackground(DeclarationList& list, std::string_view value);
  void expandListStyle(DeclarationList& list, std::string_view value);
  // Keeps line-through, underline and none, in written order.
  void expandTextDecoration(DeclarationList& list, std::string_view value);
  void expandFont(DeclarationList& list, std::string_view value);
  // The first family of a list, without its quotes.
  void addFontFamily(DeclarationList& list, std::string_view value);

 private:
  // Spreads one to four values over sides in the order CSS gives them.
  void addSides(DeclarationList& list, const BoxSides& sides,
                const std::vector<std::string_view>& values);
  // Lowers word into loweredWord and returns a view of it.
  std::string_view lowered(std::string_view word);

  DeclarationParser& longhands;
  std::string wordText;
  std::vector<std::string_view> words;
  std::string loweredWord;
  std::string decoration;
  std::vector<std::string_view> widths;
  std::vector<std::string_view> styles;
  std::vector<std::string_view> colors;
};
