// The walk of the host style table: which records are exported and how
// names are read.
#include "record/host_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "filter_functions.h"
#include "record/block_reader.h"
#include "support/host_block_builder.h"
#include "support/result_matchers.h"

namespace {

struct Style {
  uint16_t kind;
  std::u16string name;
};

// Opens a block and copies its table; the block must be valid.
HostStyleTable tableOf(const Bytes& bytes) {
  const OwnedHostBlock block = makeGlobalBlock(bytes);
  HostStyleTable table;
  const ResultCode code =
      resultOf([&] { table = readStyleTable(openHostBlock(block.get())); });
  EXPECT_RESULT(ResultOk, code);
  return table;
}

HostStyleTable tableOf(const std::vector<Style>& styles) {
  HostBlockBuilder builder;
  for (const Style& style : styles) {
    builder.addStyle(defaultHostRecord(style.kind), style.name);
  }
  return tableOf(builder.build());
}

TEST(HostBlockTest, ExportOrderLeavesOutEmptyNamesOtherKindsAndTheFirstNormal) {
  struct Row {
    const char* label;
    std::vector<Style> styles;
    std::vector<uint32_t> exported;
  };
  const std::vector<Row> rows = {
      {"paragraph and character styles", {{1, u"p"}, {2, u"em"}}, {0, 1}},
      {"other kinds", {{0, u"a"}, {3, u"b"}, {2, u"c"}}, {2}},
      {"empty name", {{1, u""}, {1, u"p"}}, {1}},
      {"only the first [NORMAL]",
       {{1, u"[normal]"}, {1, u"[NORMAL]"}, {2, u"[Normal]"}},
       {1, 2}},
      {"[NORMAL] of another kind does not count",
       {{3, u"[NORMAL]"}, {1, u"[Normal]"}, {1, u"[NORMAL]"}},
       {2}},
      {"[NORMAL] need not come first",
       {{1, u"p"}, {2, u"[NORMAL]"}, {1, u"[NORMAL]"}},
       {0, 2}},
      {"similar names stay",
       {{1, u"[NORMAL] "}, {1, u"NORMAL"}, {1, u"[NÖRMAL]"}},
       {0, 1, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const HostStyleTable table = tableOf(row.styles);
    EXPECT_EQ(row.styles.size(), table.styles.size());
    EXPECT_EQ(row.exported, table.exportOrder);
  }
}

TEST(HostBlockTest, NamesEndAtTheirFirstNul) {
  HostBlockBuilder builder;
  const StyleRecord record = defaultHostRecord(1);
  builder.addStyle(record, std::u16string(u"ab\0cd", 5));
  builder.addStyle(record, u"xyz");
  builder.addStyle(record, std::u16string(u"\0hidden", 7));
  builder.addStyle(record, u"odd");
  builder.addStyle(record, u"a");
  builder.addStyle(record, u"b");
  Bytes bytes = builder.build();
  // The second name loses its NUL: all nameSize / 2 units are the name.
  const size_t second = kFirstRecordAt + kNameAt + 12;
  putU16(bytes, second + kNameAt + 6, u'!');
  // The fourth one's nameSize is odd: three whole units.
  const size_t fourth = second + kNameAt + 8 + kNameAt + 16;
  putU16(bytes, fourth + kNameSizeAt, 7);
  // The fifth one's nameSize of 3 holds one whole unit and no NUL, which
  // is still a name; the sixth one's of 2 counts as empty, whatever its
  // one unit.
  const size_t fifth = fourth + kNameAt + 8;
  putU16(bytes, fifth + kNameSizeAt, 3);
  const size_t sixth = fifth + kNameAt + 4;
  putU16(bytes, sixth + kNameSizeAt, 2);

  const HostStyleTable table = tableOf(bytes);
  ASSERT_EQ(6u, table.styles.size());
  EXPECT_EQ(u"ab", table.styles[0].name);
  EXPECT_EQ(u"xyz!", table.styles[1].name);
  EXPECT_EQ(u"", table.styles[2].name);
  EXPECT_EQ(u"odd", table.styles[3].name);
  EXPECT_EQ(u"a", table.styles[4].name);
  EXPECT_EQ(u"b", table.styles[5].name);
  // A name that reads as empty is skipped like an empty one.
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 3, 4}), table.exportOrder);
}

// Names are searched for their first zero unit several units at a time:
// every length, with the zero at every place, and units whose low or high
// byte alone is zero, which end nothing.
TEST(HostBlockTest, NamesOfEveryLengthEndAtTheirFirstZeroUnit) {
  const char16_t kUnits[] = {u'a', 0x0100, u'b', 0x4E00, 0x00FF, 0xFF00, u'c'};
  HostBlockBuilder builder;
  std::vector<std::u16string> expected;
  for (size_t length = 1; length <= 40; ++length) {
    std::u16string name;
    for (size_t index = 0; index < length; ++index) {
      name.push_back(kUnits[(index + length) % std::size(kUnits)]);
    }
    // The builder ends each name with a zero unit of its own.
    builder.addStyle(defaultHostRecord(1), name);
    expected.push_back(name);
    for (size_t zeroAt = 0; zeroAt < length; ++zeroAt) {
      std::u16string cut = name;
      cut[zeroAt] = 0;
      builder.addStyle(defaultHostRecord(1), cut);
      expected.push_back(name.substr(0, zeroAt));
    }
  }
  const HostStyleTable table = tableOf(builder.build());
  ASSERT_EQ(expected.size(), table.styles.size());
  size_t wrongAt = SIZE_MAX;
  for (size_t index = 0; index < expected.size() && wrongAt == SIZE_MAX;
       ++index) {
    if (table.styles[index].name != expected[index]) wrongAt = index;
  }
  EXPECT_EQ(wrongAt, SIZE_MAX);
}

