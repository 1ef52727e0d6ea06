// Host records shown as CSS: the export's declarations, and what the
// preview adds so that a browser shows the whole record.
#include "author/record_css.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Copies the object's bytes as they lie in memory, so entries get the layout and byte order of the
// structs themselves, with no padding put between two appended pieces.
void appendBytes(std::vector<uint8_t>& bytes, const void* data, size_t size) {
  const auto* first = static_cast<const uint8_t*>(data);
  bytes.insert(bytes.end(), first, first + size);
}

// The size field is 20 because it counts the 16-byte head as well as the 4-byte number after it.
// Payload type 3 marks that number as a 32-bit one, so both constants must change together if the
// payload does.
void appendEntry(std::vector<uint8_t>& bytes, uint32_t attrId,
                 uint32_t attrValue, int32_t number) {
  const AttributeEntry head{20, attrId, attrValue, 3};
  appendBytes(bytes, &head, sizeof head);
  appendBytes(bytes, &number, sizeof number);
}

// Writes the entry whose presence makes a style a table cell. The literal 100 takes in the head as
// well as the cell record, as 20 does in appendEntry, so it has to follow when CellRecord changes
// size.
void appendCell(std::vector<uint8_t>& bytes, const CellRecord& cell) {
  const AttributeEntry head{100, 1, 19, 0};
  appendBytes(bytes, &head, sizeof head);
  appendBytes(bytes, &cell, sizeof cell);
}

// The name size is in bytes and includes the closing null unit: "s" gives 2 * (1 + 1) = 4. It is
// worked out here once, so a test that renames the style afterwards must set nameSize again.
HostBlockStyle styleOf(uint16_t styleKind, std::u16string name = u"s") {
  HostBlockStyle style;
  style.record = defaultHostRecord(styleKind);
  style.record.listType = 1;
  style.name = std::move(name);
  style.record.nameSize = static_cast<uint16_t>(2 * (style.name.size() + 1));
  return style;
}

// Fills the narrow and the wide copy of the face name alike. No terminator is written and no
// length is checked, so the name must fit both arrays. The cast to uint8_t keeps a byte above 127
// from being sign-extended in the wide copy.
void setFontName(StyleRecord& record, std::string_view name) {
  std::memcpy(record.fontName, name.data(), name.size());
  for (size_t at = 0; at < name.size(); ++at) {
    record.fontNameW[at] = static_cast<uint8_t>(name[at]);
  }
}

// Wrapping both texts in newlines makes the search match whole lines, the first and last included.
// A line that merely begins with or contains the wanted text does not count.
bool hasLine(const std::string& css, const std::string& line) {
  return ("\n" + css + "\n").find("\n" + line + "\n") != std::string::npos;
}

TEST(RecordCssTest, CharacterStyleShowsOnlyWhatItsMaskGives) {
  HostBlockStyle style = styleOf(2);
  // Two mask bits are set for the two declarations expected, weight and colour. The italic value
  // below is set without its bit and must leave no trace in the output.
  style.record.charMask = 0x4 | 0x80;
  style.record.fontWeight = 700;
  style.record.textColor = 0x000000FF;  // red in the low byte
  style.record.italic = 1;              // not in the mask
  EXPECT_EQ("font-weight: bold;\ncolor: #FF0000;", recordCssOf(style));
  EXPECT_EQ(PreviewGroup::Character, previewGroupOf(style));
}

TEST(RecordCssTest, FaceNameIsACssStringWhateverItHolds) {
  // Quotes and backslashes gain a backslash, and a newline becomes the hex escape \a. The space
  // after it ends the escape; without it a following hex digit would be read as part of the
  // number. The characters ; } and < need nothing, since they stand inside the string.
  const std::pair<const char*, const char*> cases[] = {
      {"Arial", "font-family: \"Arial\";"},
      {"a\"b\\c", "font-family: \"a\\\"b\\\\c\";"},
      {"x;}\n<y>", "font-family: \"x;}\\a <y>\";"},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    HostBlockStyle style = styleOf(2);
    style.record.charMask = 0x1;
    setFontName(style.record, name);
    EXPECT_EQ(expected, recordCssOf(style));
  }
}

// Each setup changes a fresh paragraph style. The lines listed are required but need not be the
// whole output, so a further declaration does not fail a case.
struct ParagraphCase {
  const char* label;
  std::function<void(HostBlockStyle&)> setup;
  std::vector<std::string> lines;  // each must be in the CSS
};

