// Texts beside pages that cannot be read, on the platform's test pages.
#include "support/closed_page_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/platform_test_hooks.h"

TextBesideClosedPage::TextBesideClosedPage(std::string_view text, Side side)
    : pageBytes(platform::hooks::testPageSize()),
      pages(static_cast<char*>(platform::hooks::allocateTestPages(2))) {
  EXPECT_NE(pages, nullptr);
  EXPECT_LE(text.size(), pageBytes);
  // The expectations above do not stop the constructor; returning here leaves start null and size
  // 0, so view() is empty.
  if (pages == nullptr || text.size() > pageBytes) return;
  char* const closed = side == After ? pages : pages + pageBytes;
  EXPECT_TRUE(platform::hooks::protectTestPages(
      closed, 1, platform::hooks::PageAccess::NoAccess));
  // With 4096-byte pages, a 10-byte text before the closed page starts at offset 4086 and ends at
  // 4095.
  start = side == After ? pages + pageBytes : pages + pageBytes - text.size();
  if (!text.empty()) std::memcpy(start, text.data(), text.size());
  size = text.size();
}

TextBesideClosedPage::~TextBesideClosedPage() {
  platform::hooks::freeTestPages(pages, 2);
}
