// Staging, growth and the header of the import result block.
#include "record/record_writer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/result_code.h"
#include "platform/platform.h"
#include "record/record_format.h"
#include "values/length.h"

namespace {

// Result header: blockSize (4 bytes), firstRecordOffset (4), recordCount (4).
constexpr uint32_t kResultHeaderSize = sizeof(ImportResultHeader);
constexpr uint32_t kFirstStagingSize = 4096;
constexpr uint32_t kRecordFixedSize = sizeof(StyleRecord);
constexpr uint64_t kMaxBlockSize = 0xFFFFFFFF;
constexpr uint64_t kMaxProjection = 8;

}  // namespace

StyleRecord& RecordWriter::startRecord(std::u16string_view nameUnits) {
  startedRecords += 1;
  currentRecord = stagingUsed;
  currentSize = 0;

  const auto nameBytes = static_cast<uint32_t>(2 * nameUnits.size());
  record = StyleRecord{};
  record.backColor = kNoShading;
  record.textColor = kNoTextColor;
  record.borderFlags = borderBit::kColor;
  record.shadingColor = kNoShading;
  record.nameSize = saturateToUint16(nameBytes);

  append(&record, kRecordFixedSize);
  append(nameUnits.data(), nameBytes);
  return record;
}

void RecordWriter::finishRecord() {
  std::memcpy(staging.get() + currentRecord, &record, kRecordFixedSize);
}

void RecordWriter::append(const void* bytes, uint32_t count) {
  if (count == 0) return;
  if (uint64_t{stagingUsed} + count > stagingCapacity) {
    if (currentRecord != 0) flushStaged(false);
    // A single record larger than the buffer: the buffer grows to exactly
    // what it needs, without reserve.
    if (uint64_t{stagingUsed} + count > stagingCapacity) {
      stagingCapacity = stagingUsed + count;
    }
  }
  if (stagingUsed + count > stagingAllocated) growStaging(stagingUsed + count);
  std::memcpy(staging.get() + currentRecord + currentSize, bytes, count);
  record.entrySize += count;
  currentSize += count;
  stagingUsed += count;
}

void RecordWriter::growStaging(uint32_t sizeBytes) {
  // Doubling from a few kilobytes keeps the copies few; the buffer never
  // grows past the size at which records are moved out.
  const auto grownSize = static_cast<uint32_t>(std::min<uint64_t>(
      stagingCapacity,
      std::max<uint64_t>(
          {sizeBytes, 2 * uint64_t{stagingAllocated}, kFirstStagingSize})));
  auto grown = std::make_unique_for_overwrite<uint8_t[]>(grownSize);
  if (stagingUsed > 0) std::memcpy(grown.get(), staging.get(), stagingUsed);
  staging = std::move(grown);
  stagingAllocated = grownSize;
}

void RecordWriter::resizeResultBlock(uint64_t sizeBytes) {
  if (!resultBlock) {
    resultBlock = OwnedGlobalBlock(platform::globalAlloc(sizeBytes));
    if (!resultBlock) raiseResult(ResultNoMemory);
  } else {
    platform::GlobalHandle resized =
        platform::globalReAlloc(resultBlock.get(), sizeBytes);
    if (resized == nullptr) raiseResult(ResultNoMemory);
    resultBlock.reset(resized);
  }
  resultCapacity = sizeBytes;
}

void RecordWriter::flushStaged(bool final) {
  const uint32_t moveBytes = final ? stagingUsed : stagingUsed - currentSize;
  if (moveBytes == 0) return;

  const uint64_t newSize = uint64_t{blockSize} + moveBytes;
  // The header counts the block in 32 bits; a larger result cannot be told.
  if (newSize > kMaxBlockSize) raiseResult(ResultNoMemory);
  if (newSize > resultCapacity) {
    // Between flushes the block grows to what the records so far project
    // for all the sources, an eighth more, and at least by half again, so
    // that a large result is copied a few times at most; the projection is
    // held to eight times the size in use, in case the first sources make
    // more records than the rest. The last flush asks for the exact size,
    // and finish() cuts any reserve off at the end.
    uint64_t grownSize = newSize;
    if (!final) {
      const uint64_t projected =
          newSize * sourceCount / std::max<size_t>(sourcesStarted, 1);
      grownSize = std::max(
          {newSize, resultCapacity + resultCapacity / 2,
           std::min(projected + projected / 8, kMaxProjection * newSize)});
      grownSize = std::min(grownSize, kMaxBlockSize);
    }
    resizeResultBlock(grownSize);
  }
  {
    LockedBlock locked(resultBlock.get());
    if (!locked.isLocked()) raiseResult(ResultNoMemory);
    std::memcpy(static_cast<uint8_t*>(locked.data()) + blockSize, staging.get(),
                moveBytes);
  }
  blockSize = static_cast<uint32_t>(newSize);

  if (final) {
    currentSize = 0;
  } else {
    std::memmove(staging.get(), staging.get() + currentRecord, currentSize);
  }
  stagingUsed = currentSize;
  currentRecord = 0;
}

OwnedGlobalBlock RecordWriter::finish() {
  if (startedRecords > 0) {
    flushStaged(true);
    // The host receives a block of exactly blockSize bytes.
    if (resultCapacity != blockSize) resizeResultBlock(blockSize);
  } else {
    resizeResultBlock(kResultHeaderSize);
  }

  LockedBlock locked(resultBlock.get());
  if (!locked.isLocked()) raiseResult(ResultNoMemory);
  const ImportResultHeader header{blockSize, kResultHeaderSize, startedRecords};
  std::memcpy(locked.data(), &header, sizeof header);
  locked.unlock();
  return std::move(resultBlock);
}
