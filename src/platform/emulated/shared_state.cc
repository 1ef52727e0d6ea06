// The state record of the Linux emulation, shared by the files of the layer,
// and the hooks that reset it.
#include <cstdio>
#include <cstdlib>

#include "platform/emulated/emulation.h"
#include "platform/platform_test_hooks.h"

namespace platform {
namespace emulation {
namespace {

// Constant-initialised, so it is usable before any constructor runs.
constinit SharedState record{};

}  // namespace

void failCheck(const char* operation, const char* message) {
  std::fprintf(stderr, "platform emulation: %s: %s\n", operation, message);
  std::fflush(stderr);
  std::abort();
}

SharedState& state() { return record; }

}  // namespace emulation

detail::FaultHooks& detail::faultHooks() { return emulation::state().faults; }

namespace hooks {

void resetHooks() {
  emulation::SharedState& shared = emulation::state();
  shared.faults = detail::FaultHooks{};
  selectAnsiCodePage(emulation::kDefaultCodePage);
  shared.blocksMove = true;
  emulation::resetProbeHooks();
}

}  // namespace hooks
}  // namespace platform
