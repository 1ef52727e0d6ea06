// Writes host style blocks as a host would hand them to the export: a
// header, one section and a style table. Shared by the harness and tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "css_filter.h"

// One record of the style table. The writer fills nameSize from name and
// entrySize from the fixed part, the name and trailingBytes.
struct HostBlockStyle {
  StyleRecord record{};
  std::u16string name;
  // Bytes after the name's NUL that the record's entrySize covers, such as
  // the attribute entries of an import result.
  std::vector<uint8_t> trailingBytes;
};

// The header (version, one section, the first section at offset 14, no
// items), the section "styles" with no data, then the style table: a 34-byte
// table head, no blobs and the records. Names longer than a record can
// describe (32766 units) are cut.
std::vector<uint8_t> writeHostBlock(uint16_t formatVersion,
                                    const std::vector<HostBlockStyle>& styles);

// Offset of the first style record in writeHostBlock's result.
size_t hostBlockFirstRecordOffset();

// A record with the defaults a host writes for an unset style: everything
// zero except the "none" colours and the border colour bit.
StyleRecord defaultHostRecord(uint16_t styleKind);
