/*
 * Builds result blocks by hand and checks that readResultRecords gives back what went in, or
 * refuses a block whose numbers do not add up. The local styleOf sets each record's name size,
 * then resultBlockOf adds the entry sizes and the header. The good blocks are compared field by
 * field, and the bad ones are copies of a good block with a single fault each.
 */
#include "host/result_block_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sets only the name's size, in bytes with the closing null: "em" gives 2 * (2 + 1) = 6. The entry
// size is left to resultBlockOf.
HostBlockStyle styleOf(uint16_t styleKind, std::u16string name,
                       std::vector<uint8_t> trailingBytes = {}) {
  HostBlockStyle style;
  style.record = defaultHostRecord(styleKind);
  style.name = std::move(name);
  style.record.nameSize = static_cast<uint16_t>(2 * (style.name.size() + 1));
  style.trailingBytes = std::move(trailingBytes);
  return style;
}

// An import result block by hand: the 12-byte header, paddingBytes of
// padding that the header's firstRecordOffset steps over, then the records.
std::string resultBlockOf(const std::vector<HostBlockStyle>& styles,
                          size_t paddingBytes = 0) {
  // The fill makes the padding differ from zeros: a reader that started at byte 12 regardless
  // would take 7F bytes for a record. The first 12 bytes are overwritten by the header at the end.
  std::string block(12 + paddingBytes, '\x7F');
  for (HostBlockStyle style : styles) {
    // The entry size spans the fixed record, the name and the trailing bytes, so it leads straight
    // to the next record. It must be set before the record's bytes are copied.
    style.record.entrySize =
        static_cast<uint32_t>(sizeof(StyleRecord) + style.record.nameSize +
                              style.trailingBytes.size());
    block.append(reinterpret_cast<const char*>(&style.record),
                 sizeof style.record);
    // The added null unit makes the bytes written equal to the nameSize counted in styleOf.
    for (const char16_t unit : style.name + u'\0') {
      block.append(reinterpret_cast<const char*>(&unit), 2);
    }
    block.append(style.trailingBytes.begin(), style.trailingBytes.end());
  }
  // Comes last because the block size is known only once the records are in.
  const ImportResultHeader header{static_cast<uint32_t>(block.size()),
                                  static_cast<uint32_t>(12 + paddingBytes),
                                  static_cast<uint32_t>(styles.size())};
  std::memcpy(block.data(), &header, sizeof header);
  return block;
}

TEST(ResultBlockReaderTest, ReadsEveryRecordFromTheHeadersFirstRecordOn) {
  const std::vector<uint8_t> entry = {16, 0, 0, 0, 22, 0, 0, 0,
                                      5,  0, 0, 0, 3,  0, 0, 0};
  // With 300 bytes of padding the first record is at 312, an offset that no longer fits in one
  // byte.
  for (const size_t paddingBytes : {0, 4, 300}) {
    SCOPED_TRACE(paddingBytes);
    const std::string block = resultBlockOf(
        {styleOf(1, u"p", entry), styleOf(2, u"em")}, paddingBytes);
    std::vector<HostBlockStyle> records;
    std::string error;
    ASSERT_TRUE(readResultRecords(block, records, error)) << error;
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(u"p", records[0].name);
    EXPECT_EQ(1, records[0].record.styleKind);
    EXPECT_EQ(entry, records[0].trailingBytes);
    EXPECT_EQ(u"em", records[1].name);
    EXPECT_EQ(2, records[1].record.styleKind);
    EXPECT_TRUE(records[1].trailingBytes.empty());
  }
}

TEST(ResultBlockReaderTest, RefusesBlocksThatLie) {
  const std::string block =
      resultBlockOf({styleOf(1, u"p"), styleOf(2, u"em")});
  // Bytes are changed by position: 8 is the low byte of the record count, 5 the second byte of the
  // first record's offset, and 12 starts the first entry size. Setting byte 5 to 7F turns the
  // offset 12 into 127 * 256 + 12 = 32524, far past the end.
  const std::pair<const char*, std::function<void(std::string&)>> faults[] = {
      {"shorter than its header", [](std::string& b) { b.resize(8); }},
      {"counts too many bytes", [](std::string& b) { b.resize(b.size() - 1); }},
      {"one record too many", [](std::string& b) { b[8] = 3; }},
      {"first record past the end", [](std::string& b) { b[5] = 0x7F; }},
      {"entry smaller than its name",
       [](std::string& b) { std::memset(&b[12], 0, 4); }},
      {"entry past the end", [](std::string& b) { b[13] = 0x7F; }},
  };
  for (const auto& [label, damage] : faults) {
    SCOPED_TRACE(label);
    // A fresh copy for each fault keeps one from hiding another.
    std::string damaged = block;
    damage(damaged);
    std::vector<HostBlockStyle> read;
    std::string error;
    EXPECT_FALSE(readResultRecords(damaged, read, error));
    // The wording is left open; a refusal only has to give some reason.
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
