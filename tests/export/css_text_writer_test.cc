// The CSS text: exact bytes, and delivery in chunks whose concatenation is
// the whole text.
#include "export/css_text_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/css_exporter.h"
#include "export_fixture.h"
#include "keywords/keyword_ids.h"
#include "model/model_factory.h"
#include "model/stylesheet.h"
#include "support/result_matchers.h"

namespace {

// A rule "selector {" with one declaration of property and value.
struct OneDeclarationRule {
  std::string selector;
  PropertyId property;
  std::string value;
};

// Copies both texts into the rule's own strings, so a rule built from a temporary such as
// std::string(5000, 'v') stays valid after the array holding it is set up.
OneDeclarationRule ruleOf(std::string_view selector, PropertyId property,
                          std::string_view value) {
  return {std::string(selector), property, std::string(value)};
}

// Hands the writer a rule of one selector and one declaration as spans over two locals, which live
// until the call returns. The text may stay in the writer's buffer, so a caller ends with
// deliverPending() before it looks at the sink.
void writeRule(CssTextWriter& writer, const OneDeclarationRule& rule) {
  const Selector selector = makeSimpleSelector(rule.selector);
  // Dereferenced unchecked: the property and value must be a pair that makeDeclaration turns into
  // a declaration.
  const Declaration declaration = *makeDeclaration(rule.property, rule.value);
  writer.writeRule({&selector, 1}, {&declaration, 1});
}

// Gives the size of each delivery in order. joined() hides where the text was cut, so the tests of
// buffer limits compare these sizes as well.
std::vector<size_t> pieceSizes(const RecordingSink& sink) {
  std::vector<size_t> sizes;
  for (const std::string& piece : sink.pieces) sizes.push_back(piece.size());
  return sizes;
}

TEST(CssTextWriterTest, TwoRuleTableExactBytes) {
  TableBuilder builder;
  StyleRecord heading = blankRecord(2);
  heading.charMask = 0x3;
  setFontName(heading, "Arial");
  // Sizes are negative twentieths of a point: 320 / 20 gives 16pt, and 240 / 20 below gives 12pt.
  heading.fontSize = -320;
  builder.add(heading, u"Heading 1");
  StyleRecord paragraph = blankRecord(1);
  setFontName(paragraph, "Times New Roman");
  paragraph.fontSize = -240;
  // charMask stays 0 here and the rule still gets its font lines: the mask limits character
  // styles, not this paragraph style. 0xC000 comes out as justify.
  paragraph.paraFlags = 0xC000;
  builder.add(paragraph, u"Body Text");
  RecordingSink sink;
  CssExporter exporter(builder.build(), sink);

  exporter.run();

  const std::string expected =
      "Heading_1 {\r\n"
      "\tfont-family: 'Arial';\r\n"
      "\tfont-size: 16pt;\r\n"
      "}\r\n"
      "Body_Text {\r\n"
      "\ttext-align: justify;\r\n"
      "\tmargin: 0pt 0pt 0pt 0pt;\r\n"
      "\ttext-indent: 0pt;\r\n"
      "\tfont-family: 'Times New Roman';\r\n"
      "\tfont-size: 12pt;\r\n"
      "\tfont-style: normal;\r\n"
      "}\r\n";
  // Both rules stay far below the delivery threshold, so they leave in one piece when the run
  // ends. The assertion stops the test before pieces[0] is read from an empty vector.
  ASSERT_EQ(1u, sink.pieces.size());
  EXPECT_EQ(expected, sink.pieces[0]);
}

// The writer neither trims nor escapes: the space after underline stays before the semicolon, and
// the quotes inside the font name stand as given between the single quotes that the writer puts
// around a font-family value.
TEST(CssTextWriterTest, ValuesAreWrittenAsTheyStand) {
  const OneDeclarationRule rules[] = {
      ruleOf("p", prop::kTextDecoration, "underline "),
      ruleOf("q", prop::kFontFamily, "a'b\"c"),
  };
  RecordingSink sink;
  CssTextWriter writer(sink);

  for (const auto& rule : rules) writeRule(writer, rule);
  // Two short rules do not reach the threshold, so without this call nothing would have arrived at
  // the sink.
  writer.deliverPending();

  EXPECT_EQ(
      "p {\r\n\ttext-decoration: underline ;\r\n}\r\n"
      "q {\r\n\tfont-family: 'a'b\"c';\r\n}\r\n",
      sink.joined());
}

// Short parts are copied in pieces of a fixed size that may overlap; every
// length on either side of those sizes comes out as it went in.
TEST(CssTextWriterTest, PartsOfEveryLengthAreCopiedExactly) {
  // 42 different letters, enough for the longest part of 40, so a byte copied to the wrong place
  // changes the text.
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP";
  RecordingSink sink;
  CssTextWriter writer(sink);
  std::string expected;
  for (size_t length = 1; length <= 40; ++length) {
    const std::string text = letters.substr(0, length);
    writeRule(writer, ruleOf(text, prop::kFontFamily, text));
    expected += text + " {\r\n\tfont-family: '" + text + "';\r\n}\r\n";
  }
  writer.deliverPending();
  EXPECT_EQ(expected, sink.joined());
}

TEST(CssTextWriterTest, ManyRulesArriveInPiecesOfAtLeast6000Bytes) {
  TableBuilder builder;
  std::string expected;
  // Names from style0 to style1499 and sizes from 1pt to 50pt make rules of 31 to 35 bytes, 51,120
  // bytes in all, enough for several deliveries.
  for (int index = 0; index < 1500; ++index) {
    StyleRecord record = blankRecord(2);
    record.charMask = 0x2;
    record.fontSize = static_cast<int16_t>(-20 * (1 + index % 50));
    std::string name = "style" + std::to_string(index);
    builder.add(record, std::u16string(name.begin(), name.end()));
    expected += name + " {\r\n\tfont-size: " + std::to_string(1 + index % 50) +
                "pt;\r\n}\r\n";
  }
  RecordingSink sink;
  CssExporter exporter(builder.build(), sink);

  exporter.run();

  ASSERT_GT(sink.pieces.size(), 3u);
  // The last piece is left out because it holds what remained at the end of the run and may be
  // shorter than the threshold.
  for (size_t index = 0; index + 1 < sink.pieces.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_GE(sink.pieces[index].size(), CssTextWriter::kDeliveryThreshold);
    EXPECT_LE(sink.pieces[index].size(), CssTextWriter::kTextBufferSize);
    // Deliveries happen only between rules.
    EXPECT_EQ("}\r\n",
              sink.pieces[index].substr(sink.pieces[index].size() - 3));
  }
  EXPECT_EQ(expected, sink.joined());
}

TEST(CssTextWriterTest, RuleReachingTheThresholdIsDeliveredAtItsEnd) {
  // "a {" + "\r\n\tcolor: " + value + ";" + "\r\n}\r\n" is 19 bytes more than
  // the value.
  struct ThresholdCase {
    size_t valueBytes;
    std::vector<size_t> pieces;
  };
  // With 5980 bytes the first rule ends at 5999, one short of the threshold, and waits for the 20
  // bytes of the second: one piece of 6019. With 5981 it ends at exactly 6000 and is delivered at
  // once, leaving 20 bytes for deliverPending().
  const ThresholdCase cases[] = {
      {5980, {5999 + 19 + 1}},
      {5981, {6000, 19 + 1}},
  };
  for (const ThresholdCase& row : cases) {
    SCOPED_TRACE(row.valueBytes);
    const OneDeclarationRule rules[] = {
        ruleOf("a", prop::kColor, std::string(row.valueBytes, 'v')),
        ruleOf("b", prop::kColor, "w"),
    };
    RecordingSink sink;
    CssTextWriter writer(sink);

    for (const auto& rule : rules) writeRule(writer, rule);
    writer.deliverPending();

    EXPECT_EQ(row.pieces, pieceSizes(sink));
  }
}

// The first rule's 5019 bytes stay pending, and the next selector brings them to 5022. The
// declaration line needs 4011 more, 9033 in all against a buffer of 8000, so the 5022 bytes go out
// first. A cut can therefore fall inside a rule.
TEST(CssTextWriterTest, LineThatDoesNotFitDeliversFirst) {
  const OneDeclarationRule rules[] = {
      ruleOf("a", prop::kColor, std::string(5000, 'v')),
      ruleOf("b", prop::kColor, std::string(4000, 'w')),
  };
  RecordingSink sink;
  CssTextWriter writer(sink);

  for (const auto& rule : rules) writeRule(writer, rule);
  writer.deliverPending();

  // The second rule's declaration line does not fit beside the first rule.
  EXPECT_EQ((std::vector<size_t>{5019 + 3, 4000 + 11 + 5}), pieceSizes(sink));
  EXPECT_EQ("a {\r\n\tcolor: " + std::string(5000, 'v') +
                ";\r\n}\r\nb {\r\n\tcolor: " + std::string(4000, 'w') +
                ";\r\n}\r\n",
            sink.joined());
}

// The declaration line is 20,019 bytes, longer than the buffer. The 3 pending bytes go out first
// to keep the order, then two parts of 8000; the other 4019 bytes leave with the 5 that close the
// rule, 4024 in all.
TEST(CssTextWriterTest, LongValueIsWrittenWholeInBufferSizedParts) {
  const OneDeclarationRule rules[] = {
      ruleOf("a", prop::kFontFamily, std::string(20000, 'f')),
  };
  RecordingSink sink;
  CssTextWriter writer(sink);

  for (const auto& rule : rules) writeRule(writer, rule);
  writer.deliverPending();

  std::string expected =
      "a {\r\n\tfont-family: '" + std::string(20000, 'f') + "';\r\n}\r\n";
  EXPECT_EQ(expected, sink.joined());
  // The selector line is pending when the long line arrives.
  EXPECT_EQ((std::vector<size_t>{3, 8000, 8000, expected.size() - 16003}),
            pieceSizes(sink));
}

TEST(CssTextWriterTest, LongStyleNameIsWrittenWhole) {
  TableBuilder builder;
  StyleRecord first = blankRecord(2);
  first.charMask = 0x8;
  first.italic = 1;
  builder.add(first, u"a");
  StyleRecord longName = blankRecord(2);
  // The mask asks for the font style while italic is 0, which is written as normal rather than
  // left out.
  longName.charMask = 0x8;
  builder.add(longName, std::u16string(20000, u'x'));
  RecordingSink sink;
  CssExporter exporter(builder.build(), sink);

  exporter.run();

  const std::string firstRule = "a {\r\n\tfont-style: italic;\r\n}\r\n";
  const std::string secondRule =
      std::string(20000, 'x') + " {\r\n\tfont-style: normal;\r\n}\r\n";
  EXPECT_EQ(firstRule + secondRule, sink.joined());
  // The pending 30 bytes go out first. The selector line of 20,002 bytes then splits into 8000,
  // 8000 and 4002, and the last part is joined by the 27 bytes of declaration and rule end.
  EXPECT_EQ((std::vector<size_t>{firstRule.size(), 8000, 8000,
                                 secondRule.size() - 16000}),
            pieceSizes(sink));
}

// A selector line that exactly fills the room left beside a pending rule
// joins it in one buffer; one byte more delivers the pending rule first.
// A declaration line that ends at the buffer's last byte joins the text
// before it; one byte more delivers that text first. The quotes of a
// font-family value count.
TEST(CssTextWriterTest, DeclarationLineThatExactlyFillsTheBuffer) {
  // With 7986 bytes, 3 + 11 + 7986 fills the buffer to 8000 and the 5 closing bytes need their own
  // piece. One byte more makes 8001, so the selector goes out alone; the 7998-byte line leaves
  // room for 2 bytes, and the closing 5 are separate again.
  struct FillCase {
    PropertyId property;
    const char* name;
    size_t valueBytes;
    std::vector<size_t> pieces;
  };
  // "a {" is 3 bytes; "\r\n\tcolor: " and ";" add 11 to the value, the
  // font-family line 19.
  const FillCase kCases[] = {
      {prop::kColor, "color", 7986, {8000, 5}},
      {prop::kColor, "color", 7987, {3, 7998, 5}},
      {prop::kFontFamily, "font-family", 7978, {8000, 5}},
      {prop::kFontFamily, "font-family", 7979, {3, 7998, 5}},
  };
  for (const FillCase& row : kCases) {
    SCOPED_TRACE(row.valueBytes);
    const std::string value(row.valueBytes, 'v');
    RecordingSink sink;
    CssTextWriter writer(sink);
    writeRule(writer, ruleOf("a", row.property, value));
    writer.deliverPending();
    const std::string quote = row.property == prop::kFontFamily ? "'" : "";
    EXPECT_EQ(std::string("a {\r\n\t") + row.name + ": " + quote + value +
                  quote + ";\r\n}\r\n",
              sink.joined());
    EXPECT_EQ(row.pieces, pieceSizes(sink));
  }
}

TEST(CssTextWriterTest, LineThatExactlyFillsTheBufferJoinsThePendingText) {
  const std::string firstRule = "a {\r\n\tfont-style: italic;\r\n}\r\n";
  // The name, " {", then the same declaration and end, 27 bytes.
  const size_t exactNameBytes =
      CssTextWriter::kTextBufferSize - firstRule.size() - 2;
  struct FillCase {
    size_t nameBytes;
    std::vector<size_t> pieces;
  };
  const FillCase kCases[] = {
      {exactNameBytes, {CssTextWriter::kTextBufferSize, 27}},
      {exactNameBytes + 1, {firstRule.size(), exactNameBytes + 1 + 29}},
  };
  for (const FillCase& row : kCases) {
    SCOPED_TRACE(row.nameBytes);
    TableBuilder builder;
    StyleRecord italic = blankRecord(2);
    italic.charMask = 0x8;
    italic.italic = 1;
    builder.add(italic, u"a");
    builder.add(italic, std::u16string(row.nameBytes, u'x'));
    RecordingSink sink;
    CssExporter exporter(builder.build(), sink);

    exporter.run();

    EXPECT_EQ(firstRule + std::string(row.nameBytes, 'x') +
                  " {\r\n\tfont-style: italic;\r\n}\r\n",
              sink.joined());
    EXPECT_EQ(row.pieces, pieceSizes(sink));
  }
}

// A character style whose mask is 0 yields no rule. Checking the pieces and not the joined text
// also rules out a delivery of zero bytes.
TEST(CssTextWriterTest, NoRulesDeliverNothing) {
  TableBuilder builder;
  builder.add(blankRecord(2), u"unmasked");
  RecordingSink sink;
  CssExporter exporter(builder.build(), sink);

  exporter.run();

  EXPECT_TRUE(sink.pieces.empty());
}

TEST(CssTextWriterTest, SinkFailureEndsTheRun) {
  for (ResultCode code : {ResultNoMemory, ResultWriteFailed}) {
    SCOPED_TRACE(resultName(code));
    TableBuilder builder;
    StyleRecord record = blankRecord(2);
    // Some bit must be set, since a style without a rule would not reach the sink. The two codes
    // show that run() lets the sink's own code through unchanged.
    record.charMask = 0x8;
    builder.add(record, u"p");
    FailingSink sink(code);
    CssExporter exporter(builder.build(), sink);

    EXPECT_RESULT(code, resultOf([&] { exporter.run(); }));
  }
}

}  // namespace