TEST(HostBlockTest, TableKeepsEveryRecordsFixedPart) {
  StyleRecord record = defaultHostRecord(2);
  record.parentIndex = 7;
  record.fontSize = -240;
  record.paraMask = 0x12345678;
  const HostStyleTable table =
      tableOf(HostBlockBuilder().addStyle(record, u"em").build());
  ASSERT_EQ(1u, table.styles.size());
  record.nameSize = 6;
  record.entrySize = sizeof(StyleRecord) + 6;
  EXPECT_EQ(0, std::memcmp(&record, &table.styles[0].record, sizeof record));
}

TEST(HostBlockTest, RecordsStepByTheirEntrySize) {
  HostBlockBuilder builder;
  builder.addStyle(defaultHostRecord(1), u"first");
  builder.addStyle(defaultHostRecord(2), u"second");
  Bytes bytes = builder.build();
  // Room after the first record's name that the walk must step over.
  const size_t firstSize = kNameAt + 12;
  bytes.insert(
      bytes.begin() + static_cast<std::ptrdiff_t>(kFirstRecordAt + firstSize),
      10, 0xEE);
  putU32(bytes, kFirstRecordAt + kEntrySizeAt, firstSize + 10);
  const HostStyleTable table = tableOf(bytes);
  ASSERT_EQ(2u, table.styles.size());
  EXPECT_EQ(u"second", table.styles[1].name);
  EXPECT_EQ(2, table.styles[1].record.styleKind);
}

TEST(HostBlockTest, OpenBlockStaysLockedUntilItIsDestroyed) {
  const size_t locksBefore = platform::hooks::outstandingLocks();
  const OwnedHostBlock block = makeGlobalBlock(blockWithStyles({u"p"}));
  {
    HostBlock open;
    EXPECT_RESULT(ResultOk,
                  resultOf([&] { open = openHostBlock(block.get()); }));
    EXPECT_EQ(locksBefore + 1, platform::hooks::outstandingLocks());
    EXPECT_EQ(1800u, open.version());
  }
  EXPECT_EQ(locksBefore, platform::hooks::outstandingLocks());

  // A block that fails its checks is unlocked at once.
  Bytes damaged = blockWithStyles({u"p"});
  damaged.pop_back();
  const OwnedHostBlock bad = makeGlobalBlock(damaged);
  EXPECT_RESULT(ResultBadData, resultOf([&] { openHostBlock(bad.get()); }));
  EXPECT_EQ(locksBefore, platform::hooks::outstandingLocks());
}

// Every field read is little-endian from its first byte to its last, each
// byte a different value with its top bit set, and a read or range that
// reaches one byte past the block raises.
TEST(HostBlockTest, ReaderTakesEveryByteOfAFieldUpToTheBlocksEnd) {
  const uint8_t bytes[] = {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6};
  const BlockReader reader(bytes, sizeof bytes);
  const struct {
    uint64_t offset;
    uint32_t u8, u16, u32;
  } kReads[] = {
      {0, 0x81, 0x9281, 0xB4A39281},
      {1, 0x92, 0xA392, 0xC5B4A392},
      {2, 0xA3, 0xB4A3, 0xD6C5B4A3},
  };
  for (const auto& read : kReads) {
    SCOPED_TRACE(read.offset);
    EXPECT_EQ(reader.readU8(read.offset), read.u8);
    EXPECT_EQ(reader.readU16(read.offset), read.u16);
    EXPECT_EQ(reader.readU32(read.offset), read.u32);
  }
  EXPECT_EQ(reader.readU8(5), 0xD6u);
  EXPECT_EQ(reader.readU16(4), 0xD6C5u);
  uint8_t copied[6] = {};
  reader.copy(0, copied, 6);
  EXPECT_EQ(0, std::memcmp(copied, bytes, 6));
  reader.copy(2, copied, 4);
  EXPECT_EQ(0, std::memcmp(copied, bytes + 2, 4));
  reader.copy(6, copied, 0);

  EXPECT_TRUE(reader.contains(6, 0));
  EXPECT_TRUE(reader.contains(0, 6));
  EXPECT_FALSE(reader.contains(7, 0));
  EXPECT_FALSE(reader.contains(1, 6));
  EXPECT_FALSE(reader.contains(1, UINT64_MAX));
  EXPECT_FALSE(reader.contains(UINT64_MAX, 2));
  const std::function<void()> kPastTheEnd[] = {
      [&] { reader.readU8(6); },     [&] { reader.readU16(5); },
      [&] { reader.readU32(3); },    [&] { reader.copy(1, copied, 6); },
      [&] { reader.require(7, 0); }, [&] { reader.readU32(UINT64_MAX); },
  };
  for (const auto& read : kPastTheEnd) {
    EXPECT_RESULT(ResultBadData, resultOf(read));
  }
}

TEST(HostBlockTest, BlockThatCannotBeLockedGivesBadData) {
  const OwnedHostBlock block = makeGlobalBlock(blockWithStyles({u"p"}));
  platform::hooks::failGlobalCall(1, platform::hooks::kGlobalLock);
  EXPECT_RESULT(ResultBadData, resultOf([&] { openHostBlock(block.get()); }));
  platform::hooks::resetHooks();
}

}  // namespace
