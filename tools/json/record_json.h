// Style records as JSON: the dump of an import result block, and the
// records that pack turns back into a host block.
#pragma once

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

// Records from JSON as dumpResultBlock writes it (a top-level object with
// "records", or a bare array of records). Missing fields take the host's
// defaults for the record's styleKind; nameSize and entrySize follow from
// the name and the entries. Numbers may also be given as "0x" hex strings.
bool readRecordsJson(const std::string& json,
                     std::vector<HostBlockStyle>& styles, std::string& error);
