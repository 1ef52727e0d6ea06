// The result codes and the frame of the three exports, as a host sees them.
// The same cases run against the exports built into the test program and
// against the library loaded by name.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "filter_functions.h"
#include "host/host_file.h"
#include "support/host_block_builder.h"
#include "support/result_matchers.h"

namespace {

using platform::hooks::PageAccess;

const FilterFunctions& filter() { return filterUnderTest(); }

// The edit changes a valid block in place, so a row spells out just what differs from that block,
// next to the code the export must then return.
struct BlockCase {
  const char* label;
  std::function<void(Bytes&)> edit;
  uint16_t expected;
};

// Each row edits a fresh copy of base, so damage from one row cannot reach the next. ResultOk must
// come with a handed-over block, and any other code without one.
void expectBlockCases(const Bytes& base, const std::vector<BlockCase>& cases) {
  for (const BlockCase& row : cases) {
    SCOPED_TRACE(row.label);
    Bytes block = base;
    row.edit(block);
    const MemoryExport result = exportToMemory(block);
    EXPECT_RESULT(row.expected, result.code);
    EXPECT_EQ(row.expected == ResultOk, result.handedOver);
    // On failure the count must still hold the marker it had before the call. This relies on
    // MemoryExport starting out with kUntouchedCount.
    if (row.expected != ResultOk) {
      EXPECT_EQ(kUntouchedCount, result.bytesWritten);
    }
  }
}

// Versions 900 to 1800 are accepted. One below, 899, is bad data, while 1801 and everything up to
// 65535 must be reported as too new, which is a different code.
TEST(EntryPointTest, HeaderFieldsGiveTheirCodes) {
  expectBlockCases(
      blockWithStyles({u"p"}),
      {
          {"valid block", [](Bytes&) {}, ResultOk},
          {"version 900", [](Bytes& b) { putU16(b, kVersionAt, 900); },
           ResultOk},
          {"version 899", [](Bytes& b) { putU16(b, kVersionAt, 899); },
           ResultBadData},
          {"version 1801", [](Bytes& b) { putU16(b, kVersionAt, 1801); },
           ResultVersionTooNew},
          {"version 1801 with every other header field wrong",
           [](Bytes& b) {
             // A section count of 0 is bad data by itself, as a later row shows. With version 1801
             // the answer must still be ResultVersionTooNew, so the version has to be judged
             // before the other header fields.
             putU16(b, kVersionAt, 1801);
             putU16(b, kSectionCountAt, 0);
             putU32(b, kFirstSectionAt, 0);
           },
           ResultVersionTooNew},
          {"version 65535", [](Bytes& b) { putU16(b, kVersionAt, 0xFFFF); },
           ResultVersionTooNew},
          {"no sections", [](Bytes& b) { putU16(b, kSectionCountAt, 0); },
           ResultBadData},
          {"no sections in the item layout",
           [](Bytes& b) {
             // A nonzero item count selects the item layout, where sections are not walked. A
             // section count of 0 is refused all the same.
             putU16(b, kSectionCountAt, 0);
             putU16(b, kItemCountAt, 1);
           },
           ResultBadData},
          {"first section at 13",
           [](Bytes& b) { putU32(b, kFirstSectionAt, 13); }, ResultBadData},
          {"section tag 3", [](Bytes& b) { putU16(b, kSectionTagAt, 3); },
           ResultBadData},
      });
}

TEST(EntryPointTest, BlockSizeIsCheckedBeforeTheHeader) {
  const Bytes valid = blockWithStyles({u"p"});
  // Keeps the first size bytes of the valid block, then sets the version. The order matters little
  // for the result, but putU16 throws if the version field does not lie within the bytes that are
  // kept.
  const auto cut = [&](size_t size, uint16_t version) {
    Bytes bytes(valid.begin(),
                valid.begin() + static_cast<std::ptrdiff_t>(size));
    putU16(bytes, kVersionAt, version);
    return exportToMemory(bytes).code;
  };
  // Fourteen bytes are too few to open the block, so 1801 gives the same code as 1800: the version
  // is not reached. With one byte more the two versions part.
  EXPECT_RESULT(ResultBadData, cut(14, 1800));
  EXPECT_RESULT(ResultBadData, cut(14, 1801));
  // Fifteen bytes open: the header is read, then the section does not fit.
  EXPECT_RESULT(ResultVersionTooNew, cut(15, 1801));
  EXPECT_RESULT(ResultBadData, cut(15, 1800));

  // A null block is bad data as well, and the output pointer must keep the marker it held before
  // the call.
  void* outputBlock = kUntouchedHandle;
  EXPECT_RESULT(ResultBadData,
                filter().exportBlock(nullptr, platform::kInvalidFileHandle,
                                     &outputBlock, nullptr, nullptr));
  EXPECT_EQ(kUntouchedHandle, outputBlock);
}

// The block ends exactly where its single record ends, so each size or count that asks for even
// one byte more must be caught. The last rows pin the opposite: odd values in places that the
// export has no need to follow must not make it fail.
TEST(EntryPointTest, StructuresPastTheBlockEndGiveBadData) {
  const Bytes one = blockWithStyles({u"p"});
  // The name p takes 4 bytes: one UTF-16 unit of 2 bytes and its 2-byte NUL.
  const size_t recordSize = sizeof(StyleRecord) + 4;
  const auto truncate = [](Bytes& b, size_t size) { b.resize(size); };
  expectBlockCases(
      one,
      {
          {"section name past the end",
           [](Bytes& b) { putU16(b, kSectionNameLengthAt, 0xFFFF); },
           ResultBadData},
          {"section data past the end",
           [](Bytes& b) { putU32(b, kSectionDataSizeAt, 0xFFFFFFFF); },
           ResultBadData},
          {"table start cut", [&](Bytes& b) { truncate(b, kTableAt + 7); },
           ResultBadData},
          {"table head cut", [&](Bytes& b) { truncate(b, kTableAt + 41); },
           ResultBadData},
          {"first record past the end",
           [](Bytes& b) { putU16(b, kTableHeadSizeAt, 0xFFFF); },
           ResultBadData},
          {"fixed part cut",
           [&](Bytes& b) { truncate(b, kFirstRecordAt + 273); }, ResultBadData},
          {"entrySize below fixed part and name",
           [&](Bytes& b) {
             // One byte less than the fixed part and the name need, so the record would not hold
             // its own name.
             putU32(b, kFirstRecordAt + kEntrySizeAt, recordSize - 1);
           },
           ResultBadData},
          {"entrySize past the end",
           [&](Bytes& b) {
             // One byte more than the record has. As nothing follows the record, its end then lies
             // one byte past the block.
             putU32(b, kFirstRecordAt + kEntrySizeAt, recordSize + 1);
           },
           ResultBadData},
          {"styleCount above the records",
           [](Bytes& b) { putU16(b, kStyleCountAt, 2); }, ResultBadData},
          {"huge nameSize",
           [](Bytes& b) { putU16(b, kFirstRecordAt + kNameSizeAt, 0xFFFF); },
           ResultBadData},
          // What needs no checking is not checked.
          {"small table whose head is cut",
           [&](Bytes& b) {
             // Eight bytes of the table are enough to open it, while the row above with seven is
             // refused. The size is written after the cut, so its field must lie within the bytes
             // that remain, or putU32 throws.
             truncate(b, kTableAt + 8);
             putU32(b, kTableSizeAt, 48);
           },
           ResultOk},
          {"no styles and a head size past the end",
           [](Bytes& b) {
             // With a count of 0 no record is looked up, so a head size that would place the first
             // record past the end does no harm. The same head size with one style is bad data, as
             // an earlier row shows.
             putU16(b, kStyleCountAt, 0);
             putU16(b, kTableHeadSizeAt, 0xFFFF);
           },
           ResultOk},
          {"tableSize above the block size",
           [](Bytes& b) { putU32(b, kTableSizeAt, 0xFFFFFFFF); }, ResultOk},
          {"parentIndex above styleCount",
           [](Bytes& b) { putU16(b, kFirstRecordAt + kParentIndexAt, 99); },
           ResultOk},
      });
}

// Repeats the size checks on the last of two records while the first stays valid. A check that
// stops after the first record would pass the test above and fail here.
TEST(EntryPointTest, EveryRecordIsCheckedNotOnlyTheFirst) {
  // The second record follows the first, whose name p takes 4 bytes.
  const size_t second = kFirstRecordAt + sizeof(StyleRecord) + 4;
  // The name q is as long as p, so both records have this size, and the second one ends with the
  // block. Adding 1 to its entrySize therefore runs past the end.
  const size_t recordSize = sizeof(StyleRecord) + 4;
  expectBlockCases(
      blockWithStyles({u"p", u"q"}),
      {
          {"second entrySize below fixed part and name",
           [&](Bytes& b) { putU32(b, second + kEntrySizeAt, recordSize - 1); },
           ResultBadData},
          {"second entrySize past the end",
           [&](Bytes& b) { putU32(b, second + kEntrySizeAt, recordSize + 1); },
           ResultBadData},
          {"second nameSize past the end",
           [&](Bytes& b) { putU16(b, second + kNameSizeAt, 0xFFFF); },
           ResultBadData},
      });
}

// The first export shows that the name a#b is refused when the records are whole. Dropping the
// last byte cuts the record of q, which comes after that name, and the code must change to bad
// data: all records have to be checked before a name is judged.
TEST(EntryPointTest, DamagedLaterRecordWinsOverForbiddenName) {
  const Bytes block = blockWithStyles({u"a#b", u"q"});
  EXPECT_RESULT(ResultBadStyleName, exportToMemory(block).code);
  Bytes damaged = block;
  damaged.pop_back();
  EXPECT_RESULT(ResultBadData, exportToMemory(damaged).code);
}

// The same table behind one item instead of a section.
Bytes itemLayoutOf(const Bytes& sectionBlock, uint32_t itemDataSize) {
  // The first 14 bytes are the header. They are copied with their section count, which must stay
  // nonzero even though the items take the place of the section.
  Bytes block(sectionBlock.begin(), sectionBlock.begin() + 14);
  putU16(block, kItemCountAt, 1);
  putU32(block, kFirstItemAt, 14);
  // An item is 36 fixed bytes plus its data, with the data size stored at offset 22. For 5 bytes
  // of data the item takes 41 bytes, and the table starts at 14 + 41 = 55, an odd offset.
  Bytes item(36 + itemDataSize, 0);
  putU32(item, 22, itemDataSize);
  block.insert(block.end(), item.begin(), item.end());
  block.insert(block.end(), sectionBlock.begin() + kTableAt,
               sectionBlock.end());
  return block;
}

// Both layouts carry the same table, so the texts must match byte for byte. The test fails if the
// walk misjudges the length of the item, since the table would then be read from the wrong place.
TEST(EntryPointTest, ItemLayoutFindsTheTableBehindTheItems) {
  const Bytes sections = blockWithStyles({u"p", u"h1"});
  const MemoryExport expected = exportToMemory(sections);
  ASSERT_RESULT(ResultOk, expected.code);
  // Without this check two empty texts would compare as equal and prove nothing.
  ASSERT_GT(expected.bytesWritten, 0u);

  // The first section offset points into the item, whose bytes are no
  // valid section: the walk must not look at sections.
  const MemoryExport items = exportToMemory(itemLayoutOf(sections, 5));
  EXPECT_RESULT(ResultOk, items.code);
  EXPECT_EQ(expected.block, items.block);

  // The data size of the item, at 22 bytes into it, now reaches far past the block. Stepping over
  // the item must give bad data and not a read outside.
  Bytes overrun = itemLayoutOf(sections, 5);
  putU32(overrun, 14 + 22, 0x7FFFFFFF);
  EXPECT_RESULT(ResultBadData, exportToMemory(overrun).code);
}

// The limit is between 48 and 49: a table size of 49 still exports the style, while 48 counts as a
// table without styles even though the record is there. That is a success with an empty text, not
// a failure.
TEST(EntryPointTest, TableOf48BytesHoldsNoStyles) {
  Bytes block = blockWithStyles({u"p"});
  putU32(block, kTableSizeAt, 49);
  const MemoryExport used = exportToMemory(block);
  EXPECT_RESULT(ResultOk, used.code);
  EXPECT_GT(used.bytesWritten, 0u);

  putU32(block, kTableSizeAt, 48);
  const MemoryExport unused = exportToMemory(block);
  EXPECT_RESULT(ResultOk, unused.code);
  // An empty text still hands over a block, which holds the closing NUL alone. The NUL is not part
  // of the byte count.
  EXPECT_EQ(Bytes{0}, unused.block);
  EXPECT_EQ(0u, unused.bytesWritten);
}

TEST(EntryPointTest, MemoryOutputIsTheTextAndOneNul) {
  const MemoryExport empty = exportToMemory(HostBlockBuilder().build());
  EXPECT_RESULT(ResultOk, empty.code);
  EXPECT_EQ(Bytes{0}, empty.block);
  EXPECT_EQ(0u, empty.bytesWritten);

  const MemoryExport text = exportToMemory(blockWithStyles({u"p", u"h1"}));
  EXPECT_RESULT(ResultOk, text.code);
  // The block is exactly one byte longer than the count, so there is no slack behind the NUL.
  ASSERT_EQ(text.bytesWritten + 1u, text.block.size());
  EXPECT_EQ(0, text.block.back());
  const std::string css(text.block.begin(), text.block.end() - 1);
  // A NUL inside the text would end it early for a host that reads it as a C string.
  EXPECT_EQ(std::string::npos, css.find('\0'));
  EXPECT_EQ(0u, css.find("p {"));
  EXPECT_NE(std::string::npos, css.find("\r\n}\r\nh1 {"));
}

TEST(EntryPointTest, MemoryOutputOfManyDeliveriesIsCutToTheText) {
  // Enough styles for several deliveries, so the block grows more than once.
  std::vector<std::u16string> names;
  // The letter comes from the remainder and the number of x from the quotient, so no two names are
  // alike. Index 0 gives styleax, and index 599 gives styleb followed by 24 x, since 599 = 23 * 26
  // + 1.
  for (int index = 0; index < 600; ++index) {
    names.push_back(u"style" + std::u16string(1, u'a' + index % 26) +
                    std::u16string(index / 26 + 1, u'x'));
  }
  const MemoryExport text = exportToMemory(blockWithStyles(names));
  EXPECT_RESULT(ResultOk, text.code);
  ASSERT_GT(text.bytesWritten, 40000u);
  // A block that has grown in steps may be larger than its text. It must be cut to the text and
  // one NUL before the host gets it.
  ASSERT_EQ(text.bytesWritten + 1u, text.block.size());
  EXPECT_EQ(0, text.block.back());
  const std::string css(text.block.begin(), text.block.end() - 1);
  EXPECT_EQ(std::string::npos, css.find('\0'));
  // The closing sequence is 5 bytes long, so finding it last at size - 5 means that the text ends
  // with a complete rule.
  EXPECT_EQ(css.size() - 5, css.rfind("\r\n}\r\n"));
}

// With no file handle the pointer is the only way out for the text. A null pointer and one that
// can be read but not written must both give a write failure instead of a fault.
TEST(EntryPointTest, MemoryOutputNeedsAWritableBlockPointer) {
  const OwnedHostBlock block = makeGlobalBlock(blockWithStyles({u"p"}));
  EXPECT_RESULT(ResultWriteFailed,
                filter().exportBlock(block.get(), platform::kInvalidFileHandle,
                                     nullptr, nullptr, nullptr));
  TestPages pages(1);
  auto* readOnly = reinterpret_cast<void**>(pages.page(0));
  ASSERT_TRUE(pages.protect(0, PageAccess::ReadOnly));
  EXPECT_RESULT(ResultWriteFailed,
                filter().exportBlock(block.get(), platform::kInvalidFileHandle,
                                     readOnly, nullptr, nullptr));
}

// A check of the pointer that touches more than its own bytes would run into the closed page and
// refuse a valid pointer.
TEST(EntryPointTest, BlockPointerAtTheEndOfAPageIsWritten) {
  const OwnedHostBlock block = makeGlobalBlock(blockWithStyles({u"p"}));
  TestPages pages(2);
  ASSERT_TRUE(pages.protect(1, PageAccess::NoAccess));
  // The pointer's eight bytes end where the closed page begins.
  auto* atPageEnd = reinterpret_cast<void**>(pages.endOfPage(0, sizeof(void*)));
  *atPageEnd = kUntouchedHandle;
  EXPECT_RESULT(ResultOk,
                filter().exportBlock(block.get(), platform::kInvalidFileHandle,
                                     atPageEnd, nullptr, nullptr));
  ASSERT_NE(kUntouchedHandle, *atPageEnd);
  // The export gives the block away, so the caller has to free it with the block functions of the
  // same filter.
  filter().blocks.free(*atPageEnd);
}

// A count or options pointer that cannot be used must not fail the export: the text is still
// handed over, and just the count is left out.
TEST(EntryPointTest, ByteCountAndOptionsAreOptional) {
  const OwnedHostBlock block = makeGlobalBlock(blockWithStyles({u"p"}));
  TestPages pages(2);
  ASSERT_TRUE(pages.protect(0, PageAccess::ReadOnly));
  ASSERT_TRUE(pages.protect(1, PageAccess::NoAccess));
  auto* readOnlyCount = reinterpret_cast<uint32_t*>(pages.page(0));
  const void* unreadableOptions = pages.page(1);

  struct Row {
    const char* label;
    const void* options;
    uint32_t* bytesWritten;
  };
  for (const Row& row :
       {Row{"null count", nullptr, nullptr},
        Row{"read-only count", nullptr, readOnlyCount},
        Row{"unreadable options", unreadableOptions, nullptr}}) {
    SCOPED_TRACE(row.label);
    void* outputBlock = kUntouchedHandle;
    EXPECT_RESULT(ResultOk, filter().exportBlock(
                                block.get(), platform::kInvalidFileHandle,
                                &outputBlock, row.options, row.bytesWritten));
    ASSERT_NE(kUntouchedHandle, outputBlock);
    filter().blocks.free(outputBlock);
  }
  // Page 0 can still be read, and test pages start out as zeros, so 0 shows that the count was not
  // written.
  EXPECT_EQ(0u, *readOnlyCount);
}

class FileOutputTest : public ::testing::Test {
 protected:
  // The label and the test name keep programs and tests that share the temporary directory off
  // each other's file. A file left behind by an earlier run is removed first, because its contents
  // would spoil the comparisons.
  void SetUp() override {
    path = ::testing::TempDir() + "filter_output_" + filterUnderTestLabel() +
           "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           ".css";
    std::remove(path.c_str());
    ASSERT_TRUE(file.open(path));
  }
  void TearDown() override {
    // The file is let go before it is removed, because Windows can refuse to delete a file that is
    // still open.
    file = HostFile();
    std::remove(path.c_str());
  }

