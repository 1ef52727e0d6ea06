// Colour texts to colour values and back, and the colour keyword table.
#include "values/color.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

namespace {

// Windows gives several system colours the same value; made distinct before
// main, ahead of the table that keeps them, each keyword's colour shows
// which index it was read from. Windows itself keeps its own values.
[[maybe_unused]] const bool distinctSystemColorsOn = [] {
  // The call is what matters; the value returned only gives the constant something to hold.
  platform::hooks::setDistinctSystemColors(true);
  return true;
}();

// Cannot be mistaken for a colour, since a parsed colour has 24 bits and is never negative.
constexpr int32_t kNoColor = -1;

// Red is in the low byte, so rgb(0x12, 0x34, 0x56) is 0x563412. Components are not masked: a value
// above 255 would run into the next one.
constexpr int32_t rgb(int32_t red, int32_t green, int32_t blue) {
  return red | green << 8 | blue << 16;
}

struct ParseColorCase {
  std::string_view text;
  int32_t color;
  // The text parseColor() must leave in its second argument; it is empty unless an rgba() form was
  // accepted.
  std::string_view alpha;
};

// The short hex form doubles each digit, so #abc reads as aabbcc. A minus sign is read as part of
// the number: #-00001 is -1, cut to 24 bits as 0xFFFFFF, which is white and not the "no colour"
// value. In the functions empty components are skipped, a missing closing bracket is accepted and
// text after the first one is ignored. A component counts as a percentage only if it ends in "%":
// "1%2%" is 1%, or 2.55 rounded to 3, but "50%x" is the plain number 50.
TEST(ColorTest, ParsesKeywordsHexAndFunctions) {
  const ParseColorCase kCases[] = {
      // Keywords ignore case and trailing white space, not leading.
      {"red", rgb(0xFF, 0, 0), ""},
      {"RED", rgb(0xFF, 0, 0), ""},
      {"Red", rgb(0xFF, 0, 0), ""},
      {"red   ", rgb(0xFF, 0, 0), ""},
      {"red\t\r\n", rgb(0xFF, 0, 0), ""},
      {" red", kNoColor, ""},
      {"lightgrey", rgb(0xD3, 0xD3, 0xD3), ""},
      {"LightGray", rgb(0xD3, 0xD3, 0xD3), ""},
      {"mediumpurple", rgb(0x93, 0x70, 0xDB), ""},
      {"rebeccapurple", kNoColor, ""},
      {"transparent", kNoColor, ""},
      {"redd", kNoColor, ""},
      {"", kNoColor, ""},
      {"   ", kNoColor, ""},
      // Hex forms of 7 and 4 characters only.
      {"#FF0000", rgb(0xFF, 0, 0), ""},
      {"#f00", rgb(0xFF, 0, 0), ""},
      {"#abc", rgb(0xAA, 0xBB, 0xCC), ""},
      {"#123456  ", rgb(0x12, 0x34, 0x56), ""},
      {"#ff000", kNoColor, ""},
      {"#ff00000", kNoColor, ""},
      {"#", kNoColor, ""},
      {"#ab", kNoColor, ""},
      // The digits are read as a base-16 integer up to the first non-digit.
      {"#zzzzzz", 0, ""},
      {"#12345g", rgb(0x01, 0x23, 0x45), ""},
      {"#+12345", rgb(0x01, 0x23, 0x45), ""},
      {"# 12345", rgb(0x01, 0x23, 0x45), ""},
      {"#0x1234", rgb(0x00, 0x12, 0x34), ""},
      {"#0xzzzz", 0, ""},
      {"#-00001", rgb(0xFF, 0xFF, 0xFF), ""},
      {"#-12", 0, ""},
      // rgb( and rgba( with their component counts.
      {"rgb(255,0,0)", rgb(255, 0, 0), ""},
      {"rgb(255, 0, 0)", rgb(255, 0, 0), ""},
      {"rgb( 255 , 0 , 0 )", rgb(255, 0, 0), ""},
      {"rgb(,,1,,2,,3,,)", rgb(1, 2, 3), ""},
      {"RGB(1,2,3)", rgb(1, 2, 3), ""},
      {"rgb(1,2,3", rgb(1, 2, 3), ""},
      {"rgb(1,2,3)tail", rgb(1, 2, 3), ""},
      {"rgb(1,2,3))", rgb(1, 2, 3), ""},
      {"rgb(1,2)", kNoColor, ""},
      {"rgb(1,2,3,4)", kNoColor, ""},
      {"rgb()", kNoColor, ""},
      {"rgb(", kNoColor, ""},
      {"rgb 1,2,3", kNoColor, ""},
      {"rgbx(1,2,3)", kNoColor, ""},
      {"rgba(1,2,3)", kNoColor, ""},
      {"rgba(1,2,3,4,5)", kNoColor, ""},
      {"rgba(1,2,3,0.5)", rgb(1, 2, 3), "0.5"},
      {"rgba( 1 , 2 , 3 , 50% )", rgb(1, 2, 3), "50%"},
      {"RGBA(1,2,3,0.5E0)", rgb(1, 2, 3), "0.5e0"},
      // Components clamp and never invalidate the colour.
      {"rgb(300,0,0)", rgb(255, 0, 0), ""},
      {"rgb(-5,0,0)", rgb(0, 0, 0), ""},
      {"rgb(50.9,1x,+7)", rgb(50, 1, 7), ""},
      {"rgb(a,b,c)", rgb(0, 0, 0), ""},
      {"rgb(\t1,2\t,3)", rgb(1, 2, 3), ""},
      {"rgb(99999999999,-99999999999,0)", rgb(255, 0, 0), ""},
      // Percentages clamp to 0-100, are multiplied by the double nearest
      // 2.55 and rounded half away from zero. That double lies just below
      // 2.55, so the products of 50% and 90%, 127.5 and 229.5 when exact,
      // fall just short of the half and round down; 10% and 30% give
      // exactly 25.5 and 76.5 and round up.
      {"rgb(50%,100%,0%)", rgb(127, 255, 0), ""},
      {"rgb(90%,1%,2%)", rgb(229, 3, 5), ""},
      {"rgb(10%,30%,70%)", rgb(26, 77, 179), ""},
      {"rgb(150%,-10%,99999999999%)", rgb(255, 0, 255), ""},
      {"rgb(1%2%,0,0)", rgb(3, 0, 0), ""},
      {"rgb(50%x,0,0)", rgb(50, 0, 0), ""},
  };
  for (const ParseColorCase& row : kCases) {
    SCOPED_TRACE(testing::Message() << "text '" << row.text << "'");
    // Starts with a wrong text so that the rows expecting an empty alpha show that parseColor()
    // clears it, also when it refuses the colour.
    std::string alpha = "stale";
    EXPECT_EQ(row.color, parseColor(row.text, alpha));
    EXPECT_EQ(row.alpha, alpha);
  }
}

// The text has what parsing has to look past, capitals, inner blanks and trailing blanks, so
// working on the caller's string in place would show.
TEST(ColorTest, LeavesTheCallersTextUnchanged) {
  std::string text = "RGBA(1, 2, 3, 0.5)  ";
  std::string alpha;
  EXPECT_EQ(rgb(1, 2, 3), parseColor(text, alpha));
  EXPECT_EQ("RGBA(1, 2, 3, 0.5)  ", text);
}

// The extended colour keywords of CSS with their published sRGB values,
// written as 0xRRGGBB the way the colour standard lists them.
struct NamedColor {
  std::string_view name;
  // Red is in the high byte here, the reverse of what rgb() builds, so the number must go through
  // fromPublished() before it is compared with a parsed colour.
  uint32_t publishedRgb;
};

// The names are in lower case because findColorKeyword() is asked for them as they stand. Some
// colours appear under two names, such as aqua and cyan or the gray and grey spellings, and each
// name needs its own row. The order of the rows does not matter to the tests.
constexpr NamedColor kPublishedNamedColors[] = {
    {"aliceblue", 0xF0F8FF},
    {"antiquewhite", 0xFAEBD7},
    {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF},
    {"beige", 0xF5F5DC},
    {"bisque", 0xFFE4C4},
    {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD},
    {"blue", 0x0000FF},
    {"blueviolet", 0x8A2BE2},
    {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887},
    {"cadetblue", 0x5F9EA0},
    {"chartreuse", 0x7FFF00},
    {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50},
    {"cornflowerblue", 0x6495ED},
    {"cornsilk", 0xFFF8DC},
    {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF},
    {"darkblue", 0x00008B},
    {"darkcyan", 0x008B8B},
    {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xA9A9A9},
    {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B},
    {"darkolivegreen", 0x556B2F},
    {"darkorange", 0xFF8C00},
    {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000},
    {"darksalmon", 0xE9967A},
    {"darkseagreen", 0x8FBC8F},
    {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F},
    {"darkslategrey", 0x2F4F4F},
    {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493},
    {"deepskyblue", 0x00BFFF},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1E90FF},
    {"firebrick", 0xB22222},
    {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF},
    {"gainsboro", 0xDCDCDC},
    {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520},
    {"gray", 0x808080},
    {"grey", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xADFF2F},
    {"honeydew", 0xF0FFF0},
    {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0},
    {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5},
    {"lawngreen", 0x7CFC00},
    {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080},
    {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90},
    {"lightgrey", 0xD3D3D3},
    {"lightpink", 0xFFB6C1},
    {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0},
    {"lime", 0x00FF00},
    {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3},
    {"mediumpurple", 0x9370DB},
    {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE},
    {"mediumspringgreen", 0x00FA9A},
    {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xF5FFFA},
    {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5},
    {"navajowhite", 0xFFDEAD},
    {"navy", 0x000080},
    {"oldlace", 0xFDF5E6},
    {"olive", 0x808000},
    {"olivedrab", 0x6B8E23},
    {"orange", 0xFFA500},
    {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6},
    {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98},
    {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xDB7093},
    {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9},
    {"peru", 0xCD853F},
    {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6},
    {"purple", 0x800080},
    {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F},
    {"royalblue", 0x4169E1},
    {"saddlebrown", 0x8B4513},
    {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460},
    {"seagreen", 0x2E8B57},
    {"seashell", 0xFFF5EE},
    {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0},
    {"skyblue", 0x87CEEB},
    {"slateblue", 0x6A5ACD},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xFFFAFA},
    {"springgreen", 0x00FF7F},
    {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C},
    {"teal", 0x008080},
    {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00},
    {"yellowgreen", 0x9ACD32},
};

