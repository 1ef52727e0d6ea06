// Reduction of a style record against its parent record.
#include "export/parent_reduction.h"

#include <cstring>
#include <string_view>

namespace {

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

// The face name up to its first NUL; a 32-byte name has no terminator.
std::string_view fontNameOf(const StyleRecord& record) {
  const char* name = record.fontName;
  size_t length = 0;
  while (length < sizeof(record.fontName) && name[length] != '\0') ++length;
  return std::string_view(name, length);
}

bool isNamedBody(std::u16string_view name) {
  if (name.size() != 4) return false;
  constexpr std::u16string_view kBody = u"body";
  for (size_t i = 0; i < kBody.size(); ++i) {
    char16_t unit = name[i];
    if (unit >= u'A' && unit <= u'Z') unit = unit - u'A' + u'a';
    if (unit != kBody[i]) return false;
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
  if (record.styleKind != 2) return;
  if (record.parentIndex < 2 ||
      static_cast<size_t>(record.parentIndex) > table.styles.size()) {
    return;
  }
  const HostStyle& parentStyle = table.styles[record.parentIndex - 1];
  if (isNamedBody(parentStyle.name)) return;
  // A copy, so that a record based on itself compares with its own values
  // as they were before this reduction.
  const StyleRecord parent = parentStyle.record;

  reduceCharacterFields(parent, record, 0x2);
  if (fontNameOf(record) == fontNameOf(parent)) {
    std::memset(record.fontName, 0, sizeof(record.fontName));
    std::memset(record.fontNameW, 0, sizeof(record.fontNameW));
    record.charMask &= ~0x1u;
  }
  reduceCharacterFields(parent, record, 0x4 | 0x8 | 0x10 | 0x20 | 0x80 | 0x100);
  reduceParagraphFields(parent, record, ~0u);
  if (record.lineSpacing == 100) record.lineSpacing = 0;
}