  // Overwrites from the start but does not shorten the file, so contents must be at least as long
  // as what is there. A failed ASSERT leaves this helper only, and the calling test goes on.
  void writeAndSeek(const std::string& contents, uint64_t position) {
    ASSERT_TRUE(file.seek(0));
    uint32_t written = 0;
    ASSERT_TRUE(platform::writeFile(file.handle(), contents.data(),
                                    static_cast<uint32_t>(contents.size()),
                                    &written));
    ASSERT_TRUE(file.seek(position));
  }

  // Passes a usable output pointer along with the file and expects it to stay untouched: with a
  // file handle no memory block is handed over. The checks are EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  uint16_t exportTo(const Bytes& hostBlock, uint32_t* bytesWritten) {
    const OwnedHostBlock block = makeGlobalBlock(hostBlock);
    void* outputBlock = kUntouchedHandle;
    const uint16_t code = filter().exportBlock(
        block.get(), file.handle(), &outputBlock, nullptr, bytesWritten);
    EXPECT_EQ(kUntouchedHandle, outputBlock);
    return code;
  }

  std::string contents() {
    std::string text;
    EXPECT_TRUE(file.readAll(text));
    return text;
  }

  std::string path;
  HostFile file;
};

TEST_F(FileOutputTest, TextStartsAtTheCurrentPositionAndCutsTheRest) {
  const Bytes block = blockWithStyles({u"p"});
  const MemoryExport expected = exportToMemory(block);
  ASSERT_RESULT(ResultOk, expected.code);
  // The memory form ends with a NUL that the file form lacks, so it is dropped before the two are
  // compared.
  const std::string css(expected.block.begin(), expected.block.end() - 1);

  writeAndSeek("0123456789", 4);
  uint32_t bytesWritten = kUntouchedCount;
  EXPECT_RESULT(ResultOk, exportTo(block, &bytesWritten));
  // The bytes 0123 before position 4 stay, and 456789 give way to the text. The count covers the
  // text alone, without the 4 bytes in front of it.
  EXPECT_EQ("0123" + css, contents());
  EXPECT_EQ(css.size(), bytesWritten);
}

