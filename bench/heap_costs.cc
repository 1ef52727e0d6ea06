// heap_costs: what a block of the heap costs the import, on the C runtime's
// heap, on the library heap (library_heap.h) and as a global block of the
// platform layer, natively and, built for Windows, under Wine: a large block
// allocated, written a byte a page and freed, beside the same writes to a
// block that stays (the difference is what its fresh pages cost), and many
// small blocks made and freed together, as a job's short texts are. The
// global block is the one the import hands to the host, which the host
// frees, so its pages are fresh in every import.
//
// Usage: heap_costs [--runs N]
// Each figure is one line of tab-separated fields: the heap and what was
// timed, the block's bytes, the nanoseconds per block and per 4 KiB page.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/global_block.h"
#include "platform/library_heap.h"
#include "platform/platform.h"
#include "run_timer.h"

namespace {

constexpr size_t kPageBytes = 4096;
// As many small blocks as an import of a large framework sheet makes.
constexpr size_t kSmallBlocks = 1100;

struct Heap {
  const char* name;
  void* (*allocate)(size_t sizeBytes);
  void (*release)(void* memory);
};

void* cHeapAllocate(size_t sizeBytes) { return std::malloc(sizeBytes); }
void cHeapRelease(void* memory) { std::free(memory); }
void* libraryHeapAllocate(size_t sizeBytes) {
  return platform::allocateLibraryMemory(sizeBytes,
                                         __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}
void libraryHeapRelease(void* memory) {
  platform::releaseLibraryMemory(memory);
}

constexpr Heap kHeaps[] = {
    {"c-heap", cHeapAllocate, cHeapRelease},
    {"library-heap", libraryHeapAllocate, libraryHeapRelease}};

// One byte a page and the last, through a volatile pointer so that the
// writes stay.
void touchPages(void* memory, size_t sizeBytes) {
  volatile char* bytes = static_cast<char*>(memory);
  for (size_t at = 0; at < sizeBytes; at += kPageBytes) bytes[at] = 1;
  bytes[sizeBytes - 1] = 1;
}

void printLine(const std::string& measure, size_t sizeBytes, double seconds,
               size_t pages) {
  std::printf("%s\t%zu\t%.1f\t%.1f\n", measure.c_str(), sizeBytes,
              seconds * 1e9, pages == 0 ? 0.0 : seconds * 1e9 / pages);
}

}  // namespace

int main(int argc, char** argv) {
  size_t runs = 20;
  if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) {
    runs = std::strtoul(argv[2], nullptr, 10);
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: heap_costs [--runs N]\n");
    return 2;
  }
  constexpr double kMinSeconds = 0.05;
  for (const size_t sizeBytes :
       {size_t{64} << 10, size_t{256} << 10, size_t{1} << 20, size_t{4} << 20,
        size_t{16} << 20}) {
    const size_t pages = (sizeBytes + kPageBytes - 1) / kPageBytes;
    const auto warm = std::make_unique<char[]>(sizeBytes);
    const RunTimes warmTimes =
        timeRuns([&] { touchPages(warm.get(), sizeBytes); }, runs, kMinSeconds);
    printLine("warm-pages", sizeBytes, warmTimes.medianSeconds, pages);
    for (const Heap& heap : kHeaps) {
      const RunTimes times = timeRuns(
          [&] {
            void* block = heap.allocate(sizeBytes);
            if (block == nullptr) std::abort();
            touchPages(block, sizeBytes);
            heap.release(block);
          },
          runs, kMinSeconds);
      printLine(std::string(heap.name) + "-block", sizeBytes,
                times.medianSeconds, pages);
    }
    // Allocated, locked and written as the import's result block is.
    const RunTimes globalTimes = timeRuns(
        [&] {
          OwnedGlobalBlock block(platform::globalAllocUnfilled(sizeBytes));
          LockedBlock locked(block.get());
          if (!locked.isLocked()) std::abort();
          touchPages(locked.data(), sizeBytes);
        },
        runs, kMinSeconds);
    printLine("global-block", sizeBytes, globalTimes.medianSeconds, pages);
  }
  std::vector<void*> blocks(kSmallBlocks);
  for (const size_t sizeBytes : {size_t{24}, size_t{256}, size_t{4096}}) {
    for (const Heap& heap : kHeaps) {
      const RunTimes times = timeRuns(
          [&] {
            for (void*& block : blocks) {
              block = heap.allocate(sizeBytes);
              if (block == nullptr) std::abort();
            }
            for (void* block : blocks) heap.release(block);
          },
          runs, kMinSeconds);
      printLine(std::string(heap.name) + "-small", sizeBytes,
                times.medianSeconds / kSmallBlocks, 0);
    }
  }
  platform::releaseKeptRegions();
  return 0;
}
