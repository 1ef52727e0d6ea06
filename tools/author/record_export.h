// What the export writes for one record of an import's result, run in this
// process.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/host_block_writer.h"

// Exports records[index] (a paragraph or character style) as the export
// would from a host block holding all of records, so that a character style
// is reduced against its parent as the export reduces it; only that record
// is written. Sets css to the export's 8-bit text (CR LF lines; empty when
// it writes no declaration). False, with failure saying why ("refuses this
// record (result code N)", "ran out of memory"), when the export fails.
bool exportRecordCss(const std::vector<HostBlockStyle>& records, size_t index,
                     std::string& css, std::string& failure);
