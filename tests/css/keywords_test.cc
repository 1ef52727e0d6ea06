// Keyword lookups: every keyword of the CSS vocabulary found by its name in
// its own id and letter cases, near misses of every keyword, the length
// windows, and names of ids.
#include "keywords/keywords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/closed_page_text.h"

namespace {

// The 103 property keywords; a name's position is its id.
constexpr std::string_view kPropertyNames[] = {
    "background",
    "background-attachment",
    "background-color",
    "background-image",
    "background-position",
    "background-repeat",
    "border",
    "border-bottom",
    "border-bottom-color",
    "border-bottom-style",
    "border-bottom-width",
    "border-collapse",
    "border-color",
    "border-left",
    "border-left-color",
    "border-left-style",
    "border-left-width",
    "border-right",
    "border-right-color",
    "border-right-style",
    "border-right-width",
    "border-spacing",
    "border-style",
    "border-top",
    "border-top-color",
    "border-top-style",
    "border-top-width",
    "border-width",
    "bottom",
    "caption-side",
    "clear",
    "clip",
    "color",
    "content",
    "counter-increment",
    "counter-reset",
    "cursor",
    "direction",
    "display",
    "empty-cells",
    "float",
    "font",
    "font-family",
    "font-size",
    "font-size-adjust",
    "font-stretch",
    "font-style",
    "font-variant",
    "font-weight",
    "height",
    "left",
    "letter-spacing",
    "line-height",
    "list-style",
    "list-style-image",
    "list-style-position",
    "list-style-type",
    "margin",
    "margin-bottom",
    "margin-left",
    "margin-right",
    "margin-top",
    "marker-offset",
    "max-height",
    "max-width",
    "min-height",
    "min-width",
    "opacity",
    "orphans",
    "outline",
    "outline-color",
    "outline-style",
    "outline-width",
    "overflow",
    "padding",
    "padding-bottom",
    "padding-left",
    "padding-right",
    "padding-top",
    "page",
    "page-break-after",
    "page-break-before",
    "page-break-inside",
    "position",
    "quotes",
    "right",
    "size",
    "table-layout",
    "text-align",
    "text-decoration",
    "text-decoration-color",
    "text-indent",
    "text-shadow",
    "text-transform",
    "top",
    "unicode-bidi",
    "vertical-align",
    "visibility",
    "white-space",
    "widows",
    "width",
    "word-spacing",
    "z-index",
};

// The 173 value keywords, grouped by the properties that use them; a name's
// position plus one is its id.
constexpr std::string_view kValueNames[] = {
    "inherit",
    "none",
    "hidden",
    "dotted",
    "dashed",
    "solid",
    "double",
    "groove",
    "ridge",
    "inset",
    "outset",
    "xx-small",
    "x-small",
    "small",
    "medium",
    "large",
    "x-large",
    "xx-large",
    "smaller",
    "larger",
    "italic",
    "oblique",
    "small-caps",
    "normal",
    "bold",
    "bolder",
    "lighter",
    "light",
    "100",
    "200",
    "300",
    "400",
    "500",
    "600",
    "700",
    "800",
    "900",
    "transparent",
    "repeat",
    "repeat-x",
    "repeat-y",
    "no-repeat",
    "baseline",
    "sub",
    "super",
    "top",
    "text-top",
    "middle",
    "bottom",
    "text-bottom",
    "left",
    "right",
    "center",
    "justify",
    "-konq-center",
    "outside",
    "inside",
    "disc",
    "circle",
    "square",
    "decimal",
    "decimal-leading-zero",
    "lower-roman",
    "upper-roman",
    "lower-greek",
    "lower-alpha",
    "lower-latin",
    "upper-alpha",
    "upper-latin",
    "hebrew",
    "armenian",
    "georgian",
    "cjk-ideographic",
    "hiragana",
    "katakana",
    "hiragana-iroha",
    "katakana-iroha",
    "inline",
    "block",
    "list-item",
    "run-in",
    "compact",
    "marker",
    "table",
    "inline-table",
    "table-row-group",
    "table-header-group",
    "table-footer-group",
    "table-row",
    "table-column-group",
    "table-column",
    "table-cell",
    "table-caption",
    "auto",
    "crosshair",
    "default",
    "pointer",
    "move",
    "e-resize",
    "ne-resize",
    "nw-resize",
    "n-resize",
    "se-resize",
    "sw-resize",
    "s-resize",
    "w-resize",
    "text",
    "wait",
    "help",
    "ltr",
    "rtl",
    "capitalize",
    "uppercase",
    "lowercase",
    "visible",
    "collapse",
    "above",
    "absolute",
    "always",
    "avoid",
    "below",
    "bidi-override",
    "blink",
    "both",
    "caption",
    "close-quote",
    "condensed",
    "crop",
    "cross",
    "embed",
    "expanded",
    "extra-condensed",
    "extra-expanded",
    "fixed",
    "hand",
    "hide",
    "higher",
    "icon",
    "invert",
    "landscape",
    "level",
    "line-through",
    "loud",
    "lower",
    "menu",
    "message-box",
    "mix",
    "narrower",
    "no-close-quote",
    "no-open-quote",
    "nowrap",
    "open-quote",
    "overline",
    "portrait",
    "pre",
    "relative",
    "scroll",
    "semi-condensed",
    "semi-expanded",
    "separate",
    "show",
    "small-caption",
    "static",
    "static-position",
    "status-bar",
    "thick",
    "thin",
    "ultra-condensed",
    "ultra-expanded",
    "underline",
    "wider",
    "-konq-normal",
    "-konq-around-floats",
};

// Only a-z change; digits, hyphens and bytes above 0x7F pass through, whatever the locale. A name
// such as "100" therefore comes back equal to itself, which the value test relies on to tell names
// that have letters from those that have none.
std::string upperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The text with every other letter in upper case, starting with the first.
std::string mixedCase(std::string_view text) {
  // The step counts bytes, not letters, so a hyphen or digit at an even place uses up its turn:
  // "z-index" gives "Z-InDeX", and "-konq-center" gives "-kOnQ-CeNtEr".
  std::string mixed(text);
  for (size_t i = 0; i < mixed.size(); i += 2) {
    if (mixed[i] >= 'a' && mixed[i] <= 'z') {
      mixed[i] = static_cast<char>(mixed[i] - 'a' + 'A');
    }
  }
  return mixed;
}

// Takes the array by reference so that its length is deduced; a decayed pointer would not match.
// Equal names collapse into one element, so a set smaller than its array shows a duplicate. The
// views still point at the array's own text, which must outlive the set.
template <size_t kCount>
std::set<std::string_view> setOf(const std::string_view (&names)[kCount]) {
  return std::set<std::string_view>(std::begin(names), std::end(names));
}

// Texts one edit away from name: a byte added at either end, the first or
// last byte dropped, the last byte doubled.
std::vector<std::string> editsOf(std::string_view name) {
  const std::string text(name);
  // For "bold" these are "bolds", "bold-", "-bold", "old", "bol" and "boldd". The name must not be
  // empty: substr(1) would throw and back() would have no byte to return. Edits of a lower-case
  // name stay lower case, which the folding test needs.
  return {
      text + "s",
      text + "-",
      "-" + text,
      text.substr(1),
      text.substr(0, text.size() - 1),
      text + text.back(),
  };
}

TEST(KeywordsTest, EveryPropertyIsFoundByItsNameInAnyLetterCase) {
  // The loop below turns positions into ids, so the list must have as many rows as the table. Both
  // checks are ASSERTs because with a row too many or too few the ids after it would be off, and
  // every later mismatch would be noise.
  ASSERT_EQ(std::size(kPropertyNames), size_t{kPropertyCount});
  // A name listed twice would stand for two ids, while a lookup by name can return just one of
  // them.
  ASSERT_EQ(setOf(kPropertyNames).size(), std::size(kPropertyNames));
  for (size_t index = 0; index < std::size(kPropertyNames); ++index) {
    const std::string_view name = kPropertyNames[index];
    const auto id = static_cast<PropertyId>(index);
    SCOPED_TRACE(name);
    // The entry is dereferenced below, so a miss has to end the test here instead of being
    // recorded and passed over.
    const PropertyEntry* entry = findProperty(name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, name);
    EXPECT_EQ(entry->id, id);
    // From here the name goes to its id in three letter cases, and the id goes back to the name,
    // so both directions must agree with the position in the list.
    EXPECT_EQ(propertyIdOf(name), id);
    EXPECT_EQ(propertyIdOf(upperCased(name)), id);
    EXPECT_EQ(propertyIdOf(mixedCase(name)), id);
    // The exact find does not fold case.
    EXPECT_EQ(findProperty(upperCased(name)), nullptr);
    EXPECT_EQ(propertyNameOf(id), name);
  }
}

TEST(KeywordsTest, EveryValueIsFoundByItsNameInLowerCaseOnly) {
  ASSERT_EQ(std::size(kValueNames), size_t{kValueCount});
  ASSERT_EQ(setOf(kValueNames).size(), std::size(kValueNames));
  for (size_t index = 0; index < std::size(kValueNames); ++index) {
    const std::string_view name = kValueNames[index];
    // Value ids start at 1, one above the position: "inherit" at 0 has id 1, "bold" at 24 has id
    // 25, and the last name, at 172, has id 173. Property ids have no such shift.
    const auto id = static_cast<ValueId>(index + 1);
    SCOPED_TRACE(name);
    const ValueEntry* entry = findValue(name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, name);
    EXPECT_EQ(entry->id, id);
    EXPECT_EQ(valueIdOf(name), id);
    EXPECT_EQ(valueNameOf(id), name);
    // Weights such as 100 have no letters to change.
    const bool hasLetters = upperCased(name) != name;
    // For "bold" the changed spellings must miss, because this lookup does not fold case. For
    // "400" both helpers return the same three digits, so the lookup must still give 32.
    EXPECT_EQ(valueIdOf(upperCased(name)), hasLetters ? kNoValue : id);
    EXPECT_EQ(valueIdOf(mixedCase(name)), hasLetters ? kNoValue : id);
  }
}

// The look-ups load a text's words whole: texts of every length up to past
// the longest keyword, keywords among them, read no byte outside the text.
TEST(KeywordsTest, LookupsReadNoByteBesideTheText) {
  std::vector<std::string> texts;
  // The longest property name has 21 bytes and the longest value name 20, so sizes 0 to 30 cover
  // the empty text, the lengths keywords can have, and several lengths beyond them.
  for (size_t size = 0; size <= 30; ++size) {
    texts.push_back(std::string(size, 'a'));
  }
  for (const std::string_view name : kPropertyNames) texts.emplace_back(name);
  for (const std::string_view name : kValueNames) texts.emplace_back(name);
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // Both placements are needed: a load running past the end of the text and one starting before
    // its beginning would each touch the closed page on one side only.
    for (const auto side :
         {TextBesideClosedPage::After, TextBesideClosedPage::Before}) {
      const TextBesideClosedPage paged(text, side);
      // The same text in an ordinary string supplies the expected answer, so hits and misses are
      // handled alike and no ids are repeated here. Whether those ids are right is left to the
      // other tests.
      EXPECT_EQ(propertyIdOf(paged.view()), propertyIdOf(text));
      EXPECT_EQ(valueIdOf(paged.view()), valueIdOf(text));
      EXPECT_EQ(valueIdIgnoringCase(paged.view()), valueIdIgnoringCase(text));
    }
  }
}

