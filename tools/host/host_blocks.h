// Global memory blocks as a host takes them: the system's calls on Windows,
// the ones the filter library exports on Linux, where the system has none.
// One backend per OS, picked by the build.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

class HostLibrary;

// The five block calls, with the semantics of the Win32 ones.
struct HostBlockCalls {
  void* (*alloc)(size_t sizeBytes);  // movable, zero-filled; null on failure
  void* (*lock)(void* block);        // the first byte, or null
  int (*unlock)(void* block);        // nonzero while still locked
  size_t (*size)(void* block);       // 0 for no block
  void (*free)(void* block);         // null is ignored
};

// The calls for blocks exchanged with the loaded library. False when the
// library does not provide them (on Linux: it lacks the exports).
bool findHostBlockCalls(const HostLibrary& library, HostBlockCalls* calls);

// Owns a block and frees it through its calls; release() hands it on.
class OwnedHostBlock {
 public:
  OwnedHostBlock() = default;
  OwnedHostBlock(const HostBlockCalls& calls, void* block)
      : calls(&calls), handle(block) {}
  ~OwnedHostBlock() { reset(); }
  OwnedHostBlock(OwnedHostBlock&& other) noexcept
      : calls(other.calls), handle(std::exchange(other.handle, nullptr)) {}
  OwnedHostBlock& operator=(OwnedHostBlock&& other) noexcept {
    if (this != &other) {
      reset();
      calls = other.calls;
      handle = std::exchange(other.handle, nullptr);
    }
    return *this;
  }
  OwnedHostBlock(const OwnedHostBlock&) = delete;
  OwnedHostBlock& operator=(const OwnedHostBlock&) = delete;

  void* get() const { return handle; }
  explicit operator bool() const { return handle != nullptr; }
  void* release() { return std::exchange(handle, nullptr); }

 private:
  void reset() {
    if (handle != nullptr) calls->free(handle);
    handle = nullptr;
  }

  const HostBlockCalls* calls = nullptr;
  void* handle = nullptr;
};

// A new block holding a copy of sizeBytes at bytes; empty when it cannot be
// allocated or locked.
OwnedHostBlock makeHostBlock(const HostBlockCalls& calls, const void* bytes,
                             size_t sizeBytes);
// Copies the whole block into bytes; false when it cannot be locked.
bool copyHostBlock(const HostBlockCalls& calls, void* block,
                   std::string& bytes);
