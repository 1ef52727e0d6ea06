// Frame checks shared by the fuzz targets.
#include "fuzz_frame.h"

#include <cstdio>
#include <cstdlib>

#include "filter/code_page_tables.h"
#include "platform/platform_test_hooks.h"

void reportFault(const std::string& what) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
  // abort() need not flush open streams, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}

FrameSnapshot::FrameSnapshot()
    : liveBlocks(platform::hooks::liveGlobalBlocks()),
      locks(platform::hooks::outstandingLocks()),
      cursor(platform::hooks::currentCursor()) {}

// Stops at the first mismatch, so a wrong cursor hides a lock or block fault. With one block live
// at the snapshot and one handed over, exactly 2 must be live now; a missing block is a fault just
// as a leaked one is.
void FrameSnapshot::check(const char* call, size_t handedOver) const {
  const std::string prefix = std::string(call) + ": ";
  if (platform::hooks::currentCursor() != cursor) {
    reportFault(prefix + "the previous cursor is not back");
  }
  if (platform::hooks::outstandingLocks() != locks) {
    reportFault(prefix + "a global block is still locked");
  }
  if (platform::hooks::liveGlobalBlocks() != liveBlocks + handedOver) {
    reportFault(prefix + std::to_string(platform::hooks::liveGlobalBlocks()) +
                " live global blocks, expected " +
                std::to_string(liveBlocks + handedOver));
  }
}

unsigned fuzzCodePage() {
  // The variable is read once, on the first call, so the code page stays the same for the whole
  // run.
  static const unsigned codePage = [] {
    const char* chosen = std::getenv("FILTER_FUZZ_CODE_PAGE");
    if (chosen == nullptr || *chosen == '\0') return 65001u;
    return static_cast<unsigned>(std::strtoul(chosen, nullptr, 10));
  }();
  return codePage;
}

void selectCodePage(unsigned codePage) {
  if (platform::hooks::activeCodePage() == codePage) return;
  if (!platform::hooks::setActiveCodePage(codePage))
    reportFault("code page " + std::to_string(codePage) + " is refused");
  // Must follow the switch, and is skipped by the early return above when the code page does not
  // change.
  refreshCodePageTables();
}
