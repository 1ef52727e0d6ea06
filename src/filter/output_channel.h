// Where the export's CSS text goes: the host's open file or a growing
// movable global block that is handed to the host at the end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "export/text_sink.h"
#include "platform/global_block.h"
#include "platform/platform.h"

class OutputChannel final : public TextSink {
 public:
  // outputFile kInvalidFileHandle selects memory output into a block stored
  // through outputBlockPtr. bytesWrittenPtr may be null or unwritable. The
  // host keeps its file handle; nothing is written through the pointers
  // before finishOutput.
  OutputChannel(platform::FileHandle outputFile, void** outputBlockPtr,
                uint32_t* bytesWrittenPtr);

  // Prepares the target: cuts the file at its current position (failure:
  // ResultWriteFailed), or checks outputBlockPtr (null or not writable for 8
  // bytes: ResultWriteFailed) and creates the 1-byte block holding a NUL
  // (failure: ResultNoMemory). An unreadable options block is ignored.
  // expectedBytes guesses the length of the text, so that a memory block
  // can grow to it at once instead of in many steps; a wrong guess costs
  // only room or steps.
  void openOutput(const void* options, uint64_t expectedBytes = 0);

  // Delivers the bytes: one write at the file's position (a failed or short
  // write raises ResultWriteFailed), or a copy into the block, grown when the
  // text so far and its NUL do not fit (ResultNoMemory when it cannot be
  // resized or locked, or would pass 0xFFFFFFFF bytes; the old block stays
  // owned).
  void deliver(const char* data, size_t sizeBytes) override;

  // The last step of a good run: cuts the memory block to the text and its
  // NUL (ResultNoMemory when that fails), hands it to the host and reports the
  // byte count through bytesWrittenPtr when it is writable.
  void finishOutput();

  bool isMemoryOutput() const {
    return outputFile == platform::kInvalidFileHandle;
  }
  uint64_t totalWritten() const { return writtenBytes; }

 private:
  platform::FileHandle outputFile;
  void** outputBlockPtr;
  uint32_t* bytesWrittenPtr;
  // Probed for the host and not read further.
  const void* options = nullptr;
  // Owned until finishOutput hands it over; freed with the channel otherwise.
  void resizeOutputBlock(uint64_t sizeBytes);

  OwnedGlobalBlock outputBlock;
  // Bytes allocated for outputBlock; at least the text so far and its NUL.
  uint64_t blockCapacity = 0;
  uint64_t expectedTextBytes = 0;
  uint64_t writtenBytes = 0;
};
