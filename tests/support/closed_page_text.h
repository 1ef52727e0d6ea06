// A copy of a text right beside a page that cannot be read, so that a read
// before its first byte or past its last faults in every build, not only
// under AddressSanitizer.
#pragma once

#include <cstddef>
#include <string_view>

class TextBesideClosedPage {
 public:
  enum Side {
    After,   // the text starts right after the closed page
    Before,  // the text ends right before the closed page
  };
  TextBesideClosedPage(std::string_view text, Side side);
  TextBesideClosedPage(const TextBesideClosedPage&) = delete;
  TextBesideClosedPage& operator=(const TextBesideClosedPage&) = delete;
  ~TextBesideClosedPage();

  // The copy; empty when the pages could not be had (the test has failed
  // then).
  std::string_view view() const { return {start, size}; }

 private:
  size_t pageBytes;
  char* pages;
  char* start = nullptr;
  size_t size = 0;
};
