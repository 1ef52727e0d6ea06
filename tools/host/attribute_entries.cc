/*
 * Splits a run of back-to-back attribute entries into views, stepping by each head's attrSize, and
 * decodes a payload only as the form settled from its head allows.
 */
#include "host/attribute_entries.h"

#include <cstring>

#include "record/record_format.h"

namespace {

constexpr size_t kHeadSize = sizeof(AttributeEntry);

}  // namespace

AttributeEntryForm attributeEntryFormOf(const AttributeEntry& head) {
  switch (head.attrSize) {
    case kHeadSize:
      if (head.payloadType == attr::kPayloadNone) {
        return AttributeEntryForm::Value;
      }
      break;
    // Size alone does not decide: a 17-byte entry with another payload type leaves the switch as
    // Other.
    case kHeadSize + 1:
      if (head.payloadType == attr::kPayloadUint8) {
        return AttributeEntryForm::Byte;
      }
      break;
    case kHeadSize + 4:
      if (head.payloadType == attr::kPayloadInt32) {
        return AttributeEntryForm::Int32;
      }
      break;
    case kHeadSize + sizeof(CellRecord):
      if (head.payloadType == attr::kPayloadNone &&
          head.attrId == attr::kDisplay) {
        return AttributeEntryForm::Cell;
      }
      break;
    default:
      break;
  }
  return AttributeEntryForm::Other;
}

int32_t AttributeEntryView::number() const {
  // readAttributeEntries takes form and payload from the same attrSize, so Byte has one byte here
  // and Int32 four.
  if (form == AttributeEntryForm::Byte) return payload[0];
  if (form != AttributeEntryForm::Int32) return 0;
  int32_t value = 0;
  // Copied because an entry after a 17-byte one starts at an odd offset.
  std::memcpy(&value, payload.data(), sizeof value);
  return value;
}

CellRecord AttributeEntryView::cell() const {
  CellRecord record{};
  if (form == AttributeEntryForm::Cell) {
    std::memcpy(&record, payload.data(), sizeof record);
  }
  return record;
}

std::vector<AttributeEntryView> readAttributeEntries(
    std::span<const uint8_t> bytes, size_t& readBytes) {
  std::vector<AttributeEntryView> entries;
  size_t at = 0;
  // at never passes bytes.size(), so the subtraction cannot wrap. Entries of 17 and 20 bytes in 40
  // stop at 37, with 3 left over.
  while (bytes.size() - at >= kHeadSize) {
    AttributeEntryView& entry = entries.emplace_back();
    std::memcpy(&entry.head, bytes.data() + at, kHeadSize);
    // The lower bound also keeps the loop moving: an attrSize of 0 would never advance at.
    if (entry.head.attrSize < kHeadSize ||
        entry.head.attrSize > bytes.size() - at) {
      entries.pop_back();
      break;
    }
    entry.form = attributeEntryFormOf(entry.head);
    entry.payload =
        bytes.subspan(at + kHeadSize, entry.head.attrSize - kHeadSize);
    at += entry.head.attrSize;
  }
  readBytes = at;
  return entries;
}
