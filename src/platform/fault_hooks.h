// The faults a test arms in either backend: the N-th global block call,
// file write or code-page conversion fails. Each backend owns one record;
// tests arm it while no job runs, and a disarmed record costs one compare.
#pragma once

#include "platform/platform_test_hooks.h"

namespace platform::detail {

struct FaultHooks {
  unsigned globalFailCountdown = 0;
  unsigned globalFailCalls = hooks::kAnyGlobalCall;
  unsigned writeFailCountdown = 0;
  hooks::WriteFault writeFault = hooks::WriteFault::Fail;
  unsigned conversionFailCountdown = 0;
  unsigned conversionFailCalls = hooks::kAnyConversion;

  // Count one call of the given kind against the armed fault; true means
  // this call fails.
  bool globalCallFails(unsigned call) {
    return countDown(globalFailCountdown, globalFailCalls, call);
  }
  bool conversionFails(unsigned call) {
    return countDown(conversionFailCountdown, conversionFailCalls, call);
  }
  // True when this write takes the armed writeFault.
  bool writeFails() {
    return writeFailCountdown != 0 && --writeFailCountdown == 0;
  }

 private:
  static bool countDown(unsigned& countdown, unsigned countedCalls,
                        unsigned call) {
    if (countdown == 0 || (countedCalls & call) == 0) return false;
    return --countdown == 0;
  }
};

// The backend's record.
FaultHooks& faultHooks();

}  // namespace platform::detail
