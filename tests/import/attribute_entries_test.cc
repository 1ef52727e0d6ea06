// Attribute entries behind the name, their order, and the cell record of
// table-like styles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "import/import_fixture.h"

namespace {

// A p rule with declarations whose record keeps the paragraph defaults
// apart from its entries.
struct EntryCase {
  std::vector<DeclarationSpec> declarations;
  // In the order the block must hold them; empty when the declaration must leave no entry at all.
  std::vector<Bytes> entries;
};

// Imports each case on its own and compares the whole block, so a surplus entry or a changed
// record field fails as well as a wrong entry. Only declarations that leave paragraphRecord()
// untouched fit here; the others build their expected record themselves.
void expectEntries(const std::vector<EntryCase>& cases) {
  for (const EntryCase& c : cases) {
    std::string label;
    for (const auto& [property, value] : c.declarations) {
      label += std::string(property) + ":" + std::string(value) + ";";
    }
    // Names the failing case by its declarations, such as "width:50%;", since all cases share one
    // loop.
    SCOPED_TRACE(label);
    const ImportOutcome outcome = importDeclarations(c.declarations);
    ASSERT_RESULT(ResultOk, outcome.code);
    EXPECT_SAME_BYTES(
        blockBytes({recordBytes(paragraphRecord(), u"p", c.entries)}),
        outcome.block);
  }
}

class AttributeEntriesTest : public ImportTest {};

// The second number of an entry is the unit and the third the amount: 1 counts hundredths of an
// em, 4 twentieths of a point, 5 whole percent. Fractions are cut, not rounded: 1cm is 566.9 and
// gives 566, 33.9% gives 33. Too large a length stops at 2147483647. A negative result, a keyword
// or a number without a unit leaves no entry.
TEST_F(AttributeEntriesTest, LengthRuleForSizesAndOffsets) {
  expectEntries({
      {{{"width", "50%"}}, {integerEntry(9, 5, 50)}},
      {{{"width", "2em"}}, {integerEntry(9, 1, 200)}},
      {{{"width", "1in"}}, {integerEntry(9, 4, 1440)}},
      {{{"width", "auto"}}, {}},
      {{{"width", "12"}}, {}},
      {{{"width", "0pt"}}, {integerEntry(9, 4, 0)}},
      // Only the integer that results must not be negative.
      {{{"width", "-0.04pt"}}, {integerEntry(9, 4, 0)}},
      {{{"width", "-0.004em"}}, {integerEntry(9, 1, 0)}},
      {{{"width", "-0.5%"}}, {integerEntry(9, 5, 0)}},
      {{{"height", "33.9%"}}, {integerEntry(18, 5, 33)}},
      {{{"height", "99999999999in"}}, {integerEntry(18, 4, 2147483647)}},
      {{{"left", "-5pt"}}, {}},
      {{{"left", "-99999999999pt"}}, {}},
      {{{"top", "1pt"}}, {integerEntry(14, 4, 20)}},
      {{{"right", "1pc"}}, {integerEntry(16, 4, 240)}},
      {{{"bottom", "1cm"}}, {integerEntry(17, 4, 566)}},
      {{{"left", "10px"}}, {integerEntry(15, 4, 150)}},
  });
}

// The first number is the property's entry, the second the keyword's value, which properties
// share: left is 34 and right 33 for float and page breaks alike. Keywords match in lower case
// only, and a keyword the property does not take leaves no entry, except for direction.
TEST_F(AttributeEntriesTest, ValueEntries) {
  expectEntries({
      {{{"position", "static"}}, {valueEntry(13, 28)}},
      {{{"position", "relative"}}, {valueEntry(13, 29)}},
      {{{"position", "absolute"}}, {valueEntry(13, 30)}},
      {{{"position", "fixed"}}, {valueEntry(13, 31)}},
      {{{"position", "inherit"}}, {}},
      {{{"float", "left"}}, {valueEntry(19, 34)}},
      {{{"float", "right"}}, {valueEntry(19, 33)}},
      {{{"float", "none"}}, {}},
      {{{"white-space", "normal"}}, {valueEntry(8, 25)}},
      {{{"white-space", "pre"}}, {valueEntry(8, 26)}},
      {{{"white-space", "nowrap"}}, {valueEntry(8, 27)}},
      {{{"white-space", "NOWRAP"}}, {}},
      {{{"page-break-before", "right"}}, {valueEntry(21, 33)}},
      {{{"page-break-before", "left"}}, {valueEntry(21, 34)}},
      {{{"page-break-before", "auto"}}, {valueEntry(21, 37)}},
      {{{"page-break-before", "avoid"}}, {valueEntry(21, 36)}},
      {{{"page-break-after", "always"}}, {valueEntry(20, 35)}},
      {{{"page-break-after", "inherit"}}, {}},
      {{{"direction", "ltr"}}, {valueEntry(25, 39)}},
      {{{"direction", "rtl"}}, {valueEntry(25, 38)}},
      // Any other text still writes the entry, with the value 0.
      {{{"direction", "inherit"}}, {valueEntry(25, 0)}},
      {{{"direction", "LTR"}}, {valueEntry(25, 0)}},
  });
}

// z-index reads the leading integer, so +7x gives 7, and holds it within 32 bits; auto is written
// as 0. The lowest value is spelled -2147483647 - 1 because 2147483648 alone does not fit an int.
// Opacity becomes a byte from 0 to 255, with 0.5 giving 128.
TEST_F(AttributeEntriesTest, IntegerAndByteEntries) {
  // Beyond the range of a double: the one overflows, the other underflows.
  const std::string huge = "1" + std::string(400, '0') + ".5";
  const std::string tiny = "0." + std::string(400, '0') + "1";
  expectEntries({
      {{{"z-index", "auto"}}, {integerEntry(22, 0, 0)}},
      {{{"z-index", "5"}}, {integerEntry(22, 0, 5)}},
      {{{"z-index", "-3"}}, {integerEntry(22, 0, -3)}},
      {{{"z-index", "+7x"}}, {integerEntry(22, 0, 7)}},
      {{{"z-index", "99999999999"}}, {integerEntry(22, 0, 2147483647)}},
      {{{"z-index", "-99999999999"}}, {integerEntry(22, 0, -2147483647 - 1)}},
      {{{"opacity", "0.5"}}, {byteEntry(23, 128)}},
      {{{"opacity", ".5"}}, {byteEntry(23, 128)}},
      {{{"opacity", "2"}}, {byteEntry(23, 255)}},
      {{{"opacity", "-1"}}, {byteEntry(23, 0)}},
      {{{"opacity", "1.0"}}, {byteEntry(23, 255)}},
      {{{"opacity", huge}}, {byteEntry(23, 255)}},
      {{{"opacity", tiny}}, {byteEntry(23, 0)}},
  });
}

// The fixed order is neither that of the declarations nor that of the entry numbers: text-indent,
// entry 12, comes first, and bottom, entry 17, comes before left, entry 15. Each of the 21
// declarations gives exactly one entry.
TEST_F(AttributeEntriesTest, EntriesComeInTheirFixedOrder) {
  // Declared in reverse of the order in which the entries must come.
  const ImportOutcome outcome = importDeclarations({
      {"direction", "rtl"},
      {"opacity", "1"},
      {"z-index", "2"},
      {"page-break-after", "auto"},
      {"page-break-before", "avoid"},
      {"background-color", "rgba(0,0,0,0)"},
      {"font-size", "50%"},
      {"white-space", "pre"},
      {"float", "right"},
      {"left", "4pt"},
      {"bottom", "3pt"},
      {"right", "2pt"},
      {"top", "1pt"},
      {"position", "absolute"},
      {"height", "10%"},
      {"width", "20%"},
      {"margin-bottom", "4pt"},
      {"margin-right", "3pt"},
      {"margin-top", "2pt"},
      {"margin-left", "1pt"},
      {"text-indent", "1em"},
  });
  ASSERT_RESULT(ResultOk, outcome.code);
  StyleRecord expected = paragraphRecord();
  // Margins in absolute lengths go to the record as well as to their entries, at 20 per point. The
  // text-indent in em and the font-size in percent show up in their entries only.
  expected.leftIndent = 20;
  expected.spaceBefore = 40;
  expected.rightIndent = 60;
  expected.spaceAfter = 80;
  // One bit for each margin set, in the order left, top, right, bottom. They are added to the bits
  // that paragraphRecord() already carries.
  expected.paraMask |= 0x2 | 0x10 | 0x4 | 0x20;
  // Black is 0, so only the mask bit 0x100 tells that a background was set. Its alpha of 0 does
  // not suppress the colour and goes to byte entry 24.
  expected.backColor = 0;
  expected.charMask = 0x100;
  EXPECT_SAME_BYTES(
      blockBytes({recordBytes(
          expected, u"p", {integerEntry(12, 1, 100), integerEntry(4, 4, 20),
                           integerEntry(5, 4, 40),   integerEntry(6, 4, 60),
                           integerEntry(7, 4, 80),   integerEntry(9, 5, 20),
                           integerEntry(18, 5, 10),  valueEntry(13, 30),
                           integerEntry(14, 4, 20),  integerEntry(16, 4, 40),
                           integerEntry(17, 4, 60),  integerEntry(15, 4, 80),
                           valueEntry(19, 33),       valueEntry(8, 26),
                           integerEntry(2, 5, 50),   byteEntry(24, 0),
                           valueEntry(21, 36),       valueEntry(20, 37),
                           integerEntry(22, 0, 2),   byteEntry(23, 255),
                           valueEntry(25, 38)})}),
      outcome.block);
}

// With display none the other declarations are ignored, even font-weight, which would otherwise
// change the record. The expected record is therefore newRecord(), without what paragraphRecord()
// adds.
TEST_F(AttributeEntriesTest, StyleThatStopsAtDisplayWritesOnlyTheDisplayEntry) {
  const ImportOutcome outcome = importDeclarations({{"display", "none"},
                                                    {"width", "1pt"},
                                                    {"z-index", "1"},
                                                    {"font-weight", "bold"}});
  ASSERT_RESULT(ResultOk, outcome.code);
  EXPECT_SAME_BYTES(
      blockBytes({recordBytes(newRecord(), u"p", {valueEntry(1, 21)})}),
      outcome.block);
}

TEST_F(AttributeEntriesTest, CharacterStyleGetsEntriesLikeAParagraph) {
  const ImportOutcome outcome = importDeclarations(
      {{"display", "inline"}, {"font-weight", "bold"}, {"width", "1pt"}});
  ASSERT_RESULT(ResultOk, outcome.code);
  // An inline style still starts from the paragraph defaults; only styleKind tells it apart. Bold
  // goes to the record with its bit 0x4 and makes no entry, while width makes an entry and leaves
  // the record alone.
  StyleRecord expected = paragraphRecord();
  expected.styleKind = 2;
  expected.fontWeight = 700;
  expected.charMask = 0x4;
  EXPECT_SAME_BYTES(
      blockBytes({recordBytes(expected, u"p",
                              {valueEntry(1, 6), integerEntry(9, 4, 20)})}),
      outcome.block);
}

class TableCellTest : public ImportTest {};

// The cell arrays run left, top, right, bottom. The mask has a bit per side in the same order:
// widths from 0x1, paddings from 0x10, colours from 0x100. Vertical alignment has the single bit
// 0x2000.
TEST_F(TableCellTest, CellRecordFromBordersPaddingBackgroundAndAlignment) {
  struct Case {
    std::vector<DeclarationSpec> declarations;
    // Changes a fresh newCell() into the expected cell, so a case states only what differs from
    // the defaults. The lambdas capture nothing, which lets them convert to a plain function
    // pointer.
    void (*expectCell)(CellRecord&);
  };
  const Case cases[] = {
      {{{"border-left-style", "solid"},
        {"border-left-width", "thin"},
        {"border-left-color", "red"}},
       [](CellRecord& c) {
         c.cellBorderWidth[0] = 15;
         // Colours hold red in the lowest byte, so red is 0x0000FF and not 0xFF0000.
         c.cellBorderColor[0] = 0x0000FF;
         c.cellMask = 0x1 | 0x100;
       }},
      // Colours count only on counted sides; line styles play no part.
      {{{"border-top-style", "double"},
        {"border-top-width", "2pt"},
        {"border-bottom-style", "none"},
        {"border-bottom-width", "0pt"},
        {"border-bottom-color", "black"},
        {"border-right-color", "lime"}},
       [](CellRecord& c) {
         c.cellBorderWidth[1] = 40;
         c.cellBorderWidth[3] = 0;
         c.cellBorderColor[3] = 0;
         // A side counts once it has a width, and 0pt is one: the bottom gets its width bit and,
         // with black, its colour bit 0x800. The right side has a colour but no width and leaves
         // nothing.
         c.cellMask = 0x2 | 0x8 | 0x800;
       }},
      {{{"border-right-style", "solid"}, {"border-right-width", "5000pt"}},
       [](CellRecord& c) {
         // 5000pt would be 100000, so the width stops at 32767, the largest signed 16-bit value.
         c.cellBorderWidth[2] = 32767;
         c.cellMask = 0x4;
       }},
      // Each padding property alone sets its side and that side's bit.
      {{{"padding-left", "7pt"}},
       [](CellRecord& c) {
         c.cellPadding[0] = 140;
         c.cellMask = 0x10;
       }},
      {{{"padding-top", "8pt"}},
       [](CellRecord& c) {
         c.cellPadding[1] = 160;
         c.cellMask = 0x20;
       }},
      {{{"padding-right", "2pt"}},
       [](CellRecord& c) {
         c.cellPadding[2] = 40;
         c.cellMask = 0x40;
       }},
      {{{"padding-bottom", "3pt"}},
       [](CellRecord& c) {
         c.cellPadding[3] = 60;
         c.cellMask = 0x80;
       }},
      {{{"padding", "1pt"}},
       [](CellRecord& c) {
         c.cellPadding[0] = c.cellPadding[1] = c.cellPadding[2] =
             c.cellPadding[3] = 20;
         c.cellMask = 0x10 | 0x20 | 0x40 | 0x80;
       }},
      {{{"padding-right", "2pt"}, {"padding-bottom", "3pt"}},
       [](CellRecord& c) {
         c.cellPadding[2] = 40;
         c.cellPadding[3] = 60;
         c.cellMask = 0x40 | 0x80;
       }},
      // A later padding that is no absolute length unsets its side.
      {{{"padding", "1pt"}, {"padding-left", "2em"}},
       [](CellRecord& c) {
         c.cellPadding[1] = c.cellPadding[2] = c.cellPadding[3] = 20;
         c.cellMask = 0x20 | 0x40 | 0x80;
       }},
      {{{"padding-top", "5pt"}, {"padding", "0pt"}},
       [](CellRecord& c) {
         c.cellPadding[0] = c.cellPadding[1] = c.cellPadding[2] =
             c.cellPadding[3] = 0;
         // A padding of zero still sets its bits, which sets it apart from no padding at all. The
         // later shorthand also replaces the 5pt given for the top.
         c.cellMask = 0x10 | 0x20 | 0x40 | 0x80;
       }},
      {{{"padding-left", "-1pt"}, {"padding-top", "2000pt"}},
       [](CellRecord& c) {
         c.cellPadding[1] = 32767;
         // 2000pt would be 40000 and stops at 32767. The negative left padding is dropped, so 0x10
         // stays clear.
         c.cellMask = 0x20;
       }},
      {{{"vertical-align", "top"}}, [](CellRecord& c) { c.cellMask = 0x2000; }},
      {{{"vertical-align", "middle"}},
       [](CellRecord& c) {
         // Top is 0, middle 1 and bottom 2. As top equals the default value, only the mask bit
         // shows that it was declared; baseline leaves the bit clear.
         c.cellVAlign = 1;
         c.cellMask = 0x2000;
       }},
      {{{"vertical-align", "bottom"}},
       [](CellRecord& c) {
         c.cellVAlign = 2;
         c.cellMask = 0x2000;
       }},
      {{{"vertical-align", "baseline"}}, [](CellRecord&) {}},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& [property, value] : c.declarations) {
      label += std::string(property) + ":" + std::string(value) + ";";
    }
    SCOPED_TRACE(label);
    std::vector<DeclarationSpec> declarations = c.declarations;
    // Goes in front so that the case's own declarations keep their order, on which the result
    // depends where a later padding overrides an earlier one.
    declarations.insert(declarations.begin(), {"display", "table-cell"});
    const ImportOutcome outcome = importDeclarations(declarations);
    ASSERT_RESULT(ResultOk, outcome.code);
    CellRecord cell = newCell();
    c.expectCell(cell);
    // The cell travels in the display entry, whose value is 19 for table-cell. The style record
    // must stay at the paragraph defaults, so borders, padding and vertical alignment may reach
    // the cell only.
    EXPECT_SAME_BYTES(blockBytes({recordBytes(paragraphRecord(), u"p",
                                              {cellEntry(19, cell)})}),
                      outcome.block);
  }
}