// The colour value of a published 0xRRGGBB.
int32_t fromPublished(uint32_t publishedRgb) {
  // Takes the three bytes apart from the top and puts them together the other way round: 0x9370DB
  // gives red 0x93, green 0x70 and blue 0xDB, which is the colour value 0xDB7093.
  return rgb(publishedRgb >> 16 & 0xFF, publishedRgb >> 8 & 0xFF,
             publishedRgb & 0xFF);
}

// Windows numbers its system colours as follows (the COLOR_ constants of
// its headers); the keywords below name them by these numbers.
enum SystemColorIndex {
  // These numbers are passed to platform::systemColor(), so they must stay equal to those of
  // Windows; the order of the lines alone means nothing.
  kColorScrollbar = 0,
  kColorBackground = 1,
  kColorActiveCaption = 2,
  kColorInactiveCaption = 3,
  kColorMenu = 4,
  kColorWindow = 5,
  kColorWindowFrame = 6,
  kColorMenuText = 7,
  kColorWindowText = 8,
  kColorCaptionText = 9,
  kColorActiveBorder = 10,
  kColorInactiveBorder = 11,
  kColorAppWorkspace = 12,
  kColorHighlight = 13,
  kColorHighlightText = 14,
  kColorBtnFace = 15,
  kColorBtnShadow = 16,
  kColorGrayText = 17,
  kColorBtnText = 18,
  // No keyword below uses this one, and the lookup test expects "inactivecaptiontext" to be
  // missing from the table.
  kColorInactiveCaptionText = 19,
  kColorBtnHighlight = 20,
  kColor3dDkShadow = 21,
  kColor3dLight = 22,
  kColorInfoText = 23,
  kColorInfoBk = 24,
};

