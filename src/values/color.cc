// Colour texts to and from 0x00BBGGRR values and the colour keyword table:
// the named colours are constant data, the system colours are read from the
// platform once.
#include "values/color.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "base/ascii.h"
#include "base/numbers.h"
#include "base/text_characters.h"
#include "platform/platform.h"
#include "values/length.h"
#include "values/text.h"

namespace {

// Colour texts become integers with red in the low byte, and such integers become hex text again.
// parseColor tries a hash form, then a keyword, then rgb( or rgba(; a keyword is first turned into
// its "#rrggbb" text, so named and system colours share the hash parser. Named colours come from a
// constant table, while system colours come from a table that the first lookup or buildColorTable
// fills and later calls share. The remaining functions format colours, or strip spaces inside
// colour functions so that each becomes one word.
struct NamedColor {
  std::string_view name;
  std::string_view text;
};

// Sorted by name for binary search.
constexpr NamedColor kNamedColors[] = {
    {"aliceblue", "#f0f8ff"},
    {"antiquewhite", "#faebd7"},
    {"aqua", "#00ffff"},
    {"aquamarine", "#7fffd4"},
    {"azure", "#f0ffff"},
    {"beige", "#f5f5dc"},
    {"bisque", "#ffe4c4"},
    {"black", "#000000"},
    {"blanchedalmond", "#ffebcd"},
    {"blue", "#0000ff"},
    {"blueviolet", "#8a2be2"},
    {"brown", "#a52a2a"},
    {"burlywood", "#deb887"},
    {"cadetblue", "#5f9ea0"},
    {"chartreuse", "#7fff00"},
    {"chocolate", "#d2691e"},
    {"coral", "#ff7f50"},
    {"cornflowerblue", "#6495ed"},
    {"cornsilk", "#fff8dc"},
    {"crimson", "#dc143c"},
    {"cyan", "#00ffff"},
    {"darkblue", "#00008b"},
    {"darkcyan", "#008b8b"},
    {"darkgoldenrod", "#b8860b"},
    {"darkgray", "#a9a9a9"},
    {"darkgreen", "#006400"},
    {"darkgrey", "#a9a9a9"},
    {"darkkhaki", "#bdb76b"},
    {"darkmagenta", "#8b008b"},
    {"darkolivegreen", "#556b2f"},
    {"darkorange", "#ff8c00"},
    {"darkorchid", "#9932cc"},
    {"darkred", "#8b0000"},
    {"darksalmon", "#e9967a"},
    {"darkseagreen", "#8fbc8f"},
    {"darkslateblue", "#483d8b"},
    {"darkslategray", "#2f4f4f"},
    {"darkslategrey", "#2f4f4f"},
    {"darkturquoise", "#00ced1"},
    {"darkviolet", "#9400d3"},
    {"deeppink", "#ff1493"},
    {"deepskyblue", "#00bfff"},
    {"dimgray", "#696969"},
    {"dimgrey", "#696969"},
    {"dodgerblue", "#1e90ff"},
    {"firebrick", "#b22222"},
    {"floralwhite", "#fffaf0"},
    {"forestgreen", "#228b22"},
    {"fuchsia", "#ff00ff"},
    {"gainsboro", "#dcdcdc"},
    {"ghostwhite", "#f8f8ff"},
    {"gold", "#ffd700"},
    {"goldenrod", "#daa520"},
    {"gray", "#808080"},
    {"green", "#008000"},
    {"greenyellow", "#adff2f"},
    {"grey", "#808080"},
    {"honeydew", "#f0fff0"},
    {"hotpink", "#ff69b4"},
    {"indianred", "#cd5c5c"},
    {"indigo", "#4b0082"},
    {"ivory", "#fffff0"},
    {"khaki", "#f0e68c"},
    {"lavender", "#e6e6fa"},
    {"lavenderblush", "#fff0f5"},
    {"lawngreen", "#7cfc00"},
    {"lemonchiffon", "#fffacd"},
    {"lightblue", "#add8e6"},
    {"lightcoral", "#f08080"},
    {"lightcyan", "#e0ffff"},
    {"lightgoldenrodyellow", "#fafad2"},
    {"lightgray", "#d3d3d3"},
    {"lightgreen", "#90ee90"},
    {"lightgrey", "#d3d3d3"},
    {"lightpink", "#ffb6c1"},
    {"lightsalmon", "#ffa07a"},
    {"lightseagreen", "#20b2aa"},
    {"lightskyblue", "#87cefa"},
    {"lightslategray", "#778899"},
    {"lightslategrey", "#778899"},
    {"lightsteelblue", "#b0c4de"},
    {"lightyellow", "#ffffe0"},
    {"lime", "#00ff00"},
    {"limegreen", "#32cd32"},
    {"linen", "#faf0e6"},
    {"magenta", "#ff00ff"},
    {"maroon", "#800000"},
    {"mediumaquamarine", "#66cdaa"},
    {"mediumblue", "#0000cd"},
    {"mediumorchid", "#ba55d3"},
    {"mediumpurple", "#9370db"},
    {"mediumseagreen", "#3cb371"},
    {"mediumslateblue", "#7b68ee"},
    {"mediumspringgreen", "#00fa9a"},
    {"mediumturquoise", "#48d1cc"},
    {"mediumvioletred", "#c71585"},
    {"midnightblue", "#191970"},
    {"mintcream", "#f5fffa"},
    {"mistyrose", "#ffe4e1"},
    {"moccasin", "#ffe4b5"},
    {"navajowhite", "#ffdead"},
    {"navy", "#000080"},
    {"oldlace", "#fdf5e6"},
    {"olive", "#808000"},
    {"olivedrab", "#6b8e23"},
    {"orange", "#ffa500"},
    {"orangered", "#ff4500"},
    {"orchid", "#da70d6"},
    {"palegoldenrod", "#eee8aa"},
    {"palegreen", "#98fb98"},
    {"paleturquoise", "#afeeee"},
    {"palevioletred", "#db7093"},
    {"papayawhip", "#ffefd5"},
    {"peachpuff", "#ffdab9"},
    {"peru", "#cd853f"},
    {"pink", "#ffc0cb"},
    {"plum", "#dda0dd"},
    {"powderblue", "#b0e0e6"},
    {"purple", "#800080"},
    {"red", "#ff0000"},
    {"rosybrown", "#bc8f8f"},
    {"royalblue", "#4169e1"},
    {"saddlebrown", "#8b4513"},
    {"salmon", "#fa8072"},
    {"sandybrown", "#f4a460"},
    {"seagreen", "#2e8b57"},
    {"seashell", "#fff5ee"},
    {"sienna", "#a0522d"},
    {"silver", "#c0c0c0"},
    {"skyblue", "#87ceeb"},
    {"slateblue", "#6a5acd"},
    {"slategray", "#708090"},
    {"slategrey", "#708090"},
    {"snow", "#fffafa"},
    {"springgreen", "#00ff7f"},
    {"steelblue", "#4682b4"},
    {"tan", "#d2b48c"},
    {"teal", "#008080"},
    {"thistle", "#d8bfd8"},
    {"tomato", "#ff6347"},
    {"turquoise", "#40e0d0"},
    {"violet", "#ee82ee"},
    {"wheat", "#f5deb3"},
    {"white", "#ffffff"},
    {"whitesmoke", "#f5f5f5"},
    {"yellow", "#ffff00"},
    {"yellowgreen", "#9acd32"},
};

// Holds an index instead of a text because the colour is known only at run time. An entry's
// position in kSystemColors is also its position in SystemColorTexts.
struct SystemColor {
  std::string_view name;
  int colorIndex;
};

// Sorted by name; the indices are the Windows system colour indices.
constexpr SystemColor kSystemColors[] = {
    {"activeborder", 10},     {"activecaption", 2},
    {"appworkspace", 12},     {"background", 1},
    {"buttonface", 15},       {"buttonhighlight", 20},
    {"buttontext", 18},       {"captiontext", 9},
    {"greytext", 17},         {"highlight", 13},
    {"highlighttext", 14},    {"inactiveborder", 11},
    {"inactivecaption", 3},   {"infobackground", 24},
    {"infotext", 23},         {"menu", 4},
    {"menutext", 7},          {"scrollbar", 0},
    {"threeddarkshadow", 21}, {"threedface", 15},
    {"threedhighlight", 20},  {"threedlightshadow", 22},
    {"threedshadow", 16},     {"window", 5},
    {"windowframe", 6},       {"windowtext", 8},
};

// The comparison is strict, so a duplicate name fails as well as a misplaced one. findByName
// depends on this order: its binary search could miss names in an unsorted table.
template <typename Entry, size_t kSize>
constexpr bool isSortedByName(const Entry (&entries)[kSize]) {
  for (size_t i = 1; i < kSize; ++i) {
    if (!(entries[i - 1].name < entries[i].name)) return false;
  }
  return true;
}

// Whether every name is lower-case letters alone, which lets a lookup
// turn down any other key without searching.
template <typename Entry, size_t kSize>
constexpr bool hasLetterNames(const Entry (&entries)[kSize]) {
  for (const Entry& entry : entries) {
    for (char c : entry.name) {
      if (c < 'a' || c > 'z') return false;
    }
  }
  return true;
}

static_assert(std::size(kNamedColors) == 147, "147 named colours");
static_assert(std::size(kSystemColors) == 26, "26 system colours");
static_assert(isSortedByName(kNamedColors), "named colours must be sorted");
static_assert(isSortedByName(kSystemColors), "system colours must be sorted");
static_assert(hasLetterNames(kNamedColors) && hasLetterNames(kSystemColors),
              "colour names must be lower-case letters");

// There is no room for a terminating NUL, so the text must always be passed on with its size.
constexpr size_t kColorTextSize = 7;  // "#rrggbb"
using ColorText = std::array<char, kColorTextSize>;

// texts[i] belongs to kSystemColors[i]; findColorKeyword relies on the two arrays running in
// parallel.
struct SystemColorTexts {
  std::array<ColorText, std::size(kSystemColors)> texts;
};

constexpr char kLowerHexDigits[] = "0123456789abcdef";
constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

// Takes the bytes from the lowest up, which puts red first: 0x000080FF gives "#ff8000". Bits 24 to
// 31 are ignored.
ColorText makeColorText(uint32_t color) {
  ColorText text;
  text[0] = '#';
  for (size_t byteIndex = 0; byteIndex < 3; ++byteIndex) {
    uint32_t byte = (color >> (8 * byteIndex)) & 0xFF;
    text[1 + 2 * byteIndex] = kLowerHexDigits[byte >> 4];
    text[2 + 2 * byteIndex] = kLowerHexDigits[byte & 0xF];
  }
  return text;
}

// The system colour texts, read from the platform by the first caller; the
// function-local static makes that first build thread-safe and the array
// needs no destructor.
const SystemColorTexts& systemColorTexts() {
  // The texts stay as first read for the rest of the process, so a system colour changed later is
  // not seen through this table.
  static const SystemColorTexts table = [] {
    SystemColorTexts built{};
    for (size_t i = 0; i < std::size(kSystemColors); ++i) {
      built.texts[i] =
          makeColorText(platform::systemColor(kSystemColors[i].colorIndex));
    }
    return built;
  }();
  return table;
}

// The match is exact, case included, so the key must already be in lower case. Returns null for an
// unknown name.
template <typename Entry, size_t kSize>
const Entry* findByName(const Entry (&entries)[kSize], std::string_view name) {
  const Entry* found =
      std::lower_bound(std::begin(entries), std::end(entries), name,
                       [](const Entry& entry, std::string_view key) {
                         return entry.name < key;
                       });
  // lower_bound yields the first entry not below name, which may be the end or merely a neighbour.
  // The end test must come first, since the end cannot be dereferenced.
  if (found == std::end(entries) || found->name != name) return nullptr;
  return found;
}

// Returns 0x00BBGGRR, or -1 when the text has neither 4 nor 7 characters. The first character is
// not checked here; callers pass only texts that start with '#'.
int32_t parseHashColor(std::string_view text) {
  if (text.size() == 4) {
    // Each short digit is doubled: "#f80" becomes "#ff8800" and returns 0x000088FF. The expanded
    // text has seven characters, so the call recurses only once.
    char expanded[7] = {'#',     text[1], text[1], text[2],
                        text[2], text[3], text[3]};
    return parseHashColor(std::string_view(expanded, sizeof expanded));
  }
  if (text.size() != 7) return -1;
  // Six hex digits, the form nearly every colour takes, are read here;
  // anything else (a sign, spaces, a 0x prefix, a stray letter) as the
  // integer reader reads it.
  uint32_t digits = 0;
  size_t position = 1;
  for (; position < text.size(); ++position) {
    const auto c = static_cast<unsigned char>(text[position]);
    if (!isHexDigitChar(c)) break;
    // Setting bit 0x20 folds 'A' to 'F' onto 'a' to 'f', so one subtraction serves both cases: 'B'
    // becomes 'b' and gives 11.
    const uint32_t digit = isDigitChar(c) ? c - '0' : (c | 0x20) - 'a' + 10;
    digits = digits << 4 | digit;
  }
  // Bits 16 to 23 of a negative number are those of its two's complement.
  const int32_t value = position == text.size()
                            ? static_cast<int32_t>(digits)
                            : leadingInteger(text.substr(1), 16);
  // The text has red in its high byte but the result has it in the low one, so the bytes are taken
  // apart and put back in reverse: 0xFF8000 becomes 0x0080FF. Masking keeps the result within 0 to
  // 0xFFFFFF, so it cannot be mistaken for the -1 that means no colour.
  int32_t red = static_cast<int32_t>((value >> 16) & 0xFF);
  int32_t green = static_cast<int32_t>((value >> 8) & 0xFF);
  int32_t blue = static_cast<int32_t>(value & 0xFF);
  return red | green << 8 | blue << 16;
}

// One rgb( component: a percentage (0 to 100, scaled by 2.55 and rounded)
// or an integer clamped to 0 to 255. Text after the number is ignored.
int32_t readComponent(std::string_view word) {
  // Only a final '%' makes a percentage. With a space before the sign, the caller's splitting has
  // already made '%' a word of its own.
  bool percentage = !word.empty() && word.back() == '%';
  if (percentage) word = word.substr(0, word.find('%'));
  int32_t value = leadingInteger(word);
  if (!percentage) return std::clamp(value, 0, 255);
  // Clamping comes before scaling, so 120% counts as 100% and gives 255, and a negative percentage
  // gives 0.
  int32_t percent = std::clamp(value, 0, 100);
  // 2.55 is not exact in binary: 50% gives 127, 90% gives 229.
  return roundHalfAway(percent * 2.55);
}

// The longest colour keyword has 20 letters; longer text is no keyword.
constexpr size_t kMaxKeywordSize = 32;

}  // namespace

