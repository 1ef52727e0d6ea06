// The code page switches of the tests.
#include "support/code_page_scope.h"

#include "base/text_characters.h"
#include "filter/code_page_tables.h"
#include "platform/platform_test_hooks.h"

std::vector<std::pair<unsigned, unsigned>> knownLeadByteRanges(
    unsigned codePage) {
  switch (codePage) {
    case 932:
      return {{0x81, 0x9F}, {0xE0, 0xFC}};
    case 936:
    case 949:
    case 950:
      return {{0x81, 0xFE}};
    default:
      return {};
  }
}

ScopedCodePage::ScopedCodePage(unsigned codePage)
    : previous(platform::hooks::activeCodePage()),
      active(platform::hooks::setActiveCodePage(codePage)) {
  refreshCodePageTables();
}

ScopedCodePage::~ScopedCodePage() {
  platform::hooks::setActiveCodePage(previous);
  refreshCodePageTables();
}

ScopedLeadBytes::ScopedLeadBytes(unsigned codePage) {
  bool leadBytes[256] = {};
  for (const auto& [first, last] : knownLeadByteRanges(codePage)) {
    // Both bounds are included: 932 marks 31 + 29 = 60 bytes.
    for (unsigned byte = first; byte <= last; ++byte) leadBytes[byte] = true;
  }
  // 65001 is UTF-8; it has no ranges, so its table stays all false and the flag alone selects its
  // rules.
  setCodePageCharacters(leadBytes, codePage == 65001);
}

// Nothing was saved, so an enclosing ScopedLeadBytes does not get its table back.
ScopedLeadBytes::~ScopedLeadBytes() { refreshCodePageTables(); }