// Shows the order of steps: the file is cut at position 4 before the names are judged, so 456789
// are lost although the export fails. The valid style p comes first, yet none of its text may
// reach the file.
TEST_F(FileOutputTest, FileIsCutEvenWhenTheExportThenFails) {
  writeAndSeek("0123456789", 4);
  uint32_t bytesWritten = kUntouchedCount;
  EXPECT_RESULT(ResultBadStyleName,
                exportTo(blockWithStyles({u"p", u"x@y"}), &bytesWritten));
  EXPECT_EQ("0123", contents());
  EXPECT_EQ(kUntouchedCount, bytesWritten);
}

// The counterpart of the test above: damage to the structure must be found before the file is
// touched, so all ten bytes survive.
TEST_F(FileOutputTest, BadBlockNeverCutsTheFile) {
  Bytes damaged = blockWithStyles({u"p"});
  damaged.pop_back();
  Bytes oldVersion = blockWithStyles({u"p"});
  putU16(oldVersion, kVersionAt, 899);
  Bytes badTag = blockWithStyles({u"p"});
  putU16(badTag, kSectionTagAt, 3);
  for (const Bytes* block : {&damaged, &oldVersion, &badTag}) {
    // Restores contents and position for each block. An earlier round that cut the file would
    // otherwise disturb the next one.
    writeAndSeek("0123456789", 4);
    EXPECT_RESULT(ResultBadData, exportTo(*block, nullptr));
    EXPECT_EQ("0123456789", contents());
  }
}

