// The state record of the Linux emulation, shared by every copy of the layer
// in a process, and the hooks that reset it.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "platform/emulated/emulation.h"
#include "platform/platform_test_hooks.h"

namespace platform {
namespace {

// An executable exports its record under this name; a copy that finds no
// exported record uses its own.
constexpr const char* kSharedStateSymbol = "filterEmulatedPlatformState";
// "FILTST" and the layout version of SharedState.
constexpr uint64_t kStateMagic = 0x46494C5453540004;

}  // namespace
}  // namespace platform

// Constant-initialised, so it is usable before any constructor runs.
extern "C" {
__attribute__((
    visibility("default"))) constinit platform::emulation::SharedState
    filterEmulatedPlatformState{.magic = platform::kStateMagic};
}

namespace platform {
namespace emulation {

void failCheck(const char* operation, const char* message) {
  std::fprintf(stderr, "platform emulation: %s: %s\n", operation, message);
  std::fflush(stderr);
  std::abort();
}

SharedState& state() {
  static SharedState* const shared = [] {
    auto* found =
        static_cast<SharedState*>(dlsym(RTLD_DEFAULT, kSharedStateSymbol));
    if (found != nullptr && found->magic == kStateMagic) return found;
    return &filterEmulatedPlatformState;
  }();
  return *shared;
}

bool injectConversionFailure(unsigned call) {
  SharedState& shared = state();
  if (shared.conversionFailCountdown == 0 ||
      (shared.conversionFailCalls & call) == 0)
    return false;
  return --shared.conversionFailCountdown == 0;
}

}  // namespace emulation

namespace hooks {

void failConversion(unsigned callNumber, unsigned countedCalls) {
  emulation::SharedState& shared = emulation::state();
  shared.conversionFailCountdown = callNumber;
  shared.conversionFailCalls = countedCalls;
}

void resetHooks() {
  emulation::SharedState& shared = emulation::state();
  shared.globalFailCountdown = 0;
  shared.globalFailCalls = kAnyGlobalCall;
  shared.writeFailCountdown = 0;
  shared.writeFault = WriteFault::Fail;
  shared.conversionFailCountdown = 0;
  shared.conversionFailCalls = kAnyConversion;
  shared.codePage = emulation::kDefaultCodePage;
  shared.blocksMove = true;
  emulation::resetProbeHooks();
}

}  // namespace hooks
}  // namespace platform
