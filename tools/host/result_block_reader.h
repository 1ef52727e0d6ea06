// Reads an import result block back into its records, as a host walks the
// block that QP_Import hands it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/host_block_writer.h"

// Appends the records of an import result block to records, in block order,
// from the header's first record on; each name ends at its first 16-bit NUL.
// Returns false, with a reason, when the block does not hold what its header
// says; records then holds those read before the fault.
bool readResultRecords(std::string_view block,
                       std::vector<HostBlockStyle>& records,
                       std::string& error);
