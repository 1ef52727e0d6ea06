// The host block that an export fuzz input encodes, shared by the export
// fuzz target and the runner that replays its corpus through the library.
#include "export_program.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "record/record_format.h"
#include "support/host_block_builder.h"

namespace {

// Upper bound on the styles of a built block; 0 is allowed too, which leaves the record edits
// below without a target.
constexpr size_t kMaxStyles = 8;
// Caps the edit loop however long the input is; with at most 64 bytes per insertion, a program
// adds no more than 32 * 64 = 2048 bytes to the built block.
constexpr size_t kMaxEdits = 32;
constexpr size_t kOptionsSize = 514;
// The options kind is taken from all the bits above bit 0, this one included: a settings byte of
// 0x80 gives 64 % 3 = 1, 0x82 gives 65 % 3 = 2 and 0x84 gives 66 % 3 = 0, so raw blocks still
// reach all three kinds.
constexpr uint8_t kRawBlockSetting = 0x80;

// A place in a block and its width in bytes.
struct Field {
  uint16_t offset;
  uint8_t width;
};

// The builder's layout: the header at 0, the one section after it, named
// "styles" (six units and a NUL), then the table.
constexpr size_t kSectionAt = sizeof(HostBlockHeader);
// The 14 is seven 16-bit units of 2 bytes. A builder that wrote another section name would shift
// this offset and the table's, and the edits of kBlockFields would then land on other bytes.
constexpr size_t kSectionDataSizeAt = kSectionAt + sizeof(SectionHead) + 14;
constexpr size_t kTableAt = kSectionDataSizeAt + 4;

// The casts let size_t values into the narrower members; an offset above 65535 or a width above
// 255 would be cut without notice.
constexpr Field recordField(size_t offset, size_t width) {
  return {static_cast<uint16_t>(offset), static_cast<uint8_t>(width)};
}

// Offsets from the start of the block as built. The count must match the list: a spare slot would
// be a field of width 0, and picking it would change nothing.
constexpr std::array<Field, 13> kBlockFields = {{
    recordField(offsetof(HostBlockHeader, formatVersion), 2),
    recordField(offsetof(HostBlockHeader, sectionCount), 2),
    recordField(offsetof(HostBlockHeader, firstSectionOffset), 4),
    recordField(offsetof(HostBlockHeader, itemCount), 2),
    recordField(offsetof(HostBlockHeader, firstItemOffset), 4),
    recordField(kSectionAt + offsetof(SectionHead, sectionNameLength), 2),
    recordField(kSectionAt + offsetof(SectionHead, sectionTag), 2),
    recordField(kSectionDataSizeAt, 4),
    recordField(kTableAt + offsetof(StyleTableHead, tableSize), 4),
    recordField(kTableAt + offsetof(StyleTableHead, tableHeadSize), 2),
    recordField(kTableAt + offsetof(StyleTableHead, tableBlobASize), 2),
    recordField(kTableAt + offsetof(StyleTableHead, tableBlobBSize), 2),
    recordField(kTableAt + offsetof(StyleTableHead, styleCount), 2),
}};

// Fields of a style record, by offset within it.
constexpr std::array<Field, 34> kRecordFields = {{
    recordField(offsetof(StyleRecord, entrySize),
                sizeof(StyleRecord::entrySize)),
    recordField(offsetof(StyleRecord, styleKind),
                sizeof(StyleRecord::styleKind)),
    recordField(offsetof(StyleRecord, parentIndex),
                sizeof(StyleRecord::parentIndex)),
    recordField(offsetof(StyleRecord, fontSize), sizeof(StyleRecord::fontSize)),
    recordField(offsetof(StyleRecord, fontWeight),
                sizeof(StyleRecord::fontWeight)),
    recordField(offsetof(StyleRecord, italic), sizeof(StyleRecord::italic)),
    recordField(offsetof(StyleRecord, underline),
                sizeof(StyleRecord::underline)),
    recordField(offsetof(StyleRecord, strikeout),
                sizeof(StyleRecord::strikeout)),
    recordField(offsetof(StyleRecord, textColor),
                sizeof(StyleRecord::textColor)),
    recordField(offsetof(StyleRecord, backColor),
                sizeof(StyleRecord::backColor)),
    recordField(offsetof(StyleRecord, paraFlags),
                sizeof(StyleRecord::paraFlags)),
    recordField(offsetof(StyleRecord, leftIndent),
                sizeof(StyleRecord::leftIndent)),
    recordField(offsetof(StyleRecord, rightIndent),
                sizeof(StyleRecord::rightIndent)),
    recordField(offsetof(StyleRecord, firstLineIndent),
                sizeof(StyleRecord::firstLineIndent)),
    recordField(offsetof(StyleRecord, spaceBefore),
                sizeof(StyleRecord::spaceBefore)),
    recordField(offsetof(StyleRecord, spaceAfter),
                sizeof(StyleRecord::spaceAfter)),
    recordField(offsetof(StyleRecord, lineSpacing),
                sizeof(StyleRecord::lineSpacing)),
    recordField(offsetof(StyleRecord, borderFlags),
                sizeof(StyleRecord::borderFlags)),
    recordField(offsetof(StyleRecord, borderWidth),
                sizeof(StyleRecord::borderWidth)),
    recordField(offsetof(StyleRecord, borderDistance),
                sizeof(StyleRecord::borderDistance)),
    recordField(offsetof(StyleRecord, listType), sizeof(StyleRecord::listType)),
    recordField(offsetof(StyleRecord, listParamA),
                sizeof(StyleRecord::listParamA)),
    recordField(offsetof(StyleRecord, listParamB),
                sizeof(StyleRecord::listParamB)),
    recordField(offsetof(StyleRecord, listParamC),
                sizeof(StyleRecord::listParamC)),
    recordField(offsetof(StyleRecord, listParamD),
                sizeof(StyleRecord::listParamD)),
    recordField(offsetof(StyleRecord, listParamE),
                sizeof(StyleRecord::listParamE)),
    recordField(offsetof(StyleRecord, listParamF),
                sizeof(StyleRecord::listParamF)),
    recordField(offsetof(StyleRecord, listParamG),
                sizeof(StyleRecord::listParamG)),
    recordField(offsetof(StyleRecord, bulletChar),
                sizeof(StyleRecord::bulletChar)),
    recordField(offsetof(StyleRecord, borderColor),
                sizeof(StyleRecord::borderColor)),
    recordField(offsetof(StyleRecord, shadingColor),
                sizeof(StyleRecord::shadingColor)),
    recordField(offsetof(StyleRecord, nameSize), sizeof(StyleRecord::nameSize)),
    recordField(offsetof(StyleRecord, charMask), sizeof(StyleRecord::charMask)),
    recordField(offsetof(StyleRecord, paraMask), sizeof(StyleRecord::paraMask)),
}};

// Values that sit on the edges of the checks and mappings.
constexpr std::array<uint32_t, 24> kEdgeValues = {
    0,
    1,
    2,
    3,
    13,
    14,
    48,
    49,
    274,
    899,
    900,
    1800,
    1801,
    0x7FFF,
    kExactLineSpacing,
    0xFFFF,
    bullets::kSquare,
    kNoTextColor,
    kNoShading,
    kNoBackColor,
    0x7FFFFFFF,
    0xFFFFFFFE,
    0xFFFFFFFF,
    0x10000,
};

// Pairs that differ in case only, characters that mean something in a CSS selector, a name of one
// space, and a lone high surrogate, which is no complete character.
const char16_t* const kNames[] = {
    u"p",        u"Heading 1", u"[NORMAL]", u"[normal]", u"body",
    u"BODY",     u"a#b",       u"x{y",      u"s/t",      u"q@r",
    u"back\\sl", u"Caf\u00E9", u"\u20AC",   u"\xD800",   u"p.note",
    u"td",       u" ",         u"li",
};

// Random 32-bit values rarely hit a limit, so one bit chooses between the edge table and four raw
// bytes. The value may be wider than the field it goes to: 0x10000 put in a 2-byte field becomes
// 0. Once the input is used up, the result is 0.
uint32_t consumeValue(FuzzedDataProvider& input) {
  if (input.ConsumeBool()) return input.PickValueInArray(kEdgeValues);
  return input.ConsumeIntegral<uint32_t>();
}

// Writes the low byte first, so 1800 (0x0708) at width 2 becomes 08 07. Bytes that would fall past
// the end are dropped and the block never grows, which lets callers pass offsets that an earlier
// cut has left outside. The width must be at most 4, since a larger one would shift a 32-bit value
// by 32 or more.
void putField(std::vector<uint8_t>& bytes, size_t offset, uint8_t width,
              uint32_t value) {
  for (size_t at = 0; at < width && offset + at < bytes.size(); ++at) {
    bytes[offset + at] = static_cast<uint8_t>(value >> (8 * at));
  }
}

// Yields a listed name or up to 24 arbitrary units, so a name may be empty or hold NULs and
// unpaired surrogates.
std::u16string consumeName(FuzzedDataProvider& input) {
  if (input.ConsumeBool()) return input.PickValueInArray(kNames);
  std::u16string name;
  const size_t units = input.ConsumeIntegralInRange<size_t>(0, 24);
  for (size_t unit = 0; unit < units; ++unit) {
    name.push_back(input.ConsumeIntegral<char16_t>());
  }
  return name;
}

StyleRecord consumeRecord(FuzzedDataProvider& input) {
  // Kind 1 is listed twice to be picked for about half of the records.
  const uint16_t kinds[] = {1, 2, 1, 0};
  StyleRecord record = defaultHostRecord(input.PickValueInArray(kinds));
  // The record is edited as bytes so that putField can reach any member by offset and width; this
  // needs StyleRecord to be trivially copyable.
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  // The same field can be picked more than once, and the last value then stands.
  const size_t fieldCount = input.ConsumeIntegralInRange<size_t>(0, 8);
  for (size_t index = 0; index < fieldCount; ++index) {
    const Field field = input.PickValueInArray(kRecordFields);
    putField(bytes, field.offset, field.width, consumeValue(input));
  }
  if (input.ConsumeBool()) {
    // A font name of up to 40 bytes: longer than the field fills it whole.
    const std::string font = input.ConsumeRandomLengthString(40);
    // Clearing the whole field first keeps the tail of the default font name from showing behind a
    // shorter one.
    std::memset(bytes.data() + offsetof(StyleRecord, fontName), 0,
                sizeof(StyleRecord::fontName));
    std::memcpy(bytes.data() + offsetof(StyleRecord, fontName), font.data(),
                std::min(font.size(), sizeof(StyleRecord::fontName)));
  }
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

ExportProgram decodeProgram(FuzzedDataProvider& input) {
  ExportProgram program;
  // FuzzedDataProvider takes integers from the end of the data and byte runs from the front, so
  // this is the input's last byte and a raw block is everything before it.
  const uint8_t settings = input.ConsumeIntegral<uint8_t>();
  program.otherCodePage = (settings & 1) != 0;
  program.optionsKind = (settings >> 1) % 3;
  if ((settings & kRawBlockSetting) != 0) {
    program.block = input.ConsumeRemainingBytes<uint8_t>();
    return program;
  }
  const uint16_t versions[] = {1800, 900, 1200, 1801};
  HostBlockBuilder builder;
  builder.formatVersion(input.PickValueInArray(versions));
  const size_t styleCount = input.ConsumeIntegralInRange<size_t>(0, kMaxStyles);
  for (size_t index = 0; index < styleCount; ++index) {
    // Read in a statement of its own because the order in which call arguments are evaluated is
    // unspecified; the record's bytes must be taken before the name's for an input to decode the
    // same way everywhere.
    const StyleRecord record = consumeRecord(input);
    builder.addStyle(record, consumeName(input));
  }
  program.block = builder.build();

  // Where the records start, for edits that aim at one of them.
  std::vector<size_t> recordOffsets;
  size_t offset = builder.firstRecordOffset();
  for (size_t index = 0; index < styleCount && offset < program.block.size();
       ++index) {
    // Offsets in the block as built. Later cuts and insertions do not update them, so a record
    // edit after one may hit other bytes, or none when it lies past the end.
    recordOffsets.push_back(offset);
    uint32_t entrySize = 0;
    std::memcpy(&entrySize, program.block.data() + offset, 4);
    // An entry size of 0 leaves the offset in place and lists the same record again; the bound on
    // index still ends the walk.
    offset += entrySize;
  }

  std::vector<uint8_t>& bytes = program.block;
  // An edit may run out of input halfway, and its remaining choices then take their lowest value:
  // a field edit with nothing left picks the first field, formatVersion, and sets it to 0.
  for (size_t edit = 0; edit < kMaxEdits && input.remaining_bytes() > 0;
       ++edit) {
    // Two of the six numbers mean insertion, which makes it twice as likely as each other edit.
    switch (input.ConsumeIntegralInRange<int>(0, 5)) {
      case 0: {
        const Field field = input.PickValueInArray(kBlockFields);
        putField(bytes, field.offset, field.width, consumeValue(input));
        break;
      }
      case 1: {
        // Without records, size() - 1 below would wrap around. The choice still counts as one of
        // the edits.
        if (recordOffsets.empty()) break;
        const size_t record =
            recordOffsets[input.ConsumeIntegralInRange<size_t>(
                0, recordOffsets.size() - 1)];
        const Field field = input.PickValueInArray(kRecordFields);
        putField(bytes, record + field.offset, field.width,
                 consumeValue(input));
        break;
      }
      case 2: {
        // An earlier cut may have emptied the block, which leaves no position to pick.
        if (bytes.empty()) break;
        const size_t at =
            input.ConsumeIntegralInRange<size_t>(0, bytes.size() - 1);
        const uint8_t widths[] = {1, 2, 4};
        putField(bytes, at, input.PickValueInArray(widths),
                 consumeValue(input));
        break;
      }
      case 3:
        // The bound is the current size, so this only shortens the block, possibly to nothing; a
        // later insertion can fill it again.
        bytes.resize(input.ConsumeIntegralInRange<size_t>(0, bytes.size()));
        break;
      case 4:
      case 5: {
        // Inserted or appended bytes from the input.
        const size_t at = input.ConsumeIntegralInRange<size_t>(0, bytes.size());
        // Returns fewer bytes than asked for, or none, when the input is nearly used up.
        const std::vector<uint8_t> inserted = input.ConsumeBytes<uint8_t>(
            input.ConsumeIntegralInRange<size_t>(1, 64));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     inserted.begin(), inserted.end());
        break;
      }
    }
  }
  return program;
}

}  // namespace

// Keeps no state between calls, and the returned block is a copy that does not depend on data
// staying alive.
ExportProgram decodeExportProgram(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  return decodeProgram(input);
}

const void* exportOptionsFor(const ExportProgram& program) {
  // Static, so that the pointer stays valid after the return and serves both exports of a run.
  static const std::array<uint8_t, kOptionsSize> kReadableOptions{};
  if (program.optionsKind == 1) return kReadableOptions.data();
  if (program.optionsKind == 2) return reinterpret_cast<const void*>(0x1000);
  return nullptr;
}
