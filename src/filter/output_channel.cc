// File and memory output of the export's CSS text.
#include "filter/output_channel.h"

#include <algorithm>
#include <cstring>

#include "base/result_code.h"

namespace {

constexpr size_t kOptionsSize = 514;
constexpr size_t kHandlePointerSize = 8;
constexpr size_t kByteCountSize = 4;
// A global block's size must stay a 32-bit value for the host.
constexpr uint64_t kMaxBlockSize = 0xFFFFFFFF;
constexpr uint32_t kMaxWriteBytes = 0xFFFFFFFF;
// A guess of the text's length is taken up to this many bytes, so that a
// wrong one never asks for much more room than the text needs.
constexpr uint64_t kMaxExpectedBytes = uint64_t{32} << 20;

}  // namespace

OutputChannel::OutputChannel(platform::FileHandle outputFile,
                             void** outputBlockPtr, uint32_t* bytesWrittenPtr)
    : outputFile(outputFile),
      outputBlockPtr(outputBlockPtr),
      bytesWrittenPtr(bytesWrittenPtr) {}

void OutputChannel::openOutput(const void* hostOptions,
                               uint64_t expectedBytes) {
  options = hostOptions;
  expectedTextBytes = std::min(expectedBytes, kMaxExpectedBytes);
  if (options != nullptr && !platform::isReadable(options, kOptionsSize)) {
    options = nullptr;
  }
  if (!isMemoryOutput()) {
    if (!platform::truncateFileAtPosition(outputFile)) {
      raiseResult(ResultWriteFailed);
    }
    return;
  }
  if (outputBlockPtr == nullptr ||
      !platform::isWritable(outputBlockPtr, kHandlePointerSize)) {
    raiseResult(ResultWriteFailed);
  }
  outputBlock = OwnedGlobalBlock(platform::globalAlloc(1));
  if (!outputBlock) raiseResult(ResultNoMemory);
  blockCapacity = 1;
}

void OutputChannel::resizeOutputBlock(uint64_t sizeBytes) {
  // The new bytes are left unfilled: each delivery writes its text and the
  // NUL after it, and finishOutput cuts off whatever lies beyond.
  platform::GlobalHandle resized = platform::globalReAllocUnfilled(
      outputBlock.get(), static_cast<size_t>(sizeBytes));
  if (resized == nullptr) raiseResult(ResultNoMemory);
  outputBlock.reset(resized);
  blockCapacity = sizeBytes;
}

void OutputChannel::deliver(const char* data, size_t sizeBytes) {
  if (sizeBytes == 0) return;
  if (isMemoryOutput()) {
    // The text so far, the new bytes and the NUL that follows them.
    if (sizeBytes >= kMaxBlockSize - writtenBytes) raiseResult(ResultNoMemory);
    const uint64_t neededSize = writtenBytes + sizeBytes + 1;
    if (neededSize > blockCapacity) {
      // The first growth takes the whole guess; after that, growing by half
      // again keeps a large text from being copied once per delivery.
      // finishOutput cuts the block to its exact size.
      const uint64_t grownCapacity = std::min(
          kMaxBlockSize,
          std::max({neededSize, blockCapacity * 3 / 2, expectedTextBytes + 1}));
      resizeOutputBlock(grownCapacity);
    }
    LockedBlock locked(outputBlock.get());
    if (!locked.isLocked()) raiseResult(ResultNoMemory);
    char* text = static_cast<char*>(locked.data());
    std::memcpy(text + writtenBytes, data, sizeBytes);
    text[writtenBytes + sizeBytes] = '\0';
  } else {
    // One write per delivery; only a piece beyond 32 bits is split.
    size_t offset = 0;
    while (offset < sizeBytes) {
      const uint32_t chunk = static_cast<uint32_t>(
          std::min<size_t>(sizeBytes - offset, kMaxWriteBytes));
      uint32_t written = 0;
      if (!platform::writeFile(outputFile, data + offset, chunk, &written) ||
          written != chunk) {
        raiseResult(ResultWriteFailed);
      }
      offset += chunk;
    }
  }
  writtenBytes += sizeBytes;
}

void OutputChannel::finishOutput() {
  if (isMemoryOutput()) {
    // The host receives exactly the text and its NUL.
    if (blockCapacity != writtenBytes + 1) resizeOutputBlock(writtenBytes + 1);
    const platform::GlobalHandle handle = outputBlock.release();
    std::memcpy(outputBlockPtr, &handle, sizeof handle);
  }
  if (bytesWrittenPtr != nullptr &&
      platform::isWritable(bytesWrittenPtr, kByteCountSize)) {
    // File output may pass 32 bits; the count then saturates.
    const uint32_t count =
        static_cast<uint32_t>(std::min<uint64_t>(writtenBytes, 0xFFFFFFFF));
    std::memcpy(bytesWrittenPtr, &count, sizeof count);
  }
}
