// Character styles leave out what they share with their parent style.
#include "export/parent_reduction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "export/style_mapping.h"
#include "export_fixture.h"
#include "model/stylesheet.h"

namespace {

// A character style with every character field given.
StyleRecord styledCharacter() {
  StyleRecord record = blankRecord(2);
  // 0x1BF has the bits 0x1 to 0x20, 0x80 and 0x100, one for each of the eight fields set below.
  // 0x40 is left out because it selects no field that the reduction handles.
  record.charMask = 0x1BF;
  setFontName(record, "Arial");
  // Sizes are negative and count twentieths of a point, so -240 is 12pt and the -241 used further
  // down is 12.05pt.
  record.fontSize = -240;
  record.fontWeight = 700;
  record.italic = 1;
  record.underline = 1;
  record.strikeout = 1;
  // Red is in the lowest byte: 0x00112233 is written as #332211.
  record.textColor = 0x00112233;
  record.backColor = 0x00445566;
  return record;
}

// Record fields are packed: gtest takes its arguments by reference, so
// fields are copied out first.
template <typename T>
T copyOf(T value) {
  return value;
}

// Compares the reserved bytes as well as the fields, so a stray write anywhere in the record shows
// up. Callers must first line up whatever may differ for other reasons, such as nameSize and
// entrySize.
bool sameBytes(const StyleRecord& left, const StyleRecord& right) {
  return std::memcmp(&left, &right, sizeof(StyleRecord)) == 0;
}

// The child repeats each character field of its parent, so nothing of its own should be left.
TEST(ParentReductionTest, EqualCharacterFieldsAreResetAndUnmasked) {
  TableBuilder builder;
  builder.add(blankRecord(2), u"first", true);
  int parent = builder.add(styledCharacter(), u"parent");
  StyleRecord child = styledCharacter();
  child.parentIndex = static_cast<int16_t>(parent);
  builder.add(child, u"child");
  HostStyleTable table = builder.build();
  // A copy, not a reference, since it has to hold the parent's bytes from before the call.
  const StyleRecord parentBefore = table.styles[1].record;

  // This argument counts from 0, while parentIndex counts from 1: the child is styles[2], and its
  // parentIndex of 2 means styles[1].
  reduceAgainstParent(table, 2);

  const StyleRecord& reduced = table.styles[2].record;
  EXPECT_EQ(0u, copyOf(reduced.charMask));
  EXPECT_EQ(0, copyOf(reduced.fontSize));
  EXPECT_EQ(0, copyOf(reduced.fontWeight));
  EXPECT_EQ(0, copyOf(reduced.italic));
  EXPECT_EQ(0, copyOf(reduced.underline));
  EXPECT_EQ(0, copyOf(reduced.strikeout));
  EXPECT_EQ(0u, copyOf(reduced.textColor));
  // The background resets to its "no colour" mark and not to 0, because 0 is black.
  EXPECT_EQ(0x80000000u, copyOf(reduced.backColor));
  const StyleRecord zero{};
  // Both forms of the name must be cleared to the end: 32 bytes here and 64 bytes for the wide
  // copy.
  EXPECT_EQ(0, std::memcmp(zero.fontName, reduced.fontName, 32));
  EXPECT_EQ(0, std::memcmp(zero.fontNameW, reduced.fontNameW, 64));
  // The parent is only read.
  EXPECT_TRUE(sameBytes(parentBefore, table.styles[1].record));
}

// With one field changed and the rest equal to the parent's, a single mask bit must survive and
// the mapped rule must hold a single property. A mix-up between two fields or their bits therefore
// shows in one of the two checks.
TEST(ParentReductionTest, EachCharacterFieldIsComparedOnItsOwn) {
  struct FieldCase {
    const char* label;
    void (*change)(StyleRecord&);  // makes the child differ in one field
    uint32_t keptBit;
    const char* expected;  // the child's rule after the reduction
  };
  // Values compare exactly, not by what they would print. Italic 2 differs from italic 1, names
  // differ by case alone, and a background that differs only in its high byte is kept although
  // both would print as #665544.
  const FieldCase cases[] = {
      {"font name", [](StyleRecord& r) { setFontName(r, "Arial Black"); }, 0x1,
       "child{font-family:Arial Black;}"},
      {"font name case", [](StyleRecord& r) { setFontName(r, "arial"); }, 0x1,
       "child{font-family:arial;}"},
      {"size", [](StyleRecord& r) { r.fontSize = -241; }, 0x2,
       "child{font-size:12.05pt;}"},
      {"weight", [](StyleRecord& r) { r.fontWeight = 400; }, 0x4,
       "child{font-weight:normal;}"},
      {"italic", [](StyleRecord& r) { r.italic = 2; }, 0x8,
       "child{font-style:italic;}"},
      {"underline", [](StyleRecord& r) { r.underline = 0; }, 0x10,
       "child{text-decoration:none;}"},
      {"strikeout", [](StyleRecord& r) { r.strikeout = 0; }, 0x20,
       "child{text-decoration:none;}"},
      {"text colour", [](StyleRecord& r) { r.textColor = 0x00112234; }, 0x80,
       "child{color:#342211;}"},
      {"high byte of back colour",
       [](StyleRecord& r) { r.backColor = 0x01445566; }, 0x100,
       "child{background-color:#665544;}"},
  };
  for (const FieldCase& row : cases) {
    SCOPED_TRACE(row.label);
    TableBuilder builder;
    builder.add(blankRecord(2), u"first", true);
    int parent = builder.add(styledCharacter(), u"parent");
    StyleRecord child = styledCharacter();
    child.parentIndex = static_cast<int16_t>(parent);
    // The change has to come before the add, which takes the record by value.
    row.change(child);
    builder.add(child, u"child");
    HostStyleTable table = builder.build();

    reduceAgainstParent(table, 2);

    EXPECT_EQ(row.keptBit, copyOf(table.styles[2].record.charMask));
    // The mapped rule is a temporary that lives until the end of this expression, long enough for
    // dumpRule to build its own string from it.
    EXPECT_EQ(row.expected,
              dumpRule(mapStyleRecord(table.styles[2], "child").get()));
  }
}

// Black is 0 in the low three bytes, as are the host's "no colour" marks
// (0x40000000 for text, 0x80000000 and 0x50000000 for the background): the
// colours compare in all four bytes, so a black child keeps its colours.
TEST(ParentReductionTest, BlackChildUnderAParentWithoutColourStaysBlack) {
  struct NoColorCase {
    uint32_t parentText;
    uint32_t parentBack;
  };
  // One row for each of the two background marks; the text colour has the same mark in both.
  const NoColorCase kCases[] = {
      {0x40000000u, 0x80000000u},
      {0x40000000u, 0x50000000u},
  };
  for (const NoColorCase& row : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << row.parentBack);
    StyleRecord parent = blankRecord(2);
    parent.charMask = 0x80 | 0x100;
    parent.textColor = row.parentText;
    parent.backColor = row.parentBack;
    StyleRecord child = blankRecord(2);
    // The mask bits are what make the two zeros below mean black and not an unset colour.
    child.charMask = 0x80 | 0x100;
    child.textColor = 0;
    child.backColor = 0;
    TableBuilder builder;
    builder.add(blankRecord(2), u"first", true);
    const int parentIndex = builder.add(parent, u"parent");
    child.parentIndex = static_cast<int16_t>(parentIndex);
    builder.add(child, u"child");

    // Runs the whole export, so the colours must survive the reduction and also reach the text.
    // Were only the low three bytes compared, 0 would equal 0 and the child would lose both lines.
    const std::string text = exportText(builder.build());

    // Searches for the child's rule instead of comparing the whole text, so that the test does not
    // depend on what is written for the parent.
    EXPECT_NE(std::string::npos,
              text.find("child {\r\n\tcolor: #000000;\r\n"
                        "\tbackground-color: #000000;\r\n}\r\n"))
        << text;
  }
}