TEST(EntryPointTest, FileThatCannotBeCutGivesWriteFailed) {
  const OwnedHostBlock block = makeGlobalBlock(blockWithStyles({u"p"}));
  // No open file has this handle.
  auto* closedFile = reinterpret_cast<platform::FileHandle>(uintptr_t{0x7FF0});
  uint32_t bytesWritten = kUntouchedCount;
  EXPECT_RESULT(ResultWriteFailed,
                filter().exportBlock(block.get(), closedFile, nullptr, nullptr,
                                     &bytesWritten));
  EXPECT_EQ(kUntouchedCount, bytesWritten);
}

TEST(EntryPointTest, ResultPointerIsCheckedBeforeTheText) {
  TestPages pages(2);
  ASSERT_TRUE(pages.protect(0, PageAccess::ReadOnly));
  ASSERT_TRUE(pages.protect(1, PageAccess::NoAccess));
  // The last pointer has its first 4 bytes on the read-only page and the rest on the closed one,
  // so the check must cover the whole pointer and not just its first byte.
  void** const pointers[] = {nullptr, reinterpret_cast<void**>(pages.page(0)),
                             reinterpret_cast<void**>(pages.page(1)),
                             reinterpret_cast<void**>(pages.endOfPage(0, 4))};
  for (void** resultBlockPtr : pointers) {
    SCOPED_TRACE(reinterpret_cast<uintptr_t>(resultBlockPtr));
    // A null text would give ResultBadData if it were looked at.
    EXPECT_RESULT(ResultUnexpected,
                  filter().importText(nullptr, nullptr, nullptr, resultBlockPtr,
                                      nullptr, nullptr));
  }
}