TEST(KeywordsTest, EveryValueIsFoundInAnyLetterCaseByTheFoldingLookup) {
  for (size_t index = 0; index < std::size(kValueNames); ++index) {
    const std::string_view name = kValueNames[index];
    const auto id = static_cast<ValueId>(index + 1);
    SCOPED_TRACE(name);
    EXPECT_EQ(valueIdIgnoringCase(name), id);
    EXPECT_EQ(valueIdIgnoringCase(upperCased(name)), id);
    EXPECT_EQ(valueIdIgnoringCase(mixedCase(name)), id);
    for (const std::string& text : editsOf(name)) {
      SCOPED_TRACE(text);
      // The folding lookup of an upper-cased edit must agree with the exact lookup of the
      // lower-case one. "xx-small" without its first byte is "x-small", so "X-SMALL" must give 13,
      // while "BOLDS" must miss just as "bolds" does.
      EXPECT_EQ(valueIdIgnoringCase(upperCased(text)), valueIdOf(text));
    }
  }
  struct Case {
    std::string_view text;
    ValueId expected;
  };
  // 0xCF is 'O' with the top bit set, so a fold that lost that bit would take the text for "bold".
  // "DECIMAL-LEADING-ZEROS" has 21 bytes, one more than the longest value. The last view covers
  // only four bytes of "BOLDER" and must give 25, not the 26 of "bolder".
  const Case cases[] = {
      {"BOLD", 25},
      {"bOlD", 25},
      {"", kNoValue},
      {"BOLD ", kNoValue},
      {"DECIMAL-LEADING-ZEROS", kNoValue},
      // Only A-Z fold: a carriage return plus 0x20 would be a hyphen, and
      // bytes above 0x7F stay as they are.
      {"TABLE\rCELL", kNoValue},
      {"B\xCFLD", kNoValue},
      {std::string_view("BOLDER", 4), 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(valueIdIgnoringCase(c.text), c.expected);
  }
}

// A text one edit away from a keyword is found only when it is itself a
// keyword of the same table, and then with that keyword's id.
TEST(KeywordsTest, EditsOfEveryKeywordFindOnlyOtherKeywords) {
  // A plain scan of the list above gives the expected id without using the lookups under test.
  // Both returns must have the same type for the lambda's result to be deduced, hence the cast.
  const auto propertyIdIn = [](std::string_view text) {
    for (size_t index = 0; index < std::size(kPropertyNames); ++index) {
      if (kPropertyNames[index] == text) return static_cast<PropertyId>(index);
    }
    return kNoProperty;
  };
  const auto valueIdIn = [](std::string_view text) {
    for (size_t index = 0; index < std::size(kValueNames); ++index) {
      if (kValueNames[index] == text) return static_cast<ValueId>(index + 1);
    }
    return kNoValue;
  };
  for (std::string_view name : kPropertyNames) {
    for (const std::string& text : editsOf(name)) {
      SCOPED_TRACE(text);
      EXPECT_EQ(propertyIdOf(text), propertyIdIn(text));
    }
  }
  for (std::string_view name : kValueNames) {
    for (const std::string& text : editsOf(name)) {
      SCOPED_TRACE(text);
      EXPECT_EQ(valueIdOf(text), valueIdIn(text));
    }
  }
  // Some edits are keywords themselves, so the rows above also find.
  EXPECT_EQ(valueIdOf("x-small"), 13);
  // This is "larger" without its last byte, as "x-small" is "xx-small" without its first. At
  // position 15, its id is 16.
  EXPECT_EQ(valueIdOf("large"), 16);
  EXPECT_EQ(propertyIdOf("font"), 41);
}

// Changing any one byte of a keyword must not find the keyword's row; only a
// text that is itself some other keyword may be found.
TEST(KeywordsTest, EveryByteChangeOfAKeywordMissesItsRow) {
  // The names arrive as a reference to the array, which keeps the length that setOf deduces. The
  // lookup is passed in, so one loop serves both tables.
  const auto check = [](const auto& names, auto isFound) {
    const auto known = setOf(names);
    for (std::string_view name : names) {
      std::string text(name);
      for (size_t position = 0; position < text.size(); ++position) {
        const char original = text[position];
        // The counter is an int because an unsigned char would wrap to 0 before reaching 256. Byte
        // 0 is tried too; the string carries its size, so a NUL in the middle does not shorten the
        // text.
        for (int byte = 0; byte < 256; ++byte) {
          text[position] = static_cast<char>(byte);
          // Compared after the cast to char, since char may be signed and the int value of a high
          // byte would then differ from the stored one.
          if (text[position] == original) continue;
          // A hit is right exactly when the changed text is in the list: "100" with its first byte
          // set to '2' is "200" and must be found, while "400" changed to "4x0" must not.
          if (isFound(text) != (known.count(text) != 0)) {
            ADD_FAILURE() << "near miss of " << name << " at " << position
                          << " with byte " << byte;
            // Leaves the check for this table after its first failure, as a broken lookup could
            // otherwise report thousands. The other table is still checked.
            return;
          }
        }
        // Without this the next position would start from a text that already differs, and more
        // than one byte would be changed at once.
        text[position] = original;
      }
    }
  };
  // Uses the exact find, because propertyIdOf folds case: "Border" would be found there although
  // the list holds only "border".
  check(kPropertyNames,
        [](std::string_view text) { return findProperty(text) != nullptr; });
  check(kValueNames,
        [](std::string_view text) { return findValue(text) != nullptr; });
}

TEST(KeywordsTest, PropertyIdOfFoldsAsciiCaseOnly) {
  struct Case {
    std::string_view text;
    PropertyId expected;
  };
  // The explicit size of 6 keeps the NUL as part of the text, so it differs from the five bytes of
  // "color", id 32. 0xC1 is 'A' with the top bit set, which must not be read as that letter.
  const Case cases[] = {
      {"MARGIN-LEFT", 59},
      {"Margin-Left", 59},
      {"margin", 57},
      {"Z-INDEX", 102},
      {"margins", kNoProperty},
      {"margin-lef", kNoProperty},
      {"", kNoProperty},
      {" margin", kNoProperty},
      {"margin ", kNoProperty},
      {std::string_view("color\0", 6), kNoProperty},
      // Only A-Z are folded: a carriage return plus 0x20 would be a hyphen,
      // and bytes above 0x7F stay as they are.
      {"MARGIN\rLEFT", kNoProperty},
      {"M\xC1RGIN", kNoProperty},
      // A view ends at its size, not at a terminator.
      {std::string_view("colorful", 5), 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(propertyIdOf(c.text), c.expected);
  }
}

TEST(KeywordsTest, ValueIdOfComparesTextAsItStands) {
  struct Case {
    std::string_view text;
    ValueId expected;
  };
  // "400" is at position 31, hence 32. "decimal-leading-zero" is the longest value and
  // "-konq-around-floats" the last row, so both edges of the table are hit; one more 's' on the
  // longest must miss.
  const Case cases[] = {
      {"bold", 25},
      {"Bold", kNoValue},
      {"BOLD", kNoValue},
      {"400", 32},
      {"decimal-leading-zero", 62},
      {"-konq-around-floats", 173},
      {"ltr", 110},
      {"", kNoValue},
      {"bol", kNoValue},
      {"bold ", kNoValue},
      {"decimal-leading-zeros", kNoValue},
      {std::string_view("bold\0", 5), kNoValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(valueIdOf(c.text), c.expected);
  }
}

// Any text longer than the longest keyword of a table is rejected, even when
// it starts with a keyword.
TEST(KeywordsTest, TextsBeyondTheLengthWindowAreNeverKeywords) {
  for (std::string_view name : kPropertyNames) {
    std::string text(name);
    // 22 is one more than the longest property name, so "top" gets 19 bytes of padding and
    // "text-decoration-color" just one. If a longer property is added, this size must grow, or
    // resize would leave that name whole or cut it short.
    text.resize(22, 'x');
    SCOPED_TRACE(text);
    EXPECT_EQ(findProperty(text), nullptr);
    EXPECT_EQ(propertyIdOf(text), kNoProperty);
    // 322 bytes in total, a length that does not fit in one byte.
    EXPECT_EQ(propertyIdOf(text + std::string(300, 'y')), kNoProperty);
  }
  for (std::string_view name : kValueNames) {
    std::string text(name);
    // 21 is one more than "decimal-leading-zero", and must grow with the longest value. The
    // padding is a hyphen, a byte that also occurs inside value names.
    text.resize(21, '-');
    SCOPED_TRACE(text);
    EXPECT_EQ(findValue(text), nullptr);
    EXPECT_EQ(valueIdOf(text), kNoValue);
  }
}

TEST(KeywordsTest, PropertyNameOfAcceptsOnlyTableIds) {
  struct Case {
    PropertyId id;
    std::string_view expected;
  };
  // Id 0 is a real property here, so the valid range is 0 to 102, and 103 is the first id past it.
  // The negative ids and the 16-bit limits must give an empty name rather than index outside the
  // table.
  const Case cases[] = {
      {0, "background"},
      {41, "font"},
      {42, "font-family"},
      {90, "text-decoration-color"},
      {102, "z-index"},
      {103, ""},
      {-1, ""},
      {INT16_MIN, ""},
      {INT16_MAX, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(propertyNameOf(c.id), c.expected);
  }
}

TEST(KeywordsTest, ValueNameOfIdsOutsideTheTableIsEmpty) {
  // Valid ids run from 1 to 173, so 174 is the first one past the end. Spelling out ValueId gives
  // the list one element type, and the braces refuse a constant that the type cannot hold.
  for (const ValueId id : {ValueId{kNoValue}, ValueId{174}, ValueId{-1},
                           ValueId{INT16_MIN}, ValueId{INT16_MAX}}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(valueNameOf(id), "");
  }
}

}  // namespace