// Names are compared as fixed fields of 32 bytes that may or may not hold a NUL. The comparison
// must stop at whichever comes first, the NUL or the end of the field.
TEST(ParentReductionTest, FontNamesCompareUpToNulOrThirtyTwoBytes) {
  struct NameCase {
    const char* label;
    std::string parentName;  // raw 32 bytes
    // Must hold 32 bytes too, since the loop copies that many from each name.
    std::string childName;
    bool reduced;
  };
  // 26 letters and 6 digits fill the field exactly and leave no room for a NUL.
  const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  std::string padded = std::string("Arial") + std::string(27, '\0');
  std::string junkAfterNul = padded;
  // Arial ends at index 5, so index 10 lies behind its NUL.
  junkAfterNul[10] = 'x';
  const NameCase cases[] = {
      {"32 bytes alike", full, full, true},
      {"last byte differs", full, full.substr(0, 31) + "6", false},
      {"one is a prefix", full, full.substr(0, 31) + std::string(1, '\0'),
       false},
      {"bytes after the NUL do not count", padded, junkAfterNul, true},
      {"both empty", std::string(32, '\0'), std::string(32, '\0'), true},
  };
  for (const NameCase& row : cases) {
    SCOPED_TRACE(row.label);
    StyleRecord parent = blankRecord(2);
    std::memcpy(parent.fontName, row.parentName.data(), 32);
    StyleRecord child = blankRecord(2);
    std::memcpy(child.fontName, row.childName.data(), 32);
    // Only the child gets a wide name. The pair still counts as equal when the narrow names are,
    // which shows that the wide copy is not compared but is cleared together with the narrow one.
    child.fontNameW[0] = u'A';
    child.charMask = 0x1;
    child.parentIndex = 2;
    TableBuilder builder;
    builder.add(blankRecord(2), u"first", true);
    builder.add(parent, u"parent");
    builder.add(child, u"child");
    HostStyleTable table = builder.build();

    reduceAgainstParent(table, 2);

    const StyleRecord& reduced = table.styles[2].record;
    EXPECT_EQ(row.reduced ? 0u : 0x1u, copyOf(reduced.charMask));
    EXPECT_EQ(row.reduced ? 0 : u'A', copyOf(reduced.fontNameW[0]));
  }
}

