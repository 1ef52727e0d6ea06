// Reading in double-byte code pages: a lead byte and the byte after it are
// one character wherever the reader looks, whatever that second byte is in
// ASCII. The characters' bytes are those each code page's encoding gives.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "css/reader.h"
#include "model/stylesheet.h"
#include "support/code_page_scope.h"
#include "support/stylesheet_dump.h"

namespace {

using namespace std::literals;

struct CodePageCharacter {
  unsigned codePage;
  std::string bytes;
};

// Characters whose second byte is CSS syntax in ASCII, as the encodings
// define them: 932 81 40 (U+3000), 83 40 (ァ), 83 5C (ソ), 96 7B (本) and
// the 81 row; 936 the 81 row (丂 81 40 ... 亊 81 7E); 950 the A1 row (U+3000
// A1 40 ... ﹚ A1 7E); 949, whose second bytes are letters only, 갂 81 41,
// 갴 81 5A, 갵 81 61, 걕 81 7A.
std::vector<CodePageCharacter> syntaxSecondByteCharacters() {
  std::vector<CodePageCharacter> characters = {
      {932, "\x81\x40"}, {932, "\x83\x40"}, {932, "\x83\x5C"},
      {932, "\x96\x7B"}, {949, "\x81\x41"}, {949, "\x81\x5A"},
      {949, "\x81\x61"}, {949, "\x81\x7A"},
  };
  // The second bytes @ [ \ ] ^ _ ` { | } ~ and letters of one row each.
  const std::string_view rowSeconds = "@[\\]^_`{|}~AZaz";
  for (const auto& [codePage, lead] :
       {std::pair{932u, '\x81'}, {936u, '\x81'}, {950u, '\xA1'}}) {
    for (char second : rowSeconds) {
      characters.push_back({codePage, std::string{lead, second}});
    }
  }
  // Below 0x40 no encoding puts a second byte, but a lead byte still takes
  // the byte after it: the pair is one (invalid) character, never syntax.
  const std::string_view lowSeconds = ";:,\"'/*()>+#!.";
  for (const auto& [codePage, lead] : {std::pair{932u, '\x81'},
                                       {936u, '\x81'},
                                       {949u, '\xB0'},
                                       {950u, '\xA4'}}) {
    for (char second : lowSeconds) {
      characters.push_back({codePage, std::string{lead, second}});
    }
  }
  return characters;
}

// A text with "$" for the character and "&" for a run of letters that moves
// the character across the sixteen-byte steps of the scans.
struct Context {
  std::string_view css;
  std::string_view dump;
};

constexpr Context kContexts[] = {
    // Selectors: a class, a member of a group, a combination.
    {".&$ { color: red }", ".&${color:red}"},
    {"h1 &$, p { color: red }", "h1 &$,p{color:red}"},
    {"&$ > p, #&$ { color: red }", "&$>p,#&${color:red}"},
    {"&$a.&$b { color: red }", "&$a.&$b{color:red}"},
    {" &$ p  >  &$ { color: red }", "&$ p>&${color:red}"},
    // Values, strings and font lists.
    {"p { quotes: &$ }", "p{quotes:&$}"},
    {"p { quotes: &$; color: red }", "p{quotes:&$;color:red}"},
    {"p { font-family: \"&$z\", serif }", "p{font-family:&$z}"},
    {"p { font-family: '&$' }", "p{font-family:&$}"},
    {"p { font-family: &$z, serif }", "p{font-family:&$z}"},
    {"p { font: bold 12pt \"&$ x\" }",
     "p{font-weight:bold;font-size:12pt;font-family:&$ x}"},
    {"p { font: 12pt &$, serif }", "p{font-size:12pt;font-family:&$}"},
    // Comments and at-rules.
    {"/* &$ */ p { color: /* &$ */ red }", "p{color:red}"},
    {"p /* &$ */ { color: red }", "p{color:red}"},
    {"/* &$/ p { color: red } */ h1 { color: blue }", "h1{color:blue}"},
    {"@media &$ { p { color: red } } h1 { color: blue }", "h1{color:blue}"},
    {"@import \"&$\"; p { color: red }", "p{color:red}"},
    {"@font-face { font-family: &$ } h1 { color: blue }", "h1{color:blue}"},
};

std::string fill(std::string_view text, std::string_view character,
                 size_t letters) {
  std::string filled;
  for (char c : text) {
    if (c == '$') {
      filled += character;
    } else if (c == '&') {
      filled.append(letters, 'a');
    } else {
      filled += c;
    }
  }
  return filled;
}

std::string hexOf(std::string_view bytes) {
  std::string hex;
  for (char c : bytes) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
    hex += ' ';
  }
  return hex;
}

