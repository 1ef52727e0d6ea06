// The import result block as it fills: records are written straight into
// the global block, which stays locked while they are built, is sized once
// from what the caller expects and grows only when that falls short. It
// knows the record format, not where the fields come from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "css_filter.h"
#include "platform/global_block.h"

class RecordWriter {
 public:
  RecordWriter() = default;
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // The bytes the caller expects the whole block to take, header included;
  // the block is allocated at that size when the first record starts. A
  // guess that falls short costs a resize, one that overshoots is cut off
  // by finish().
  void expectBlockBytes(uint64_t sizeBytes) { expectedBytes = sizeBytes; }

  // Starts a record named by nameUnits, whose last unit is the terminating
  // NUL; the caller keeps the name within the 65534 bytes nameSize counts.
  // The fixed part starts with the host's "none" values; the returned copy
  // is written into the record by finishRecord and stays valid until then.
  // Raises ResultNoMemory when the block cannot be allocated, resized or
  // locked.
  StyleRecord& startRecord(std::u16string_view nameUnits);
  // The same for a name of bytes from 0x01 to 0x7F, each of which is its
  // UTF-16 unit; the NUL is added.
  StyleRecord& startAsciiRecord(std::string_view asciiName);
  // Appends to the record being built and counts the bytes in its entrySize.
  // Raises ResultNoMemory when the block cannot grow to take them.
  void append(const void* bytes, uint32_t count);
  // Writes the fixed part of the record being built into the block.
  void finishRecord();

  // The fixed part of the record being built: one copy for the writer's
  // life, reset by each startRecord.
  StyleRecord& fields() { return record; }
  uint32_t recordCount() const { return startedRecords; }

  // Writes the header and cuts the block to its exact size. Returns the
  // unlocked block, which the caller then owns; raises ResultNoMemory when
  // the block cannot be allocated, resized or locked. Called once.
  OwnedGlobalBlock finish();

 private:
  // Makes the block hold at least sizeBytes, locked at base; ResultNoMemory
  // on failure, with what was written staying owned.
  void reserve(uint64_t sizeBytes);
  // Starts a record whose name takes nameBytes, reserved after the fixed
  // part; returns where the name goes.
  uint8_t* beginRecord(uint32_t nameBytes);
  // Locks the block at base; ResultNoMemory when it cannot be locked.
  void lockBlock();

  // Declared before locked, so that the lock goes first at teardown.
  OwnedGlobalBlock resultBlock;
  LockedBlock locked;
  uint8_t* base = nullptr;
  // Bytes allocated for resultBlock; at least blockSize.
  uint64_t capacity = 0;
  uint64_t expectedBytes = 0;
  // Bytes of resultBlock in use, the 12-byte header and the record being
  // built included.
  uint32_t blockSize = sizeof(ImportResultHeader);
  uint32_t startedRecords = 0;
  // Offset in the block of the record being built.
  uint32_t currentRecord = 0;

  // Working copy of the fixed part of the record being built.
  StyleRecord record{};
  // The fixed part every record starts from: the host's "none" values,
  // every mask clear, no name. A member rather than a constant, so that
  // the reset stays a copy in sixteen-byte steps: from a constant the
  // compiler makes it a string instruction, slow to start for a copy this
  // short.
  static StyleRecord makeFreshRecord();
  const StyleRecord freshRecord = makeFreshRecord();
};
