// Host style records for the export tests and the export benchmark.
#include "export_records.h"

#include <algorithm>
#include <cstring>

StyleRecord blankRecord(uint16_t styleKind) {
  StyleRecord record;
  // Clears the reserved bytes too, so that whole records can be compared with memcmp.
  std::memset(&record, 0, sizeof(record));
  record.styleKind = styleKind;
  record.textColor = 0x40000000;
  record.backColor = 0x50000000;
  record.borderFlags = 0x200;
  record.shadingColor = 0x50000000;
  record.listType = 1;
  return record;
}

void setFontName(StyleRecord& record, std::string_view name) {
  std::memset(record.fontName, 0, sizeof(record.fontName));
  std::memset(record.fontNameW, 0, sizeof(record.fontNameW));
  // A name of 32 bytes or more fills the field and leaves no closing NUL.
  size_t length = std::min(name.size(), sizeof(record.fontName));
  std::memcpy(record.fontName, name.data(), length);
  for (size_t i = 0; i < length; ++i) {
    // The cast keeps bytes from 0x80 up from being sign-extended.
    record.fontNameW[i] = static_cast<unsigned char>(name[i]);
  }
}
