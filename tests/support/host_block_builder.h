// Builds host style blocks for tests: a header, one section and a style
// table of records. Tests then change single bytes to show single faults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "css_filter.h"
// defaultHostRecord, which tests build their records from.
#include "host/host_block_writer.h"

class HostBlockBuilder {
 public:
  HostBlockBuilder& formatVersion(uint16_t version);
  // Appends a style; nameSize and entrySize are filled in from name.
  HostBlockBuilder& addStyle(const StyleRecord& record, std::u16string name);
  // The whole block: header (version, one section, first section at 14),
  // the section "styles" with no data, then the style table.
  std::vector<uint8_t> build() const;
  // Offset of the first style record in build()'s bytes.
  size_t firstRecordOffset() const;

 private:
  uint16_t version = 1800;
  std::vector<std::pair<StyleRecord, std::u16string>> styles;
};
