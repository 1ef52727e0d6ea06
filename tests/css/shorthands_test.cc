// Shorthand expansion: the longhands each shorthand gives, in call order.
#include "css/shorthands.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/stylesheet_dump.h"

namespace {

// Checks how a shorthand declaration is cut into words and spread over its longhands. Most tests
// hand a table of blocks to expectBlocks, which reads each one as the body of a rule for p and
// compares the dump of the whole rule, so the order, the repeats and the absence of declarations
// all count. An expected p{} means that the block left nothing in the rule. The word splitter and
// the two border word tests are also called directly, since the expansions rest on how words are
// cut and classed.
struct BlockCase {
  std::string_view block;
  std::string_view dump;  // the rule p with the block's declarations
};

// A row "margin: 1px" is read as "p{margin: 1px}". A row that fails does not end the loop, and the
// trace names its block.
void expectBlocks(std::initializer_list<BlockCase> cases) {
  for (const BlockCase& row : cases) {
    SCOPED_TRACE(testing::Message() << "block: \"" << row.block << "\"");
    EXPECT_EQ(row.dump, readAndDump("p{" + std::string(row.block) + "}"));
  }
}

// Quotes go only when a word both begins and ends with one, and the two need not match: "2px'
// loses both, while an unclosed '2px keeps its quote. A leading space gives an empty first word,
// but a doubled or trailing space adds none. Blanks inside rgb( and rgba( are squeezed out only in
// lower case, so RGB(1, 2, 3) falls into three words.
TEST(ShorthandsTest, SplitWordsDropsQuotesAndSqueezesColorFunctions) {
  struct Case {
    std::string_view value;
    std::vector<std::string_view> words;
  };
  const Case cases[] = {
      {"1px 2px", {"1px", "2px"}},
      {"1px  2px", {"1px", "2px"}},
      {"'2px'", {"2px"}},
      {"\"2px'", {"2px"}},
      {"'2px", {"'2px"}},
      {"'", {""}},
      {"", {""}},
      {" 1px", {"", "1px"}},
      {"1px ", {"1px"}},
      {"rgb(1, 2, 3) red", {"rgb(1,2,3)", "red"}},
      {"rgba( 1 , 2 , 3 , 0.5 )", {"rgba(1,2,3,0.5)"}},
      {"RGB(1, 2, 3)", {"RGB(1,", "2,", "3)"}},
  };
  // Both are reused from row to row, so each call has to replace what the last one left. A
  // squeezed rgb(1,2,3) is nowhere in the value as one run of bytes, so its view needs storage
  // that outlives the call.
  std::string wordText;
  std::vector<std::string_view> words;
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << "value: \"" << row.value << "\"");
    splitWords(row.value, wordText, words);
    EXPECT_EQ(row.words, words);
  }
}

TEST(ShorthandsTest, BorderWordClasses) {
  EXPECT_EQ(2, widthKeywordPixels("thin"));
  EXPECT_EQ(4, widthKeywordPixels("MEDIUM"));
  EXPECT_EQ(6, widthKeywordPixels("thick"));
  // 0 says that the word is no width keyword, so a real length gives it too.
  EXPECT_EQ(0, widthKeywordPixels("1px"));
  EXPECT_TRUE(isBorderStyle("none"));
  EXPECT_TRUE(isBorderStyle("Outset"));
  EXPECT_FALSE(isBorderStyle("inherit"));
  EXPECT_FALSE(isBorderStyle("xx-small"));
}

// One value goes to all sides, two to top and bottom then right and left, three to top, then right
// and left, then bottom, and four run clockwise from the top. Five values set nothing. The dump
// shows the order of the calls, so the same sides set in another order fail.
TEST(ShorthandsTest, BoxSidesFollowTheOneToFourRuleInCallOrder) {
  expectBlocks({
      {"margin: 1px",
       "p{margin-top:1px;margin-bottom:1px;margin-right:1px;margin-left:1px}"},
      {"margin: 1px 2px",
       "p{margin-top:1px;margin-bottom:1px;margin-right:2px;margin-left:2px}"},
      {"margin: 1px 2px 3px",
       "p{margin-top:1px;margin-right:2px;margin-left:2px;margin-bottom:3px}"},
      {"margin: 1px 2px 3px 4px",
       "p{margin-top:1px;margin-right:2px;margin-bottom:3px;margin-left:4px}"},
      {"margin: 1px 2px 3px 4px 5px", "p{}"},
      // A bare 0 is no length, so each side that gets it is dropped.
      {"margin: 0", "p{}"},
      {"margin: 0 1px", "p{margin-right:1px;margin-left:1px}"},
      {"padding: '2px'",
       "p{padding-top:2px;padding-bottom:2px;padding-right:2px;"
       "padding-left:2px}"},
      {"border-color: rgb(1, 2, 3) red",
       "p{border-top-color:rgb(1,2,3);border-bottom-color:rgb(1,2,3);"
       "border-right-color:red;border-left-color:red}"},
      {"border-style: solid dotted none",
       "p{border-top-style:solid;border-right-style:dotted;"
       "border-left-style:dotted;border-bottom-style:none}"},
      {"border-width: thin 2PX",
       "p{border-top-width:thin;border-bottom-width:thin;"
       "border-right-width:2PX;border-left-width:2PX}"},
  });
}