TEST(DoubleByteReadingTest, SecondBytesAreNeverSyntax) {
  for (const CodePageCharacter& character : syntaxSecondByteCharacters()) {
    ScopedLeadBytes scope(character.codePage);
    for (const Context& context : kContexts) {
      // Every place of the character in the first seventeen bytes of a step.
      for (size_t letters = 0; letters <= 17; ++letters) {
        const std::string css = fill(context.css, character.bytes, letters);
        const std::string expected =
            fill(context.dump, character.bytes, letters);
        const std::string dump = readAndDump(css);
        if (dump == expected) continue;
        ADD_FAILURE() << character.codePage << " " << hexOf(character.bytes)
                      << "in " << testing::PrintToString(css) << "\n  gives "
                      << testing::PrintToString(dump) << "\n  wants "
                      << testing::PrintToString(expected);
        break;
      }
    }
  }
}

// The first '.' or '#' that starts a character splits a member; a second
// byte splits nothing.
TEST(DoubleByteReadingTest, SelectorFormsFollowWholeCharacters) {
  struct FormCase {
    std::string_view css;
    std::string_view forms;
  };
  constexpr FormCase kForms[] = {
      {"&$ {color: red}", "Simple(&$)"},
      {"&$.&$ {color: red}", "Dot(&$|&$)"},
      {"&$#&$.x {color: red}", "Dot(&$#&$|x)"},
      {"  &$#&$  ,  *  {color: red}", "Hash(&$|&$) Wildcard"},
  };
  for (const CodePageCharacter& character : syntaxSecondByteCharacters()) {
    ScopedLeadBytes scope(character.codePage);
    for (const FormCase& row : kForms) {
      for (size_t letters = 0; letters <= 17; ++letters) {
        const std::string css = fill(row.css, character.bytes, letters);
        const std::string expected = fill(row.forms, character.bytes, letters);
        Stylesheet sheet;
        ASSERT_EQ(readStyleSheet(css, sheet), 0);
        const std::string forms = describeSelectors(sheet);
        if (forms == expected) continue;
        ADD_FAILURE() << character.codePage << " " << hexOf(character.bytes)
                      << "in " << testing::PrintToString(css) << "\n  gives "
                      << testing::PrintToString(forms) << "\n  wants "
                      << testing::PrintToString(expected);
        break;
      }
    }
  }
}

struct ReadCase {
  unsigned codePage;
  std::string_view css;
  std::string_view dump;
};

TEST(DoubleByteReadingTest, IssueExamplesReadWhole) {
  const ReadCase rows[] = {
      // 本文 (96 7B 95 B6): its '{' opens no block.
      {932, ".\x96\x7B\x95\xB6 { color: red }", ".\x96\x7B\x95\xB6{color:red}"},
      // U+3000 (81 40) and ァ (83 40): their '@' makes no at-rule.
      {932, "h1\x81\x40\x83\x40 { color: red }",
       "h1\x81\x40\x83\x40{color:red}"},
      // ソz (83 5C 7A): the backslash stays in the font name.
      {932, "p { font-family: \"\x83\x5Cz\" }", "p{font-family:\x83\x5Cz}"},
      // 見出し (8C A9 8F 6F 82 B5) beside ASCII.
      {932, ".\x8C\xA9\x8F\x6F\x82\xB5 { colr: red; color: blue }",
       ".\x8C\xA9\x8F\x6F\x82\xB5{color:blue}"},
      // In 1252 the same bytes are characters of one byte each.
      {1252, ".\x96\x7B\x95\xB6 { color: red }", ".\x96{color:red}"},
      {1252, "p { font-family: \"\x83\x5Cz\" }", "p{font-family:\x83z}"},
      // UTF-8 sequences hold no ASCII byte: 本文 is E6 9C AC E6 96 87.
      {65001, ".\xE6\x9C\xAC\xE6\x96\x87 { font-family: \xE6\x9C\xAC }",
       ".\xE6\x9C\xAC\xE6\x96\x87{font-family:\xE6\x9C\xAC}"},
  };
  for (const ReadCase& row : rows) {
    SCOPED_TRACE(testing::Message()
                 << row.codePage << " " << testing::PrintToString(row.css));
    ScopedLeadBytes scope(row.codePage);
    EXPECT_EQ(readAndDump(row.css), row.dump);
  }
}