// Positions 0, 1, negative ones and those past the last style give no parent, so the record must
// stay as it was. With three styles, 4 is the first position past the end. A parent called body is
// passed over in any case, but the whole name must match: bodytext, bod and an empty name still
// reduce.
TEST(ParentReductionTest, ParentOutsideTableOrNamedBodyLeavesRecordAlone) {
  struct ParentCase {
    int16_t parentIndex;
    std::u16string parentName;
    bool reduced;
  };
  // Positions 1 to 3; position 2 is the styled parent.
  const ParentCase cases[] = {
      {0, u"parent", false},  {1, u"parent", false},     {-3, u"parent", false},
      {4, u"parent", false},  {32767, u"parent", false}, {2, u"parent", true},
      {2, u"body", false},    {2, u"BODY", false},       {2, u"Body", false},
      {2, u"bodytext", true}, {2, u"bod", true},         {2, u"", true},
  };
  for (const ParentCase& row : cases) {
    SCOPED_TRACE(testing::Message()
                 << "parentIndex " << row.parentIndex << " parent "
                 << std::string(row.parentName.begin(), row.parentName.end()));
    TableBuilder builder;
    builder.add(styledCharacter(), u"first", true);
    // The parent is marked as skipped, which does not keep it from serving in the reduction.
    builder.add(styledCharacter(), row.parentName, true);
    StyleRecord child = styledCharacter();
    child.parentIndex = row.parentIndex;
    // The parent has no line spacing of its own, so the reset expected below comes from the rule
    // for 100 and not from equal values.
    child.lineSpacing = 100;
    builder.add(child, u"child");
    HostStyleTable table = builder.build();
    // A parent that is not the first record shows the table is 1-based.
    table.styles[0].record.fontSize = -100;

    reduceAgainstParent(table, 2);

    const StyleRecord& reduced = table.styles[2].record;
    if (row.reduced) {
      EXPECT_EQ(0u, copyOf(reduced.charMask));
      EXPECT_EQ(0, copyOf(reduced.lineSpacing));
    } else {
      // The record in the table may differ from the local child in its two size fields, so these
      // are taken over before the bytes are compared.
      StyleRecord unchanged = child;
      unchanged.nameSize = reduced.nameSize;
      unchanged.entrySize = reduced.entrySize;
      EXPECT_TRUE(sameBytes(unchanged, reduced));
    }
  }
}