TEST(EntryPointTest, BadTextGivesBadData) {
  // Texts that run into an inaccessible page without their NUL.
  TestPages pages(6);
  // The three bytes end where the closed page 1 begins, so a scan for the NUL leaves readable
  // memory at the fourth byte.
  uint8_t* eightBit = pages.endOfPage(0, 3);
  std::memcpy(eightBit, "p{}", 3);
  const Bytes wide = utf16HostText(u"p { color: red }", false, true);
  // Leaving out the last 2 bytes drops the UTF-16 NUL, so the search for it runs into page 3.
  uint8_t* utf16 = pages.endOfPage(2, wide.size() - 2);
  std::memcpy(utf16, wide.data(), wide.size() - 2);
  // A first byte whose second one cannot be read.
  uint8_t* lastByte = pages.endOfPage(4, 1);
  *lastByte = 'p';
  // The odd pages are closed and the texts sit at the ends of the even ones, each followed by a
  // closed page.
  for (size_t page : {1, 3, 5}) {
    ASSERT_TRUE(pages.protect(page, PageAccess::NoAccess));
  }

  struct Row {
    const char* label;
    const void* text;
  };
  const char empty[] = "";
  for (const Row& row :
       {Row{"null", nullptr}, Row{"empty", empty},
        Row{"unreadable", pages.page(1)}, Row{"8-bit without NUL", eightBit},
        Row{"UTF-16 without NUL", utf16},
        Row{"one byte before the end", lastByte}}) {
    SCOPED_TRACE(row.label);
    const ImportResult result = importText(row.text);
    EXPECT_RESULT(ResultBadData, result.code);
    EXPECT_FALSE(result.handedOver);
  }
}

