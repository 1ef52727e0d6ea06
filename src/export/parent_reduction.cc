// Reduction of a style record against its parent record.
#include "export/parent_reduction.h"

#include <cstring>
#include <string_view>

#include "export/record_text.h"

namespace {

constexpr uint16_t kCharacterStyle = 2;
// charMask bits of the font name and size; every other character field.
constexpr uint32_t kFontNameBit = 0x1;
constexpr uint32_t kFontSizeBit = 0x2;
constexpr uint32_t kOtherCharacterBits = 0x4 | 0x8 | 0x10 | 0x20 | 0x80 | 0x100;
constexpr uint32_t kAllParagraphBits = ~0u;
// Single spacing; under a parent it is left to the parent.
constexpr uint16_t kSingleLineSpacing = 100;

// One compared field: where it lies in the record, how wide it is, the value
// it is reset to, and the mask bit that selects it (and, for character
// fields, is cleared with the reset).
struct ReducedField {
  size_t offset;
  size_t widthBytes;
  uint32_t resetValue;
  uint32_t maskBit;
};

constexpr ReducedField kCharacterFields[] = {
    {offsetof(StyleRecord, fontSize), 2, 0, 0x2},
    {offsetof(StyleRecord, fontWeight), 2, 0, 0x4},
    {offsetof(StyleRecord, italic), 1, 0, 0x8},
    {offsetof(StyleRecord, underline), 1, 0, 0x10},
    {offsetof(StyleRecord, strikeout), 1, 0, 0x20},
    {offsetof(StyleRecord, textColor), 4, 0, 0x80},
    {offsetof(StyleRecord, backColor), 4, 0x80000000u, 0x100},
};

// paraFlags is guarded by two bits (alignment and the keep flags) but is
// compared and reset as one word.
constexpr ReducedField kParagraphFields[] = {
    {offsetof(StyleRecord, paraFlags), 2, 0, 0x1 | 0x100000},
    {offsetof(StyleRecord, leftIndent), 2, 0, 0x2},
    {offsetof(StyleRecord, rightIndent), 2, 0, 0x4},
    {offsetof(StyleRecord, firstLineIndent), 2, 0, 0x8},
    {offsetof(StyleRecord, spaceBefore), 2, 0, 0x10},
    {offsetof(StyleRecord, spaceAfter), 2, 0, 0x20},
    {offsetof(StyleRecord, lineSpacing), 2, 0, 0x40},
    {offsetof(StyleRecord, borderFlags), 2, 0x200, 0x80},
    {offsetof(StyleRecord, borderWidth), 2, 0, 0x100},
    {offsetof(StyleRecord, borderDistance), 2, 0, 0x200},
    {offsetof(StyleRecord, listType), 2, 1, 0x800},
    {offsetof(StyleRecord, listParamA), 2, 0, 0x1000},
    {offsetof(StyleRecord, listParamC), 2, 0, 0x2000},
    {offsetof(StyleRecord, listParamE), 2, 0, 0x4000},
    {offsetof(StyleRecord, listParamF), 2, 0, 0x8000},
    {offsetof(StyleRecord, listParamG), 2, 0, 0x20000},
    {offsetof(StyleRecord, bulletChar), 2, 0, 0x10000},
};

// Resets the field if it equals the parent's; the record is packed, so the
// fields are reached as bytes. Returns true when the field was reset.
bool resetIfEqual(const StyleRecord& parent, StyleRecord& record,
                  const ReducedField& field) {
  const auto* parentBytes = reinterpret_cast<const unsigned char*>(&parent);
  auto* recordBytes = reinterpret_cast<unsigned char*>(&record);
  for (size_t byte = 0; byte < field.widthBytes; ++byte) {
    if (recordBytes[field.offset + byte] != parentBytes[field.offset + byte]) {
      return false;
    }
  }
  // Record fields are little-endian.
  for (size_t byte = 0; byte < field.widthBytes; ++byte) {
    recordBytes[field.offset + byte] =
        static_cast<unsigned char>(field.resetValue >> (8 * byte));
  }
  return true;
}

}  // namespace

void reduceCharacterFields(const StyleRecord& parent, StyleRecord& record,
                           uint32_t fields) {
  for (const ReducedField& field : kCharacterFields) {
    if ((fields & field.maskBit) == 0) continue;
    if (resetIfEqual(parent, record, field)) record.charMask &= ~field.maskBit;
  }
}

void reduceParagraphFields(const StyleRecord& parent, StyleRecord& record,
                           uint32_t fields) {
  for (const ReducedField& field : kParagraphFields) {
    if ((fields & field.maskBit) == 0) continue;
    resetIfEqual(parent, record, field);
  }
}

void reduceAgainstParent(HostStyleTable& table, size_t index) {
  StyleRecord& record = table.styles[index].record;
  // Paragraph styles are written whole; only character styles leave out
  // what their parent already gives.
  if (record.styleKind != kCharacterStyle) return;
  if (record.parentIndex < 2 ||
      static_cast<size_t>(record.parentIndex) > table.styles.size()) {
    return;
  }
  const HostStyle& parentStyle = table.styles[record.parentIndex - 1];
  if (isBodyName(parentStyle.name)) return;
  // A copy, so that a record based on itself compares with its own values
  // as they were before this reduction.
  const StyleRecord parent = parentStyle.record;

  reduceCharacterFields(parent, record, kFontSizeBit);
  if (fontNameOf(record) == fontNameOf(parent)) {
    std::memset(record.fontName, 0, sizeof(record.fontName));
    std::memset(record.fontNameW, 0, sizeof(record.fontNameW));
    record.charMask &= ~kFontNameBit;
  }
  reduceCharacterFields(parent, record, kOtherCharacterBits);
  reduceParagraphFields(parent, record, kAllParagraphBits);
  if (record.lineSpacing == kSingleLineSpacing) record.lineSpacing = 0;
}