// Parent and child agree in all their fields and the line spacing is 100, so any reduction at all
// would change the child. Only the style kind holds it back.
TEST(ParentReductionTest, ParagraphStylesAreNotReduced) {
  StyleRecord paragraph = styledCharacter();
  paragraph.styleKind = 1;
  paragraph.leftIndent = 200;
  paragraph.lineSpacing = 100;
  TableBuilder builder;
  builder.add(paragraph, u"first", true);
  int parent = builder.add(paragraph, u"parent");
  StyleRecord child = paragraph;
  child.parentIndex = static_cast<int16_t>(parent);
  builder.add(child, u"child");
  HostStyleTable table = builder.build();
  // Taken from the table after the build, so the size fields already agree and need no adjusting.
  const StyleRecord before = table.styles[2].record;

  reduceAgainstParent(table, 2);

  EXPECT_TRUE(sameBytes(before, table.styles[2].record));
}

// A character style with every paragraph field given, and with the bytes
// that no field covers set, which must be neither compared nor reset.
StyleRecord paragraphFieldsGiven() {
  // Kind 2 although the paragraph fields are what matters, because paragraph styles are not
  // reduced at all. Nearly all the values below differ from each other, which helps to show a
  // field compared with the wrong neighbour.
  StyleRecord parent = blankRecord(2);
  parent.paraFlags = 0x8031;
  parent.leftIndent = 1;
  parent.rightIndent = 2;
  parent.firstLineIndent = -3;
  parent.spaceBefore = 4;
  parent.spaceAfter = 5;
  parent.lineSpacing = 0x8000 + 240;
  parent.borderFlags = 0x24F;
  parent.borderWidth = 6;
  parent.borderDistance = 7;
  parent.listType = 3;
  parent.listParamA = 8;
  parent.listParamB = 9;
  parent.listParamC = 10;
  parent.listParamD = 11;
  parent.listParamE = 12;
  parent.listParamF = 13;
  parent.listParamG = -14;
  parent.bulletChar = 0x25AA;
  parent.borderColor = 0x00ABCDEF;
  parent.shadingColor = 0x00FEDCBA;
  // The low 22 bits, up to 0x200000, which are the paragraph bits that
  // EachMaskBitSelectsOnlyItsOwnField walks through.
  parent.paraMask = 0x3FFFFF;
  std::memset(parent.reserved6, 0x5A, sizeof parent.reserved6);
  std::memset(parent.reserved7, 0x5A, sizeof parent.reserved7);
  std::memset(parent.reserved8, 0x5A, sizeof parent.reserved8);
  std::memset(parent.reserved9, 0x5A, sizeof parent.reserved9);
  return parent;
}

// The child after reduceAgainstParent under parent.
StyleRecord reducedUnder(const StyleRecord& parent, const StyleRecord& child) {
  // The parent is added second, which is why the child can name position 2 outright. The result is
  // a copy, as the table ends with this function, and its size fields are those of the table.
  TableBuilder builder;
  builder.add(blankRecord(2), u"first", true);
  builder.add(parent, u"parent");
  StyleRecord based = child;
  based.parentIndex = 2;
  builder.add(based, u"child");
  HostStyleTable table = builder.build();
  reduceAgainstParent(table, 2);
  return table.styles[2].record;
}

