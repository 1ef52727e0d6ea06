// Host-side helpers shared by the entry-point tests of both programs.
#include "filter_functions.h"

#include "support/host_block_builder.h"

// Wraps the exports under test so that a test can pass plain bytes and get plain bytes back. A
// test builds a block with blockWithStyles, damages it with putU16 and putU32, and hands it to
// exportToMemory, which moves it into a host block and copies the result out. Blocks are made,
// copied and freed through the block functions of filterUnderTest(), so both sides of a call use
// the same allocator.
OwnedHostBlock makeGlobalBlock(const Bytes& bytes) {
  return makeHostBlock(filterUnderTest().blocks, bytes.data(), bytes.size());
}

// A failed copy gives an empty result, the same as an empty block.
Bytes globalBlockBytes(void* block) {
  std::string bytes;
  if (!copyHostBlock(filterUnderTest().blocks, block, bytes)) return {};
  return Bytes(bytes.begin(), bytes.end());
}

// Stores the low byte first. An offset past the end throws from at() instead of damaging memory.
void putU16(Bytes& bytes, size_t offset, uint16_t value) {
  bytes.at(offset) = static_cast<uint8_t>(value);
  bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void putU32(Bytes& bytes, size_t offset, uint32_t value) {
  putU16(bytes, offset, static_cast<uint16_t>(value));
  putU16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

StyleRecord coloredParagraph() {
  StyleRecord record = defaultHostRecord(1);
  record.textColor = 0x000000FF;
  record.charMask = 0x80;
  return record;
}

// The styles differ in their names alone, and an empty list gives a block without styles.
Bytes blockWithStyles(const std::vector<std::u16string>& names) {
  HostBlockBuilder builder;
  for (const std::u16string& name : names) {
    builder.addStyle(coloredParagraph(), name);
  }
  return builder.build();
}

MemoryExport exportToMemory(const Bytes& hostBlock) {
  const OwnedHostBlock block = makeGlobalBlock(hostBlock);
  return exportToMemory(block.get());
}

MemoryExport exportToMemory(void* hostBlock) {
  MemoryExport result;
  void* outputBlock = kUntouchedHandle;
  result.code = filterUnderTest().exportBlock(
      hostBlock, platform::kInvalidFileHandle, &outputBlock, nullptr,
      &result.bytesWritten);
  // Anything but the marker counts as handed over, even null. The owner frees the block after its
  // bytes are copied.
  if (outputBlock != kUntouchedHandle) {
    const OwnedHostBlock owned(filterUnderTest().blocks, outputBlock);
    result.handedOver = true;
    result.block = globalBlockBytes(owned.get());
  }
  return result;
}

ImportResult importText(const void* cssText) {
  ImportResult result;
  void* resultBlock = kUntouchedHandle;
  result.code = filterUnderTest().importText(nullptr, nullptr, cssText,
                                             &resultBlock, nullptr, nullptr);
  if (resultBlock != kUntouchedHandle) {
    const OwnedHostBlock owned(filterUnderTest().blocks, resultBlock);
    result.handedOver = true;
    result.block = globalBlockBytes(owned.get());
  }
  return result;
}

TestPages::TestPages(size_t pageCount)
    : first(
          static_cast<uint8_t*>(platform::hooks::allocateTestPages(pageCount))),
      count(pageCount) {}

TestPages::~TestPages() {
  if (first != nullptr) platform::hooks::freeTestPages(first, count);
}

uint8_t* TestPages::page(size_t index) const {
  return first + index * platform::hooks::testPageSize();
}

// The first byte after the returned range belongs to the next page, so index + 1 must be a page of
// the set if the test closes it.
uint8_t* TestPages::endOfPage(size_t index, size_t sizeBytes) const {
  return page(index + 1) - sizeBytes;
}

bool TestPages::protect(size_t index, platform::hooks::PageAccess access) {
  return platform::hooks::protectTestPages(page(index), 1, access);
}

ResultCode resultOf(const std::function<void()>& job) {
  try {
    job();
  } catch (const RaisedResult& raised) {
    // Other exceptions pass through to the caller.
    return raised.code();
  }
  return ResultOk;
}
