// Builds the read-only tables once, when the library is loaded, and the
// code page's tables whenever the code page changes.
#include "base/text_characters.h"
#include "filter/code_page_tables.h"
#include "platform/platform.h"
#include "values/color.h"

namespace {

constexpr uint32_t kUtf8CodePage = 65001;

}  // namespace

void refreshCodePageTables() {
  bool leadBytes[256];
  platform::activeLeadBytes(leadBytes);
  setCodePageCharacters(leadBytes,
                        platform::activeAnsiCodePage() == kUtf8CodePage);
}

void platform::onLibraryLoad() {
  buildColorTable();
  refreshCodePageTables();
}