// child as reduceAgainstParent leaves it when every paragraph field equals
// the parent's.
StyleRecord allParagraphFieldsReset(StyleRecord child) {
  child.paraFlags = 0;
  child.leftIndent = 0;
  child.rightIndent = 0;
  child.firstLineIndent = 0;
  child.spaceBefore = 0;
  child.spaceAfter = 0;
  child.lineSpacing = 0;
  // Not everything resets to 0: the border flags go back to 0x200 and the list type below to 1.
  child.borderFlags = 0x200;
  child.borderWidth = 0;
  child.borderDistance = 0;
  child.listType = 1;
  child.listParamA = 0;
  child.listParamC = 0;
  child.listParamE = 0;
  child.listParamF = 0;
  child.listParamG = 0;
  child.bulletChar = 0;
  // Not compared: listParamB, listParamD and both colours keep their values;
  // paraMask is left alone. The character fields are all equal too.
  child.textColor = 0;
  child.backColor = 0x80000000;
  return child;
}

// The parent's own record serves as the child, so each field that is compared is equal. The
// expected record starts from the same bytes, so a field or reserved byte that should be left
// alone must still hold its value.
TEST(ParentReductionTest, ParagraphFieldsOfCharacterStylesAreReset) {
  const StyleRecord parent = paragraphFieldsGiven();
  const StyleRecord reduced = reducedUnder(parent, parent);

  StyleRecord expected = allParagraphFieldsReset(parent);
  expected.parentIndex = 2;
  expected.nameSize = reduced.nameSize;
  expected.entrySize = reduced.entrySize;
  EXPECT_TRUE(sameBytes(expected, reduced));
}

TEST(ParentReductionTest, EachParagraphFieldIsComparedOnItsOwn) {
  struct FieldCase {
    const char* label;
    void (*change)(StyleRecord&);  // makes the child differ in one field
  };
  // Most changes leave the low byte as it was: a left indent of 1 becomes 0x101 and a list
  // parameter G of -14 becomes -0x10E. A comparison of one byte would take these for equal. The
  // first line indent changes only its sign.
  const FieldCase cases[] = {
      {"flags", [](StyleRecord& r) { r.paraFlags = 0x8032; }},
      {"left indent", [](StyleRecord& r) { r.leftIndent = 0x101; }},
      {"right indent", [](StyleRecord& r) { r.rightIndent = 0x102; }},
      {"first line indent", [](StyleRecord& r) { r.firstLineIndent = 3; }},
      {"space before", [](StyleRecord& r) { r.spaceBefore = 0x104; }},
      {"space after", [](StyleRecord& r) { r.spaceAfter = 0x105; }},
      {"line spacing", [](StyleRecord& r) { r.lineSpacing = 0x8000 + 241; }},
      {"border flags", [](StyleRecord& r) { r.borderFlags = 0x34F; }},
      {"border width", [](StyleRecord& r) { r.borderWidth = 0x106; }},
      {"border distance", [](StyleRecord& r) { r.borderDistance = 0x107; }},
      {"list type", [](StyleRecord& r) { r.listType = 0x103; }},
      {"list parameter A", [](StyleRecord& r) { r.listParamA = 0x108; }},
      {"list parameter C", [](StyleRecord& r) { r.listParamC = 0x10A; }},
      {"list parameter E", [](StyleRecord& r) { r.listParamE = 0x10C; }},
      {"list parameter F", [](StyleRecord& r) { r.listParamF = 0x10D; }},
      {"list parameter G", [](StyleRecord& r) { r.listParamG = -0x10E; }},
      {"bullet", [](StyleRecord& r) { r.bulletChar = 0x25AB; }},
  };
  const StyleRecord parent = paragraphFieldsGiven();
  for (const FieldCase& row : cases) {
    SCOPED_TRACE(row.label);
    StyleRecord child = parent;
    row.change(child);
    const StyleRecord reduced = reducedUnder(parent, child);

    // The field that differs keeps the child's value; the others reset.
    StyleRecord expected = allParagraphFieldsReset(parent);
    // Applied a second time, and after the resets, so that the one differing field ends with the
    // child's value. In the other order the reset would wipe it.
    row.change(expected);
    expected.parentIndex = 2;
    expected.nameSize = reduced.nameSize;
    expected.entrySize = reduced.entrySize;
    EXPECT_TRUE(sameBytes(expected, reduced));
  }
}