TEST(DoubleByteReadingTest, PairsAreDroppedUnquotedAndFoldedWhole) {
  const ReadCase rows[] = {
      // A character in a property name is dropped with its second byte.
      {932,
       "p { \x81"
       "color: red; \x81\x40"
       "color: blue }",
       "p{color:blue}"},
      {949,
       "p { m\xB0"
       "argin-left: 1pt; color: blue }",
       "p{color:blue}"},
      // A quote that is a second byte closes no string.
      {932, "p { quotes: \"\x81\" }", "p{quotes:\"\x81\"}"},
      {936, "p { quotes: \"\x81\"\" }", "p{quotes:\x81\"}"},
      // The size that font takes is lowered, but not a second byte in it:
      // 、 (81 41) in 932, 갂 (81 41) and 갴 (81 5A) in 949.
      {932, "p { font: 12PT\x81\x41 Arial }",
       "p{font-size:12pt\x81\x41;font-family:Arial}"},
      {949, "p { font: 1PX\x81\x41\x81\x5A/2PX arial }",
       "p{font-size:1px\x81\x41\x81\x5A;line-height:2px;font-family:arial}"},
      // A space that is a second byte is kept at the end of a value.
      {950, "p { quotes: a\xA4 }", "p{quotes:a\xA4 }"},
  };
  for (const ReadCase& row : rows) {
    SCOPED_TRACE(testing::Message()
                 << row.codePage << " " << testing::PrintToString(row.css));
    ScopedLeadBytes scope(row.codePage);
    EXPECT_EQ(readAndDump(row.css), row.dump);
  }
}

TEST(DoubleByteReadingTest, LeadByteAtTheEndOrBeforeNulStandsAlone) {
  const ReadCase rows[] = {
      // At the end of the text, of a value and of a prelude.
      {932, "p { quotes: a\x81", "p{quotes:a\x81}"},
      {936, "p { quotes: \x81", "p{quotes:\x81}"},
      {932, "p { color: red } .\x81", "p{color:red}"},
      {950, "p { color: red } /* \xA4", "p{color:red}"},
      // Before a NUL, which is dropped as a control character: the '{'
      // after it still opens the block.
      {932, ".a\x81\0{ color: red }"sv, ".a\x81{color:red}"},
      {949, "p { quotes: a\xB0\0; color: red }"sv, "p{quotes:a\xB0;color:red}"},
      // A line break after a lead byte is its second byte, as any byte but
      // NUL is: the pair goes into the name whole.
      {932, ".a\x81\n{ color: red }", ".a\x81\n{color:red}"},
      {932, ".a\x81\n\tb  c { color: red }", ".a\x81\nb c{color:red}"},
      {932, "p { quotes: a\x81\n; color: red }", "p{quotes:a\x81\n;color:red}"},
  };
  for (const ReadCase& row : rows) {
    SCOPED_TRACE(testing::Message()
                 << row.codePage << " " << testing::PrintToString(row.css));
    ScopedLeadBytes scope(row.codePage);
    EXPECT_EQ(readAndDump(row.css), row.dump);
  }
}

}  // namespace
