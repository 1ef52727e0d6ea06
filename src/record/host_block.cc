// Opens the host block, checks every structure against its size and copies
// the style table for the export.
#include "record/host_block.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/ascii.h"
#include "base/result_code.h"
#include "record/block_reader.h"
#include "record/fixed_part_copy.h"

namespace {

// Header: formatVersion (2 bytes), sectionCount (2), firstSectionOffset (4),
// itemCount (2), firstItemOffset (4).
constexpr uint64_t kHeaderSize = sizeof(HostBlockHeader);
// Section: sectionNameLength (2), sectionTag (2), the name and its NUL in
// UTF-16, sectionDataSize (4), the data.
constexpr uint64_t kSectionHeadSize = sizeof(SectionHead);
constexpr uint64_t kSectionNameLengthOffset =
    offsetof(SectionHead, sectionNameLength);
constexpr uint64_t kSectionTagOffset = offsetof(SectionHead, sectionTag);
// Item: a 36-byte head whose uint32 at 22 counts the bytes after it.
constexpr uint64_t kItemHeadSize = sizeof(ItemHead);
constexpr uint64_t kItemFollowingSizeOffset = offsetof(ItemHead, followingSize);
// Table: 4 bytes, tableSize (4), tableHeadSize (2) at 8, tableBlobASize (2)
// at 36, tableBlobBSize (2) at 38, styleCount (2) at 40.
constexpr uint64_t kTableSizeOffset = offsetof(StyleTableHead, tableSize);
constexpr uint64_t kTableStartSize = kTableSizeOffset + 4;
constexpr uint64_t kTableHeadSizeOffset =
    offsetof(StyleTableHead, tableHeadSize);
constexpr uint64_t kTableBlobAOffset = offsetof(StyleTableHead, tableBlobASize);
constexpr uint64_t kTableBlobBOffset = offsetof(StyleTableHead, tableBlobBSize);
constexpr uint64_t kStyleCountOffset = offsetof(StyleTableHead, styleCount);
constexpr uint64_t kTableFieldsSize = sizeof(StyleTableHead);
constexpr uint32_t kMinUsedTableSize = 49;
// Record: entrySize (4) at 0, nameSize (2) at 246, the name at 274.
constexpr uint64_t kRecordFixedSize = sizeof(StyleRecord);
constexpr uint64_t kEntrySizeOffset = offsetof(StyleRecord, entrySize);
constexpr uint64_t kNameSizeOffset = offsetof(StyleRecord, nameSize);

// Steps over the sections and returns the offset of the style table.
uint64_t skipSections(const BlockReader& reader,
                      const HostBlockHeader& header) {
  uint64_t offset = header.firstSectionOffset;
  for (uint32_t section = 0; section < header.sectionCount; ++section) {
    reader.require(offset, kSectionHeadSize);
    const uint64_t nameUnits =
        uint64_t{reader.readU16(offset + kSectionNameLengthOffset)} + 1;
    if (reader.readU16(offset + kSectionTagOffset) != kSectionTag) {
      raiseResult(ResultBadData);
    }
    const uint64_t dataSizeOffset = offset + kSectionHeadSize + 2 * nameUnits;
    const uint64_t end = dataSizeOffset + 4 + reader.readU32(dataSizeOffset);
    reader.require(offset, end - offset);
    offset = end;
  }
  return offset;
}

// Steps over the items and returns the offset of the style table.
uint64_t skipItems(const BlockReader& reader, const HostBlockHeader& header) {
  uint64_t offset = header.firstItemOffset;
  for (uint32_t item = 0; item < header.itemCount; ++item) {
    reader.require(offset, kItemHeadSize);
    const uint64_t length =
        kItemHeadSize + reader.readU32(offset + kItemFollowingSizeOffset);
    reader.require(offset, length);
    offset += length;
  }
  return offset;
}

// The units before the first zero unit among the units at bytes, or all of
// them; eight at a time where the processor has SSE2, never reading past
// the last unit.
uint64_t unitsBeforeZero(const uint8_t* bytes, uint64_t units) {
  uint64_t length = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; units - length >= 8; length += 8) {
    const __m128i block =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * length));
    // Two mask bits per unit that is zero.
    const auto zeroUnits =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, zero)));
    if (zeroUnits != 0) return length + __builtin_ctz(zeroUnits) / 2;
  }
#endif
  while (length < units && (bytes[2 * length] | bytes[2 * length + 1]) != 0)
    ++length;
  return length;
}