// Calls the two reducers directly with a mask, so no table or parentIndex is involved. The records
// are equal, and the mask alone decides what is reset: 0x82 takes the size and the text colour and
// leaves the weight at 700.
TEST(ParentReductionTest, SelectedFieldsOnly) {
  StyleRecord parent = styledCharacter();
  StyleRecord record = styledCharacter();
  reduceCharacterFields(parent, record, 0x2 | 0x80);
  // 0x1BF without 0x82 is 0x13D: the bits of the reset fields go and the others stay.
  EXPECT_EQ(0x1BFu & ~0x82u, copyOf(record.charMask));
  EXPECT_EQ(0, copyOf(record.fontSize));
  EXPECT_EQ(0u, copyOf(record.textColor));
  EXPECT_EQ(700, copyOf(record.fontWeight));

  parent.leftIndent = 5;
  parent.rightIndent = 6;
  record.leftIndent = 5;
  record.rightIndent = 6;
  // 0x2 is the left indent here, while in the character mask it is the font size. The right indent
  // equals the parent's as well, but keeps its 6 because its bit 0x4 is not given.
  reduceParagraphFields(parent, record, 0x2);
  EXPECT_EQ(0, copyOf(record.leftIndent));
  EXPECT_EQ(6, copyOf(record.rightIndent));
}

// Each mask bit of the host format selects its own field and no other: the
// bits as the host defines them, one at a time, over records whose fields
// all equal the parent's. Bits that guard no reduced field select nothing.
TEST(ParentReductionTest, EachMaskBitSelectsOnlyItsOwnField) {
  struct BitCase {
    // Needed because the two masks reuse the same numbers for different fields.
    bool character;  // a charMask bit, else a paraMask bit
    uint32_t bit;
    void (*reset)(StyleRecord&);  // the field as the reduction leaves it
  };
  // An empty function marks a bit that must change no field. Two bits, 0x1 and 0x100000, both
  // reset the paragraph flags.
  const BitCase cases[] = {
      {false, 0x1, [](StyleRecord& r) { r.paraFlags = 0; }},
      {false, 0x2, [](StyleRecord& r) { r.leftIndent = 0; }},
      {false, 0x4, [](StyleRecord& r) { r.rightIndent = 0; }},
      {false, 0x8, [](StyleRecord& r) { r.firstLineIndent = 0; }},
      {false, 0x10, [](StyleRecord& r) { r.spaceBefore = 0; }},
      {false, 0x20, [](StyleRecord& r) { r.spaceAfter = 0; }},
      {false, 0x40, [](StyleRecord& r) { r.lineSpacing = 0; }},
      {false, 0x80, [](StyleRecord& r) { r.borderFlags = 0x200; }},
      {false, 0x100, [](StyleRecord& r) { r.borderWidth = 0; }},
      {false, 0x200, [](StyleRecord& r) { r.borderDistance = 0; }},
      {false, 0x400, [](StyleRecord&) {}},
      {false, 0x800, [](StyleRecord& r) { r.listType = 1; }},
      {false, 0x1000, [](StyleRecord& r) { r.listParamA = 0; }},
      {false, 0x2000, [](StyleRecord& r) { r.listParamC = 0; }},
      {false, 0x4000, [](StyleRecord& r) { r.listParamE = 0; }},
      {false, 0x8000, [](StyleRecord& r) { r.listParamF = 0; }},
      {false, 0x10000, [](StyleRecord& r) { r.bulletChar = 0; }},
      {false, 0x20000, [](StyleRecord& r) { r.listParamG = 0; }},
      {false, 0x40000, [](StyleRecord&) {}},
      {false, 0x80000, [](StyleRecord&) {}},
      {false, 0x100000, [](StyleRecord& r) { r.paraFlags = 0; }},
      {false, 0x200000, [](StyleRecord&) {}},
      {true, 0x2, [](StyleRecord& r) { r.fontSize = 0; }},
      {true, 0x4, [](StyleRecord& r) { r.fontWeight = 0; }},
      {true, 0x8, [](StyleRecord& r) { r.italic = 0; }},
      {true, 0x10, [](StyleRecord& r) { r.underline = 0; }},
      {true, 0x20, [](StyleRecord& r) { r.strikeout = 0; }},
      {true, 0x40, [](StyleRecord&) {}},
      {true, 0x80, [](StyleRecord& r) { r.textColor = 0; }},
      {true, 0x100, [](StyleRecord& r) { r.backColor = 0x80000000; }},
      {true, 0x200, [](StyleRecord&) {}},
  };
  for (const BitCase& row : cases) {
    SCOPED_TRACE(testing::Message()
                 << (row.character ? "character" : "paragraph") << " bit 0x"
                 << std::hex << row.bit);
    // Serves as both parent and starting record, so every field is equal and only the bit under
    // test can limit the reset.
    const StyleRecord given =
        row.character ? styledCharacter() : paragraphFieldsGiven();
    StyleRecord record = given;
    if (row.character) {
      reduceCharacterFields(given, record, row.bit);
    } else {
      reduceParagraphFields(given, record, row.bit);
    }
    StyleRecord expected = given;
    row.reset(expected);
    // Only the character reducer clears its bit in the record's mask; paraMask must come out as it
    // went in. For 0x40 and 0x200 this changes nothing, as 0x1BF does not contain them.
    if (row.character) expected.charMask = given.charMask & ~row.bit;
    EXPECT_TRUE(sameBytes(expected, record));
  }
}

