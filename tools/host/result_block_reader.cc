#include "host/result_block_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "css_filter.h"

bool readResultRecords(std::string_view block,
                       std::vector<HostBlockStyle>& records,
                       std::string& error) {
  ImportResultHeader header;
  if (block.size() < sizeof header) {
    error = "the result block is shorter than its header";
    return false;
  }
  std::memcpy(&header, block.data(), sizeof header);
  if (header.blockSize > block.size()) {
    error = "the header counts more bytes than the block holds";
    return false;
  }
  uint64_t offset = header.firstRecordOffset;
  // No more records than the block can hold, whatever the header counts.
  records.reserve(records.size() +
                  std::min<uint64_t>(header.recordCount,
                                     header.blockSize / sizeof(StyleRecord)));
  for (uint32_t index = 0; index < header.recordCount; ++index) {
    if (offset > header.blockSize ||
        header.blockSize - offset < sizeof(StyleRecord)) {
      error = "record " + std::to_string(index) + " runs past the block";
      return false;
    }
    HostBlockStyle& style = records.emplace_back();
    std::memcpy(&style.record, block.data() + offset, sizeof(StyleRecord));
    const uint64_t entrySize = style.record.entrySize;
    const uint64_t nameSize = style.record.nameSize;
    if (entrySize < sizeof(StyleRecord) + nameSize ||
        entrySize > header.blockSize - offset) {
      error = "record " + std::to_string(index) + " has a bad size";
      return false;
    }
    const char* name = block.data() + offset + sizeof(StyleRecord);
    uint64_t nameUnits = 0;
    while (nameUnits < nameSize / 2 &&
           (name[2 * nameUnits] != 0 || name[2 * nameUnits + 1] != 0)) {
      ++nameUnits;
    }
    style.name.resize(static_cast<size_t>(nameUnits));
    std::memcpy(style.name.data(), name, 2 * static_cast<size_t>(nameUnits));
    const char* trailing = name + nameSize;
    style.trailingBytes.assign(trailing, block.data() + offset + entrySize);
    offset += entrySize;
  }
  return true;
}