TEST(RecordCssTest, ParagraphStylesShowTheirWholeRecord) {
  const ParagraphCase cases[] = {
      {"sizes in points",
       [](HostBlockStyle& s) {
         // Lengths are in twentieths of a point: 210 / 20 = 10.5pt, and the minus sign of the font
         // size is dropped. The margin line goes top, right, bottom, left: 240, 20, 120 and 360
         // give 12pt 1pt 6pt 18pt. The first-line indent keeps its sign.
         s.record.fontSize = -210;
         s.record.spaceBefore = 240;
         s.record.rightIndent = 20;
         s.record.spaceAfter = 120;
         s.record.leftIndent = 360;
         s.record.firstLineIndent = -180;
       },
       {"font-size: 10.5pt;", "margin: 12pt 1pt 6pt 18pt;",
        "text-indent: -9pt;"}},
      {"a body style keeps its margins",
       [](HostBlockStyle& s) {
         s.name = u"Body";
         // Replaces the size styleOf computed for "s": four units and the null make 2 * (4 + 1) =
         // 10 bytes.
         s.record.nameSize = 10;
         s.record.spaceBefore = 720;
         s.record.leftIndent = 1080;
       },
       {"margin: 36pt 0pt 0pt 54pt;", "text-indent: 0pt;"}},
      {"a numbered list is a list item",
       [](HostBlockStyle& s) {
         s.record.listType = 3;
         s.record.firstLineIndent = 360;
       },
       {"list-style-type: decimal;", "display: list-item;",
        "text-indent: 18pt;"}},
      {"alignment, line height and a relative size",
       [](HostBlockStyle& s) {
         s.record.paraFlags = 0x8000 | 0x20;
         // The top bit is not part of the length: the remaining 300 twentieths give 15pt.
         s.record.lineSpacing = 0x8000 | 300;
         // The value after the attribute id picks the unit: 1 stands for hundredths of an em here,
         // so 150 becomes 1.5em, while 5 makes the number a plain percentage.
         appendEntry(s.trailingBytes, 2, 1, 150);  // 1.5em
         appendEntry(s.trailingBytes, 9, 5, 50);   // width 50%
         appendEntry(s.trailingBytes, 12, 5, 10);  // text-indent 10%
       },
       {"text-align: center;", "line-height: 15pt;", "font-size: 1.5em;",
        "width: 50%;", "text-indent: 10%;"}},
  };
  for (const ParagraphCase& row : cases) {
    SCOPED_TRACE(row.label);
    HostBlockStyle style = styleOf(1);
    row.setup(style);
    const std::string css = recordCssOf(style);
    for (const std::string& line : row.lines) {
      // A failed expectation does not end the loop, so one run reports all the missing lines of a
      // case.
      EXPECT_TRUE(hasLine(css, line)) << line << " not in\n" << css;
    }
    EXPECT_EQ(PreviewGroup::Paragraph, previewGroupOf(style));
  }
}

TEST(RecordCssTest, CellRecordGivesPaddingBordersShadingAndAlignment) {
  // The style kind alone would make this a paragraph; the cell entry appended below moves it to
  // the table cell group.
  HostBlockStyle style = styleOf(1);
  CellRecord cell{};
  // The array runs left, top, right, bottom, but CSS wants top first. So 30, 40, 30 and the
  // untouched 0 come out as 2pt 1.5pt 0pt 1.5pt.
  cell.cellPadding[0] = 30;  // left
  cell.cellPadding[1] = 40;  // top
  cell.cellPadding[2] = 30;  // right
  cell.cellBorderWidth[0] = 15;
  cell.cellBorderColor[0] = 0x000000FF;
  // The colour of this side stays zero, and the expected line ends after "solid" instead of naming
  // black.
  cell.cellBorderWidth[3] = 30;  // bottom, no colour given
  // The low byte is red, so the bytes DD, E4, EE appear in the reverse of the order in which the
  // constant shows them.
  cell.cellBackColor = 0x00EEE4DD;
  cell.cellVAlign = 1;
  cell.cellMask = 0x1 | 0x8 | 0x100 | 0x1000 | 0x2000;
  appendCell(style.trailingBytes, cell);
  const std::string css = recordCssOf(style);
  for (const char* line :
       {"padding: 2pt 1.5pt 0pt 1.5pt;", "border-left: 0.75pt solid #FF0000;",
        "border-bottom: 1.5pt solid;", "background-color: #DDE4EE;",
        "vertical-align: middle;"}) {
    EXPECT_TRUE(hasLine(css, line)) << line << " not in\n" << css;
  }
  // A side with no width and no mask bit must not appear as a border of zero width.
  EXPECT_FALSE(hasLine(css, "border-top: 0pt solid;"));
  EXPECT_EQ(PreviewGroup::TableCell, previewGroupOf(style));
}

// Kinds 1 and 2 give paragraph and character styles in the tests above; the values on either side
// of them belong to no group.
TEST(RecordCssTest, RecordsOfOtherKindsAreNoStyle) {
  EXPECT_EQ(PreviewGroup::NoStyle, previewGroupOf(styleOf(0)));
  EXPECT_EQ(PreviewGroup::NoStyle, previewGroupOf(styleOf(3)));
}

}  // namespace
