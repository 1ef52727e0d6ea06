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