// Words are sorted by class, so red solid 1px 2px still gives widths first. Each class then
// follows the one-to-four rule by itself: 1px 2px puts 1px on top and bottom, 2px on right and
// left. Five widths drop the widths but leave solid in place. Width keywords come out in pixels,
// thick as 6px.
TEST(ShorthandsTest, BorderSpreadsWidthsThenStylesThenColors) {
  expectBlocks({
      {"border: 1px solid red",
       "p{border-top-width:1px;border-bottom-width:1px;border-right-width:1px;"
       "border-left-width:1px;border-top-style:solid;border-bottom-style:solid;"
       "border-right-style:solid;border-left-style:solid;"
       "border-top-color:red;border-bottom-color:red;border-right-color:red;"
       "border-left-color:red}"},
      {"border: red solid 1px 2px",
       "p{border-top-width:1px;border-bottom-width:1px;border-right-width:2px;"
       "border-left-width:2px;border-top-style:solid;border-bottom-style:solid;"
       "border-right-style:solid;border-left-style:solid;"
       "border-top-color:red;border-bottom-color:red;border-right-color:red;"
       "border-left-color:red}"},
      {"border: thick dotted",
       "p{border-top-width:6px;border-bottom-width:6px;border-right-width:6px;"
       "border-left-width:6px;border-top-style:dotted;"
       "border-bottom-style:dotted;border-right-style:dotted;"
       "border-left-style:dotted}"},
      {"border: 1px 2px 3px 4px 5px solid",
       "p{border-top-style:solid;border-bottom-style:solid;"
       "border-right-style:solid;border-left-style:solid}"},
      // The unit is matched as written here, so 1PX fits no class.
      {"border: 1PX none",
       "p{border-top-style:none;border-bottom-style:none;"
       "border-right-style:none;border-left-style:none}"},
      {"border: none transparent",
       "p{border-top-style:none;border-bottom-style:none;"
       "border-right-style:none;border-left-style:none}"},
  });
}

// With a single side nothing is sorted: red 1px writes the colour before the width, and two styles
// give two declarations. A word of no class, like foo, is passed over.
TEST(ShorthandsTest, BorderSideSetsEachWordOnTheOneSide) {
  expectBlocks({
      {"border-left: thin dashed #F00",
       "p{border-left-width:2px;border-left-style:dashed;"
       "border-left-color:#F00}"},
      {"border-top: red 1px", "p{border-top-color:red;border-top-width:1px}"},
      {"border-bottom: solid double",
       "p{border-bottom-style:solid;border-bottom-style:double}"},
      {"border-right: medium RED foo",
       "p{border-right-width:4px;border-right-color:RED}"},
  });
}

// Words of other kinds before the colour are skipped, and a second colour is ignored. The word
// transparent does not count as a colour here.
TEST(ShorthandsTest, BackgroundKeepsOnlyItsFirstColor) {
  expectBlocks({
      {"background: url(x.png) no-repeat #fff", "p{background-color:#fff}"},
      {"background: red blue", "p{background-color:red}"},
      {"background: transparent", "p{}"},
      {"background: rgb(1, 2, 3) fixed", "p{background-color:rgb(1,2,3)}"},
  });
}

