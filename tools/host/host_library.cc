// The parts of HostLibrary that both backends share.
#include "host/host_library.h"

#include <utility>

HostLibrary::~HostLibrary() { unload(); }

HostLibrary::HostLibrary(HostLibrary&& other) noexcept
    : handle(std::exchange(other.handle, nullptr)) {}

HostLibrary& HostLibrary::operator=(HostLibrary&& other) noexcept {
  if (this != &other) {
    unload();
    handle = std::exchange(other.handle, nullptr);
  }
  return *this;
}