int32_t parseColor(std::string_view text, std::string& alpha) {
  alpha.clear();
  text = trimRightView(text);
  if (text.empty()) return -1;
  if (text[0] == '#') return parseHashColor(text);

  size_t componentCount = 0;
  if (startsWithIgnoringCase(text, "rgba(")) {
    componentCount = 4;
  } else if (startsWithIgnoringCase(text, "rgb(")) {
    componentCount = 3;
  } else {
    // No colour name holds a '(', so a colour function is never lowered
    // and looked up as one.
    const LoweredText<kMaxKeywordSize> lowered(text);
    if (!lowered.fits()) return -1;
    const std::string_view keywordText = findColorKeyword(lowered.view());
    return keywordText.empty() ? -1 : parseHashColor(keywordText);
  }
  size_t open = text.find('(');
  size_t close = text.rfind(')');
  size_t innerEnd = close == std::string_view::npos ? text.size() : close;
  std::string_view inner = text.substr(open + 1, innerEnd - (open + 1));

  // Components are counted without building a list, and the two separators
  // are tested byte by byte, not searched for in a list at a library call
  // per byte: this runs for every colour of a style sheet.
  const auto isSeparator = [](char c) { return c == ',' || c == ' '; };
  std::string_view words[4];
  size_t wordCount = 0;
  size_t position = 0;
  while (position < inner.size()) {
    size_t start = position;
    while (start < inner.size() && isSeparator(inner[start])) ++start;
    if (start == inner.size()) break;
    size_t end = start + 1;
    while (end < inner.size() && !isSeparator(inner[end])) ++end;
    if (wordCount == componentCount) return -1;
    words[wordCount++] = inner.substr(start, end - start);
    position = end;
  }
  if (wordCount != componentCount) return -1;

  int32_t red = readComponent(words[0]);
  int32_t green = readComponent(words[1]);
  int32_t blue = readComponent(words[2]);
  if (componentCount == 4) {
    // The alpha text is handed on as written, after the lower-casing that
    // applies to the whole colour text.
    alpha.assign(words[3]);
    toLower(alpha);
  }
  return red | green << 8 | blue << 16;
}

