// An import run in this process with a sink of findings, for the check
// command and the preview: the library's exports report nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/findings.h"

struct FindingsImport {
  // The 8-bit text the reader read, which the findings' offsets point into.
  std::string text;
  // Whether the import converted the bytes (UTF-16 or UTF-8) into text.
  bool converted = false;
  std::vector<Finding> findings;  // in the order they were made
  size_t rulesRead = 0;
  uint32_t recordsMade = 0;
  std::string resultBlock;  // the bytes of the result block
};

// Imports bytes (a file as a host passes it, followed by four zero bytes)
// as QP_Import does, collecting findings. Returns the result code the
// import would return; on failure, what was found before it stays in
// import.
uint16_t importWithFindings(std::string_view bytes, FindingsImport& import);