struct SystemColorKey {
  std::string_view name;
  // Two keywords may share an index: buttonface and threedface both read 15, buttonhighlight and
  // threedhighlight both read 20.
  SystemColorIndex colorIndex;
};

// The system colour keywords of CSS that the table knows, each with the
// Windows system colour it stands for.
constexpr SystemColorKey kSystemColorKeys[] = {
    {"activeborder", kColorActiveBorder},
    {"activecaption", kColorActiveCaption},
    {"appworkspace", kColorAppWorkspace},
    {"background", kColorBackground},
    {"buttonface", kColorBtnFace},
    {"buttonhighlight", kColorBtnHighlight},
    {"buttontext", kColorBtnText},
    {"captiontext", kColorCaptionText},
    {"greytext", kColorGrayText},
    {"highlight", kColorHighlight},
    {"highlighttext", kColorHighlightText},
    {"inactiveborder", kColorInactiveBorder},
    {"inactivecaption", kColorInactiveCaption},
    {"infobackground", kColorInfoBk},
    {"infotext", kColorInfoText},
    {"menu", kColorMenu},
    {"menutext", kColorMenuText},
    {"scrollbar", kColorScrollbar},
    {"threeddarkshadow", kColor3dDkShadow},
    {"threedface", kColorBtnFace},
    {"threedhighlight", kColorBtnHighlight},
    {"threedlightshadow", kColor3dLight},
    {"threedshadow", kColorBtnShadow},
    {"window", kColorWindow},
    {"windowframe", kColorWindowFrame},
    {"windowtext", kColorWindowText},
};