// These texts can be read but hold no rule, which is a different code from text that is missing,
// empty or unreadable. A lone byte order mark belongs here, although an empty string without a
// mark is bad data.
TEST(EntryPointTest, TextWithoutRulesGivesUnexpected) {
  const Bytes littleMark = utf16HostText(u"", false, true);
  const Bytes bigMark = utf16HostText(u"", true, true);
  struct Row {
    const char* label;
    const void* text;
  };
  for (const Row& row : {Row{"LE mark only", littleMark.data()},
                         Row{"BE mark only", bigMark.data()},
                         Row{"UTF-8 mark only", "\xEF\xBB\xBF"},
                         Row{"comment only", "/* nothing */"},
                         Row{"HTML", "<html><body></body></html>"}}) {
    SCOPED_TRACE(row.label);
    const ImportResult result = importText(row.text);
    EXPECT_RESULT(ResultUnexpected, result.code);
    EXPECT_FALSE(result.handedOver);
  }
}

TEST(EntryPointTest, EveryEncodingGivesTheSameRecords) {
  // The 8-bit form of the text in whatever the active code page is.
  const std::u16string wide = u"p { font-family: 'Caf\u00E9' ; color: red }";
  // Four bytes for each UTF-16 unit leave the converter ample room, and its return value then cuts
  // the string to the bytes really written.
  std::string ansi(wide.size() * 4 + 1, '\0');
  ansi.resize(static_cast<size_t>(
      platform::wideToAnsi(wide.data(), static_cast<int>(wide.size()),
                           ansi.data(), static_cast<int>(ansi.size()))));
  // The 8-bit form is the yardstick. Where the code page lacks the accented letter, as in 932, it
  // holds Cafe, and the Unicode forms must arrive at the same bytes.
  const ImportResult expected = importText(ansi.c_str());
  ASSERT_RESULT(ResultOk, expected.code);

  const std::string utf8 = "p { font-family: 'Caf\xC3\xA9' ; color: red }";
  const Bytes little = utf16HostText(wide, false, true);
  const Bytes big = utf16HostText(wide, true, true);
  // Copying to offset 1 moves the units off their natural alignment, so the import must not depend
  // on an even address.
  Bytes oddLittle(little.size() + 1);
  std::memcpy(oddLittle.data() + 1, little.data(), little.size());
  const std::string marked = "\xEF\xBB\xBF" + utf8;
  // The rule names the encoding without a mark in front. The next text has capitals and single
  // quotes, which must be understood in the same way.
  const std::string charset = "@charset \"utf-8\";" + utf8;
  const std::string singleQuoted = "@CHARSET 'UTF-8';" + utf8;
  struct Row {
    const char* label;
    const void* text;
  };
  for (const Row& row :
       {Row{"UTF-16LE", little.data()}, Row{"UTF-16BE", big.data()},
        Row{"UTF-16LE at an odd address", oddLittle.data() + 1},
        Row{"UTF-8 with its mark", marked.c_str()},
        Row{"@charset \"utf-8\";", charset.c_str()},
        Row{"@CHARSET 'UTF-8';", singleQuoted.c_str()}}) {
    SCOPED_TRACE(row.label);
    const ImportResult result = importText(row.text);
    EXPECT_RESULT(ResultOk, result.code);
    EXPECT_EQ(expected.block, result.block);
  }
}

