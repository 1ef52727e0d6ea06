// The import driver: reads the style sheet, builds one record per distinct
// selector text in rule order, and assembles the result block.
#include "import/css_importer.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "base/result_code.h"
#include "css/reader.h"
#include "platform/platform.h"
#include "record/record_format.h"
#include "values/length.h"

namespace {

// Result header: blockSize (4 bytes), firstRecordOffset (4), recordCount (4).
constexpr uint32_t kResultHeaderSize = sizeof(ImportResultHeader);
constexpr uint32_t kStagingSize = 64000;
constexpr uint32_t kFirstStagingSize = 4096;
constexpr uint32_t kRecordFixedSize = sizeof(StyleRecord);
// nameSize is 16 bits and counts whole UTF-16 units.
constexpr uint32_t kMaxNameBytes = 65534;
// No code page takes more than three bytes for one UTF-16 unit, so a longer
// 8-bit name cannot fit nameSize.
constexpr size_t kMaxNameAnsiBytes = size_t{3} * (kMaxNameBytes / 2);
constexpr uint64_t kMaxBlockSize = 0xFFFFFFFF;
constexpr uint64_t kMaxProjection = 8;

}  // namespace

CssImporter::CssImporter(std::string_view cssText) : cssText(cssText) {}

CssImporter::CssImporter(std::unique_ptr<Stylesheet> sheet)
    : stylesheet(std::move(sheet)), sheetGiven(true) {}

CssImporter::~CssImporter() = default;

OwnedGlobalBlock CssImporter::run() {
  assert(!hasRun && "an importer runs once");
  hasRun = true;
  stagingCapacity = kStagingSize;
  stagingUsed = 0;
  currentRecord = 0;

  if (!sheetGiven) {
    stylesheet = std::make_unique<Stylesheet>();
    if (readStyleSheet(cssText, *stylesheet) != 0) {
      raiseResult(ResultUnexpected);
    }
  }
  if (!stylesheet || stylesheet->isEmpty()) raiseResult(ResultUnexpected);

  ruleCount = stylesheet->rules().size();
  rulesStarted = 0;
  for (const std::unique_ptr<Rule>& rule : stylesheet->rules()) {
    ++rulesStarted;
    if (!rule) continue;
    for (const std::unique_ptr<Selector>& selector : rule->selectors()) {
      if (!selector) continue;
      buildRecord(*selector);
    }
  }

  if (recordCount > 0) {
    flushStaged(true);
    // The host receives a block of exactly blockSize bytes.
    if (resultCapacity != blockSize) resizeResultBlock(blockSize);
  } else {
    resizeResultBlock(kResultHeaderSize);
  }

  LockedBlock locked(resultBlock.get());
  if (!locked.isLocked()) raiseResult(ResultNoMemory);
  const ImportResultHeader header{blockSize, kResultHeaderSize, recordCount};
  std::memcpy(locked.data(), &header, sizeof header);
  locked.unlock();
  return std::move(resultBlock);
}

void CssImporter::buildRecord(const Selector& selector) {
  selectorText = selector.text();
  // The name ends at its first NUL, as a C string would.
  const size_t nul = selectorText.find('\0');
  if (nul != std::string_view::npos) selectorText = selectorText.substr(0, nul);
  if (selectorText.size() > kMaxNameAnsiBytes) return;

  ansiToWide(selectorText, selectorTextW);
  nameHash = NameSet::hashOf(selectorTextW);
  selectorTextW.push_back(u'\0');
  // A name whose UTF-16 form with its NUL cannot be counted in nameSize
  // would corrupt the record; such a selector makes no record.
  const uint64_t wideBytes = 2 * uint64_t{selectorTextW.size()};
  if (wideBytes > kMaxNameBytes) return;
  nameBytes = static_cast<uint32_t>(wideBytes);

  if (isDuplicateName()) return;
  startRecord();
  builtNames.add(nameHash, selectorText);
  convertStyle();
  finishRecord();
}

bool CssImporter::isDuplicateName() const {
  if (recordCount == 0) return false;
  const std::u16string_view units(selectorTextW.data(),
                                  selectorTextW.size() - 1);
  return builtNames.contains(nameHash, units, selectorText);
}

void CssImporter::startRecord() {
  recordCount += 1;
  currentRecord = stagingUsed;
  currentSize = 0;

  record = StyleRecord{};
  record.backColor = kNoShading;
  record.textColor = kNoTextColor;
  record.borderFlags = borderBit::kColor;
  record.shadingColor = kNoShading;
  record.nameSize = saturateToUint16(nameBytes);

  appendBytes(&record, kRecordFixedSize);
  appendBytes(selectorTextW.data(), nameBytes);
}

void CssImporter::finishRecord() {
  std::memcpy(staging.get() + currentRecord, &record, kRecordFixedSize);
}

void CssImporter::appendBytes(const void* bytes, uint32_t count) {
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

void CssImporter::growStaging(uint32_t sizeBytes) {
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

void CssImporter::resizeResultBlock(uint64_t sizeBytes) {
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

void CssImporter::flushStaged(bool final) {
  const uint32_t moveBytes = final ? stagingUsed : stagingUsed - currentSize;
  if (moveBytes == 0) return;

  const uint64_t newSize = uint64_t{blockSize} + moveBytes;
  // The header counts the block in 32 bits; a larger result cannot be told.
  if (newSize > kMaxBlockSize) raiseResult(ResultNoMemory);
  if (newSize > resultCapacity) {
    // Between flushes the block grows to what the records so far project
    // for the whole rule list, an eighth more, and at least by half again,
    // so that a large result is copied a few times at most; the projection
    // is held to eight times the size in use, in case the first rules make
    // more records than the rest. The last flush asks for the exact size,
    // and run() cuts any reserve off at the end.
    uint64_t grownSize = newSize;
    if (!final) {
      const uint64_t projected =
          newSize * ruleCount / std::max<size_t>(rulesStarted, 1);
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