// Keywords match as whole words in lower case only, which is why insides and Disc fail.
// Declarations follow the order of the words, whichever of type and position comes first.
TEST(ShorthandsTest, ListStyleKeepsPositionAndTypeWordsAsWritten) {
  expectBlocks({
      {"list-style: square inside",
       "p{list-style-type:square;list-style-position:inside}"},
      {"list-style: outside decimal-leading-zero",
       "p{list-style-position:outside;list-style-type:decimal-leading-zero}"},
      // Every type keyword the shorthand knows, alone.
      {"list-style: disc", "p{list-style-type:disc}"},
      {"list-style: circle", "p{list-style-type:circle}"},
      {"list-style: square", "p{list-style-type:square}"},
      {"list-style: decimal", "p{list-style-type:decimal}"},
      {"list-style: decimal-leading-zero",
       "p{list-style-type:decimal-leading-zero}"},
      {"list-style: lower-roman", "p{list-style-type:lower-roman}"},
      {"list-style: upper-roman", "p{list-style-type:upper-roman}"},
      {"list-style: lower-greek", "p{list-style-type:lower-greek}"},
      {"list-style: lower-alpha", "p{list-style-type:lower-alpha}"},
      {"list-style: lower-latin", "p{list-style-type:lower-latin}"},
      {"list-style: upper-alpha", "p{list-style-type:upper-alpha}"},
      {"list-style: upper-latin", "p{list-style-type:upper-latin}"},
      {"list-style: armenian", "p{list-style-type:armenian}"},
      {"list-style: georgian", "p{list-style-type:georgian}"},
      {"list-style: inside", "p{list-style-position:inside}"},
      {"list-style: outside", "p{list-style-position:outside}"},
      // Other marker keywords, inherit and near misses give nothing.
      {"list-style: none", "p{}"},
      {"list-style: hebrew", "p{}"},
      {"list-style: cjk-ideographic", "p{}"},
      {"list-style: katakana-iroha", "p{}"},
      {"list-style: inherit", "p{}"},
      {"list-style: Disc", "p{}"},
      {"list-style: insides", "p{}"},
      {"list-style: url(b.png)", "p{}"},
      {"list-style: SQUARE", "p{}"},
  });
}

// The words that are kept share one declaration, so dropping overline from the middle leaves
// "underline line-through". When no word is kept there is no declaration at all.
TEST(ShorthandsTest, TextDecorationKeepsKnownWordsInOrder) {
  expectBlocks({
      {"text-decoration: underline overline line-through",
       "p{text-decoration:underline line-through}"},
      {"text-decoration: none", "p{text-decoration:none}"},
      {"text-decoration: blink overline", "p{}"},
      {"text-decoration: UNDERLINE", "p{}"},
  });
}

// A word that fits no other class is taken as the family and ends the list, so large Verdana gives
// the family large. The size may lack a unit, as in 12, but the line height 1.5 is dropped.
// Keywords and sizes come out in lower case, while the family keeps its case.
TEST(ShorthandsTest, FontSortsWordsIntoLonghands) {
  expectBlocks({
      {"font: bold italic 12pt/14pt Arial, serif",
       "p{font-weight:bold;font-style:italic;font-size:12pt;"
       "line-height:14pt;font-family:Arial}"},
      {"font: 12px/1.5 'Times New Roman'",
       "p{font-size:12px;font-family:Times New Roman}"},
      {"font: 12 Verdana", "p{font-size:12;font-family:Verdana}"},
      {"font: large Verdana", "p{font-family:large}"},
      {"font: Small-Caps NORMAL 700 10PX \"Courier New\"",
       "p{font-variant:small-caps;font-style:normal;font-weight:700;"
       "font-size:10px;font-family:Courier New}"},
      // An unclosed quote runs to the end of the value.
      {"font: 9pt 'Lucida Grande",
       "p{font-size:9pt;font-family:Lucida Grande}"},
      {"font: 10pt", "p{font-size:10pt}"},
      // Blanks inside the quotes are not part of the family.
      {"font: 12pt ' Gill Sans'", "p{font-size:12pt;font-family:Gill Sans}"},
      // Quotes around nothing or blanks alone give no family.
      {"font: 12pt ''", "p{font-size:12pt}"},
      {"font: 12pt '  '", "p{font-size:12pt}"},
  });
}

// Only the text before the first comma is looked at. If that is empty, as in ",Arial", the next
// family is not tried and nothing is set.
TEST(ShorthandsTest, FontFamilyKeepsTheFirstFamily) {
  expectBlocks({
      {"font-family: Arial, Helvetica, sans-serif", "p{font-family:Arial}"},
      {"font-family: 'Times New Roman', serif",
       "p{font-family:Times New Roman}"},
      {"font-family: \"Courier New\", monospace", "p{font-family:Courier New}"},
      {"font-family: ' Gill Sans '", "p{font-family:Gill Sans}"},
      {"font-family: ,Arial", "p{}"},
      {"font-family: ''", "p{}"},
  });
}

}  // namespace