// In UTF-8 the byte E9 opens a sequence of three and needs two continuation bytes, but a quote
// follows. The mark must then not force UTF-8: it is dropped, and the rest is read like the
// unmarked text.
TEST(EntryPointTest, InvalidUtf8IsReadAsEightBitText) {
  const ImportResult expected = importText("p { font-family: 'Caf\xE9' }");
  ASSERT_RESULT(ResultOk, expected.code);
  const ImportResult marked =
      importText("\xEF\xBB\xBFp { font-family: 'Caf\xE9' }");
  EXPECT_RESULT(ResultOk, marked.code);
  EXPECT_EQ(expected.block, marked.block);
}

TEST(EntryPointTest, OutParametersStayUntouchedOnFailure) {
  void* resultBlock = kUntouchedHandle;
  EXPECT_RESULT(ResultUnexpected,
                filter().importText(nullptr, nullptr, "/* no rules */",
                                    &resultBlock, nullptr, nullptr));
  EXPECT_EQ(kUntouchedHandle, resultBlock);

  // The style p before the forbidden name is valid, yet the export must hand over nothing, not
  // even a part.
  const MemoryExport badName = exportToMemory(blockWithStyles({u"p", u"a{"}));
  EXPECT_RESULT(ResultBadStyleName, badName.code);
  EXPECT_FALSE(badName.handedOver);
  EXPECT_EQ(kUntouchedCount, badName.bytesWritten);
}

