// The output checks that the fuzz targets and the fault loops rely on: a
// sound import block and sound export text pass, and each rule they enforce
// refuses an input that breaks just that rule.
#include "support/output_checks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "css_filter.h"
#include "platform/global_block.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Two records: p, a table cell (a 100-byte display entry with its cell
// record) with a value entry; q with an integer entry and, last, a byte
// entry.
constexpr std::string_view kSheet =
    "p { display: table-cell; white-space: pre }\n"
    "q { z-index: 3; opacity: 0.5 }\n";

// Imports kSheet through the entry point and returns a copy of the result block, so that a test
// can overwrite its bytes freely. A refused import is recorded as a failure here but does not end
// the calling test.
Bytes importedBlock() {
  // No length goes along with the text, so the view is copied into a std::string, whose data()
  // ends in a NUL.
  std::string text(kSheet);
  void* result = nullptr;
  EXPECT_EQ(ResultOk, QP_Import(nullptr, nullptr, text.data(), &result, nullptr,
                                nullptr));
  const OwnedGlobalBlock owned(result);
  Bytes bytes(platform::globalSize(owned.get()));
  // Declared after owned and so destroyed before it: the lock ends while the block still has its
  // owner.
  const LockedBlock locked(owned.get());
  // Without a lock the bytes stay zero. layoutOf then reads an entrySize of 0 and finds no
  // entries, so the entry counts asserted by the tests fail.
  if (locked.isLocked() && !bytes.empty()) {
    std::memcpy(bytes.data(), locked.data(), bytes.size());
  }
  return bytes;
}

