// The scanner through the whole reader: CSS in, dump out. Covers comments,
// SGML delimiters, at-rules, HTML prologues, unterminated pieces and control
// characters.
#include "css/scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "css/reader.h"
#include "model/stylesheet.h"
#include "support/stylesheet_dump.h"

namespace {

using namespace std::literals;

struct ReadCase {
  std::string_view css;
  std::string_view dump;
};

void expectDumps(std::initializer_list<ReadCase> cases) {
  for (const ReadCase& row : cases) {
    SCOPED_TRACE(testing::Message()
                 << "css: " << testing::PrintToString(std::string(row.css)));
    EXPECT_EQ(row.dump, readAndDump(row.css));
  }
}

TEST(ScannerTest, DeclinesEmptyTextAndHtmlDocuments) {
  expectDumps({
      {"", "<declined>"},
      {"<!DOCTYPE html><p>", "<declined>"},
      {"<!doctype", "<declined>"},
      {"<HTML>", "<declined>"},
      {"<html", "<declined>"},
      {"<HtMl><head>p {color: red}", "<declined>"},
  });
}

TEST(ScannerTest, ReadsTextThatOnlyLooksLikeHtmlLater) {
  expectDumps({
      // Nothing is skipped before the test.
      {"  <html> p {color: red}", "<html>p{color:red}"},
      {"\xEF\xBB\xBF<html>{color: red}", "\xEF\xBB\xBF<html>{color:red}"},
      // Too short for either prologue.
      {"<htm", ""},
      {"<!doctyp", ""},
      {"   ", ""},
  });
}

TEST(ScannerTest, ReadsRulesInDocumentOrder) {
  expectDumps({
      {"p {color: red}", "p{color:red}"},
      {"p {color: red} h1 {color: blue}", "p{color:red}h1{color:blue}"},
      {"h1, h2 {color: red; margin-left: 2px}",
       "h1,h2{color:red;margin-left:2px}"},
      {";; p {color: red}", "p{color:red}"},
      // The space after a stray ';' is the next prelude: a selector named
      // by one space.
      {"a; {color: red}", " {color:red}"},
      {"p {color: red};h1 {color: blue}", "p{color:red}h1{color:blue}"},
  });
}

TEST(ScannerTest, UnterminatedPiecesEndAtTheEndOfText) {
  expectDumps({
      {"p {color: red", "p{color:red}"},
      {"p {color: red} h1 {color: blue", "p{color:red}h1{color:blue}"},
      // A prelude without a block, and a block that never starts.
      {"p {color: red} h1", "p{color:red}"},
      {"p {", ""},
      {"p {   ", ""},
      {"p {color: red} /* never closed", "p{color:red}"},
      {"p {color: /* never closed", "p{}"},
  });
}

TEST(ScannerTest, EmptyBlocksAndPreludesMakeNoRule) {
  expectDumps({
      {"p {}", ""},
      {"p { }", ""},
      // The comment leaves one space: a block with content, no declaration.
      {"p {/**/ }", "p{}"},
      {"{color: red} h1 {color: blue}", "h1{color:blue}"},
      // A prelude of commas gives a rule without selectors.
      {",{color: red}", "{color:red}"},
  });
}

TEST(ScannerTest, CommentsVanishWhereverTheyStand) {
  expectDumps({
      {"/* x */ p {color: red}", "p{color:red}"},
      {"p /* x */ {color: /* y */ red}", "p{color:red}"},
      {"/* a *//* b */p {color: red}", "p{color:red}"},
      {"p {/* } */color: red}", "p{color:red}"},
      {"p/**/h1 {color: red}", "ph1{color:red}"},
      // The opening star also closes: the comment is just "/*/".
      {"/*/ p {color: red} */", "p{color:red}"},
      {"/**/p {color: red}", "p{color:red}"},
      // A lone slash or star is text.
      {"p/ {color: red}", "p/{color:red}"},
      // The byte after a comment joins the bytes after it, at the end of
      // the text too.
      {"p {color: r/**/ed}", "p{color:red}"},
      {"p {color: re/**/d", "p{color:red}"},
      {"p/**/h/**/1 {color: red}", "ph1{color:red}"},
  });
}

TEST(ScannerTest, SgmlDelimitersAreSkipped) {
  expectDumps({
      {"<!-- p {color: red} --> h1 {color: blue}",
       "p{color:red}h1{color:blue}"},
      {"<!---->p {color: red}", "p{color:red}"},
      {"p {color: red-->;}", "p{color:red}"},
      // With fewer than five bytes left the closing delimiter stays text.
      {"p {color: red-->", "p{}"},
      // The byte a delimiter skip lands on is read as text, so a comment
      // right after "<!--" inside a prelude is not removed.
      {"p<!--/* c */{color: red}", "p/* c */{color:red}"},
  });
}

// The look-aheads near the end of the text: a comment needs its two
// opening bytes, the delimiters need five bytes left before either moves,
// and the closing one after an opening one needs its own three.
TEST(ScannerTest, DelimitersWithinAFewBytesOfTheEnd) {
  expectDumps({
      {"p {color: red/*", "p{color:red}"},
      {"p {color: red/*/", "p{color:red}"},
      {"p {color: red/**/", "p{color:red}"},
      {"p {color: red/", "p{}"},
      {"p {color: red<!--}", "p{color:red}"},
      {"p {color: red<!--", "p{}"},
      {"p {color: red-->;}", "p{color:red}"},
      {"p {color: red-->}", "p{}"},
      {"p {color: red<!---->", "p{color:red}"},
      {"p {color: red<!---", "p{}"},
  });
}

TEST(ScannerTest, AtRulesAreDroppedWithTheirBlocks) {
  expectDumps({
      {"@import url(a.css); p {color: red}", "p{color:red}"},
      {"@charset x;}p {color: red}", "p{color:red}"},
      // With a space before it, the '}' goes into the next prelude.
      {"@charset x; }p {color: red}", "}p{color:red}"},
      {"@font-face {font-family: x} p {color: red}", "p{color:red}"},
      {"p@x {color: red} h1 {color: blue}", "h1{color:blue}"},
      // An at-rule block runs to its matching brace.
      {"@media print { p {color: red} h1 {color: blue} }", ""},
      {"@media x { a {b:c} } p {color: red}", "p{color:red}"},
      {"@media x { @supports y { a {b:c} } } p {color: red}", "p{color:red}"},
      {"@media x { /* } */ p {color: red} } h1 {color: blue}",
       "h1{color:blue}"},
      // Unterminated, it takes the rest of the text.
      {"@media x { p {color: red} h1 {color: blue}", ""},
      {"p {color: red} @media x {", "p{color:red}"},
  });
}

TEST(ScannerTest, TextOfAtRulesOnlyGivesAnEmptySheet) {
  Stylesheet sheet;
  EXPECT_EQ(
      0, readStyleSheet("@import 'a.css'; @media x { p {color: red} }", sheet));
  EXPECT_TRUE(sheet.isEmpty());
}

TEST(ScannerTest, ControlCharactersVanish) {
  expectDumps({
      {"h1,\nh2 {color: red}", "h1,h2{color:red}"},
      {"h1\nh2 {color: red}", "h1h2{color:red}"},
      {"p\t.note {color: red}", "p.note{color:red}"},
      {"p {col\r\nor:\tred}", "p{color:red}"},
      {"p {color:\0red}"sv, "p{color:red}"},
      {"p {color: re\x7F"
       "d}",
       "p{color:red}"},
      {"\x01p\x7F {color: red}", "p{color:red}"},
      // Leading line breaks and tabs are spaces before the first prelude.
      {"\n\t\r\n p {color: red}", "p{color:red}"},
  });
}

TEST(ScannerTest, StrayClosingBraceJoinsTheNextPrelude) {
  expectDumps({
      {"} p {color: red}", "} p{color:red}"},
      {"p {color: red}} h1 {color: blue}", "p{color:red}} h1{color:blue}"},
  });
}

TEST(ScannerTest, ScannerStepsThroughStates) {
  Scanner scanner;
  std::string_view text = "@import x; p { color: red }";
  ASSERT_TRUE(scanner.loadText(text));
  scanner.nextToken();
  EXPECT_EQ(ReaderState::Prelude, scanner.state());
  EXPECT_EQ("@import x"sv, scanner.token());
  scanner.nextToken();
  EXPECT_EQ(ReaderState::RulePrelude, scanner.state());
  EXPECT_EQ("p "sv, scanner.token());
  scanner.nextToken();
  EXPECT_EQ(ReaderState::BlockDone, scanner.state());
  // Spaces before a token are skipped, spaces inside it are kept.
  EXPECT_EQ("color: red "sv, scanner.token());
  EXPECT_TRUE(scanner.atEnd());

  // Read without a declaration parser, a block loses its control
  // characters, NUL among them, as a prelude does.
  ASSERT_TRUE(
      scanner.loadText("p {co\0l\tor: r\x7F"
                       "ed}"sv));
  scanner.nextToken();
  scanner.nextToken();
  EXPECT_EQ(ReaderState::BlockDone, scanner.state());
  EXPECT_EQ("color: red"sv, scanner.token());
}

}  // namespace

