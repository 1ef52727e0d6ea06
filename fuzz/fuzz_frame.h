// What every fuzz target checks around a call of an entry point: nothing of
// the platform's is left behind, and a broken invariant stops the run.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

// Prints what is wrong and aborts, so that libFuzzer keeps the input.
[[noreturn]] void reportFault(const std::string& what);

// The code page of the inputs that ask for one other than 1252, and of the
// whole run where the input cannot ask: FILTER_FUZZ_CODE_PAGE (such as 932
// for a double-byte code page), or 65001 (UTF-8) when it is not set.
unsigned fuzzCodePage();
// Makes codePage active, with the readers' tables of its lead bytes;
// reports a fault when the platform refuses it.
void selectCodePage(unsigned codePage);

// Takes the platform's counts before a call; check() compares them after.
class FrameSnapshot {
 public:
  FrameSnapshot();
  // The cursor is back, no lock is held, and live global blocks are as
  // before plus handedOver.
  void check(const char* call, size_t handedOver) const;

 private:
  size_t liveBlocks;
  size_t locks;
  platform::CursorHandle cursor;
};