TEST(EntryPointTest, ImportHandsOverAMovableResultBlock) {
  // One rule with two selectors gives two records, hence the count of 2 below.
  const ImportResult result = importText("h1, h2 { color: red }");
  ASSERT_RESULT(ResultOk, result.code);
  // Must stop the test here if the block is short, since the copy below would read past its end.
  ASSERT_GE(result.block.size(), sizeof(ImportResultHeader));
  ImportResultHeader header;
  std::memcpy(&header, result.block.data(), sizeof header);
  EXPECT_EQ(result.block.size(), header.blockSize);
  EXPECT_EQ(12u, header.firstRecordOffset);
  EXPECT_EQ(2u, header.recordCount);
}

// The host declares in the first field how many bytes its record has, and the export fills no more
// than that. The buffers are larger than the record and hold 0xAB, so a byte written past the
// declared size shows up.
TEST(EntryPointTest, FilterInfoCopiesAPrefixOfTheRecord) {
  FilterInfo full{};
  full.size = sizeof(FilterInfo);
  full.firstVersion = 900;
  full.lastVersion = 1800;
  full.infoKind = 1;
  full.infoCode = 47;

  struct Row {
    uint32_t declared;
    uint32_t filled;
  };
  // A declared 1000 is capped at the 56 bytes of the record, and 55 cuts its last byte off. Below
  // 4 the size field itself does not fit, so nothing is written.
  for (const Row& row : {Row{56, 56}, Row{1000, 56}, Row{55, 55}, Row{8, 8},
                         Row{4, 4}, Row{3, 0}, Row{0, 0}}) {
    SCOPED_TRACE(row.declared);
    uint8_t record[64];
    std::memset(record, 0xAB, sizeof record);
    std::memcpy(record, &row.declared, 4);
    filter().getFilterInfo(reinterpret_cast<FilterInfo*>(record));

    uint8_t expected[64];
    std::memset(expected, 0xAB, sizeof expected);
    std::memcpy(expected, &row.declared, 4);
    if (row.filled != 0) {
      FilterInfo prefix = full;
      // The size field comes back as the number of bytes filled, so a declared 1000 must read 56
      // afterwards.
      prefix.size = row.filled;
      std::memcpy(expected, &prefix, row.filled);
    }
    EXPECT_EQ(0, std::memcmp(expected, record, sizeof record));
  }
}

TEST(EntryPointTest, FilterInfoWritesNothingThroughBadPointers) {
  filter().getFilterInfo(nullptr);
  TestPages pages(3);
  // A record of 56 declared bytes with only 8 of them writable.
  uint8_t* straddling = pages.endOfPage(0, 8);
  const uint32_t declared = 56;
  std::memcpy(straddling, &declared, 4);
  // The declared sizes are stored before the pages are closed, as page 1 can no longer be written
  // after that.
  std::memcpy(pages.page(1), &declared, 4);
  ASSERT_TRUE(pages.protect(1, PageAccess::ReadOnly));
  ASSERT_TRUE(pages.protect(2, PageAccess::NoAccess));
  filter().getFilterInfo(reinterpret_cast<FilterInfo*>(pages.page(2)));
  filter().getFilterInfo(reinterpret_cast<FilterInfo*>(pages.page(1)));
  filter().getFilterInfo(reinterpret_cast<FilterInfo*>(straddling));
  uint32_t afterwards = 0;
  std::memcpy(&afterwards, straddling, 4);
  EXPECT_EQ(declared, afterwards);
  // The 8 writable bytes must not be filled in part: the byte after the size keeps the zero of a
  // fresh page.
  EXPECT_EQ(0u, straddling[4]);
  std::memcpy(&afterwards, pages.page(1), 4);
  EXPECT_EQ(declared, afterwards);
}

}  // namespace