std::string_view findColorKeyword(std::string_view key) {
  // A colour function, a number or a hash colour holds a byte that no
  // name does: it is turned down without the two searches.
  for (char c : key) {
    if (c < 'a' || c > 'z') return {};
  }
  if (const NamedColor* named = findByName(kNamedColors, key)) {
    return named->text;
  }
  if (const SystemColor* system = findByName(kSystemColors, key)) {
    const ColorText& text =
        systemColorTexts().texts[system - std::begin(kSystemColors)];
    return std::string_view(text.data(), text.size());
  }
  return {};
}

std::string colorText(uint32_t color) {
  ColorText text = makeColorText(color);
  return std::string(text.data(), text.size());
}

// Asks the platform on every call, so unlike the keyword lookup it follows a system colour that
// changes while the process runs.
std::string systemColorText(int colorIndex) {
  return colorText(platform::systemColor(colorIndex));
}

// Uses the same byte order as makeColorText, but with upper-case digits and no '#': 0x000080FF
// gives "FF8000".
std::string formatColorHex(uint32_t color) {
  std::string hex(6, '0');
  for (size_t byteIndex = 0; byteIndex < 3; ++byteIndex) {
    uint32_t byte = (color >> (8 * byteIndex)) & 0xFF;
    hex[2 * byteIndex] = kUpperHexDigits[byte >> 4];
    hex[2 * byteIndex + 1] = kUpperHexDigits[byte & 0xF];
  }
  return hex;
}

void compactColorFunctions(std::string& text) {
  size_t read = 0;
  size_t write = 0;
  bool inside = false;
  const size_t size = text.size();
  while (read < size) {
    if (size - read >= 4 && text.compare(read, 3, "rgb") == 0) {
      for (int i = 0; i < 3; ++i) text[write++] = text[read++];
      if (read < size && text[read] == 'a') text[write++] = text[read++];
      if (read < size && text[read] == '(') {
        text[write++] = text[read++];
        inside = true;
      }
      if (read == size) break;
    }
    // A two-byte character is neither a space nor the closing ')'.
    if (characterBytesAt(text, read) == 2) {
      text[write++] = text[read++];
      text[write++] = text[read++];
      continue;
    }
    char c = text[read++];
    if (!inside) {
      text[write++] = c;
    } else if (c != ' ') {
      text[write++] = c;
      if (c == ')') inside = false;
    }
  }
  text.resize(write);
}

// Fills the system colour table ahead of the first lookup; repeated calls change nothing.
void buildColorTable() { systemColorTexts(); }
