// Style records as JSON: the dump of an import result block, and the
// records that pack turns back into a host block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_block_writer.h"

// JSON of an import result block: its header fields and every record with
// each fixed field by name, the name, and its attribute entries (a cell
// record by field). Masks, flags and colours are hex strings, reserved bytes
// hex byte strings. Returns false, with a reason, when the block does not
// hold what its header says; json then holds what could be read.
bool dumpResultBlock(const std::vector<uint8_t>& block, std::string& json,
                     std::string& error);
// The offsets in block of the records dumpResultBlock dumps, in block order:
// up to the header's count, or to the first record that does not fit.
std::vector<size_t> resultRecordOffsets(const std::vector<uint8_t>& block);
// Up to count of those records from the 0-based record first on, as one
// JSON array of the objects dumpResultBlock writes for them; offsets is
// what resultRecordOffsets gave for block.
std::string dumpResultRecords(const std::vector<uint8_t>& block,
                              const std::vector<size_t>& offsets, size_t first,
                              size_t count);

// Records from JSON as dumpResultBlock writes it (a top-level object with
// "records", or a bare array of records). Missing fields take the host's
// defaults for the record's styleKind; nameSize and entrySize follow from
// the name and the entries. Numbers may also be given as "0x" hex strings.
bool readRecordsJson(const std::string& json,
                     std::vector<HostBlockStyle>& styles, std::string& error);
