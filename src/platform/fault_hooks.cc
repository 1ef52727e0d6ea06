// The fault hooks of both backends, on the record each backend owns.
#include "platform/fault_hooks.h"

namespace platform::hooks {

void failGlobalCall(unsigned callNumber, unsigned countedCalls) {
  detail::FaultHooks& faults = detail::faultHooks();
  faults.globalFailCountdown = callNumber;
  faults.globalFailCalls = countedCalls;
}

void failWriteFile(unsigned callNumber, WriteFault fault) {
  detail::FaultHooks& faults = detail::faultHooks();
  faults.writeFailCountdown = callNumber;
  faults.writeFault = fault;
}

void failConversion(unsigned callNumber, unsigned countedCalls) {
  detail::FaultHooks& faults = detail::faultHooks();
  faults.conversionFailCountdown = callNumber;
  faults.conversionFailCalls = countedCalls;
}

}  // namespace platform::hooks