// Each keyword is tested twice: the exact lookup has to give the text "#rrggbb" in lower case, and
// parseColor() has to find the same colour from the name in capitals.
TEST(ColorTest, NamedKeywordsHaveTheirPublishedValues) {
  std::set<std::string_view> names;
  for (const NamedColor& color : kPublishedNamedColors) {
    SCOPED_TRACE(testing::Message() << "keyword '" << color.name << "'");
    names.insert(color.name);
    // Seven characters and the closing zero; "%06x" keeps the leading zeros, so navy is #000080.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", color.publishedRgb);
    EXPECT_EQ(text, findColorKeyword(color.name));
    std::string upper(color.name);
    // Works only for the letters a to z, which is what the names consist of. A digit or hyphen in
    // a new name would be turned into another character.
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    std::string alpha;
    EXPECT_EQ(fromPublished(color.publishedRgb), parseColor(upper, alpha));
  }
  // The set counts different names, so a row lost from the table or entered twice is noticed.
  EXPECT_EQ(147u, names.size());
}

TEST(ColorTest, SystemKeywordsTakeTheirSystemColour) {
  // The table keeps the system colours it has read, so they must not change between this call and
  // the comparisons below.
  buildColorTable();
  std::set<std::string_view> names;
  for (const SystemColorKey& key : kSystemColorKeys) {
    SCOPED_TRACE(testing::Message() << "keyword '" << key.name << "'");
    names.insert(key.name);
    // The mask leaves the three colour bytes, with red lowest. They are therefore printed from the
    // low end up: 0xC8D0D4 gives "#d4d0c8".
    const uint32_t system = platform::systemColor(key.colorIndex) & 0xFFFFFF;
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", system & 0xFF,
                  system >> 8 & 0xFF, system >> 16 & 0xFF);
    EXPECT_EQ(text, findColorKeyword(key.name));
    std::string alpha;
    // The keyword and the direct system call have to agree on the number as well as on the text.
    // The cast is needed because parseColor() returns a signed value.
    EXPECT_EQ(static_cast<int32_t>(system), parseColor(key.name, alpha));
  }
  // There are 26 keywords but only 24 different indices, because of the two shared ones.
  EXPECT_EQ(26u, names.size());
}

// The lookup itself neither folds case nor trims: "Red" and "red " miss here, though parseColor()
// accepts both. A shortened or lengthened keyword misses too. Of the two spellings only "greytext"
// is in the table, and "\xff" tries a byte outside ASCII.
TEST(ColorTest, LookupIsExactAndMissesReturnEmpty) {
  const std::string_view kMisses[] = {
      "",
      "Red",
      "red ",
      "re",
      "redd",
      "rebeccapurple",
      "transparent",
      "buttonshadow",
      "inactivecaptiontext",
      "graytext",
      "zzzz",
      "\xff",
  };
  for (std::string_view key : kMisses) {
    SCOPED_TRACE(testing::Message() << "key '" << key << "'");
    EXPECT_TRUE(findColorKeyword(key).empty());
  }
}

