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
      : block_(block), data_(block ? platform::globalLock(block) : nullptr) {}
  ~LockedBlock() { unlock(); }
  LockedBlock(LockedBlock&& other) noexcept
      : block_(std::exchange(other.block_, nullptr)),
        data_(std::exchange(other.data_, nullptr)) {}
  LockedBlock& operator=(LockedBlock&& other) noexcept {
    if (this != &other) {
      unlock();
      block_ = std::exchange(other.block_, nullptr);
      data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
  }
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;

  void* data() const { return data_; }
  bool isLocked() const { return data_ != nullptr; }
  void unlock() {
    if (data_ != nullptr) platform::globalUnlock(block_);
    data_ = nullptr;
  }

 private:
  platform::GlobalHandle block_ = nullptr;
  void* data_ = nullptr;
};

// Owns a block and frees it in its destructor unless release() handed it on.
class OwnedGlobalBlock {
 public:
  OwnedGlobalBlock() = default;
  explicit OwnedGlobalBlock(platform::GlobalHandle block) : block_(block) {}
  ~OwnedGlobalBlock() { platform::globalFree(block_); }
  OwnedGlobalBlock(OwnedGlobalBlock&& other) noexcept
      : block_(std::exchange(other.block_, nullptr)) {}
  OwnedGlobalBlock& operator=(OwnedGlobalBlock&& other) noexcept {
    if (this != &other) {
      platform::globalFree(block_);
      block_ = std::exchange(other.block_, nullptr);
    }
    return *this;
  }
  OwnedGlobalBlock(const OwnedGlobalBlock&) = delete;
  OwnedGlobalBlock& operator=(const OwnedGlobalBlock&) = delete;

  platform::GlobalHandle get() const { return block_; }
  explicit operator bool() const { return block_ != nullptr; }
  // Replaces the handle after a successful resize that moved the block.
  void reset(platform::GlobalHandle block) { block_ = block; }
  platform::GlobalHandle release() { return std::exchange(block_, nullptr); }

 private:
  platform::GlobalHandle block_ = nullptr;
};
