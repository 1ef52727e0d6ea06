// Move-only guards for global memory blocks: one locks, one owns.
#pragma once

#include <cstddef>
#include <utility>

#include "platform/platform.h"

// Locks a block in its constructor and unlocks it in its destructor. data()
// is null when the lock failed; callers check it before use.
class LockedBlock {
 public:
  LockedBlock() = default;
  explicit LockedBlock(platform::GlobalHandle block)
      : handle(block), address(block ? platform::globalLock(block) : nullptr) {}
  ~LockedBlock() { unlock(); }
  LockedBlock(LockedBlock&& other) noexcept
      : handle(std::exchange(other.handle, nullptr)),
        address(std::exchange(other.address, nullptr)) {}
  LockedBlock& operator=(LockedBlock&& other) noexcept {
    if (this != &other) {
      unlock();
      handle = std::exchange(other.handle, nullptr);
      address = std::exchange(other.address, nullptr);
    }
    return *this;
  }
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;

  void* data() const { return address; }
  bool isLocked() const { return address != nullptr; }
  void unlock() {
    if (address != nullptr) platform::globalUnlock(handle);
    address = nullptr;
  }

 private:
  platform::GlobalHandle handle = nullptr;
  void* address = nullptr;
};

// Owns a block and frees it in its destructor unless release() handed it on.
class OwnedGlobalBlock {
 public:
  OwnedGlobalBlock() = default;
  explicit OwnedGlobalBlock(platform::GlobalHandle block) : handle(block) {}
  ~OwnedGlobalBlock() { platform::globalFree(handle); }
  OwnedGlobalBlock(OwnedGlobalBlock&& other) noexcept
      : handle(std::exchange(other.handle, nullptr)) {}
  OwnedGlobalBlock& operator=(OwnedGlobalBlock&& other) noexcept {
    if (this != &other) {
      platform::globalFree(handle);
      handle = std::exchange(other.handle, nullptr);
    }
    return *this;
  }
  OwnedGlobalBlock(const OwnedGlobalBlock&) = delete;
  OwnedGlobalBlock& operator=(const OwnedGlobalBlock&) = delete;

  platform::GlobalHandle get() const { return handle; }
  explicit operator bool() const { return handle != nullptr; }
  // Replaces the handle after a successful resize that moved the block.
  void reset(platform::GlobalHandle block) { handle = block; }
  platform::GlobalHandle release() { return std::exchange(handle, nullptr); }

 private:
  platform::GlobalHandle handle = nullptr;
};