// Uses memcpy because an offset need not be a multiple of four: names and entries are packed
// without padding. The caller keeps offset + 4 within the bytes.
uint32_t readU32(const Bytes& bytes, size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Changes this one field and nothing that depends on it. A caller that alters a size must also
// adjust the sizes around it, unless the mismatch is what it wants to test.
void writeU32(Bytes& bytes, size_t offset, uint32_t value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

void writeU16(Bytes& bytes, size_t offset, uint16_t value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Where the parts of the imported block lie, found by walking it.
struct Layout {
  // Offsets from the start of the block, not from the first record. There are two because kSheet
  // makes two records.
  size_t record[2] = {};
  size_t nameSize[2] = {};
  // Offsets of the entries of each record, in order.
  std::vector<size_t> entries[2];
};

// The header holds three 32-bit fields: blockSize at 0, firstRecordOffset at 4 and recordCount at
// 8. The tests below address them by these numbers.
constexpr size_t kFirstRecord = sizeof(ImportResultHeader);

// Follows the sizes stored in the block without checking them, so it is meant for the imported
// block and not for a broken copy. The tests take the layout once from the good block and reuse it
// for the copies they break.
Layout layoutOf(const Bytes& block) {
  Layout layout;
  size_t offset = kFirstRecord;
  for (int index = 0; index < 2; ++index) {
    layout.record[index] = offset;
    // A record starts with its entrySize, which covers the fixed part, the name and the entries,
    // so adding it to the offset gives the start of the next record.
    const size_t end = offset + readU32(block, offset);
    uint16_t nameSize = 0;
    std::memcpy(&nameSize,
                block.data() + offset + offsetof(StyleRecord, nameSize),
                sizeof nameSize);
    layout.nameSize[index] = nameSize;
    // Entries begin right behind the name, and each starts with its own size. In the second record
    // the sizes are 20 and 17, so the byte entry lies 20 bytes after the integer entry and ends
    // where the record ends.
    for (size_t entry = offset + sizeof(StyleRecord) + nameSize; entry < end;
         entry += readU32(block, entry)) {
      layout.entries[index].push_back(entry);
    }
    offset = end;
  }
  return layout;
}

// Cuts bytes off the end of the last record and keeps blockSize right.
void shortenLastRecord(Bytes& block, const Layout& layout, uint32_t bytes) {
  const size_t record = layout.record[1];
  // entrySize and blockSize both shrink with the block, so the cut entry is the one thing left
  // wrong. The last entry is the byte entry of 17 bytes: cutting 10 leaves 7, less than the 16
  // bytes of the smallest entry, while cutting 1 leaves 16, a whole head whose size still says 17.
  writeU32(block, record, readU32(block, record) - bytes);
  block.resize(block.size() - bytes);
  writeU32(block, 0, static_cast<uint32_t>(block.size()));
}

// One way to break a sound block. rule labels the row in a failure message.
struct BlockCase {
  std::string_view rule;
  // What the message names, so that the row is refused for its own rule.
  std::string_view says;
  // Gets a fresh copy of the good block to change, and the layout of the good block, whose offsets
  // hold until the row itself moves something.
  std::function<void(Bytes&, const Layout&)> breakIt;
};

// Also pins the shape of the sample, two records with two entries each, that the other block tests
// build on.
TEST(OutputChecksTest, AnImportedBlockIsSound) {
  const Bytes block = importedBlock();
  const Layout layout = layoutOf(block);
  ASSERT_EQ(2u, readU32(block, 8));
  ASSERT_EQ(2u, layout.entries[0].size());
  ASSERT_EQ(2u, layout.entries[1].size());
  EXPECT_EQ("", importBlockFault(block));
}

TEST(OutputChecksTest, ImportBlockFaultRefusesEachBrokenRule) {
  const Bytes good = importedBlock();
  const Layout layout = layoutOf(good);
  ASSERT_EQ(2u, layout.entries[0].size());
  ASSERT_EQ(2u, layout.entries[1].size());
  const size_t cellEntry = layout.entries[0][0];
  const size_t valueEntry = layout.entries[0][1];
  const size_t integerEntry = layout.entries[1][0];
  const size_t byteEntry = layout.entries[1][1];
  // The sizes tell the entry forms apart. If kSheet or the import changed the order, the rows
  // below would break the wrong entry, so the test stops here instead.
  ASSERT_EQ(100u, readU32(good, cellEntry));
  ASSERT_EQ(16u, readU32(good, valueEntry));
  ASSERT_EQ(20u, readU32(good, integerEntry));
  ASSERT_EQ(17u, readU32(good, byteEntry));
  const size_t kind = offsetof(StyleRecord, styleKind);
  const size_t nameSize = offsetof(StyleRecord, nameSize);
  const size_t attrSize = offsetof(AttributeEntry, attrSize);
  const size_t attrId = offsetof(AttributeEntry, attrId);
  const size_t payload = offsetof(AttributeEntry, payloadType);
  // The name follows the fixed part directly, as 16-bit units: 'p' at this offset and its NUL two
  // bytes later, which makes a nameSize of 4.
  const size_t firstName = layout.record[0] + sizeof(StyleRecord);
  const size_t secondName = layout.record[1] + sizeof(StyleRecord);

  const BlockCase kCases[] = {
      {"a block shorter than its header", "header",
       [](Bytes& b, const Layout&) { b.resize(kFirstRecord - 1); }},
      {"blockSize other than the block's size", "blockSize",
       [](Bytes& b, const Layout&) {
         writeU32(b, 0, static_cast<uint32_t>(b.size() + 1));
       }},
      {"firstRecordOffset other than 12", "firstRecordOffset",
       [](Bytes& b, const Layout&) { writeU32(b, 4, 16); }},
      {"more records counted than the block holds", "record 2 runs past",
       [](Bytes& b, const Layout&) { writeU32(b, 8, 3); }},
      {"fewer records counted than the block holds", "bytes after the last",
       [](Bytes& b, const Layout&) { writeU32(b, 8, 1); }},
      {"an entrySize past the block's end", "entrySize runs past",
       [](Bytes& b, const Layout& l) {
         // The last record is used, so one byte more already reaches past the end of the block.
         writeU32(b, l.record[1], readU32(b, l.record[1]) + 1);
       }},
      {"a nameSize below 2", "nameSize 0",
       [=](Bytes& b, const Layout& l) {
         // 0 is even, so the lower bound has to refuse it and not the rule about odd sizes.
         writeU16(b, l.record[0] + nameSize, 0);
       }},
      {"an odd nameSize", "nameSize 5",
       [=](Bytes& b, const Layout& l) {
         writeU16(b, l.record[0] + nameSize, 5);
       }},
      {"a name longer than its record", "with entrySize",
       [=](Bytes& b, const Layout& l) {
         // Cuts the record down to its fixed part and 2 bytes, then claims a name of 4. The size
         // is even and not below 2, and blockSize is set to match the cut, so the name that does
         // not fit is what gets refused.
         writeU32(b, l.record[1],
                  static_cast<uint32_t>(sizeof(StyleRecord) + 2));
         writeU16(b, l.record[1] + nameSize, 4);
         b.resize(l.record[1] + sizeof(StyleRecord) + 2);
         writeU32(b, 0, static_cast<uint32_t>(b.size()));
       }},
      {"an unknown style kind", "styleKind 3",
       [=](Bytes& b, const Layout& l) { b[l.record[0] + kind] = 3; }},
      {"a NUL inside the name", "only NUL",
       [=](Bytes& b, const Layout&) { writeU16(b, firstName, 0); }},
      {"a name without its NUL", "only NUL",
       [=](Bytes& b, const Layout&) { writeU16(b, firstName + 2, u'x'); }},
      {"two records of one name", "repeats the name",
       [=](Bytes& b, const Layout&) { writeU16(b, secondName, u'p'); }},
      {"an entry of an unknown size", "size 18 has id",
       [=](Bytes& b, const Layout&) {
         // 18 is none of the four known sizes 16, 17, 20 and 100.
         writeU32(b, valueEntry + attrSize, 18);
       }},
      {"a value entry with a payload", "size 16 has id",
       [=](Bytes& b, const Layout&) { writeU32(b, valueEntry + payload, 3); }},
      {"a byte entry without its byte type", "size 17 has id",
       [=](Bytes& b, const Layout&) { writeU32(b, byteEntry + payload, 3); }},
      {"an integer entry without its integer type", "size 20 has id",
       [=](Bytes& b, const Layout&) {
         // The size stays 20, but the payload type is no longer the one that size implies.
         writeU32(b, integerEntry + payload, 17);
       }},
      {"a cell record behind another id than display", "size 100 has id",
       [=](Bytes& b, const Layout&) { writeU32(b, cellEntry + attrId, 2); }},
      {"a cell record entry with a payload type", "size 100 has id",
       [=](Bytes& b, const Layout&) { writeU32(b, cellEntry + payload, 3); }},
      {"an entry head cut by its record's end", "head runs past",
       [](Bytes& b, const Layout& l) { shortenLastRecord(b, l, 10); }},
      {"an entry cut by its record's end", "entry runs past its record",
       [](Bytes& b, const Layout& l) { shortenLastRecord(b, l, 1); }},
      {"bytes after the last record", "bytes after the last",
       [](Bytes& b, const Layout&) {
         // blockSize grows along with the block, so the header is right and the 4 bytes that no
         // record covers are the fault.
         b.resize(b.size() + 4);
         writeU32(b, 0, static_cast<uint32_t>(b.size()));
       }},
  };
  for (const BlockCase& row : kCases) {
    SCOPED_TRACE(row.rule);
    // Each row starts again from the good block, so the faults of two rows never add up.
    Bytes block = good;
    row.breakIt(block, layout);
    const std::string fault = importBlockFault(block);
    // Looks for the row's own words in the message. A test for any fault at all would also pass
    // when a different rule refused the block first.
    EXPECT_NE(std::string::npos, fault.find(row.says)) << "fault: " << fault;
  }
}

// Each reserved field of a record must stay zero; the last byte of each is
// set, so that a check that covers only part of a field is seen too.
TEST(OutputChecksTest, ImportBlockFaultRefusesEveryReservedByteSet) {
  const Bytes good = importedBlock();
  // The second record is used, so a check that looked at the first record alone would fail here.
  const size_t record = layoutOf(good).record[1];
  // Offsets and sizes come from the struct itself, so the byte that is set follows the field when
  // its place or width changes.
  const std::pair<size_t, size_t> kReserved[] = {
      {offsetof(StyleRecord, reserved1), sizeof(StyleRecord::reserved1)},
      {offsetof(StyleRecord, reserved2), sizeof(StyleRecord::reserved2)},
      {offsetof(StyleRecord, reserved3), sizeof(StyleRecord::reserved3)},
      {offsetof(StyleRecord, reserved4), sizeof(StyleRecord::reserved4)},
      {offsetof(StyleRecord, reserved5), sizeof(StyleRecord::reserved5)},
      {offsetof(StyleRecord, reserved6), sizeof(StyleRecord::reserved6)},
      {offsetof(StyleRecord, reserved7), sizeof(StyleRecord::reserved7)},
      {offsetof(StyleRecord, reserved8), sizeof(StyleRecord::reserved8)},
      {offsetof(StyleRecord, reserved9), sizeof(StyleRecord::reserved9)},
      {offsetof(StyleRecord, reserved10), sizeof(StyleRecord::reserved10)},
      {offsetof(StyleRecord, reserved11), sizeof(StyleRecord::reserved11)},
  };
  for (const auto& [offset, size] : kReserved) {
    SCOPED_TRACE(testing::Message() << "reserved field at " << offset);
    Bytes block = good;
    // offset + size - 1 is the field's last byte: for a field of 4 bytes at offset 8 it is byte 11
    // of the record.
    block[record + offset + size - 1] = 1;
    const std::string fault = importBlockFault(block);
    EXPECT_NE(std::string::npos, fault.find("reserved")) << "fault: " << fault;
  }
}

TEST(OutputChecksTest, SoundCssTextPasses) {
  // The empty text stands for an export without rules. In the row with 'a';b' the name is a';b: a
  // quote and semicolon inside it must not end the value, and the color line after it shows that
  // the check still finds the next declaration.
  const std::string_view kSound[] = {
      "",
      "p {\r\n\tcolor: #FF0000;\r\n}\r\n",
      "p {\r\n\tcolor: #FF0000;\r\n\tmargin-top: 1pt;\r\n}\r\n"
      "Heading_1 {\r\n\tfont-size: 16pt;\r\n}\r\n",
      "p {\r\n\tfont-family: 'Arial';\r\n}\r\n",
      // A font name may be empty, hold quotes and semicolons, and fill the
      // host's 32 bytes.
      "p {\r\n\tfont-family: '';\r\n}\r\n",
      "p {\r\n\tfont-family: 'a';b';\r\n\tcolor: #000000;\r\n}\r\n",
      "p {\r\n\tfont-family: '12345678901234567890123456789012';\r\n}\r\n",
  };
  for (std::string_view text : kSound) {
    SCOPED_TRACE(testing::Message() << "text '" << text << "'");
    EXPECT_EQ("", cssTextFault(text));
  }
}

TEST(OutputChecksTest, CssTextFaultRefusesEachBrokenRule) {
  using namespace std::string_view_literals;
  // Each row is the text and a label of what is broken in it. The label is used for the trace
  // alone and is not compared with the message. Rows with \0 need the sv suffix: built from a
  // plain literal, the view would end at the NUL and "p\0q {" would shrink to "p".
  const std::pair<std::string_view, std::string_view> kCases[] = {
      // Selector and " {".
      {"p\r\n\tcolor: red;\r\n}\r\n", "no brace"},
      {" {\r\n\tcolor: red;\r\n}\r\n", "no selector"},
      {"p{\r\n\tcolor: red;\r\n}\r\n", "no blank before the brace"},
      {"p} {\r\n\tcolor: red;\r\n}\r\n", "a brace in the selector"},
      {"p\0q {\r\n\tcolor: red;\r\n}\r\n"sv, "a NUL in the selector"},
      {"p {\r\n\tcolor: red;\r\n}\r\nx", "text after the last rule"},
      // Declaration lines.
      {"p {\r\n}\r\n", "a rule without a declaration"},
      {"p {\n\tcolor: red;\r\n}\r\n", "a line without its CR"},
      {"p {\r\n color: red;\r\n}\r\n", "a line without its tab"},
      {"p {\r\n\tcolor red;\r\n}\r\n", "no colon"},
      {"p {\r\n\tcolour: red;\r\n}\r\n", "an unknown property"},
      {"p {\r\n\tColor: red;\r\n}\r\n", "a property not in lower case"},
      {"p {\r\n\tcolor:red;\r\n}\r\n", "no blank after the colon"},
      {"p {\r\n\tcolor: ;\r\n}\r\n", "an empty value"},
      {"p {\r\n\tcolor: red\r\n}\r\n", "no semicolon"},
      {"p {\r\n\tcolor: re\nd;\r\n}\r\n", "a line feed in the value"},
      {"p {\r\n\tcolor: re\rd;\r\n}\r\n", "a carriage return in the value"},
      {"p {\r\n\tcolor: r{d;\r\n}\r\n", "a brace in the value"},
      {"p {\r\n\tcolor: r\0d;\r\n}\r\n"sv, "a NUL in the value"},
      // The quoted font name.
      {"p {\r\n\tfont-family: Arial;\r\n}\r\n", "an unquoted font name"},
      {"p {\r\n\tfont-family: 'Arial;\r\n}\r\n", "an unclosed font name"},
      {"p {\r\n\tfont-family: '123456789012345678901234567890123';\r\n}\r\n",
       "a font name of 33 bytes"},
      {"p {\r\n\tfont-family: 'a\0b';\r\n}\r\n"sv, "a NUL in the font name"},
      // The rule's end.
      {"p {\r\n\tcolor: red;", "no closing line"},
      {"p {\r\n\tcolor: red;\r\n}", "no line break after the brace"},
      {"p {\r\n\tcolor: red;\r\n}\r\n\r\n", "an empty line between rules"},
  };
  for (const auto& [text, broken] : kCases) {
    SCOPED_TRACE(broken);
    EXPECT_NE("", cssTextFault(text));
  }
}

}  // namespace
