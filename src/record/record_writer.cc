// Growth and the header of the import result block. Every byte up to
// blockSize is written (the header, each record's fixed part, name and
// entries) and the rest is cut off, so the block is never cleared first.
#include "record/record_writer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/result_code.h"
#include "platform/platform.h"
#include "record/fixed_part_copy.h"
#include "record/record_format.h"
#include "values/length.h"

namespace {

// Result header: blockSize (4 bytes), firstRecordOffset (4), recordCount (4).
constexpr uint32_t kResultHeaderSize = sizeof(ImportResultHeader);
constexpr uint32_t kRecordFixedSize = sizeof(StyleRecord);
// The header counts the block in 32 bits; a larger result cannot be told.
constexpr uint64_t kMaxBlockSize = 0xFFFFFFFF;
constexpr uint64_t kFirstBlockSize = 4096;

}  // namespace

StyleRecord RecordWriter::makeFreshRecord() {
  StyleRecord fresh{};
  fresh.backColor = kNoShading;
  fresh.textColor = kNoTextColor;
  fresh.borderFlags = borderBit::kColor;
  fresh.shadingColor = kNoShading;
  return fresh;
}

uint8_t* RecordWriter::beginRecord(uint32_t nameBytes) {
  startedRecords += 1;
  currentRecord = blockSize;

  copyFixedPart(&record, &freshRecord);
  record.nameSize = saturateToUint16(nameBytes);

  // The fixed part is written by finishRecord; its place is taken now.
  reserve(uint64_t{blockSize} + kRecordFixedSize + nameBytes);
  uint8_t* name = base + blockSize + kRecordFixedSize;
  blockSize += kRecordFixedSize + nameBytes;
  record.entrySize = kRecordFixedSize + nameBytes;
  return name;
}

StyleRecord& RecordWriter::startRecord(std::u16string_view nameUnits) {
  const auto nameBytes = static_cast<uint32_t>(2 * nameUnits.size());
  uint8_t* name = beginRecord(nameBytes);
  if (nameBytes > 0) std::memcpy(name, nameUnits.data(), nameBytes);
  return record;
}

StyleRecord& RecordWriter::startAsciiRecord(std::string_view asciiName) {
  const size_t size = asciiName.size();
  const auto units = static_cast<uint32_t>(size + 1);
  uint8_t* name = beginRecord(2 * units);
  const char* bytes = asciiName.data();
  // Units are little-endian: the byte, then a zero. A name of eight bytes or
  // more is widened in whole steps, its last step overlapping the one before
  // so that no byte past the name is read; the overlap writes the same
  // units again.
  size_t done = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  if (size >= 16) {
    const auto widen16 = [&](size_t at) {
      const __m128i chunk =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(name + 2 * at),
                       _mm_unpacklo_epi8(chunk, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(name + 2 * at + 16),
                       _mm_unpackhi_epi8(chunk, zero));
    };
    for (; size - done >= 16; done += 16) widen16(done);
    if (done < size) widen16(size - 16);
    done = size;
  } else if (size >= 8) {
    const auto widen8 = [&](size_t at) {
      const __m128i chunk =
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(name + 2 * at),
                       _mm_unpacklo_epi8(chunk, zero));
    };
    widen8(0);
    widen8(size - 8);
    done = size;
  }
#endif
  for (; done < size; ++done) {
    name[2 * done] = static_cast<uint8_t>(bytes[done]);
    name[2 * done + 1] = 0;
  }
  name[2 * size] = 0;
  name[2 * size + 1] = 0;
  return record;
}

void RecordWriter::finishRecord() {
  copyFixedPart(base + currentRecord, &record);
}

void RecordWriter::append(const void* bytes, uint32_t count) {
  if (count == 0) return;
  const uint64_t newSize = uint64_t{blockSize} + count;
  if (newSize > capacity) reserve(newSize);
  std::memcpy(base + blockSize, bytes, count);
  record.entrySize += count;
  blockSize = static_cast<uint32_t>(newSize);
}

void RecordWriter::lockBlock() {
  locked = LockedBlock(resultBlock.get());
  if (!locked.isLocked()) raiseResult(ResultNoMemory);
  base = static_cast<uint8_t*>(locked.data());
}

void RecordWriter::reserve(uint64_t sizeBytes) {
  if (sizeBytes <= capacity) return;
  if (sizeBytes > kMaxBlockSize) raiseResult(ResultNoMemory);
  if (!resultBlock) {
    // The first allocation takes what the caller expects; only a guess
    // that falls short makes the block grow.
    const uint64_t firstSize = std::min(
        kMaxBlockSize, std::max({sizeBytes, expectedBytes, kFirstBlockSize}));
    resultBlock = OwnedGlobalBlock(platform::globalAllocUnfilled(firstSize));
    if (!resultBlock) raiseResult(ResultNoMemory);
    capacity = firstSize;
    lockBlock();
    return;
  }
  // Doubling keeps the copies of a growing block to a few in all.
  const uint64_t grownSize =
      std::min(kMaxBlockSize, std::max(sizeBytes, 2 * capacity));
  locked.unlock();
  base = nullptr;
  platform::GlobalHandle resized =
      platform::globalReAllocUnfilled(resultBlock.get(), grownSize);
  if (resized == nullptr) raiseResult(ResultNoMemory);
  resultBlock.reset(resized);
  capacity = grownSize;
  lockBlock();
}

OwnedGlobalBlock RecordWriter::finish() {
  if (!resultBlock) {
    resultBlock =
        OwnedGlobalBlock(platform::globalAllocUnfilled(kResultHeaderSize));
    if (!resultBlock) raiseResult(ResultNoMemory);
    capacity = kResultHeaderSize;
    lockBlock();
  }
  const ImportResultHeader header{blockSize, kResultHeaderSize, startedRecords};
  std::memcpy(base, &header, sizeof header);
  locked.unlock();
  base = nullptr;
  // The host receives a block of exactly blockSize bytes.
  if (capacity != blockSize) {
    platform::GlobalHandle cut =
        platform::globalReAllocUnfilled(resultBlock.get(), blockSize);
    if (cut == nullptr) raiseResult(ResultNoMemory);
    resultBlock.reset(cut);
    capacity = blockSize;
  }
  return std::move(resultBlock);
}
