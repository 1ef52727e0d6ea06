// Host style blocks for the harness's pack command and the tests.
#include "host/host_block_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "record/record_format.h"

namespace {

// Header (14 bytes), then the section: name length (2), tag (2), "styles"
// and its NUL (14), data size (4).
constexpr char16_t kSectionName[] = u"styles";
constexpr uint16_t kSectionNameUnits = 6;
// 4 bytes of length and tag, 2 * 7 = 14 of name with its NUL and 4 of data size make 22, so the
// table starts at 14 + 22 = 36.
constexpr size_t kSectionSize = 4 + 2 * (kSectionNameUnits + 1) + 4;
constexpr size_t kTableOffset = sizeof(HostBlockHeader) + kSectionSize;
// Table: 4 bytes, tableSize (4), then a head of 34 bytes from offset 8 that
// holds the blob sizes at 36 and 38 and styleCount at 40.
constexpr size_t kTableHeadAt = offsetof(StyleTableHead, tableHeadSize);
constexpr uint16_t kTableHeadSize = sizeof(StyleTableHead) - kTableHeadAt;
constexpr size_t kTableFixedSize = kTableHeadAt + kTableHeadSize;
constexpr size_t kMaxStyles = 0xFFFF;
// nameSize is a 16-bit byte count that includes the NUL: 32766 units give 2 * 32767 = 65534, while
// one unit more would give 65536 and wrap to 0.
constexpr size_t kMaxNameUnits = 0xFFFF / 2 - 1;

// Stores the low byte first whatever the machine's own order. The offset is not checked, so the
// vector must already reach past it.
void putU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void putU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (size_t shift = 0; shift < 4; ++shift) {
    bytes[offset + shift] = static_cast<uint8_t>(value >> (8 * shift));
  }
}

// A size beyond 32 bits is pinned to the maximum instead of wrapping to a small, plausible one.
uint32_t saturateU32(size_t value) {
  return static_cast<uint32_t>(std::min<size_t>(value, 0xFFFFFFFF));
}

}  // namespace

std::vector<uint8_t> writeHostBlock(uint16_t formatVersion,
                                    const std::vector<HostBlockStyle>& styles) {
  // Fields not written below rely on this zero fill, among them the section's data size, the blob
  // sizes and the NUL after the section name.
  std::vector<uint8_t> bytes(kTableOffset + kTableFixedSize, 0);
  putU16(bytes, offsetof(HostBlockHeader, formatVersion), formatVersion);
  putU16(bytes, offsetof(HostBlockHeader, sectionCount), 1);
  putU32(bytes, offsetof(HostBlockHeader, firstSectionOffset),
         sizeof(HostBlockHeader));

  const size_t section = sizeof(HostBlockHeader);
  putU16(bytes, section + offsetof(SectionHead, sectionNameLength),
         kSectionNameUnits);
  putU16(bytes, section + offsetof(SectionHead, sectionTag), kSectionTag);
  for (size_t unit = 0; unit < kSectionNameUnits; ++unit) {
    putU16(bytes, section + sizeof(SectionHead) + 2 * unit, kSectionName[unit]);
  }

  // styleCount is a 16-bit field, so styles past the first 65535 are left out.
  const size_t styleCount = std::min(styles.size(), kMaxStyles);
  putU16(bytes, kTableOffset + offsetof(StyleTableHead, tableHeadSize),
         kTableHeadSize);
  putU16(bytes, kTableOffset + offsetof(StyleTableHead, styleCount),
         static_cast<uint16_t>(styleCount));
  for (size_t index = 0; index < styleCount; ++index) {
    const HostBlockStyle& style = styles[index];
    const size_t nameUnits = std::min(style.name.size(), kMaxNameUnits);
    const size_t nameSize = 2 * (nameUnits + 1);
    // Works on a copy, so sizes the caller put in style.record are ignored and its style stays
    // unchanged.
    StyleRecord record = style.record;
    record.nameSize = static_cast<uint16_t>(nameSize);
    record.entrySize = saturateU32(sizeof(StyleRecord) + nameSize +
                                   style.trailingBytes.size());
    const size_t start = bytes.size();
    // The zero fill supplies the name's NUL. Resizing may move the buffer, so data() is taken only
    // afterwards.
    bytes.resize(start + sizeof(StyleRecord) + nameSize, 0);
    std::memcpy(bytes.data() + start, &record, sizeof record);
    for (size_t unit = 0; unit < nameUnits; ++unit) {
      putU16(bytes, start + sizeof(StyleRecord) + 2 * unit, style.name[unit]);
    }
    bytes.insert(bytes.end(), style.trailingBytes.begin(),
                 style.trailingBytes.end());
  }
  // Filled in last, since the size is known only once the records are appended. It counts from the
  // table's start, fixed part included.
  putU32(bytes, kTableOffset + offsetof(StyleTableHead, tableSize),
         saturateU32(bytes.size() - kTableOffset));
  return bytes;
}

size_t hostBlockFirstRecordOffset() { return kTableOffset + kTableFixedSize; }

StyleRecord defaultHostRecord(uint16_t styleKind) {
  StyleRecord record{};
  record.styleKind = styleKind;
  record.textColor = kNoTextColor;
  record.backColor = kNoShading;
  record.shadingColor = kNoShading;
  record.borderFlags = borderBit::kColor;
  return record;
}
