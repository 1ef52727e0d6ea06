// The import result block as it fills: records staged in a buffer of our
// own and moved into a growing global block in large pieces, then the
// header. It knows the record format, not where the fields come from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "css_filter.h"
#include "platform/global_block.h"

class RecordWriter {
 public:
  RecordWriter() = default;
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // How far the caller is through its sources (the rules of a sheet), so
  // that growth can project the size of the whole result.
  void setProgress(size_t sourcesStarted, size_t sourceCount) {
    this->sourcesStarted = sourcesStarted;
    this->sourceCount = sourceCount;
  }

  // Starts a record named by nameUnits, whose last unit is the terminating
  // NUL; the caller keeps the name within the 65534 bytes nameSize counts.
  // The fixed part starts with the host's "none" values; the returned copy
  // is written into the record by finishRecord and stays valid until then.
  StyleRecord& startRecord(std::u16string_view nameUnits);
  // Appends to the record being built and counts the bytes in its entrySize.
  // Raises ResultNoMemory when the result block cannot take the records
  // before it.
  void append(const void* bytes, uint32_t count);
  // Writes the fixed part of the record being built into the staged bytes.
  void finishRecord();

  // The fixed part of the record being built: one copy for the writer's
  // life, reset by each startRecord.
  StyleRecord& fields() { return record; }
  uint32_t recordCount() const { return startedRecords; }

  // Moves what is staged into the result block, cut to its exact size, and
  // writes the header. Returns the unlocked block, which the caller then
  // owns; raises ResultNoMemory when the block cannot be allocated, resized
  // or locked. Called once.
  OwnedGlobalBlock finish();

 private:
  static constexpr uint32_t kStagingSize = 64000;

  // Makes the staging buffer hold at least sizeBytes, keeping its content.
  void growStaging(uint32_t sizeBytes);
  // Allocates resultBlock, or resizes it, to sizeBytes; ResultNoMemory on
  // failure, the old block staying owned.
  void resizeResultBlock(uint64_t sizeBytes);
  // Moves the finished records (all staged bytes when final) to the result
  // block. Raises ResultNoMemory when the block cannot be resized or locked.
  void flushStaged(bool final);

  OwnedGlobalBlock resultBlock;
  // Bytes allocated for resultBlock; at least blockSize.
  uint64_t resultCapacity = 0;
  // Bytes of resultBlock in use, the 12-byte header included.
  uint32_t blockSize = sizeof(ImportResultHeader);
  uint32_t startedRecords = 0;
  size_t sourcesStarted = 0;
  size_t sourceCount = 0;

  // Working copy of the fixed part of the record being built.
  StyleRecord record{};

  // Records are moved to the result block when stagingCapacity would be
  // exceeded; the buffer itself grows towards it as records arrive, so a
  // small import holds only what its records need.
  std::unique_ptr<uint8_t[]> staging;
  uint32_t stagingCapacity = kStagingSize;
  uint32_t stagingAllocated = 0;
  uint32_t stagingUsed = 0;
  // Offset in staging of the record being built, and its bytes so far.
  uint32_t currentRecord = 0;
  uint32_t currentSize = 0;
};
