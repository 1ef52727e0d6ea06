// Declaration blocks: the character filter that cuts pairs, and the
// validation table that decides which pairs enter a rule.
#include "css/declaration_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/code_page_scope.h"
#include "support/stylesheet_dump.h"

namespace {

using namespace std::literals;

// Only the declarations vary between rows: expectBlocks adds the selector and braces around block,
// so dump has to be the text of the whole rule and a '}' in block would end the rule early.
struct BlockCase {
  std::string_view block;
  std::string_view dump;  // the rule p with the block's declarations
};

// Sends each block through the whole reader, not the parser alone, and compares the complete dump.
// Order, separators and spelling all count, and a rule whose declarations were all refused still
// appears, as "p{}".
void expectBlocks(std::initializer_list<BlockCase> cases) {
  for (const BlockCase& row : cases) {
    // PrintToString writes control and high bytes as escapes, so a failing row stays legible
    // whatever its bytes are.
    SCOPED_TRACE(testing::Message()
                 << "block: "
                 << testing::PrintToString(std::string(row.block)));
    EXPECT_EQ(row.dump, readAndDump("p{" + std::string(row.block) + "}"));
  }
}

// Cutting and validation both shape these results. "font-wei ght" closes up to font-weight, while
// "font weight" becomes fontweight, which is no property. With "!important", color is left with
// "red important" and refuses it, but text-decoration still finds its underline. In the quoted
// "a;b" case the value ends at the ';', and the rest, b and a quote, has no colon and is dropped.
TEST(DeclarationParserTest, PairsAreCutByTheCharacterFilter) {
  expectBlocks({
      {"color: red; margin-left: 2px", "p{color:red;margin-left:2px}"},
      {"COLOR: Red", "p{color:Red}"},
      {"color: red ;", "p{color:red}"},
      {"color:red;;;", "p{color:red}"},
      {"  color  :  red  ", "p{color:red}"},
      // Spaces and underscores vanish from names.
      {"_color: red", "p{color:red}"},
      {"font weight: bold", "p{}"},
      {"font-wei ght: bold", "p{font-weight:bold}"},
      {"*zoom: 1", "p{}"},
      // A pair needs both halves.
      {"color:;", "p{}"},
      {": red", "p{}"},
      {"color red", "p{}"},
      // A second colon is dropped; the value runs on.
      {"color: r:ed", "p{color:red}"},
      // The exclamation mark goes and the word stays in the value.
      {"color: red !important", "p{}"},
      {"text-decoration: underline !important", "p{text-decoration:underline}"},
      // A ';' ends the declaration even inside quotes.
      {"font-family: \"a;b\"; color: red", "p{font-family:a;color:red}"},
      // Runs of spaces inside a value are kept.
      {"font-family: Comic   Sans", "p{font-family:Comic   Sans}"},
      // '<' and '>' are dropped, then the outer pair of quotes goes.
      {"quotes: '<' '>'", "p{quotes:' '}"},
      {"unknown: 1; color: blue", "p{color:blue}"},
  });
}

// In a single-byte code page, whatever the system's is, each of these bytes
// is a character of its own.
TEST(DeclarationParserTest, HighBytesStayInValuesButNotInNames) {
  // The object must stay alive while the blocks are read. Under a double-byte page such as 932, E9
  // is a lead byte and would take the byte after it along: "col\xE9or" would lose its o as well
  // and no longer name a property.
  const ScopedLeadBytes singleByte(1252);
  // A high byte is dropped from a name, so "col\xE9or" still reads as color. In a value it stays
  // and counts in validation: A0 is not trimmed as a space, so "red\xA0" is no colour.
  expectBlocks({
      {"font-family: Caf\xE9 Neue", "p{font-family:Caf\xE9 Neue}"},
      {"font-family: \xC3\xA9l\xC3\xA9gant",
       "p{font-family:\xC3\xA9l\xC3\xA9gant}"},
      {"col\xE9or: red", "p{color:red}"},
      {"color: red\xA0", "p{}"},
  });
}

// The scanner hands a block over in pieces, cut wherever it drops a comment
// or a control character; a declaration must not depend on where the cuts
// fall, nor on whether the pieces lie side by side.
TEST(DeclarationParserTest, PiecesGiveWhatTheWholeBlockGives) {
  // Between them the blocks hold the places where a cut could do harm: inside names, numbers and
  // quoted strings, beside colons, in runs of semicolons and in spaces around a name.
  const std::string_view blocks[] = {
      "color: red; margin: 1px 2px",
      "font: bold 12pt/14pt 'Times New Roman', serif;",
      "border-left: thin dashed #F00;;; background: url(x.png) #fff",
      "COLOR :  Blue ; font-family: \"a;b\"",
  };
  // Flattens a list to text such as "number=value;" for each declaration in order, so that one
  // string comparison covers the count, the order, the properties and the values.
  const auto dump = [](const DeclarationList& declarations) {
    std::string text;
    for (const Declaration& declaration : declarations) {
      text += std::to_string(declaration.property()) + "=" +
              std::string(declaration.value()) + ";";
    }
    return text;
  };
  for (std::string_view block : blocks) {
    SCOPED_TRACE(std::string(block));
    Stylesheet sheet;
    const ParseTexts texts(block, sheet);
    DeclarationParser whole;
    // The block parsed in one call is the reference. If this fails there is nothing to compare the
    // pieces with, so the test stops here.
    ASSERT_TRUE(whole.parseDeclarationBlock(block, texts));
    const std::string expected = dump(whole.declarations());
    // Both ends are included, so either piece may be empty. The first block has 27 bytes and gives
    // 28 cuts; cut 8 splits it into "color: r" and "ed; margin: 1px 2px".
    for (size_t cut = 0; cut <= block.size(); ++cut) {
      SCOPED_TRACE(cut);
      // Side by side in the block, then apart in a copy of the second part.
      const std::string tail(block.substr(cut));
      // When apart is false, the second piece starts exactly where the first ends in memory. When
      // it is true, it comes from tail, whose storage is separate. tail is declared outside this
      // loop, so its bytes outlive the parser that reads them.
      for (bool apart : {false, true}) {
        DeclarationParser pieces;
        // The calls have a fixed order: beginBlock, then the pieces in text order, then
        // finishBlock, after which the declarations can be read.
        pieces.beginBlock(texts);
        pieces.appendBlockBytes(block.data(), cut);
        pieces.appendBlockBytes(apart ? tail.data() : block.data() + cut,
                                tail.size());
        ASSERT_TRUE(pieces.finishBlock());
        EXPECT_EQ(expected, dump(pieces.declarations()));
      }
    }
  }
}

// The scanner hands over a block's bytes with their control characters,
// which the parser drops: the declarations are those of the block without
// them, and a block of nothing else is empty.
TEST(DeclarationParserTest, TextBytesDropTheirControlCharacters) {
  // The control characters fall inside names, around colons and semicolons and inside quotes. Of
  // the last three blocks, two are empty once stripped, while "\n \n" leaves one space and so is
  // not an empty block.
  const std::string_view blocks[] = {
      "\n  color: red;\n  margin: 1px 2px\n",
      "\tcol\x01or\x7F:\r\n\t  red ;",
      "font-family: Comic\n\n   Sans;\tcolor:\x1F blue",
      "font: bold 12pt/14pt\n 'Times New Roman',\n serif;",
      "color: red\n;\n\n;  margin-left\n:\n2px\n",
      "\n\n\n",
      "\x01",
      "\n \n",
  };
  for (std::string_view block : blocks) {
    SCOPED_TRACE(testing::PrintToString(std::string(block)));
    std::string withoutControls;
    for (char c : block) {
      // The cast matters where char is signed: a byte from 0x80 up would be negative there,
      // compare below 0x20 and be stripped as a control character.
      if (static_cast<unsigned char>(c) >= 0x20 && c != '\x7F') {
        withoutControls += c;
      }
    }
    Stylesheet sheet;
    const ParseTexts cleanTexts(withoutControls, sheet);
    DeclarationParser clean;
    // The result is kept instead of asserted because false is the right answer for the blocks made
    // of control characters alone. The runs below must give the same answer.
    const bool cleanRead =
        clean.parseDeclarationBlock(withoutControls, cleanTexts);
    const ParseTexts texts(block, sheet);
    // One parser serves all the cuts, so beginBlock has to clear what the previous round left;
    // leftover declarations would show up as a wrong count.
    DeclarationParser text;
    // Whole, and cut in two at every place.
    for (size_t cut = 0; cut <= block.size(); ++cut) {
      SCOPED_TRACE(cut);
      text.beginBlock(texts);
      // Unlike appendBlockBytes above, this call is given the raw bytes, control characters
      // included. Some cuts fall between a control character and its neighbour, such as inside
      // "\r\n".
      text.appendTextBytes(block.data(), cut);
      text.appendTextBytes(block.data() + cut, block.size() - cut);
      EXPECT_EQ(cleanRead, text.finishBlock());
      // This has to stop the test on a mismatch, since the loop below indexes both lists by the
      // size of the first.
      ASSERT_EQ(clean.declarations().size(), text.declarations().size());
      for (size_t i = 0; i < clean.declarations().size(); ++i) {
        EXPECT_EQ(clean.declarations()[i].property(),
                  text.declarations()[i].property());
        EXPECT_EQ(clean.declarations()[i].value(),
                  text.declarations()[i].value());
      }
    }
  }
}

// The return value tells whether the block had any text, not whether it gave declarations: a
// single space returns true and leaves the list empty.
TEST(DeclarationParserTest, EmptyBlockGivesNoList) {
  DeclarationParser parser;
  Stylesheet sheet;
  EXPECT_FALSE(parser.parseDeclarationBlock("", ParseTexts("", sheet)));
  EXPECT_TRUE(parser.parseDeclarationBlock(" ", ParseTexts(" ", sheet)));
  EXPECT_TRUE(parser.declarations().empty());
}

// One property with values it takes and values it refuses; every value is
// tried alone as p{property:value}.
struct ValidationRow {
  std::string_view property;
  // These values must come back byte for byte, so a value the reader rewrites, such as one in
  // quotes, belongs in expectBlocks instead.
  std::vector<std::string_view> accepted;
  std::vector<std::string_view> rejected;
};

// Tries one value per rule, so that no declaration can hide the result of another.
void expectValidation(const std::vector<ValidationRow>& rows) {
  for (const ValidationRow& row : rows) {
    std::string property(row.property);
    for (std::string_view value : row.accepted) {
      std::string declaration = property + ":" + std::string(value);
      SCOPED_TRACE("accepts " + declaration);
      // The input doubles as the expected dump: "p{margin-top:2PX}" must return unchanged, which
      // also proves that matching without regard to case leaves the spelling alone.
      EXPECT_EQ("p{" + declaration + "}",
                readAndDump("p{" + declaration + "}"));
    }
    for (std::string_view value : row.rejected) {
      std::string declaration = property + ":" + std::string(value);
      SCOPED_TRACE("rejects " + declaration);
      // A refused value leaves the same "p{}" as an unknown property name would. It is the
      // accepted values of a row that show its name is known.
      EXPECT_EQ("p{}", readAndDump("p{" + declaration + "}"));
    }
  }
}

TEST(DeclarationParserTest, ColorPropertiesTakeColors) {
  std::vector<std::string_view> colors = {"red",
                                          "Red",
                                          "#FFF",
                                          "#a0b1c2",
                                          "rgb(255, 0, 0)",
                                          "RGB(1,2,3)",
                                          "rgba(1,2,3,0.5)",
                                          "rgba",
                                          "buttonface",
                                          "LightGrey"};
  // Near misses of the accepted forms: four hex digits instead of three or six, letters that are
  // not hex digits, and rgb without numbers. "rgb" alone is refused although "rgba" alone is
  // taken. "transparent" is refused even for background-color.
  std::vector<std::string_view> nonColors = {"transparent", "#FFFF",  "#GGG",
                                             "rgb",         "rgb(a)", "inherit",
                                             "invert",      "1px"};
  std::vector<ValidationRow> rows;
  for (std::string_view property :
       {"color", "background-color", "border-top-color", "border-right-color",
        "border-bottom-color", "border-left-color", "text-decoration-color"}) {
    rows.push_back({property, colors, nonColors});
  }
  // outline-color needs a row of its own because it takes "invert", which the other colour
  // properties refuse.
  rows.push_back({"outline-color", {"red", "invert", "INVERT"}, {"none"}});
  expectValidation(rows);
}

// The groups differ in the keywords they add to lengths. A bare "0" is refused wherever it is
// tried here, since a length needs its unit, as in "0px".
TEST(DeclarationParserTest, BoxPropertiesTakeLengthsAndTheirKeywords) {
  std::vector<ValidationRow> rows;
  // This group takes no keyword at all: width refuses "auto", which height in the next group
  // takes. The sign is not checked by property, so "-1.5em" passes for padding as well as for
  // margins.
  for (std::string_view property :
       {"margin-top", "margin-right", "margin-bottom", "margin-left",
        "padding-top", "padding-right", "padding-bottom", "padding-left",
        "min-width", "min-height", "max-width", "max-height", "width",
        "text-indent", "border-spacing"}) {
    rows.push_back({property,
                    {"0px", "2PX", "-1.5em", "10%"},
                    {"0", "auto", "normal", "inherit", "thin"}});
  }
  for (std::string_view property :
       {"top", "right", "bottom", "left", "height"}) {
    rows.push_back({property, {"auto", "AUTO", "3pt"}, {"0", "normal"}});
  }
  // "1.5" is refused for line-height too: a plain factor is not a length here.
  for (std::string_view property :
       {"letter-spacing", "line-height", "word-spacing"}) {
    rows.push_back({property, {"normal", "1.2em"}, {"1.5", "auto"}});
  }
  for (std::string_view property :
       {"border-top-width", "border-right-width", "border-bottom-width",
        "border-left-width", "outline-width"}) {
    rows.push_back(
        {property, {"thin", "medium", "Thick", "1px"}, {"auto", "0", "solid"}});
  }
  for (std::string_view property :
       {"border-top-style", "border-right-style", "border-bottom-style",
        "border-left-style", "outline-style"}) {
    rows.push_back({property,
                    {"none", "hidden", "dotted", "dashed", "solid", "double",
                     "groove", "ridge", "inset", "Outset"},
                    {"thin", "wavy", "inherit"}});
  }
  expectValidation(rows);
}

// Each property has its own number form. z-index takes a leading minus but no fraction, opacity
// takes one dot but no exponent, and widows takes digits without sign or dot.
TEST(DeclarationParserTest, NumericPropertiesTakeTheirNumberForms) {
  expectValidation({
      {"z-index", {"-3", "10", "auto"}, {"1.5", "1a", "--1", "none"}},
      {"opacity", {"0.5", "1", "."}, {"0.5.1", "1e3", "-"}},
      {"widows", {"3", "0"}, {"-1", "two", "1.0"}},
      {"orphans", {"2"}, {"two", "2px"}},
  });
}

// The rejected lists are empty because even "foo" passes as a font-size. The quoted size goes
// through expectBlocks, since it comes back without its quotes and so differs from its input.
TEST(DeclarationParserTest, FreeTextPropertiesTakeAnyValue) {
  expectValidation({
      {"font-size", {"large", "12pt", "foo", "inherit"}, {}},
      {"quotes", {"none", "inherit", "x"}, {}},
  });
  // The value text keeps its letter case and loses one pair of quotes.
  expectBlocks({{"font-size: '12PT'", "p{font-size:12PT}"}});
}

// The whole value must match one listed word, so "bold italic" fails though "bold" passes. Font
// weights are matched as words too, not as a range: "400" and "500" pass, "450" does not. Many
// refused values, such as "flex" and "pre-wrap", are genuine CSS keywords outside the table's
// lists, so extending a list means moving its word to the accepted side.
TEST(DeclarationParserTest, KeywordPropertiesTakeTheirListedKeywords) {
  expectValidation({
      {"background-attachment", {"fixed", "scroll"}, {"local", "inherit"}},
      {"border-collapse", {"collapse", "separate"}, {"none"}},
      {"caption-side", {"top", "bottom"}, {"left"}},
      {"clear", {"none", "left", "right", "both"}, {"all"}},
      {"direction", {"ltr", "rtl"}, {"auto"}},
      {"display",
       {"none", "inline", "block", "list-item", "run-in", "table",
        "inline-table", "table-row-group", "table-header-group",
        "table-footer-group", "table-row", "table-column-group", "table-column",
        "table-cell", "table-caption", "BLOCK"},
       {"compact", "marker", "flex", "inline-block", "inherit"}},
      {"empty-cells", {"show", "hide"}, {"none"}},
      {"float", {"none", "left", "right"}, {"center", "both"}},
      {"font-style", {"normal", "italic", "oblique"}, {"bold"}},
      {"font-variant", {"normal", "small-caps"}, {"italic"}},
      {"font-weight",
       {"normal", "bold", "Bold", "bolder", "lighter", "light", "100", "200",
        "300", "400", "500", "600", "700", "800", "900"},
       {"bold italic", "450", "1000", "heavy"}},
      {"list-style-position", {"inside", "outside"}, {"none"}},
      {"list-style-type",
       {"none", "disc", "circle", "square", "decimal", "decimal-leading-zero",
        "lower-roman", "upper-roman", "lower-greek", "lower-alpha",
        "lower-latin", "upper-alpha", "upper-latin", "armenian", "georgian"},
       {"hebrew", "cjk-ideographic", "hiragana", "katakana", "hiragana-iroha",
        "katakana-iroha"}},
      {"overflow", {"visible", "hidden", "scroll", "auto"}, {"clip"}},
      {"page-break-before",
       {"auto", "always", "avoid", "left", "right"},
       {"absolute"}},
      {"page-break-after",
       {"auto", "always", "avoid", "left", "right"},
       {"page"}},
      {"page-break-inside", {"auto", "avoid"}, {"always"}},
      {"position", {"static", "relative", "absolute", "fixed"}, {"sticky"}},
      {"table-layout", {"auto", "fixed"}, {"static"}},
      {"text-align",
       {"left", "right", "center", "justify"},
       {"-konq-center", "start"}},
      {"text-transform",
       {"none", "capitalize", "uppercase", "lowercase"},
       {"small-caps"}},
      {"unicode-bidi", {"normal", "embed", "bidi-override"}, {"isolate"}},
      {"vertical-align",
       {"baseline", "sub", "super", "top", "text-top", "middle", "bottom",
        "text-bottom"},
       {"2px", "center"}},
      {"visibility", {"visible", "hidden", "collapse"}, {"none"}},
      {"white-space", {"normal", "pre", "nowrap"}, {"pre-wrap"}},
  });
}

// The accepted lists are empty, and the five refused values cover the kinds taken elsewhere:
// keywords, a length and a colour. outline is refused as a whole, although outline-color,
// outline-style and outline-width each take values.
TEST(DeclarationParserTest, UnusablePropertiesTakeNothing) {
  std::vector<ValidationRow> rows;
  for (std::string_view property :
       {"background-image", "background-position", "background-repeat", "clip",
        "content", "counter-increment", "counter-reset", "cursor",
        "font-size-adjust", "font-stretch", "list-style-image", "marker-offset",
        "outline", "page", "size", "text-shadow"}) {
    rows.push_back({property, {}, {"auto", "none", "inherit", "1px", "red"}});
  }
  expectValidation(rows);
}

// These rows use expectBlocks because the text may change on the way. Quotes come off after
// validation, not before: 'red' fails as a colour, while the quoted font-size above passes its
// check and then loses them.
TEST(DeclarationParserTest, ValuesKeepTheirLetterCaseAndLoseTrailingSpaces) {
  expectBlocks({
      {"display: Block ", "p{display:Block}"},
      {"color: #AbC", "p{color:#AbC}"},
      // Validation sees the quotes, so a quoted colour is no colour.
      {"background-color: 'red'", "p{}"},
  });
}

}  // namespace
