// The three exports as the entry-point tests call them, either built into
// the test program or loaded from the library, and host-side helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result_code.h"
#include "css_filter.h"
#include "host/filter_exports.h"
#include "host/host_blocks.h"
#include "host/host_text.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

// The exports the tests call, with the block calls they exchange blocks
// through.
using FilterFunctions = FilterExports;

// Defined once per test program.
const FilterFunctions& filterUnderTest();
// Names the program's kind of exports, so that programs running side by side
// keep their scratch files apart.
const char* filterUnderTestLabel();

// Stands in an out-parameter so that a test sees whether it was written.
inline void* const kUntouchedHandle = reinterpret_cast<void*>(0x5A5A5A50);
constexpr uint32_t kUntouchedCount = 0xA5A5A5A5;

using Bytes = std::vector<uint8_t>;

// A global block with a copy of bytes, as the host passes its style block,
// and the bytes of a block; both through filterUnderTest().blocks.
OwnedHostBlock makeGlobalBlock(const Bytes& bytes);
Bytes globalBlockBytes(void* block);

void putU16(Bytes& bytes, size_t offset, uint16_t value);
void putU32(Bytes& bytes, size_t offset, uint32_t value);

// Offsets in HostBlockBuilder's blocks: the header, one section at 14, the
// style table at 36 and the first record at 78.
constexpr size_t kVersionAt = 0;
constexpr size_t kSectionCountAt = 2;
constexpr size_t kFirstSectionAt = 4;
constexpr size_t kItemCountAt = 8;
constexpr size_t kFirstItemAt = 10;
constexpr size_t kSectionNameLengthAt = 14;
constexpr size_t kSectionTagAt = 16;
constexpr size_t kSectionDataSizeAt = 32;
constexpr size_t kTableAt = 36;
constexpr size_t kTableSizeAt = kTableAt + 4;
constexpr size_t kTableHeadSizeAt = kTableAt + 8;
constexpr size_t kStyleCountAt = kTableAt + 40;
constexpr size_t kFirstRecordAt = kTableAt + 42;
// Within a record.
constexpr size_t kEntrySizeAt = 0;
constexpr size_t kStyleKindAt = 4;
constexpr size_t kParentIndexAt = 8;
constexpr size_t kNameSizeAt = 246;
constexpr size_t kNameAt = 274;

// A paragraph style with a text colour, so that it always makes a rule.
StyleRecord coloredParagraph();
// A block with the named paragraph styles.
Bytes blockWithStyles(const std::vector<std::u16string>& names);

struct MemoryExport {
  uint16_t code = 0;
  // The returned block's bytes, text and NUL, when one was handed over.
  bool handedOver = false;
  Bytes block;
  uint32_t bytesWritten = kUntouchedCount;
};
// Exports a copy of hostBlock through memory output and frees the result.
MemoryExport exportToMemory(const Bytes& hostBlock);
MemoryExport exportToMemory(void* hostBlock);

struct ImportResult {
  uint16_t code = 0;
  bool handedOver = false;
  Bytes block;
};
// Imports text and frees the result block.
ImportResult importText(const void* cssText);

// Pages with chosen protections, freed with the object.
class TestPages {
 public:
  explicit TestPages(size_t pageCount);
  ~TestPages();
  TestPages(const TestPages&) = delete;
  TestPages& operator=(const TestPages&) = delete;

  uint8_t* page(size_t index) const;
  // The last sizeBytes bytes of a page, so that what follows is the next one.
  uint8_t* endOfPage(size_t index, size_t sizeBytes) const;
  bool protect(size_t index, platform::hooks::PageAccess access);

 private:
  uint8_t* first;
  size_t count;
};

// The code a job raised, or ResultOk when it ran to its end.
ResultCode resultOf(const std::function<void()>& job);
