// The parts of the host's block handling that both backends share.
#include "host/host_blocks.h"

#include <cstring>

OwnedHostBlock makeHostBlock(const HostBlockCalls& calls, const void* bytes,
                             size_t sizeBytes) {
  OwnedHostBlock block(calls, calls.alloc(sizeBytes));
  // Returns before the copy when there is nothing to copy, so bytes is not read then.
  if (!block || sizeBytes == 0) return block;
  void* data = calls.lock(block.get());
  // Leaving here destroys block, which frees the allocation.
  if (data == nullptr) return OwnedHostBlock();
  std::memcpy(data, bytes, sizeBytes);
  calls.unlock(block.get());
  return block;
}

bool copyHostBlock(const HostBlockCalls& calls, void* block,
                   std::string& bytes) {
  // This is the allocator's size, which on Windows can exceed the size asked for.
  const size_t size = calls.size(block);
  const void* data = calls.lock(block);
  if (data == nullptr) return false;
  bytes.assign(static_cast<const char*>(data), size);
  calls.unlock(block);
  return true;
}
