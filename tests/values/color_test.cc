// Colour texts to colour values and back, and the colour keyword table.
#include "values/color.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace {

constexpr int32_t kNoColor = -1;

constexpr int32_t rgb(int32_t red, int32_t green, int32_t blue) {
  return red | green << 8 | blue << 16;
}

bool isLowerHexColorText(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return false;
  for (char c : text.substr(1)) {
    bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    if (!digit) return false;
  }
  return true;
}

struct ParseColorCase {
  std::string_view text;
  int32_t color;
  std::string_view alpha;
};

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
      // Percentages clamp to 0-100 and scale by 2.55, rounding half up.
      {"rgb(50%,100%,0%)", rgb(127, 255, 0), ""},
      {"rgb(90%,1%,2%)", rgb(229, 3, 5), ""},
      {"rgb(150%,-10%,99999999999%)", rgb(255, 0, 255), ""},
      {"rgb(1%2%,0,0)", rgb(3, 0, 0), ""},
      {"rgb(50%x,0,0)", rgb(50, 0, 0), ""},
  };
  for (const ParseColorCase& row : kCases) {
    SCOPED_TRACE(testing::Message() << "text '" << row.text << "'");
    std::string alpha = "stale";
    EXPECT_EQ(row.color, parseColor(row.text, alpha));
    EXPECT_EQ(row.alpha, alpha);
  }
}

TEST(ColorTest, LeavesTheCallersTextUnchanged) {
  std::string text = "RGBA(1, 2, 3, 0.5)  ";
  std::string alpha;
  EXPECT_EQ(rgb(1, 2, 3), parseColor(text, alpha));
  EXPECT_EQ("RGBA(1, 2, 3, 0.5)  ", text);
}

// Every key of the table, named colours first, then the system colours.
constexpr std::string_view kNamedColorKeys[] = {
    "aliceblue",
    "antiquewhite",
    "aqua",
    "aquamarine",
    "azure",
    "beige",
    "bisque",
    "black",
    "blanchedalmond",
    "blue",
    "blueviolet",
    "brown",
    "burlywood",
    "cadetblue",
    "chartreuse",
    "chocolate",
    "coral",
    "cornflowerblue",
    "cornsilk",
    "crimson",
    "cyan",
    "darkblue",
    "darkcyan",
    "darkgoldenrod",
    "darkgray",
    "darkgreen",
    "darkgrey",
    "darkkhaki",
    "darkmagenta",
    "darkolivegreen",
    "darkorange",
    "darkorchid",
    "darkred",
    "darksalmon",
    "darkseagreen",
    "darkslateblue",
    "darkslategray",
    "darkslategrey",
    "darkturquoise",
    "darkviolet",
    "deeppink",
    "deepskyblue",
    "dimgray",
    "dimgrey",
    "dodgerblue",
    "firebrick",
    "floralwhite",
    "forestgreen",
    "fuchsia",
    "gainsboro",
    "ghostwhite",
    "gold",
    "goldenrod",
    "gray",
    "green",
    "greenyellow",
    "grey",
    "honeydew",
    "hotpink",
    "indianred",
    "indigo",
    "ivory",
    "khaki",
    "lavender",
    "lavenderblush",
    "lawngreen",
    "lemonchiffon",
    "lightblue",
    "lightcoral",
    "lightcyan",
    "lightgoldenrodyellow",
    "lightgray",
    "lightgreen",
    "lightgrey",
    "lightpink",
    "lightsalmon",
    "lightseagreen",
    "lightskyblue",
    "lightslategray",
    "lightslategrey",
    "lightsteelblue",
    "lightyellow",
    "lime",
    "limegreen",
    "linen",
    "magenta",
    "maroon",
    "mediumaquamarine",
    "mediumblue",
    "mediumorchid",
    "mediumpurple",
    "mediumseagreen",
    "mediumslateblue",
    "mediumspringgreen",
    "mediumturquoise",
    "mediumvioletred",
    "midnightblue",
    "mintcream",
    "mistyrose",
    "moccasin",
    "navajowhite",
    "navy",
    "oldlace",
    "olive",
    "olivedrab",
    "orange",
    "orangered",
    "orchid",
    "palegoldenrod",
    "palegreen",
    "paleturquoise",
    "palevioletred",
    "papayawhip",
    "peachpuff",
    "peru",
    "pink",
    "plum",
    "powderblue",
    "purple",
    "red",
    "rosybrown",
    "royalblue",
    "saddlebrown",
    "salmon",
    "sandybrown",
    "seagreen",
    "seashell",
    "sienna",
    "silver",
    "skyblue",
    "slateblue",
    "slategray",
    "slategrey",
    "snow",
    "springgreen",
    "steelblue",
    "tan",
    "teal",
    "thistle",
    "tomato",
    "turquoise",
    "violet",
    "wheat",
    "white",
    "whitesmoke",
    "yellow",
    "yellowgreen",
};

