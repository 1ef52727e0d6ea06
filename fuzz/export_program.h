// The host block that an export fuzz input encodes: a few settings, the
// styles of a well-formed block (kinds, fields, names), then edits of the
// built bytes. With the raw setting the input is a host block as it stands,
// the settings byte then being the input's last byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ExportProgram {
  // Export in the run's other code page (see fuzzCodePage) instead of 1252.
  bool otherCodePage = false;
  int optionsKind = 0;  // 0 none, 1 readable, 2 unreadable
  std::vector<uint8_t> block;
};

ExportProgram decodeExportProgram(const uint8_t* data, size_t size);

// The options pointer the program asks for: null, a readable 514-byte
// block, or an address that cannot be read.
const void* exportOptionsFor(const ExportProgram& program);
