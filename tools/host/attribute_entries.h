// The attribute entries behind a record's name, told apart by the forms the
// import writes, for the tools and tests that read them back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "css_filter.h"

// The form of an entry, from its head: the size and payload type agree, and
// only the display entry carries a cell record.
enum class AttributeEntryForm {
  Value,  // 16 bytes, no payload: attrValue says it all
  Byte,   // 17 bytes, an unsigned 8-bit payload (type 17)
  Int32,  // 20 bytes, a signed 32-bit payload (type 3)
  Cell,   // 100 bytes, the display entry with its cell record (type 0)
  Other,  // any other size, or a payload type its size does not imply
};

AttributeEntryForm attributeEntryFormOf(const AttributeEntry& head);

// One entry as read from a record's bytes.
struct AttributeEntryView {
  AttributeEntry head{};
  AttributeEntryForm form = AttributeEntryForm::Other;
  // The attrSize - 16 bytes after the head, borrowed from the bytes read.
  std::span<const uint8_t> payload;

  // The 8-bit or 32-bit payload; 0 for the other forms.
  int32_t number() const;
  // The cell record of a Cell entry; all zero for the other forms.
  CellRecord cell() const;
};

// The entries in bytes, in order, up to the first whose head does not fit or
// whose attrSize is smaller than its head or runs past the bytes. Sets
// readBytes to where reading stopped: bytes.size() when the entries fill
// them. The views borrow from bytes.
std::vector<AttributeEntryView> readAttributeEntries(
    std::span<const uint8_t> bytes, size_t& readBytes);
