// One host style to one rule: the name as selector and the declarations in
// their fixed order.
#include "export/style_mapping.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "export_fixture.h"
#include "model/stylesheet.h"
#include "platform/platform_test_hooks.h"
#include "support/result_matchers.h"

namespace {

// Checks how host style records become CSS rules by comparing the whole dumped rule as one string,
// so a missing, extra or misplaced declaration fails just like a wrong value. A case starts from a
// blank record of kind 1 (paragraph) or 2 (character), changes some fields and goes through
// mapOne, which wraps the record in a named HostStyle, maps it and dumps the rule. The table tests
// reach mapOne through expectMappings, while others build the record themselves; boxText and
// selectorNameOf are called directly. One test switches the active code page and has to restore it
// before it ends.
struct MappingCase {
  const char* label;
  // Edits the blank record in place; fields it leaves alone keep their blank values, which
  // therefore shape the expected text too.
  std::function<void(StyleRecord&)> setup;
  const char* expected;  // dumpRules of the style named p
};

// The dump of the rule of a style named name (ASCII only).
std::string mapOne(const StyleRecord& record, std::u16string name = u"p") {
  // The record is copied into the style, so the caller can go on using and changing its own record
  // between calls.
  HostStyle style{record, std::move(name)};
  // nameSize counts bytes of UTF-16 with the closing NUL: p gives 2 * (1 + 1) = 4, body gives 10.
  // The mapping looks at this size to recognise body, so it has to fit the name.
  style.record.nameSize = static_cast<uint16_t>(2 * (style.name.size() + 1));
  // Narrows unit by unit, which is right for ASCII alone. Skipping selectorNameOf keeps the
  // mapping tests independent of the active code page.
  std::string selector(style.name.begin(), style.name.end());
  return dumpRule(mapStyleRecord(style, selector).get());
}

// Runs a table for one style kind. The kind decides whether charMask matters: kind 2 writes a
// character field when its mask bit is set, kind 1 writes it regardless.
void expectMappings(uint16_t styleKind,
                    std::initializer_list<MappingCase> cases) {
  for (const MappingCase& row : cases) {
    SCOPED_TRACE(row.label);
    // A new record per row, so that fields set by one row cannot leak into the next.
    StyleRecord record = blankRecord(styleKind);
    row.setup(record);
    EXPECT_EQ(row.expected, mapOne(record));
  }
}

// text-align, margin, text-indent and the always given font-style.
constexpr const char* kPlainParagraph =
    "p{text-align:left;margin:0pt 0pt 0pt 0pt;text-indent:0pt;"
    "font-style:normal;}";

// The top two bits of paraFlags choose the alignment: 0 left, 0x4000 right, 0x8000 center, 0xC000
// justify. Lengths are twentieths of a point, so 32767 becomes 1638.35pt, which needs six digits.
// In lineSpacing the bit 0x8000 chooses between two units: 100 is a percentage, 0x8000 + 360 is an
// exact height of 360 / 20 = 18pt. Widow bits are not exclusive; two of them write two pairs.
TEST(StyleMappingTest, ParagraphFieldsGiveDeclarationsInOrder) {
  expectMappings(
      1,
      {
          {"nothing set", [](StyleRecord&) {}, kPlainParagraph},
          {"right", [](StyleRecord& r) { r.paraFlags = 0x4000; },
           "p{text-align:right;margin:0pt 0pt 0pt 0pt;text-indent:0pt;"
           "font-style:normal;}"},
          {"center", [](StyleRecord& r) { r.paraFlags = 0x8000; },
           "p{text-align:center;margin:0pt 0pt 0pt 0pt;text-indent:0pt;"
           "font-style:normal;}"},
          {"justify", [](StyleRecord& r) { r.paraFlags = 0xC000; },
           "p{text-align:justify;margin:0pt 0pt 0pt 0pt;text-indent:0pt;"
           "font-style:normal;}"},
          {"keeps and page break",
           [](StyleRecord& r) { r.paraFlags = 0x1 | 0x8 | 0x10; },
           "p{text-align:left;page-break-inside:avoid;page-break-after:avoid;"
           "page-break-before:always;margin:0pt 0pt 0pt 0pt;text-indent:0pt;"
           "font-style:normal;}"},
          {"each widow bit adds its own pair",
           [](StyleRecord& r) { r.paraFlags = 0x20 | 0x80; },
           "p{text-align:left;widows:2;orphans:2;widows:4;orphans:4;"
           "margin:0pt 0pt 0pt 0pt;text-indent:0pt;font-style:normal;}"},
          {"three lines", [](StyleRecord& r) { r.paraFlags = 0x40; },
           "p{text-align:left;widows:3;orphans:3;margin:0pt 0pt 0pt 0pt;"
           "text-indent:0pt;font-style:normal;}"},
          {"margin is top right bottom left",
           [](StyleRecord& r) {
             // Four different values, so that swapped sides show up: 20 / 20 = 1pt on top, 30 / 20
             // = 1.5pt right, -10 / 20 = -0.5pt at the bottom, 1440 / 20 = 72pt left.
             r.spaceBefore = 20;
             r.rightIndent = 30;
             r.spaceAfter = -10;
             r.leftIndent = 1440;
             // A negative indent is kept as it is for a plain paragraph: -360 / 20 = -18pt. In a
             // list the sign has another use, see ListTypesAndBullets.
             r.firstLineIndent = -360;
           },
           "p{text-align:left;margin:1pt 1.5pt -0.5pt 72pt;text-indent:-18pt;"
           "font-style:normal;}"},
          {"six significant digits",
           [](StyleRecord& r) { r.leftIndent = 32767; },
           "p{text-align:left;margin:0pt 0pt 0pt 1638.35pt;text-indent:0pt;"
           "font-style:normal;}"},
          {"percent line height", [](StyleRecord& r) { r.lineSpacing = 100; },
           "p{text-align:left;margin:0pt 0pt 0pt 0pt;text-indent:0pt;"
           "line-height:100%;font-style:normal;}"},
          {"exact line height",
           [](StyleRecord& r) { r.lineSpacing = 0x8000 + 360; },
           "p{text-align:left;margin:0pt 0pt 0pt 0pt;text-indent:0pt;"
           "line-height:18pt;font-style:normal;}"},
          {"shading needs the colour bit",
           [](StyleRecord& r) {
             // The blank record lets shading through, as the later shading row sets nothing but
             // the colour. Clearing the flags takes the declaration away although a colour is
             // present.
             r.borderFlags = 0;
             r.shadingColor = 0x00336699;
           },
           kPlainParagraph},
          {"shading none", [](StyleRecord& r) { r.shadingColor = 0x50000000; },
           kPlainParagraph},
          {"shading", [](StyleRecord& r) { r.shadingColor = 0x00336699; },
           "p{text-align:left;margin:0pt 0pt 0pt 0pt;text-indent:0pt;"
           "background-color:#996633;font-style:normal;}"},
          {"shading then character background",
           [](StyleRecord& r) {
             // Colours hold red in the lowest byte, so 0x000000FF is #FF0000 and the 0x00FF0000
             // below is #0000FF. Both declarations are written, and since CSS lets the later one
             // win, their order decides that the character background shows.
             r.shadingColor = 0x000000FF;
             r.backColor = 0x00FF0000;
           },
           "p{text-align:left;margin:0pt 0pt 0pt 0pt;text-indent:0pt;"
           "background-color:#FF0000;font-style:normal;"
           "background-color:#0000FF;}"},
      });
}

// List types 3 to 7 name a numbering and win over the bullet character, as the row with type 3 and
// bullet 0x25AA shows. For types 0, 2 and 8 the bullet character picks square, circle or disc. A
// first line indent of 0 puts the marker inside, a negative one outside.
TEST(StyleMappingTest, ListTypesAndBullets) {
  struct ListCase {
    uint16_t listType;
    uint16_t bulletChar;
    int16_t firstLineIndent;
    const char* expected;
  };
  const ListCase cases[] = {
      {3, 0, 0, "list-style-type:decimal;list-style-position:inside;"},
      {4, 0, 0, "list-style-type:lower-alpha;list-style-position:inside;"},
      {5, 0, 0, "list-style-type:upper-alpha;list-style-position:inside;"},
      {6, 0, 0, "list-style-type:upper-roman;list-style-position:inside;"},
      {7, 0, 0, "list-style-type:lower-roman;list-style-position:inside;"},
      {2, 0x25AA, 0, "list-style-type:square;list-style-position:inside;"},
      {2, 0x25E6, 0, "list-style-type:circle;list-style-position:inside;"},
      {2, 0x2022, 0, "list-style-type:disc;list-style-position:inside;"},
      {0, 0x25E6, 0, "list-style-type:circle;list-style-position:inside;"},
      {8, 0x25AA, 0, "list-style-type:square;list-style-position:inside;"},
      {3, 0x25AA, 0, "list-style-type:decimal;list-style-position:inside;"},
      {3, 0, -360, "list-style-type:decimal;list-style-position:outside;"},
  };
  for (const ListCase& row : cases) {
    SCOPED_TRACE(testing::Message() << "listType " << row.listType << " bullet "
                                    << row.bulletChar);
    // Kind 1 throughout: the list declarations are expected between the margin and the font-style
    // of a paragraph.
    StyleRecord record = blankRecord(1);
    record.listType = row.listType;
    record.bulletChar = row.bulletChar;
    record.firstLineIndent = row.firstLineIndent;
    // A std::string rather than a literal, because the concatenation below needs one operand that
    // is not a character pointer.
    std::string margin = "margin:0pt 0pt 0pt 0pt;";
    // A list leaves out text-indent.
    EXPECT_EQ(
        "p{text-align:left;" + margin + row.expected + "font-style:normal;}",
        mapOne(record));
  }
}

// The same record is mapped under several names, so the differences between kBody, kOther and
// kOtherList come from the name and the list type alone. Borders, line height and text colour stay
// in a body style.
TEST(StyleMappingTest, BodyStyleLeavesOutMarginIndentAndShading) {
  StyleRecord record = blankRecord(1);
  // Would give a left margin of 200 / 20 = 10pt; the other names below prove that the value is
  // there to be left out.
  record.leftIndent = 200;
  record.shadingColor = 0x00336699;
  record.lineSpacing = 120;
  // The four side bits and the colour bit 0x200. Neither line style bit is set, and the border
  // still comes out solid.
  record.borderFlags = 0x20F;
  record.borderWidth = 15;
  record.borderColor = 0x000000FF;
  record.textColor = 0;
  const char* kBody =
      "{text-align:left;line-height:120%;border-color:#FF0000;"
      "border-style:solid;border-width:1px;padding:0pt;font-style:normal;"
      "color:#000000;}";
  // The comparison with body ignores case, yet the selector keeps the spelling of the name.
  for (const char16_t* name : {u"body", u"BODY", u"Body", u"bOdY"}) {
    std::u16string text(name);
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    EXPECT_EQ(std::string(text.begin(), text.end()) + kBody,
              mapOne(record, text));
  }
  // Only the four letters alone make a body style.
  const char* kOther =
      "{text-align:left;margin:0pt 0pt 0pt 10pt;text-indent:0pt;"
      "line-height:120%;"
      "border-color:#FF0000;border-style:solid;border-width:1px;padding:0pt;"
      "background-color:#996633;font-style:normal;color:#000000;}";
  // Changes the shared record for the loop below: the list declarations come in and text-indent
  // goes.
  record.listType = 3;
  const char* kOtherList =
      "{text-align:left;margin:0pt 0pt 0pt 10pt;line-height:120%;"
      "border-color:#FF0000;border-style:solid;border-width:1px;padding:0pt;"
      "background-color:#996633;list-style-type:decimal;"
      "list-style-position:inside;font-style:normal;color:#000000;}";
  // One longer name, one shorter and one with a single extra character, so neither a prefix match
  // nor a match of the first four letters would pass.
  for (const char16_t* name : {u"bodytext", u"bod", u"body_"}) {
    std::u16string text(name);
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    EXPECT_EQ(std::string(text.begin(), text.end()) + kOtherList,
              mapOne(record, text));
  }
  // Type 1 is no list, so text-indent returns and the list declarations disappear.
  record.listType = 1;
  EXPECT_EQ(std::string("Bodyx") + kOther, mapOne(record, u"Bodyx"));
  // The name is cut at its first NUL, but the stored size still counts.
  HostStyle cut{record, u"body"};
  // 14 bytes stand for six letters and the NUL, where body alone takes 10. The text reads body,
  // but the size does not match, so margin, indent and shading are written.
  cut.record.nameSize = 14;
  EXPECT_EQ(std::string("body") + kOther,
            dumpRule(mapStyleRecord(cut, "body").get()));
}

// Side bits decide whether there is a border; 0x200 alone gives none. Widths are divided by 15 and
// rounded to whole pixels: 7 gives 0px, 8 gives 1px, 45 gives 3px. Distances are divided by 20 and
// keep their fraction: 25 gives 1.25pt. Bit 0x40 makes the line double, and without bit 0x200 the
// colour is black instead of the stored one. A side bit with a width of 0px still writes all four
// declarations.
TEST(StyleMappingTest, BorderDeclarations) {
  struct BorderCase {
    uint16_t borderFlags;
    uint16_t borderWidth;
    uint16_t borderDistance;
    const char* expected;  // the border part of the dump, empty for none
  };
  const BorderCase cases[] = {
      {0x200, 15, 40, ""},
      {0x20F, 15, 40,
       "border-color:#332211;border-style:solid;border-width:1px;"
       "padding:2pt;"},
      {0x00F, 15, 40,
       "border-color:black;border-style:solid;border-width:1px;padding:2pt;"},
      {0x24F, 15, 40,
       "border-color:#332211;border-style:double;border-width:1px;"
       "padding:2pt;"},
      {0x224, 30, 40,
       "border-color:#332211;border-style:solid;border-width:2px 0px 0px;"
       "padding:2pt 0pt 0pt;"},
      {0x204, 7, 0,
       "border-color:#332211;border-style:solid;border-width:0px 0px 0px;"
       "padding:0pt 0pt 0pt;"},
      {0x20F, 8, 30,
       "border-color:#332211;border-style:solid;border-width:1px;"
       "padding:1.5pt;"},
      {0x203, 45, 25,
       "border-color:#332211;border-style:solid;border-width:0px 3px;"
       "padding:0pt 1.25pt;"},
  };
  for (const BorderCase& row : cases) {
    // std::dec has to follow the flags, because std::hex stays in force on the stream and would
    // print the width in hexadecimal too.
    SCOPED_TRACE(testing::Message()
                 << "borderFlags 0x" << std::hex << row.borderFlags << std::dec
                 << " width " << row.borderWidth);
    StyleRecord record = blankRecord(1);
    record.borderFlags = row.borderFlags;
    record.borderWidth = row.borderWidth;
    record.borderDistance = row.borderDistance;
    // Three different bytes, so that a wrong byte order shows: the lowest one, 0x33, is red and
    // leads in #332211.
    record.borderColor = 0x00112233;
    EXPECT_EQ(std::string("p{text-align:left;margin:0pt 0pt 0pt 0pt;"
                          "text-indent:0pt;") +
                  row.expected + "font-style:normal;}",
              mapOne(record));
  }
}

// The values follow the CSS order top, right, bottom, left. The fourth is dropped when left equals
// right: sides 0x4 give 2px 0px 0px. Two values remain for 0x3 and 0xC, one for 0xF. No side at
// all keeps three values, although a single 0px would mean the same, so the form is not simply the
// shortest.
TEST(StyleMappingTest, BoxTextForEverySidePattern) {
  // Index: the side bits, left 0x1, right 0x2, top 0x4, bottom 0x8.
  const char* const expected[16] = {
      "0px 0px 0px", "0px 0px 0px 2px", "0px 2px 0px 0px", "0px 2px",
      "2px 0px 0px", "2px 0px 0px 2px", "2px 2px 0px 0px", "2px 2px 0px",
      "0px 0px 2px", "0px 0px 2px 2px", "0px 2px 2px 0px", "0px 2px 2px",
      "2px 0px",     "2px 0px 2px 2px", "2px 2px 2px 0px", "2px",
  };
  // The counter is both the index and the bit pattern: 5 is left and top, which gives 2px 0px 0px
  // 2px.
  for (uint16_t sides = 0; sides < 16; ++sides) {
    SCOPED_TRACE(testing::Message() << "sides 0x" << std::hex << sides);
    EXPECT_EQ(expected[sides], boxText(sides, "2", "px"));
    // Line style and colour bits do not change the form.
    EXPECT_EQ(expected[sides], boxText(sides | 0x260, "2", "px"));
  }
}

// For kind 2 a field counts when its bit is set: 0x1 font name, 0x2 size, 0x4 weight, 0x8 italic,
// 0x80 text colour, 0x100 background. A set bit is not enough where the value itself says not set,
// as with an empty font name, size 0 or weight 0. When nothing is left to write there is no rule,
// and the dump is empty.
TEST(StyleMappingTest, CharacterFieldsNeedTheirMaskBits) {
  expectMappings(
      2,
      {
          {"no mask, no rule",
           [](StyleRecord& r) {
             // Every field here would give a declaration if its bit were set, so the empty result
             // comes from the mask alone.
             setFontName(r, "Arial");
             r.fontSize = -240;
             r.fontWeight = 700;
             r.italic = 1;
             r.underline = 1;
             r.textColor = 0;
           },
           ""},
          {"font name",
           [](StyleRecord& r) {
             r.charMask = 0x1;
             setFontName(r, "Times New Roman");
           },
           "p{font-family:Times New Roman;}"},
          {"empty font name", [](StyleRecord& r) { r.charMask = 0x1; }, ""},
          {"font name of 32 bytes has no terminator",
           [](StyleRecord& r) {
             r.charMask = 0x1;
             // 26 letters and 6 digits fill the field to its last byte, so reading has to stop at
             // the end of the field and not at a NUL.
             setFontName(r, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
           },
           "p{font-family:ABCDEFGHIJKLMNOPQRSTUVWXYZ012345;}"},
          {"quotes around a font name are removed",
           [](StyleRecord& r) {
             r.charMask = 0x1;
             setFontName(r, "'Arial'");
           },
           "p{font-family:Arial;}"},
          {"size",
           [](StyleRecord& r) {
             r.charMask = 0x2;
             // Sizes are stored negative in twentieths of a point: -240 gives 12pt, and -210 in
             // the next row gives 10.5pt.
             r.fontSize = -240;
           },
           "p{font-size:12pt;}"},
          {"fractional size",
           [](StyleRecord& r) {
             r.charMask = 0x2;
             r.fontSize = -210;
           },
           "p{font-size:10.5pt;}"},
          {"size 0 is not set", [](StyleRecord& r) { r.charMask = 0x2; }, ""},
          {"bold",
           [](StyleRecord& r) {
             r.charMask = 0x4;
             r.fontWeight = 700;
           },
           "p{font-weight:bold;}"},
          {"600 is normal",
           [](StyleRecord& r) {
             r.charMask = 0x4;
             // With 700 in the row for bold, this places the limit above 600 and no higher than
             // 700.
             r.fontWeight = 600;
           },
           "p{font-weight:normal;}"},
          {"weight 0 is not set", [](StyleRecord& r) { r.charMask = 0x4; }, ""},
          {"italic",
           [](StyleRecord& r) {
             r.charMask = 0x8;
             // A value other than 1, to show that italic is not compared with 1.
             r.italic = 2;
           },
           "p{font-style:italic;}"},
          {"upright", [](StyleRecord& r) { r.charMask = 0x8; },
           "p{font-style:normal;}"},
          {"text colour",
           [](StyleRecord& r) {
             r.charMask = 0x80;
             r.textColor = 0x00336699;
           },
           "p{color:#996633;}"},
          {"bits 24 to 31 of a colour are ignored",
           [](StyleRecord& r) {
             r.charMask = 0x80;
             // The same colour as in the row before with 0x12 in the top byte; the output must not
             // change.
             r.textColor = 0x12336699;
           },
           "p{color:#996633;}"},
          {"no text colour", [](StyleRecord& r) { r.charMask = 0x80; }, ""},
          {"background",
           [](StyleRecord& r) {
             r.charMask = 0x100;
             r.backColor = 0x00FF0000;
           },
           "p{background-color:#0000FF;}"},
          {"background none",
           [](StyleRecord& r) {
             r.charMask = 0x100;
             // Here the top byte does matter: the mask bit is set, but this value means no
             // background.
             r.backColor = 0x80000000;
           },
           ""},
          {"background none too", [](StyleRecord& r) { r.charMask = 0x100; },
           ""},
          {"only masked fields",
           [](StyleRecord& r) {
             r.charMask = 0x2;
             r.fontSize = -200;
             r.fontWeight = 700;
             r.textColor = 0;
           },
           "p{font-size:10pt;}"},
          {"all of them in order",
           [](StyleRecord& r) {
             // 0x1BF sets the eight bits used in these tests and leaves 0x40 clear. The strikeout
             // bit is among them, but strikeout stays 0, hence underline with its trailing blank.
             r.charMask = 0x1BF;
             setFontName(r, "Arial");
             r.fontSize = -320;
             r.fontWeight = 400;
             r.italic = 1;
             r.underline = 1;
             r.textColor = 0x00000080;
             r.backColor = 0x00C0C0C0;
           },
           "p{font-family:Arial;font-size:16pt;font-weight:normal;"
           "font-style:italic;text-decoration:underline ;color:#800000;"
           "background-color:#C0C0C0;}"},
      });
}

// For kind 2, bit 0x10 covers underline and 0x20 covers strikeout; a field without its bit is
// ignored, so mask 0x20 with both fields set gives line-through. If a bit is set but no masked
// field is, the value is none, which turns off an inherited decoration. Kind 1 ignores the mask
// and writes nothing when both fields are 0.
TEST(StyleMappingTest, TextDecoration) {
  struct DecorationCase {
    uint16_t styleKind;
    uint32_t charMask;
    uint8_t underline;
    uint8_t strikeout;
    const char* expected;  // the value, or empty for no declaration
  };
  const DecorationCase cases[] = {
      {2, 0x10, 1, 0, "underline "},
      {2, 0x20, 0, 1, "line-through"},
      {2, 0x30, 1, 1, "underline line-through"},
      {2, 0x20, 1, 1, "line-through"},
      {2, 0x10, 0, 0, "none"},
      {2, 0x30, 0, 0, "none"},
      {2, 0x20, 1, 0, "none"},
      {1, 0x30, 0, 0, ""},
      {1, 0, 1, 0, "underline "},
      {1, 0, 1, 1, "underline line-through"},
  };
  for (const DecorationCase& row : cases) {
    // int{} is needed because a uint8_t would be streamed as a character.
    SCOPED_TRACE(testing::Message()
                 << "kind " << row.styleKind << " mask 0x" << std::hex
                 << row.charMask << std::dec << " underline "
                 << int{row.underline} << " strikeout " << int{row.strikeout});
    StyleRecord record = blankRecord(row.styleKind);
    record.charMask = row.charMask;
    record.underline = row.underline;
    record.strikeout = row.strikeout;
    std::string dump = mapOne(record);
    // The closing semicolon makes the match exact: without it, the expected underline with its
    // blank would also be found in underline line-through.
    std::string declaration =
        std::string("text-decoration:") + row.expected + ";";
    // An empty value means that the property must be absent altogether, so the search is for its
    // name.
    if (*row.expected == '\0') {
      EXPECT_EQ(std::string::npos, dump.find("text-decoration")) << dump;
    } else {
      EXPECT_NE(std::string::npos, dump.find(declaration)) << dump;
    }
  }
}

// charMask is not touched here, in contrast to the rows for kind 2. The missing background comes
// from the value 0x80000000.
TEST(StyleMappingTest, ParagraphWritesCharacterFieldsWhateverTheMask) {
  StyleRecord record = blankRecord(1);
  setFontName(record, "Arial");
  record.fontSize = -240;
  record.fontWeight = 700;
  record.textColor = 0;
  record.backColor = 0x80000000;
  EXPECT_EQ(
      "p{text-align:left;margin:0pt 0pt 0pt 0pt;text-indent:0pt;"
      "font-family:Arial;font-size:12pt;font-weight:bold;font-style:normal;"
      "color:#000000;}",
      mapOne(record));
}

// Blanks turn into underscores one by one, at the ends too, and are not merged. Colon, dot, hyphen
// and letter case pass unchanged, so names such as td.Cell work as selectors.
TEST(StyleMappingTest, NameBecomesSelector) {
  struct NameCase {
    std::u16string name;
    const char* selector;
  };
  const NameCase cases[] = {
      {u"Heading 1", "Heading_1"},       {u" two  blanks ", "_two__blanks_"},
      {u"p:first-line", "p:first-line"}, {u"td.Cell", "td.Cell"},
      {u"MixedCase", "MixedCase"},
  };
  for (const NameCase& row : cases) {
    SCOPED_TRACE(row.selector);
    EXPECT_EQ(row.selector, selectorNameOf(row.name));
  }
}

TEST(StyleMappingTest, NameIsConvertedToTheWesternCodePage) {
  // The expected bytes belong to code page 1252; under another one the same names give other
  // bytes.
  if (platform::hooks::activeCodePage() != 1252) {
    GTEST_SKIP() << "the active code page is not 1252";
  }
  EXPECT_EQ("Caf\xE9_\x80", selectorNameOf(u"Caf\u00E9 \u20AC"));
  // No mapping in the code page: its default character.
  EXPECT_EQ("?_x", selectorNameOf(u"\u4E00 x"));
}

// The output is longer than the input, so a buffer sized by UTF-16 units would cut it: the first
// name has 5 units and needs 2 + 2 + 1 + 3 + 3 = 11 bytes.
TEST(StyleMappingTest, MultiByteNamesConvertWhole) {
  // Switches to UTF-8 for the whole process. If that fails, nothing has changed and the test may
  // leave early.
  if (!platform::hooks::setActiveCodePage(65001)) {
    GTEST_SKIP() << "the code page cannot be changed here";
  }
  // Every character needs two or three bytes here.
  EXPECT_EQ("\xC3\x9C\xC3\x9F_\xE4\xB8\x80\xE4\xB8\x80",
            selectorNameOf(u"\u00DC\u00DF \u4E00\u4E00"));
  // A surrogate pair is one character of four bytes.
  EXPECT_EQ("a\xF0\x9F\x98\x80_\xF4\x8F\xBF\xBF",
            selectorNameOf(u"a\U0001F600 \U0010FFFF"));
  // Must be reached, or later tests run in UTF-8. The checks above are therefore EXPECT, which
  // carries on after a failure, and not ASSERT, which would return.
  platform::hooks::resetHooks();
}

// The position does not matter: the character is refused at the start, in the middle, at the end
// and as the whole name.
TEST(StyleMappingTest, ForbiddenCharacterInNameRaisesBadStyleName) {
  for (const char16_t* name :
       {u"a#b", u"x{y", u"x}y", u"a/b", u"@page", u"c:\\d", u"#"}) {
    std::u16string text(name);
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    EXPECT_RESULT(ResultBadStyleName, resultOf([&] { selectorNameOf(text); }));
  }
}

}  // namespace