// The UTF-16 units before the first NUL within nameSize bytes, copied at
// once: the host's units are little-endian, as on every target we build for.
std::u16string readName(const BlockReader& reader, uint64_t nameOffset,
                        uint16_t nameSize) {
  const uint64_t units = nameSize / 2;
  reader.require(nameOffset, 2 * units);
  const uint8_t* bytes = reader.bytesAt(nameOffset);
  const uint64_t length = unitsBeforeZero(bytes, units);
  std::u16string name(length, u'\0');
  std::memcpy(name.data(), bytes, 2 * length);
  return name;
}

// The records of the table lie one after another, and each one's place
// comes from the size read from the one before, so a walk over a block that
// is not in the cache would wait for memory at every record. Asking for the
// bytes a little ahead of the walk lets those waits overlap.
class ReadAhead {
 public:
  explicit ReadAhead(const BlockReader& reader) : reader(reader) {}

  // Asks for the bytes up to kDistanceBytes past offset.
  void reach(uint64_t offset) {
    const uint64_t target = std::min(reader.size(), offset + kDistanceBytes);
    for (; fetched < target; fetched += kLineBytes)
      __builtin_prefetch(reader.bytesAt(fetched));
  }

 private:
  static constexpr uint64_t kDistanceBytes = 2048;
  static constexpr uint64_t kLineBytes = 64;

  const BlockReader& reader;
  uint64_t fetched = 0;
};

}  // namespace

HostBlock openHostBlock(platform::GlobalHandle hostBlock) {
  if (hostBlock == nullptr) raiseResult(ResultBadData);
  HostBlock block;
  block.blockSize = platform::globalSize(hostBlock);
  if (block.blockSize <= kHeaderSize) raiseResult(ResultBadData);
  block.lock = LockedBlock(hostBlock);
  if (!block.lock.isLocked()) raiseResult(ResultBadData);
  block.blockBase = static_cast<const uint8_t*>(block.lock.data());
  std::memcpy(&block.blockHeader, block.blockBase, kHeaderSize);

  const HostBlockHeader& header = block.blockHeader;
  if (header.formatVersion > kLastFormatVersion) {
    raiseResult(ResultVersionTooNew);
  }
  if (header.formatVersion < kFirstFormatVersion || header.sectionCount == 0 ||
      header.firstSectionOffset < kHeaderSize) {
    raiseResult(ResultBadData);
  }

  // The walk that follows trusts nothing: every structure is checked here,
  // before the output is touched, so a bad block never cuts a file.
  const BlockReader reader(block.blockBase, block.blockSize);
  const uint64_t tableOffset = header.itemCount != 0
                                   ? skipItems(reader, header)
                                   : skipSections(reader, header);
  reader.require(tableOffset, kTableStartSize);
  if (reader.readU32(tableOffset + kTableSizeOffset) < kMinUsedTableSize) {
    return block;
  }
  reader.require(tableOffset, kTableFieldsSize);
  const uint16_t styleCount = reader.readU16(tableOffset + kStyleCountOffset);
  if (styleCount == 0) return block;

  const uint64_t firstRecord =
      tableOffset + kTableStartSize +
      reader.readU16(tableOffset + kTableHeadSizeOffset) +
      reader.readU16(tableOffset + kTableBlobAOffset) +
      reader.readU16(tableOffset + kTableBlobBOffset);
  uint64_t offset = firstRecord;
  ReadAhead readAhead(reader);
  for (uint32_t record = 0; record < styleCount; ++record) {
    readAhead.reach(offset);
    reader.require(offset, kRecordFixedSize);
    const uint64_t entrySize = reader.readU32(offset + kEntrySizeOffset);
    if (entrySize <
        kRecordFixedSize + reader.readU16(offset + kNameSizeOffset)) {
      raiseResult(ResultBadData);
    }
    reader.require(offset, entrySize);
    offset += entrySize;
  }
  block.recordCount = styleCount;
  block.recordOffset = firstRecord;
  return block;
}

HostStyleTable readStyleTable(const HostBlock& block) {
  HostStyleTable table;
  const BlockReader reader(block.base(), block.size());
  table.styles.reserve(block.styleCount());
  uint64_t offset = block.firstRecordOffset();
  ReadAhead readAhead(reader);
  for (uint32_t index = 0; index < block.styleCount(); ++index) {
    readAhead.reach(offset);
    HostStyle& style = table.styles.emplace_back();
    reader.require(offset, kRecordFixedSize);
    copyFixedPart(&style.record, reader.bytesAt(offset));
    style.name =
        readName(reader, offset + kRecordFixedSize, style.record.nameSize);
    offset += style.record.entrySize;
  }
  forEachStyle(table.styles, [&table](uint32_t index) {
    table.exportOrder.push_back(index);
  });
  return table;
}

bool isNormalStyleName(const std::u16string& name) {
  // Folding either way gives the same answer: only letters differ by case.
  return equalsIgnoringCase(name, u"[normal]");
}
