// Fixed fields of imported records: kind, paragraph, border, list and
// character fields, each with its mask bit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "import/import_fixture.h"
#include "platform/platform_test_hooks.h"

namespace {

// One p rule in, one record out: the changes from the expected base record
// and the attribute entries.
struct FieldCase {
  // Text goes in exactly as given and in this order, which matters where a later declaration
  // overrides an earlier one.
  std::vector<DeclarationSpec> declarations;
  // A plain function pointer, so the lambdas in the tables must capture nothing; each one edits a
  // freshly built base record in place.
  void (*expect)(StyleRecord&);
  // Listed in the order the import writes them, not the order of declaration, because the
  // comparison is byte for byte. Left out, it means the record must have no entries at all.
  std::vector<Bytes> entries = {};
};

// Imports each row by itself and builds the expected block by calling base() again, so one row's
// changes can't leak into the next. Another base can be passed for styles that don't start as a
// paragraph.
void expectRecords(const std::vector<FieldCase>& cases,
                   StyleRecord (*base)() = paragraphRecord) {
  for (const FieldCase& c : cases) {
    std::string label;
    for (const auto& [property, value] : c.declarations) {
      // Gives a label such as "orphans:4;widows:3;". The views are turned into strings first
      // because a string and a string_view can't be joined with +.
      label += std::string(property) + ":" + std::string(value) + ";";
    }
    // The trace lives until the end of this loop pass, so a failure below is reported with the
    // declarations of its own row.
    SCOPED_TRACE(label);
    const ImportOutcome outcome = importDeclarations(c.declarations);
    ASSERT_RESULT(ResultOk, outcome.code);
    StyleRecord expected = base();
    // Rows that write "paraMask |= bit" add to the base's mask bits, while those that write
    // "paraFlags = value" replace the base flags and must therefore repeat the default 0x20 where
    // it still holds.
    c.expect(expected);
    // The whole block is compared, so a row also fails when the import touches a field that the
    // row doesn't mention.
    EXPECT_SAME_BYTES(blockBytes({recordBytes(expected, u"p", c.entries)}),
                      outcome.block);
  }
}

// Writes text into a fixed-size field and pads it with NULs.
template <typename Unit, size_t N>
void setName(Unit (&field)[N], std::basic_string_view<Unit> text) {
  // Runs over the field's length rather than the text's. A short text leaves no stale bytes behind
  // it, and one of N or more units fills the field with no terminating NUL.
  for (size_t i = 0; i < N; ++i) field[i] = i < text.size() ? text[i] : 0;
}

// Sets both forms of the font name and their shared mask bit. The wide form is made by widening
// single bytes, which is right for ASCII names but not for multi-byte text, so the UTF-8 test
// below fills the fields itself.
void setFontName(StyleRecord& r, std::string_view name) {
  setName(r.fontName, name);
  uint16_t wide[32] = {};
  for (size_t i = 0; i < name.size() && i < 32; ++i) {
    // Without the cast a byte of 0x80 or more could be sign-extended where char is signed: 0xE9
    // would become 0xFFE9 instead of 0x00E9.
    wide[i] = static_cast<unsigned char>(name[i]);
  }
  // Copied as 64 raw bytes, so the field's own character type need not be uint16_t. The unused
  // tail of wide is already zero and pads the field.
  std::memcpy(r.fontNameW, wide, sizeof wide);
  r.charMask |= 0x1;
}

// Inherits the TearDown that restores the platform hooks, so the code page set by one test here
// doesn't carry over to the next.
class StyleFieldsTest : public ImportTest {};

// A rule with no declarations still yields a record for its name, but the untouched starting one:
// compare newRecord() here with paragraphRecord(), which even a single unused property produces.
TEST_F(StyleFieldsTest, NameWithNothingUsableKeepsTheDefaults) {
  const ImportOutcome outcome = importSheet(sheetOf({{{"p"}, {}}}));
  ASSERT_RESULT(ResultOk, outcome.code);
  EXPECT_SAME_BYTES(blockBytes({recordBytes(newRecord(), u"p")}),
                    outcome.block);
}

TEST_F(StyleFieldsTest, DisplayKeywordsChooseKindEntryAndWhetherToGoOn) {
  // Each row also declares a colour, which only styles that go on receive.
  struct Case {
    std::string_view display;
    // 1 for paragraph styles, 2 for inline ones, and 0 where the display value ends the import of
    // the style.
    uint16_t styleKind;
    uint32_t entryCode;  // 0: no display entry
    // True where the display entry carries a cell record along with the code, so cellEntry is
    // expected in place of valueEntry.
    bool isCell;
    // False where the colour and the widow count declared beside display must leave no trace in
    // the record.
    bool goesOn;
  };
  // Matching is case-sensitive. Text that isn't recognised, such as BLOCK or flex, gives an
  // ordinary paragraph without a display entry, whereas inherit and bold stop the style just as
  // none does but write no entry either.
  const Case cases[] = {
      {"inline", 2, 6, false, true},
      {"block", 1, 7, false, true},
      {"list-item", 1, 23, false, true},
      {"table", 1, 11, true, true},
      {"inline-table", 1, 12, true, true},
      {"table-row", 1, 16, true, true},
      {"table-cell", 1, 19, true, true},
      {"none", 0, 21, false, false},
      {"hidden", 0, 22, false, false},
      {"run-in", 0, 8, false, false},
      {"compact", 0, 9, false, false},
      {"marker", 0, 10, false, false},
      {"table-row-group", 0, 13, false, false},
      {"table-header-group", 0, 14, false, false},
      {"table-footer-group", 0, 15, false, false},
      {"table-column-group", 0, 17, false, false},
      {"table-column", 0, 18, false, false},
      {"table-caption", 0, 20, false, false},
      {"inherit", 0, 0, false, false},
      {"bold", 0, 0, false, false},
      {"BLOCK", 1, 0, false, true},
      {"flex", 1, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    const ImportOutcome outcome = importDeclarations(
        {{"display", c.display}, {"color", "red"}, {"widows", "3"}});
    ASSERT_RESULT(ResultOk, outcome.code);
    // A style that stops early keeps the starting values, without even the default widow control
    // that paragraphRecord() carries.
    StyleRecord expected = newRecord();
    if (c.goesOn) {
      expected = paragraphRecord();
      // Three lines for widows replace the default of two, so 0x40 stands in place of 0x20 and is
      // not added to it.
      expected.paraFlags = 0x40;
      expected.textColor = 0x0000FF;
      expected.charMask = 0x80;
    }
    // Has to follow the block above: assigning paragraphRecord() sets kind 1, which would
    // overwrite the 2 expected for inline.
    expected.styleKind = c.styleKind;
    std::vector<Bytes> entries;
    if (c.isCell) {
      // No cell property is declared in these rows, so the cell record must still hold its
      // starting values.
      entries.push_back(cellEntry(c.entryCode, newCell()));
    } else if (c.entryCode != 0) {
      entries.push_back(valueEntry(1, c.entryCode));
    }
    EXPECT_SAME_BYTES(blockBytes({recordBytes(expected, u"p", entries)}),
                      outcome.block);
  }
}

// Code 19 is the one that an explicit "display: table-cell" writes, so these properties act as if
// that keyword had been given.
TEST_F(StyleFieldsTest, CellPropertyWithoutDisplayMakesATableCell) {
  // "inherit" is a text that none of these reads as a value, so the cell
  // record keeps its defaults and only the trigger shows.
  const std::string_view cellProperties[] = {
      "border",
      "border-top",
      "border-left",
      "border-right",
      "border-bottom",
      "padding",
      "padding-top",
      "padding-left",
      "padding-right",
      "padding-bottom",
      "vertical-align",
      "border-style",
      "border-bottom-color",
      "border-bottom-style",
      "border-bottom-width",
      "border-left-color",
      "border-left-style",
      "border-left-width",
      "border-right-color",
      "border-right-style",
      "border-right-width",
      "border-top-color",
      "border-top-style",
      "border-top-width",
  };
  for (std::string_view property : cellProperties) {
    SCOPED_TRACE(property);
    // The indent serves as a probe: in an ordinary paragraph 1pt would set firstLineIndent to 20
    // and its mask bit 0x8, so an unchanged paragraph record shows that the cell path was taken.
    const ImportOutcome outcome =
        importDeclarations({{property, "inherit"}, {"text-indent", "1pt"}});
    ASSERT_RESULT(ResultOk, outcome.code);
    // A cell style takes no first-line indent.
    EXPECT_SAME_BYTES(blockBytes({recordBytes(paragraphRecord(), u"p",
                                              {cellEntry(19, newCell())})}),
                      outcome.block);
  }

  // The counter-check: border-color, border-width and margin are not triggers, so no cell entry
  // appears. None of the three changes the record either, as a colour and a width without a style
  // make no border and "x" is no length.
  const ImportOutcome plain = importDeclarations(
      {{"border-color", "red"}, {"border-width", "1pt"}, {"margin", "x"}});
  ASSERT_RESULT(ResultOk, plain.code);
  EXPECT_SAME_BYTES(blockBytes({recordBytes(paragraphRecord(), u"p")}),
                    plain.block);
}

// Alignment sits in the top two bits of paraFlags: 0 left, 0x4000 right, 0x8000 center, 0xC000
// justify. The low bits hold the page-break and widow settings, so the two groups must be merged
// without disturbing each other.
TEST_F(StyleFieldsTest, AlignmentAndKeepBits) {
  // The larger of widows and orphans picks the line bit: 0x20 for 2, 0x40 for 3, 0x80 for 4 or
  // more. Orphans 4 with widows 3 thus gives 0x80, and a count too big for an integer also ends
  // there. Unreadable text such as "abc" leaves the default of 2.
  expectRecords({
      {{{"text-align", "left"}}, [](StyleRecord& r) { r.paraMask |= 0x1; }},
      {{{"text-align", "right"}},
       [](StyleRecord& r) {
         // 0x4000 for right plus the default two-line bit 0x20, which stays because no widow count
         // was declared.
         r.paraFlags = 0x4020;
         r.paraMask |= 0x1;
       }},
      {{{"text-align", "center"}},
       [](StyleRecord& r) {
         r.paraFlags = 0x8020;
         r.paraMask |= 0x1;
       }},
      {{{"text-align", "justify"}},
       [](StyleRecord& r) {
         r.paraFlags = 0xC020;
         r.paraMask |= 0x1;
       }},
      {{{"text-align", "CENTER"}}, [](StyleRecord&) {}},
      {{{"text-align", "start"}}, [](StyleRecord&) {}},
      {{{"page-break-inside", "avoid"}},
       [](StyleRecord& r) { r.paraFlags = 0x21; }},
      {{{"page-break-after", "avoid"}},
       [](StyleRecord& r) { r.paraFlags = 0x28; },
       {valueEntry(20, 36)}},
      {{{"page-break-before", "always"}},
       [](StyleRecord& r) { r.paraFlags = 0x30; },
       {valueEntry(21, 35)}},
      {{{"widows", "3"}}, [](StyleRecord& r) { r.paraFlags = 0x40; }},
      {{{"orphans", "4"}, {"widows", "3"}},
       [](StyleRecord& r) { r.paraFlags = 0x80; }},
      {{{"widows", "99999999999"}}, [](StyleRecord& r) { r.paraFlags = 0x80; }},
      {{{"widows", "abc"}}, [](StyleRecord&) {}},
      // With both at 1 line or less no keep bit is set and the keeps' mask
      // bit stays clear.
      {{{"widows", "1"}, {"orphans", "-3"}},
       [](StyleRecord& r) {
         r.paraFlags = 0;
         // Assigned rather than or-ed, since a bit of the base has to disappear. The 0x1000 that
         // remains belongs to listParamA, which the base sets to 1.
         r.paraMask = 0x1000;
       }},
      // Without keep bits the alignment's neighbours are left as they were.
      {{{"text-align", "left"}, {"widows", "0"}, {"orphans", "1"}},
       [](StyleRecord& r) {
         r.paraFlags = 0;
         r.paraMask = 0x1000 | 0x1;
       }},
      {{{"text-align", "right"}, {"widows", "0"}, {"orphans", "1"}},
       [](StyleRecord& r) {
         // Against the 0x4020 of the plain right-aligned row, only 0x20 is gone; the alignment
         // bits and their mask bit are unaffected.
         r.paraFlags = 0x4000;
         r.paraMask = 0x1000 | 0x1;
       }},
      {{{"text-align", "center"}, {"widows", "0"}, {"orphans", "1"}},
       [](StyleRecord& r) {
         r.paraFlags = 0x8000;
         r.paraMask = 0x1000 | 0x1;
       }},
      {{{"text-align", "justify"},
        {"page-break-inside", "avoid"},
        {"page-break-after", "avoid"},
        {"page-break-before", "always"},
        {"orphans", "7"}},
       [](StyleRecord& r) {
         r.paraFlags = 0xC000 | 0x1 | 0x8 | 0x10 | 0x80;
         r.paraMask |= 0x1;
       },
       {valueEntry(21, 35), valueEntry(20, 36)}},
  });
}

TEST_F(StyleFieldsTest, LineHeight) {
  // Bit 15 of lineSpacing tells the two meanings apart: clear, the value is a percentage; set, the
  // low 15 bits are an exact height in twentieths of a point. A number without a unit, or a
  // keyword with a trailing space, sets nothing.
  expectRecords({
      {{{"line-height", "1.5em"}},
       [](StyleRecord& r) {
         // 1.5em and 150% mean the same here: 1.5 * 100 = 150 with bit 15 clear.
         r.lineSpacing = 150;
         r.paraMask |= 0x40;
       }},
      {{{"line-height", "150%"}},
       [](StyleRecord& r) {
         r.lineSpacing = 150;
         r.paraMask |= 0x40;
       }},
      {{{"line-height", "12pt"}},
       [](StyleRecord& r) {
         // 12pt * 20 = 240, with bit 15 added as the mark of an exact height.
         r.lineSpacing = 0x8000 | 240;
         r.paraMask |= 0x40;
       }},
      {{{"line-height", "normal"}},
       [](StyleRecord& r) {
         r.lineSpacing = 100;
         r.paraMask |= 0x40;
       }},
      {{{"line-height", "NorMal"}},
       [](StyleRecord& r) {
         // This keyword is matched without regard to case, unlike those of text-align.
         r.lineSpacing = 100;
         r.paraMask |= 0x40;
       }},
      {{{"line-height", "1.5"}}, [](StyleRecord&) {}},
      {{{"line-height", "normal "}}, [](StyleRecord&) {}},
      // Out of range: the exact height keeps bit 15 as its marker, and a
      // relative one never reaches it.
      {{{"line-height", "2000pt"}},
       [](StyleRecord& r) {
         // 2000pt * 20 = 40000 is more than 15 bits can hold, so the height is cut to 0x7FFF
         // before the marker is added.
         r.lineSpacing = 0xFFFF;
         r.paraMask |= 0x40;
       }},
      {{{"line-height", "-12pt"}},
       [](StyleRecord& r) {
         // A negative height becomes 0, but the marker remains, so the result still reads as
         // exact.
         r.lineSpacing = 0x8000;
         r.paraMask |= 0x40;
       }},
      {{{"line-height", "400em"}},
       [](StyleRecord& r) {
         // 400 * 100 = 40000 would run into bit 15 and read as an exact height, hence the cap at
         // 0x7FFF.
         r.lineSpacing = 0x7FFF;
         r.paraMask |= 0x40;
       }},
      {{{"line-height", "-50%"}},
       [](StyleRecord& r) {
         r.lineSpacing = 0;
         r.paraMask |= 0x40;
       }},
      {{{"line-height", "1638pt"}},
       [](StyleRecord& r) {
         // 1638 * 20 = 32760 lies just below the cap of 32767 and passes through unchanged.
         r.lineSpacing = 0x8000 | 32760;
         r.paraMask |= 0x40;
       }},
  });
}

TEST_F(StyleFieldsTest, FirstLineIndent) {
  // Absolute lengths go into the 16-bit field. Relative ones leave it alone and become entry 12,
  // with unit 1 for em in hundredths and unit 5 for whole percent. Fractions are cut toward zero:
  // -1.255em gives -125 and 10.9% gives 10. A zero em is still written, unlike for font-size.
  expectRecords({
      {{{"text-indent", "12pt"}},
       [](StyleRecord& r) {
         r.firstLineIndent = 240;
         r.paraMask |= 0x8;
       }},
      {{{"text-indent", "-0.5in"}},
       [](StyleRecord& r) {
         // -0.5in * 1440 = -720; a negative indent is legitimate and keeps its sign.
         r.firstLineIndent = -720;
         r.paraMask |= 0x8;
       }},
      {{{"text-indent", "2000pt"}},
       [](StyleRecord& r) {
         // 2000pt is 40000, beyond a signed 16-bit field, so it stops at 32767 instead of wrapping
         // to a negative indent.
         r.firstLineIndent = 32767;
         r.paraMask |= 0x8;
       }},
      {{{"text-indent", "-2000pt"}},
       [](StyleRecord& r) {
         r.firstLineIndent = -32768;
         r.paraMask |= 0x8;
       }},
      {{{"text-indent", "2em"}},
       [](StyleRecord&) {},
       {integerEntry(12, 1, 200)}},
      {{{"text-indent", "-1.255em"}},
       [](StyleRecord&) {},
       {integerEntry(12, 1, -125)}},
      {{{"text-indent", "10.9%"}},
       [](StyleRecord&) {},
       {integerEntry(12, 5, 10)}},
      {{{"text-indent", "0em"}}, [](StyleRecord&) {}, {integerEntry(12, 1, 0)}},
      {{{"text-indent", "12"}}, [](StyleRecord&) {}},
  });
}

TEST_F(StyleFieldsTest, MarginsFromShorthandAndLonghands) {
  // Only absolute lengths count for margins; em and percent set neither the field nor an entry. A
  // later value that can't be used, such as auto, also withdraws the earlier one.
  expectRecords({
      {{{"margin-left", "1pt"}},
       [](StyleRecord& r) {
         // 1pt is 20 twentieths of a point. The same number goes into the field and, with unit 4,
         // into the entry for that side.
         r.leftIndent = 20;
         r.paraMask |= 0x2;
       },
       {integerEntry(4, 4, 20)}},
      {{{"margin", "1pt"}},
       [](StyleRecord& r) {
         r.leftIndent = r.spaceBefore = r.rightIndent = r.spaceAfter = 20;
         // One mask bit for each side, in the order left 0x2, top 0x10, right 0x4, bottom 0x20.
         r.paraMask |= 0x2 | 0x10 | 0x4 | 0x20;
       },
       {integerEntry(4, 4, 20), integerEntry(5, 4, 20), integerEntry(6, 4, 20),
        integerEntry(7, 4, 20)}},
      // Declaration order decides, and the entries still come left, top,
      // right, bottom.
      {{{"margin-bottom", "3pt"}, {"margin", "1pt"}, {"margin-top", "2pt"}},
       [](StyleRecord& r) {
         // The shorthand comes after margin-bottom and overwrites its 60 with 20, while margin-top
         // follows the shorthand and so keeps its own 40.
         r.leftIndent = r.rightIndent = r.spaceAfter = 20;
         r.spaceBefore = 40;
         r.paraMask |= 0x2 | 0x10 | 0x4 | 0x20;
       },
       {integerEntry(4, 4, 20), integerEntry(5, 4, 40), integerEntry(6, 4, 20),
        integerEntry(7, 4, 20)}},
      {{{"margin-right", "1pt"}, {"margin-right", "auto"}},
       [](StyleRecord&) {}},
      {{{"margin-left", "2em"}, {"margin-top", "5%"}}, [](StyleRecord&) {}},
      {{{"margin-right", "-1in"}, {"margin-bottom", "0mm"}},
       [](StyleRecord& r) {
         r.rightIndent = -1440;
         // A declared zero is a value: the mask bit is set and an entry with 0 is written, which
         // tells it from a margin that was not declared.
         r.spaceAfter = 0;
         r.paraMask |= 0x4 | 0x20;
       },
       {integerEntry(6, 4, -1440), integerEntry(7, 4, 0)}},
      // The field saturates; the 32-bit entry keeps the whole value.
      {{{"margin-top", "2000pt"}, {"margin-bottom", "-2000pt"}},
       [](StyleRecord& r) {
         r.spaceBefore = 32767;
         r.spaceAfter = -32768;
         r.paraMask |= 0x10 | 0x20;
       },
       {integerEntry(5, 4, 40000), integerEntry(7, 4, -40000)}},
      {{{"margin-left", "99999999999in"}},
       [](StyleRecord& r) {
         // Two limits apply in turn: the length first stops at the largest 32-bit value, which the
         // entry shows, and then at 32767 for the field.
         r.leftIndent = 32767;
         r.paraMask |= 0x2;
       },
       {integerEntry(4, 4, 2147483647)}},
  });
}

TEST_F(StyleFieldsTest, ParagraphBorders) {
  // A display keyword keeps these from becoming table cells.
  auto block = [](std::vector<DeclarationSpec> declarations) {
    // Works on the by-value copy of the row's list, so the table text stays free of the added
    // display keyword.
    declarations.insert(declarations.begin(), {"display", "block"});
    return declarations;
  };
  // The entry that "display: block" itself writes; it appears in all rows, even where no border
  // results.
  const std::vector<Bytes> blockEntry = {valueEntry(1, 7)};
  // The record has one width for all sides, the smallest among the counted ones. In borderFlags
  // the sides are left 0x1, right 0x2, top 0x4 and bottom 0x8, joined by 0x20 or 0x40 for the line
  // kind. Mask bit 0x80 covers the flags and 0x100 the width.
  expectRecords({
      {block({{"border-left-style", "solid"},
              {"border-left-width", "thin"},
              {"border-top-style", "double"},
              {"border-top-width", "thick"}}),
       [](StyleRecord& r) {
         r.borderWidth = 15;
         // One solid and one double side together give 0x20, the same bit as single lines; compare
         // the next row, where all four are double and 0x40 results.
         r.borderFlags = 0x1 | 0x4 | 0x20;
         r.paraMask |= 0x80 | 0x100;
       },
       blockEntry},
      {block({{"border-left-style", "double"},
              {"border-top-style", "double"},
              {"border-right-style", "double"},
              {"border-bottom-style", "double"},
              {"border-left-width", "medium"},
              {"border-top-width", "medium"},
              {"border-right-width", "medium"},
              {"border-bottom-width", "2pt"}}),
       [](StyleRecord& r) {
         // Medium is 30 and 2pt is 40, so the three medium sides decide.
         r.borderWidth = 30;
         r.borderFlags = 0xF | 0x40;
         r.paraMask |= 0x80 | 0x100;
       },
       blockEntry},
      // A zero minimum is replaced by the next side's width.
      {block({{"border-left-style", "dotted"},
              {"border-top-style", "dashed"},
              {"border-right-style", "groove"},
              {"border-left-width", "30px"},
              {"border-top-width", "0pt"},
              {"border-right-width", "1px"}}),
       [](StyleRecord& r) {
         // Taken left, top, right: 30px is 450, then 0pt lowers the minimum to 0, then 1px, which
         // is 15, replaces that zero. The zero-width top side still counts in the flags.
         r.borderWidth = 15;
         r.borderFlags = 0x1 | 0x4 | 0x2 | 0x20;
         r.paraMask |= 0x80 | 0x100;
       },
       blockEntry},
      // Ending on zero: the width is set but the flags keep their default.
      {block({{"border-left-style", "ridge"},
              {"border-top-style", "inset"},
              {"border-right-style", "outset"},
              {"border-left-width", "medium"},
              {"border-top-width", "thin"},
              {"border-right-width", "0in"}}),
       [](StyleRecord& r) {
         // Here the zero comes last: 30, then 15, then 0, with no further side to replace it. Mask
         // bit 0x80 therefore stays clear while 0x100 is set.
         r.borderWidth = 0;
         r.paraMask |= 0x100;
       },
       blockEntry},
      // none counts as a side; hidden and unknown styles do not.
      {block({{"border-bottom-style", "none"},
              {"border-bottom-width", "thin"},
              {"border-top-style", "hidden"},
              {"border-top-width", "thin"},
              {"border-right-style", "SOLID"},
              {"border-right-width", "thin"}}),
       [](StyleRecord& r) {
         r.borderWidth = 15;
         // Only the bottom side, 0x8, is present. Style keywords are case-sensitive, so SOLID is
         // as unknown as any other text.
         r.borderFlags = 0x8 | 0x20;
         r.paraMask |= 0x80 | 0x100;
       },
       blockEntry},
      // A width without a style, or a style without a width, is no side.
      {block({{"border-left-width", "thin"},
              {"border-top-style", "solid"},
              {"border-top-color", "red"}}),
       [](StyleRecord&) {}, blockEntry},
      // A later unit-less width unsets the side again.
      {block({{"border-left-style", "solid"},
              {"border-left-width", "2pt"},
              {"border-left-width", "12pxx"}}),
       [](StyleRecord&) {}, blockEntry},
      {block({{"border-left-style", "solid"}, {"border-left-width", "2em"}}),
       [](StyleRecord& r) { r.paraMask |= 0x100; }, blockEntry},
      // The colour comes from the first side with a non-zero colour, given
      // on a counted side or not; black counts as no colour there.
      {block({{"border-left-style", "solid"},
              {"border-left-width", "thin"},
              {"border-left-color", "black"},
              {"border-bottom-color", "#0000ff"},
              {"border-right-color", "lime"}}),
       [](StyleRecord& r) {
         r.borderWidth = 15;
         r.borderFlags = 0x1 | 0x20;
         // Sides are tried as left, top, right, bottom, whatever the order of declaration. Black
         // on the left is 0 and passed over, so lime on the right wins over the blue bottom
         // declared before it.
         r.borderColor = 0x00FF00;
         r.paraMask |= 0x80 | 0x100 | 0x200000;
       },
       blockEntry},
      {block({{"border-left-style", "solid"},
              {"border-left-width", "thin"},
              {"border-left-color", "black"}}),
       [](StyleRecord& r) {
         r.borderWidth = 15;
         r.borderFlags = 0x1 | 0x20;
         // With nothing but black to choose from the colour ends as 0, yet mask bit 0x200000 is
         // set, which tells a declared black from no colour at all.
         r.borderColor = 0;
         r.paraMask |= 0x80 | 0x100 | 0x200000;
       },
       blockEntry},
      // An unreadable later colour keeps the earlier one.
      {block({{"border-top-style", "solid"},
              {"border-top-width", "thin"},
              {"border-top-color", "red"},
              {"border-top-color", "nonsense"}}),
       [](StyleRecord& r) {
         r.borderWidth = 15;
         r.borderFlags = 0x4 | 0x20;
         r.borderColor = 0x0000FF;
         r.paraMask |= 0x80 | 0x100 | 0x200000;
       },
       blockEntry},
      // Colours alone, with no counted side, set nothing.
      {block({{"border-top-color", "red"}}), [](StyleRecord&) {}, blockEntry},
      {block({{"border-left-style", "solid"}, {"border-left-width", "5000pt"}}),
       [](StyleRecord& r) {
         // 5000pt * 20 = 100000; this field is unsigned, so it stops at 65535 and not at 32767 as
         // the indents do.
         r.borderWidth = 65535;
         r.borderFlags = 0x1 | 0x20;
         r.paraMask |= 0x80 | 0x100;
       },
       blockEntry},
  });
}

TEST_F(StyleFieldsTest, ListFields) {
  // The fields expected for all numbered types; only listType differs between them. Listing them
  // once keeps the rows below to a keyword and a number.
  auto numbered = [](StyleRecord& r, uint16_t listType) {
    r.listType = listType;
    r.listParamA = 1;
    r.listParamB = 32;
    r.listParamD = 1;
    r.listParamF = 32;
    r.paraMask |= 0x800 | 0x1000 | 0x40000 | 0x80000 | 0x8000;
  };
  // Bullets leave listParamA and listParamD alone, so mask bit 0x80000 is not added and 0x1000 is
  // there just because the base has it.
  auto bullet = [](StyleRecord& r, uint16_t bulletChar) {
    r.listType = 2;
    r.bulletChar = bulletChar;
    r.listParamB = 32;
    // A deliberate 0 whose mask bit 0x8000 is set, where numbered lists put 32 under the same bit.
    r.listParamF = 0;
    r.listParamG = -1;
    r.paraMask |= 0x800 | 0x40000 | 0x8000 | 0x10000 | 0x20000;
  };
  struct Case {
    std::string_view keyword;
    uint16_t listType;  // 0: nothing set
    // The bullet as a UTF-16 unit; used for list type 2 and 0 in the other rows.
    uint16_t bulletChar;
  };
  // Keywords are case-sensitive, so DISC sets nothing, like bogus. Known keywords with no type of
  // their own, such as hebrew, lower-greek and inherit, are treated as decimal, and the latin
  // names equal the alpha ones.
  const Case cases[] = {
      {"none", 1, 0},        {"disc", 2, 0x2022},   {"circle", 2, 0x25E6},
      {"square", 2, 0x25AA}, {"decimal", 3, 0},     {"inherit", 3, 0},
      {"hebrew", 3, 0},      {"lower-greek", 3, 0}, {"lower-alpha", 4, 0},
      {"lower-latin", 4, 0}, {"upper-alpha", 5, 0}, {"upper-latin", 5, 0},
      {"upper-roman", 6, 0}, {"lower-roman", 7, 0}, {"DISC", 0, 0},
      {"bogus", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    const ImportOutcome outcome =
        importDeclarations({{"list-style-type", c.keyword}});
    ASSERT_RESULT(ResultOk, outcome.code);
    StyleRecord expected = paragraphRecord();
    // "none" is a real list type with the number 1, not the absence of one: the type and its bit
    // are set, but no numbering or bullet parameters.
    if (c.listType == 1) {
      expected.listType = 1;
      expected.paraMask |= 0x800;
    } else if (c.listType == 2) {
      bullet(expected, c.bulletChar);
    } else if (c.listType != 0) {
      numbered(expected, c.listType);
    }
    EXPECT_SAME_BYTES(blockBytes({recordBytes(expected, u"p")}), outcome.block);
  }
}

TEST_F(StyleFieldsTest, FontSize) {
  // Absolute sizes go into the field and relative ones into entry 2, cut toward zero: 0.257em
  // gives 25. A size that comes to zero sets nothing in either form; 0.04pt is 0.8 of a unit and
  // is cut to 0. The keyword larger and a bare number are ignored.
  expectRecords({
      {{{"font-size", "12pt"}},
       [](StyleRecord& r) {
         // The size is stored negated: 12pt * 20 = 240 becomes -240.
         r.fontSize = -240;
         r.charMask |= 0x2;
       }},
      {{{"font-size", "16px"}},
       [](StyleRecord& r) {
         // A pixel is 1/96 inch, or 15 units, so 16px equals 12pt.
         r.fontSize = -240;
         r.charMask |= 0x2;
       }},
      {{{"font-size", "-12pt"}},
       [](StyleRecord& r) {
         // The negation applies to a negative size as well, so it ends up positive.
         r.fontSize = 240;
         r.charMask |= 0x2;
       }},
      {{{"font-size", "0pt"}}, [](StyleRecord&) {}},
      {{{"font-size", "0.04pt"}}, [](StyleRecord&) {}},
      {{{"font-size", "2000pt"}},
       [](StyleRecord& r) {
         // Negated to -40000, then stopped at the lower end of the 16-bit range; the opposite sign
         // below stops at 32767.
         r.fontSize = -32768;
         r.charMask |= 0x2;
       }},
      {{{"font-size", "-99999999999pt"}},
       [](StyleRecord& r) {
         r.fontSize = 32767;
         r.charMask |= 0x2;
       }},
      {{{"font-size", "xx-small"}},
       [](StyleRecord& r) {
         // The keywords are steps of 1.2 around medium, which is 220 (11pt), with fractions
         // dropped: 220 / 1.728 = 127.3 gives 127 here, and 220 * 1.44 = 316.8 gives 316 for
         // x-large.
         r.fontSize = -127;
         r.charMask |= 0x2;
       }},
      {{{"font-size", "x-small"}},
       [](StyleRecord& r) {
         r.fontSize = -152;
         r.charMask |= 0x2;
       }},
      {{{"font-size", "small"}},
       [](StyleRecord& r) {
         r.fontSize = -183;
         r.charMask |= 0x2;
       }},
      {{{"font-size", "medium"}},
       [](StyleRecord& r) {
         r.fontSize = -220;
         r.charMask |= 0x2;
       }},
      {{{"font-size", "large"}},
       [](StyleRecord& r) {
         r.fontSize = -264;
         r.charMask |= 0x2;
       }},
      {{{"font-size", "x-large"}},
       [](StyleRecord& r) {
         r.fontSize = -316;
         r.charMask |= 0x2;
       }},
      {{{"font-size", "XX-Large"}},
       [](StyleRecord& r) {
         r.fontSize = -380;
         r.charMask |= 0x2;
       }},
      {{{"font-size", "larger"}}, [](StyleRecord&) {}},
      {{{"font-size", "12"}}, [](StyleRecord&) {}},
      {{{"font-size", "1.5em"}},
       [](StyleRecord&) {},
       {integerEntry(2, 1, 150)}},
      {{{"font-size", "0.257em"}},
       [](StyleRecord&) {},
       {integerEntry(2, 1, 25)}},
      {{{"font-size", "150.9%"}},
       [](StyleRecord&) {},
       {integerEntry(2, 5, 150)}},
      {{{"font-size", "-50%"}}, [](StyleRecord&) {}, {integerEntry(2, 5, -50)}},
      {{{"font-size", "0em"}}, [](StyleRecord&) {}},
      {{{"font-size", "0%"}}, [](StyleRecord&) {}},
      {{{"font-size", "99999999999em"}},
       [](StyleRecord&) {},
       {integerEntry(2, 1, 2147483647)}},
  });
}

TEST_F(StyleFieldsTest, FontFamily) {
  // The first non-empty name of the comma list is used, and leading commas are skipped. Generic
  // names are replaced by a concrete font only on an exact match: "Serif" and " serif" with its
  // space are kept as they are. A list of bare commas sets nothing.
  expectRecords({
      {{{"font-family", "serif"}},
       [](StyleRecord& r) { setFontName(r, "Times New Roman"); }},
      {{{"font-family", "sans-serif"}},
       [](StyleRecord& r) { setFontName(r, "Arial"); }},
      {{{"font-family", "cursive"}},
       [](StyleRecord& r) { setFontName(r, "Comic Sans MS"); }},
      {{{"font-family", "fantasy"}},
       [](StyleRecord& r) { setFontName(r, "Impact"); }},
      {{{"font-family", "monospace"}},
       [](StyleRecord& r) { setFontName(r, "Courier New"); }},
      {{{"font-family", "Verdana, serif"}},
       [](StyleRecord& r) { setFontName(r, "Verdana"); }},
      {{{"font-family", "Serif"}},
       [](StyleRecord& r) { setFontName(r, "Serif"); }},
      {{{"font-family", ",,Georgia"}},
       [](StyleRecord& r) { setFontName(r, "Georgia"); }},
      {{{"font-family", " serif,x"}},
       [](StyleRecord& r) { setFontName(r, " serif"); }},
      {{{"font-family", ",,,"}}, [](StyleRecord&) {}},
      // 40 characters: both fields are cut to 32 without a terminator.
      {{{"font-family", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"}},
       [](StyleRecord& r) {
         // The 26 capitals and the first 6 small letters make up the 32 units that fit.
         setFontName(r, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef");
       }},
  });
}

TEST_F(StyleFieldsTest, FontNameIsConvertedWholeThenCut) {
  // In UTF-8, 20 two-byte characters: the 8-bit field holds the first 32
  // bytes, the UTF-16 field the first 20 units, not 16.
  ASSERT_TRUE(platform::hooks::setActiveCodePage(65001));
  std::string family;
  // These two bytes are U+00E9 in UTF-8, so the name is 40 bytes long but only 20 UTF-16 units.
  for (int i = 0; i < 20; ++i) family += "\xC3\xA9";
  const ImportOutcome outcome = importDeclarations({{"font-family", family}});
  ASSERT_RESULT(ResultOk, outcome.code);
  StyleRecord expected = paragraphRecord();
  // The explicit string_view is needed because the template can't deduce its character type from a
  // std::string. The cut at 32 bytes leaves 16 whole characters.
  setName(expected.fontName, std::string_view(family).substr(0, 32));
  uint16_t wide[32] = {};
  // All 20 units are expected; a conversion made from the cut 8-bit field would stop after 16 and
  // leave zeros in the last four.
  for (int i = 0; i < 20; ++i) wide[i] = 0x00E9;
  std::memcpy(expected.fontNameW, wide, sizeof wide);
  expected.charMask = 0x1;
  EXPECT_SAME_BYTES(blockBytes({recordBytes(expected, u"p")}), outcome.block);
}

TEST_F(StyleFieldsTest, WeightStyleAndDecoration) {
  // Weight is reduced to two values: normal, lighter and the tested numbers up to 500 give 400,
  // while bold, bolder and those from 600 give 700. The words are case-sensitive, and a number
  // between the hundreds, such as 550, sets nothing.
  expectRecords({
      {{{"font-weight", "normal"}},
       [](StyleRecord& r) {
         r.fontWeight = 400;
         r.charMask |= 0x4;
       }},
      {{{"font-weight", "lighter"}},
       [](StyleRecord& r) {
         r.fontWeight = 400;
         r.charMask |= 0x4;
       }},
      {{{"font-weight", "100"}},
       [](StyleRecord& r) {
         r.fontWeight = 400;
         r.charMask |= 0x4;
       }},
      {{{"font-weight", "500"}},
       [](StyleRecord& r) {
         // 500 is the last step on the normal side; 600 in the next row is the first that counts
         // as bold.
         r.fontWeight = 400;
         r.charMask |= 0x4;
       }},
      {{{"font-weight", "600"}},
       [](StyleRecord& r) {
         r.fontWeight = 700;
         r.charMask |= 0x4;
       }},
      {{{"font-weight", "bold"}},
       [](StyleRecord& r) {
         r.fontWeight = 700;
         r.charMask |= 0x4;
       }},
      {{{"font-weight", "bolder"}},
       [](StyleRecord& r) {
         r.fontWeight = 700;
         r.charMask |= 0x4;
       }},
      {{{"font-weight", "900"}},
       [](StyleRecord& r) {
         r.fontWeight = 700;
         r.charMask |= 0x4;
       }},
      {{{"font-weight", "BOLD"}}, [](StyleRecord&) {}},
      {{{"font-weight", "550"}}, [](StyleRecord&) {}},
      {{{"font-style", "italic"}},
       [](StyleRecord& r) {
         // "normal" sets the same mask bit with the value 0, so an explicit upright style differs
         // from an undeclared one.
         r.italic = 1;
         r.charMask |= 0x8;
       }},
      {{{"font-style", "normal"}}, [](StyleRecord& r) { r.charMask |= 0x8; }},
      {{{"font-style", "oblique"}}, [](StyleRecord&) {}},
      {{{"text-decoration", "underline line-through"}},
       [](StyleRecord& r) {
         r.underline = 1;
         r.strikeout = 1;
         // The two decorations are reported together: both mask bits are set as soon as one known
         // word is read, even if just one of them, or neither, is on.
         r.charMask |= 0x10 | 0x20;
       }},
      {{{"text-decoration", "none"}},
       [](StyleRecord& r) { r.charMask |= 0x10 | 0x20; }},
      {{{"text-decoration", "underline none"}},
       [](StyleRecord& r) { r.charMask |= 0x10 | 0x20; }},
      {{{"text-decoration", "none  line-through blink"}},
       [](StyleRecord& r) {
         // Words take effect from left to right: none clears what came before, then line-through
         // switches strikeout on. The double space and the unknown word blink have no effect.
         r.strikeout = 1;
         r.charMask |= 0x10 | 0x20;
       }},
      {{{"text-decoration", "overline"}}, [](StyleRecord&) {}},
      {{{"text-decoration", "UNDERLINE"}}, [](StyleRecord&) {}},
  });
}

TEST_F(StyleFieldsTest, TextAndBackgroundColours) {
  // Colours are held with red in the lowest byte and blue in the third. An alpha value doesn't fit
  // there and goes into entry 24 as a byte, which is written for rgba() but not for rgb().
  expectRecords({
      {{{"color", "red"}},
       [](StyleRecord& r) {
         r.textColor = 0x0000FF;
         r.charMask |= 0x80;
       }},
      {{{"color", "#123456"}},
       [](StyleRecord& r) {
         // Red 0x12, green 0x34 and blue 0x56 turn around to 0x563412.
         r.textColor = 0x563412;
         r.charMask |= 0x80;
       }},
      {{{"color", "black"}},
       [](StyleRecord& r) {
         // Black counts as a real text colour and sets the mask bit, unlike in the search for a
         // border colour, where 0 is passed over.
         r.textColor = 0;
         r.charMask |= 0x80;
       }},
      {{{"color", "nonsense"}}, [](StyleRecord&) {}},
      {{{"background-color", "#00ff00"}},
       [](StyleRecord& r) {
         r.backColor = 0x00FF00;
         r.charMask |= 0x100;
       }},
      {{{"background-color", "rgba(1,2,3,0.25)"}},
       [](StyleRecord& r) {
         // The alpha of 0.25 becomes 64 in the entry and leaves the colour itself unblended.
         r.backColor = 0x030201;
         r.charMask |= 0x100;
       },
       {byteEntry(24, 64)}},
      {{{"background-color", "rgba(1,2,3,.5)"}},
       [](StyleRecord& r) {
         r.backColor = 0x030201;
         r.charMask |= 0x100;
       },
       {byteEntry(24, 128)}},
      {{{"background-color", "rgba(1,2,3,x)"}},
       [](StyleRecord& r) {
         // An unreadable alpha is taken as 0 and doesn't discard the colour: the three components
         // and the mask bit are set as usual.
         r.backColor = 0x030201;
         r.charMask |= 0x100;
       },
       {byteEntry(24, 0)}},
      {{{"background-color", "rgb(1,2,3)"}},
       [](StyleRecord& r) {
         r.backColor = 0x030201;
         r.charMask |= 0x100;
       }},
      {{{"background-color", "transparent"}}, [](StyleRecord&) {}},
  });
}

}  // namespace