// A child's spacing of 100 goes whatever the parent has, as in 120 over 100, while 150 under 120
// stays. Without a parent, index 0, even 100 is kept.
TEST(ParentReductionTest, LineSpacingOfHundredIsDroppedUnderAParent) {
  struct SpacingCase {
    uint16_t parentSpacing;
    uint16_t childSpacing;
    int16_t parentIndex;
    uint16_t expected;
  };
  // 0x8064 is 0x8000 + 100. It has to stay under a parent of 120, so the test for 100 must look at
  // the whole value and not at its low bits.
  const SpacingCase cases[] = {
      {120, 100, 2, 0},         {100, 100, 2, 0},    {120, 120, 2, 0},
      {120, 150, 2, 150},       {0x8064, 100, 2, 0}, {120, 100, 0, 100},
      {120, 0x8064, 2, 0x8064},
  };
  for (const SpacingCase& row : cases) {
    SCOPED_TRACE(testing::Message()
                 << row.parentSpacing << " / " << row.childSpacing << " parent "
                 << row.parentIndex);
    StyleRecord parent = blankRecord(2);
    parent.lineSpacing = row.parentSpacing;
    StyleRecord child = blankRecord(2);
    child.lineSpacing = row.childSpacing;
    child.parentIndex = row.parentIndex;
    TableBuilder builder;
    builder.add(blankRecord(2), u"first", true);
    builder.add(parent, u"parent");
    builder.add(child, u"child");
    HostStyleTable table = builder.build();

    reduceAgainstParent(table, 2);

    EXPECT_EQ(row.expected, copyOf(table.styles[2].record.lineSpacing));
  }
}

// Parent and child are one and the same record here, so each field equals itself and is reset. The
// call must still come to an end and leave the usual reset values.
TEST(ParentReductionTest, StyleBasedOnItselfLosesEverything) {
  TableBuilder builder;
  builder.add(blankRecord(2), u"first", true);
  StyleRecord self = styledCharacter();
  self.parentIndex = 2;
  builder.add(self, u"self");
  HostStyleTable table = builder.build();

  // Index 1 is position 2, the style's own parentIndex.
  reduceAgainstParent(table, 1);

  EXPECT_EQ(0u, copyOf(table.styles[1].record.charMask));
  EXPECT_EQ(0x80000000u, copyOf(table.styles[1].record.backColor));
}

}  // namespace
