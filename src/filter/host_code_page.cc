// The code page choice that the Linux library exports for its hosts, where
// no system code page exists: the emulation's, and the tables built on it.
#include <cstdint>

#include "css_filter.h"
#include "filter/code_page_tables.h"
#include "filter/job_gate.h"
#include "platform/platform.h"

extern "C" {

CSS_FILTER_EXPORT int FilterSetCodePage(uint32_t codePage) {
  const CodePageChange change;
  if (!change.isHeld()) return 0;
  if (!platform::selectAnsiCodePage(codePage)) return 0;
  refreshCodePageTables();
  return 1;
}

}  // extern "C"