// The low byte is printed first: 0xFF8000 has red 00, green 80 and blue FF. The top byte is
// ignored, so 0xFFEFCDAB gives "#abcdef".
TEST(ColorTest, ColorTextIsLowerCaseHexRedFirst) {
  EXPECT_EQ("#0080ff", colorText(0xFF8000));
  EXPECT_EQ("#000000", colorText(0));
  EXPECT_EQ("#abcdef", colorText(0xFFEFCDAB));
  // The first and last index of the enum and one between them. The expected text comes from the
  // system colour itself, so the test holds whatever colours are set.
  for (int colorIndex : {0, 5, 24}) {
    SCOPED_TRACE(colorIndex);
    EXPECT_EQ(colorText(platform::systemColor(colorIndex)),
              systemColorText(colorIndex));
  }
}

// Gives the digits without a "#", unlike colorText(). The last two rows show that bits above the
// low 24 are left out: 0xFF000001 is just red 01.
TEST(ColorTest, FormatColorHexIsUpperCaseRedFirst) {
  const std::pair<uint32_t, std::string_view> kCases[] = {
      {rgb(0xAB, 0xCD, 0xEF), "ABCDEF"},
      {0, "000000"},
      {rgb(0x0A, 0x0B, 0x0C), "0A0B0C"},
      {0xFF000001, "010000"},
      {0x40000000, "000000"},
  };
  for (const auto& [color, hex] : kCases) {
    SCOPED_TRACE(testing::Message() << "colour 0x" << std::hex << color);
    EXPECT_EQ(hex, formatColorHex(color));
  }
}

// 0xDB7093 and 0x123456 are not the same read backwards, so exchanging red and blue in only one
// direction would fail; black and white would not show it.
TEST(ColorTest, FormattedColoursParseBack) {
  for (uint32_t color : {0x000000u, 0xDB7093u, 0x123456u, 0xFFFFFFu}) {
    SCOPED_TRACE(color);
    std::string alpha;
    EXPECT_EQ(static_cast<int32_t>(color),
              parseColor("#" + formatColorHex(color), alpha));
    EXPECT_EQ(static_cast<int32_t>(color), parseColor(colorText(color), alpha));
  }
}

// Blanks go from the opening bracket of "rgb(" or "rgba(" to the next closing one, or to the end
// of the text if there is none. The search is for those exact letters anywhere: "xrgb(" is caught,
// but "RGB(" and "rgb (" are not, and the bracket of "x(3, 4)" keeps its blank. Only the space
// character is removed; a tab stays.
TEST(ColorTest, CompactColorFunctionsRemovesBlanksInsideOnly) {
  const std::pair<std::string_view, std::string_view> kCases[] = {
      {"1px solid rgb(1, 2, 3)", "1px solid rgb(1,2,3)"},
      {"rgba( 1 , 2 , 3 , 0.5 ) x  y", "rgba(1,2,3,0.5) x  y"},
      {"rgb(1, 2) rgb(3, 4)", "rgb(1,2) rgb(3,4)"},
      {"xrgb(1, 2) y", "xrgb(1,2) y"},
      {"rgba(1, 2)x(3, 4)", "rgba(1,2)x(3, 4)"},
      {"a rgb(1, 2", "a rgb(1,2"},
      {"rgb(1,\t2)", "rgb(1,\t2)"},
      {"rgb( ", "rgb("},
      {"rgb(", "rgb("},
      {"rgb", "rgb"},
      {"RGB(1, 2)", "RGB(1, 2)"},
      {"rgb (1, 2)", "rgb (1, 2)"},
      {"", ""},
  };
  for (const auto& [input, compacted] : kCases) {
    SCOPED_TRACE(testing::Message() << "text '" << input << "'");
    // The function changes its argument in place, so each row works on a copy.
    std::string text(input);
    compactColorFunctions(text);
    EXPECT_EQ(compacted, text);
  }
}

}  // namespace
