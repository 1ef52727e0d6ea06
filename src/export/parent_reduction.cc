// Reduction of a style record against its parent record.
#include "export/parent_reduction.h"

#include <cstring>
#include <string_view>

#include "export/record_text.h"
#include "record/record_format.h"

namespace {

// Every character field but the font name and size.
constexpr uint32_t kOtherCharacterBits =
    charBit::kFontWeight | charBit::kItalic | charBit::kUnderline |
    charBit::kStrikeout | charBit::kTextColor | charBit::kBackColor;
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
    {offsetof(StyleRecord, fontSize), 2, 0, charBit::kFontSize},
    {offsetof(StyleRecord, fontWeight), 2, 0, charBit::kFontWeight},
    {offsetof(StyleRecord, italic), 1, 0, charBit::kItalic},
    {offsetof(StyleRecord, underline), 1, 0, charBit::kUnderline},
    {offsetof(StyleRecord, strikeout), 1, 0, charBit::kStrikeout},
    {offsetof(StyleRecord, textColor), 4, 0, charBit::kTextColor},
    {offsetof(StyleRecord, backColor), 4, kNoBackColor, charBit::kBackColor},
};

// paraFlags is guarded by two bits (alignment and the keep flags) but is
// compared and reset as one word.
constexpr ReducedField kParagraphFields[] = {
    {offsetof(StyleRecord, paraFlags), 2, 0,
     paraBit::kAlignment | paraBit::kKeeps},
    {offsetof(StyleRecord, leftIndent), 2, 0, paraBit::kLeftIndent},
    {offsetof(StyleRecord, rightIndent), 2, 0, paraBit::kRightIndent},
    {offsetof(StyleRecord, firstLineIndent), 2, 0, paraBit::kFirstLineIndent},
    {offsetof(StyleRecord, spaceBefore), 2, 0, paraBit::kSpaceBefore},
    {offsetof(StyleRecord, spaceAfter), 2, 0, paraBit::kSpaceAfter},
    {offsetof(StyleRecord, lineSpacing), 2, 0, paraBit::kLineSpacing},
    {offsetof(StyleRecord, borderFlags), 2, borderBit::kColor,
     paraBit::kBorderFlags},
    {offsetof(StyleRecord, borderWidth), 2, 0, paraBit::kBorderWidth},
    {offsetof(StyleRecord, borderDistance), 2, 0, paraBit::kBorderDistance},
    {offsetof(StyleRecord, listType), 2, listTypes::kNone, paraBit::kListType},
    {offsetof(StyleRecord, listParamA), 2, 0, paraBit::kListParamA},
    {offsetof(StyleRecord, listParamC), 2, 0, paraBit::kListParamC},
    {offsetof(StyleRecord, listParamE), 2, 0, paraBit::kListParamE},
    {offsetof(StyleRecord, listParamF), 2, 0, paraBit::kListParamF},
    {offsetof(StyleRecord, listParamG), 2, 0, paraBit::kListParamG},
    {offsetof(StyleRecord, bulletChar), 2, 0, paraBit::kBulletChar},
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

  reduceCharacterFields(parent, record, charBit::kFontSize);
  if (fontNameOf(record) == fontNameOf(parent)) {
    std::memset(record.fontName, 0, sizeof(record.fontName));
    std::memset(record.fontNameW, 0, sizeof(record.fontNameW));
    record.charMask &= ~charBit::kFontName;
  }
  reduceCharacterFields(parent, record, kOtherCharacterBits);
  reduceParagraphFields(parent, record, kAllParagraphBits);
  if (record.lineSpacing == kSingleLineSpacing) record.lineSpacing = 0;
}