struct SystemColorKey {
  std::string_view name;
  int colorIndex;
};

constexpr SystemColorKey kSystemColorKeys[] = {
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

TEST(ColorTest, TableHoldsTheNamedAndSystemKeywords) {
  std::set<std::string_view> keys(std::begin(kNamedColorKeys),
                                  std::end(kNamedColorKeys));
  for (const SystemColorKey& key : kSystemColorKeys) keys.insert(key.name);
  ASSERT_EQ(147u + 26u, keys.size());
  for (std::string_view key : keys) {
    SCOPED_TRACE(testing::Message() << "key '" << key << "'");
    EXPECT_TRUE(isLowerHexColorText(findColorKeyword(key)))
        << findColorKeyword(key);
  }
}

TEST(ColorTest, NamedKeywordsHaveTheirPublishedValues) {
  const std::pair<std::string_view, std::string_view> kCases[] = {
      {"aliceblue", "#f0f8ff"},     {"yellowgreen", "#9acd32"},
      {"mediumpurple", "#9370db"},  {"lightgoldenrodyellow", "#fafad2"},
      {"green", "#008000"},         {"lime", "#00ff00"},
      {"gray", "#808080"},          {"grey", "#808080"},
      {"darkslategray", "#2f4f4f"}, {"darkslategrey", "#2f4f4f"},
      {"aqua", "#00ffff"},          {"cyan", "#00ffff"},
      {"fuchsia", "#ff00ff"},       {"magenta", "#ff00ff"},
      {"maroon", "#800000"},        {"purple", "#800080"},
  };
  for (const auto& [key, text] : kCases) {
    SCOPED_TRACE(testing::Message() << "key '" << key << "'");
    EXPECT_EQ(text, findColorKeyword(key));
  }
}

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

TEST(ColorTest, SystemKeywordsTakeTheirSystemColour) {
  buildColorTable();
  for (const SystemColorKey& key : kSystemColorKeys) {
    SCOPED_TRACE(testing::Message() << "key '" << key.name << "'");
    EXPECT_EQ(systemColorText(key.colorIndex), findColorKeyword(key.name));
    std::string alpha;
    EXPECT_EQ(
        static_cast<int32_t>(platform::systemColor(key.colorIndex) & 0xFFFFFF),
        parseColor(key.name, alpha));
  }
}

TEST(ColorTest, ColorTextIsLowerCaseHexRedFirst) {
  EXPECT_EQ("#0080ff", colorText(0xFF8000));
  EXPECT_EQ("#000000", colorText(0));
  EXPECT_EQ("#abcdef", colorText(0xFFEFCDAB));
  for (int colorIndex : {0, 5, 24}) {
    SCOPED_TRACE(colorIndex);
    EXPECT_EQ(colorText(platform::systemColor(colorIndex)),
              systemColorText(colorIndex));
  }
}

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

TEST(ColorTest, FormattedColoursParseBack) {
  for (uint32_t color : {0x000000u, 0xDB7093u, 0x123456u, 0xFFFFFFu}) {
    SCOPED_TRACE(color);
    std::string alpha;
    EXPECT_EQ(static_cast<int32_t>(color),
              parseColor("#" + formatColorHex(color), alpha));
    EXPECT_EQ(static_cast<int32_t>(color), parseColor(colorText(color), alpha));
  }
}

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
    std::string text(input);
    compactColorFunctions(text);
    EXPECT_EQ(compacted, text);
  }
}

}  // namespace
