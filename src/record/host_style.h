// The export's working copy of a host style table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "css_filter.h"

struct HostStyle {
  StyleRecord record;  // the fixed part as the host wrote it
  // The UTF-16 units before the first NUL within nameSize bytes.
  std::u16string name;
};

struct HostStyleTable {
  // Every record of the table, in table order: styles[k - 1] is position k.
  std::vector<HostStyle> styles;
  // Indices into styles of the records to export, in table order (empty
  // names, other kinds and the first "[NORMAL]" already left out).
  std::vector<uint32_t> exportOrder;
};