// The colour goes to both the cell, with bit 0x1000, and the style record, with bit 0x100. The
// alpha is in neither: it has its own byte entry, where 0.5 gives 128.
TEST_F(TableCellTest, BackgroundFillsCellAndRecordAlike) {
  const ImportOutcome outcome = importDeclarations(
      {{"display", "table"}, {"background-color", "rgba(255,0,0,0.5)"}});
  ASSERT_RESULT(ResultOk, outcome.code);
  CellRecord cell = newCell();
  cell.cellBackColor = 0x0000FF;
  cell.cellMask = 0x1000;
  StyleRecord expected = paragraphRecord();
  expected.backColor = 0x0000FF;
  expected.charMask = 0x100;
  EXPECT_SAME_BYTES(
      blockBytes({recordBytes(expected, u"p",
                              {cellEntry(11, cell), byteEntry(24, 128)})}),
      outcome.block);
}

// The text-indent in em, which gives a paragraph its entry 12, must leave nothing here, and the
// border must show up in the cell alone. Float, white-space and width each give one entry.
TEST_F(TableCellTest, CellStyleTakesBoxEntriesOnceAndNoParagraphBoxFields) {
  const ImportOutcome outcome = importDeclarations({
      {"display", "table-row"},
      {"float", "left"},
      {"white-space", "nowrap"},
      {"width", "50%"},
      {"margin-top", "1pt"},
      {"text-indent", "2em"},
      {"border-left-style", "solid"},
      {"border-left-width", "thin"},
      {"line-height", "2em"},
      {"text-align", "center"},
  });
  ASSERT_RESULT(ResultOk, outcome.code);
  CellRecord cell = newCell();
  cell.cellBorderWidth[0] = 15;
  // Only the width bit: no border colour is declared, so 0x100 stays clear.
  cell.cellMask = 0x1;
  // No first-line indent, no paragraph borders; margins, alignment and line
  // height as for any paragraph.
  StyleRecord expected = paragraphRecord();
  expected.spaceBefore = 20;
  // 2em in hundredths, the same scale as the em entries.
  expected.lineSpacing = 200;
  expected.paraFlags = 0x8020;
  // 0x10 belongs to the top margin, as for a paragraph; 0x40 and 0x1 come from the line height and
  // the alignment.
  expected.paraMask |= 0x10 | 0x40 | 0x1;
  // The display entry with the cell comes first, then the rest in the same fixed order as for a
  // paragraph: margin, width, float, white-space, although float is declared before width.
  EXPECT_SAME_BYTES(
      blockBytes({recordBytes(
          expected, u"p",
          {cellEntry(16, cell), integerEntry(5, 4, 20), integerEntry(9, 5, 50),
           valueEntry(19, 34), valueEntry(8, 27)})}),
      outcome.block);
}

}  // namespace