// The scanner takes plain bytes in bulk, many at a time: each byte that
// ends a run must be found wherever it falls in a long run.
TEST(ScannerTest, StopsAreFoundAtEveryPlaceInALongRun) {
  for (size_t length = 0; length < 40; ++length) {
    const std::string pad(length, 'a');
    const std::string rest(40 - length, 'b');
    SCOPED_TRACE(testing::Message() << "run of " << length);
    const std::string name = "." + pad + rest;
    const std::string family = "font-family:" + pad + rest;
    expectDumps({
        {"." + pad + "\x01" + rest + " {color: red}", name + "{color:red}"},
        {"." + pad + "/**/" + rest + " {color: red}", name + "{color:red}"},
        {"." + pad + "-" + rest + " {color: red}",
         "." + pad + "-" + rest + "{color:red}"},
        {"." + pad + "{color: red}", "." + pad + "{color:red}"},
        {"p {font-family: " + pad + "\x7F" + rest + "}", "p{" + family + "}"},
        {"p {font-family: " + pad + "/**/" + rest + "}", "p{" + family + "}"},
        {"p {font-family: " + pad + "c} h1 {color: red}",
         "p{font-family:" + pad + "c}h1{color:red}"},
        {"@media x {" + pad + "/*}*/" + rest + "} p {color: red}",
         "p{color:red}"},
        {"@media x {" + pad + "{" + rest + "}}" + pad + "c p {color: red}",
         pad + "c p{color:red}"},
    });
  }
}
