// Switches the active code page, or only the readers' view of its lead
// bytes, for the length of one test.
#pragma once

#include <utility>
#include <vector>

// The lead bytes of the double-byte code pages as their encodings define
// them (inclusive ranges); none for any other code page.
std::vector<std::pair<unsigned, unsigned>> knownLeadByteRanges(
    unsigned codePage);

// Selects codePage in the platform layer and refreshes the code page's
// tables; on leaving, the code page that was active before (on Windows the
// system's again). isActive() is false where the platform lacks the code
// page.
class ScopedCodePage {
 public:
  explicit ScopedCodePage(unsigned codePage);
  ~ScopedCodePage();
  ScopedCodePage(const ScopedCodePage&) = delete;
  ScopedCodePage& operator=(const ScopedCodePage&) = delete;

  bool isActive() const { return active; }

 private:
  unsigned previous;
  bool active;
};

// Gives the readers the lead bytes of a double-byte code page, or UTF-8's
// rules, while the conversions stay as they are: for tests of the reading
// alone where the platform lacks the code page. Leaving refreshes the tables
// from the platform.
class ScopedLeadBytes {
 public:
  explicit ScopedLeadBytes(unsigned codePage);
  ~ScopedLeadBytes();
  ScopedLeadBytes(const ScopedLeadBytes&) = delete;
  ScopedLeadBytes& operator=(const ScopedLeadBytes&) = delete;
};
