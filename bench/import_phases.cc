// import_phases: the import taken apart, each phase timed on its own, so that
// the native build and the Windows build under Wine, run side by side by
// bench/windows_beside_native.sh, name the phase that costs more on one of
// them. The phases are the input decoding (8-bit, UTF-8 and UTF-16 text),
// the reading, the mapping with its record writing, the teardown of the
// sheet, the per-name code page conversions, the record writing and the
// global block calls alone, and the heap: the allocations the reading and
// mapping make, counted, then the same number made and freed alone. Every
// allocation comes from the library heap of the build (library_heap.h), so
// the Windows figures show the heap the DLL's operator new uses.
//
// Usage: import_phases [--runs N] [--seconds S] [--all | INPUT...]
// Each figure is one line of tab-separated fields: the phase, the input,
// the median seconds of one run, the bytes and the count (records, names,
// or allocations) it handled.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "css/reader.h"
#include "filter/input_text.h"
#include "import/css_importer.h"
#include "import/name_set.h"
#include "model/stylesheet.h"
#include "platform/global_block.h"
#include "platform/library_heap.h"
#include "platform/platform.h"
#include "record/record_writer.h"
#include "timing_program.h"

namespace {

// The allocations of operator new while counting is on.
struct AllocationCount {
  bool counting = false;
  size_t calls = 0;
  size_t bytes = 0;
};
constinit AllocationCount allocationCount{};

void* allocate(size_t sizeBytes) {
  if (allocationCount.counting) {
    ++allocationCount.calls;
    allocationCount.bytes += sizeBytes;
  }
  void* memory = platform::allocateLibraryMemory(
      sizeBytes, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void release(void* memory) { platform::releaseLibraryMemory(memory); }

}  // namespace

void* operator new(size_t sizeBytes) { return allocate(sizeBytes); }
void* operator new[](size_t sizeBytes) { return allocate(sizeBytes); }
void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, size_t) noexcept { release(memory); }
void operator delete[](void* memory, size_t) noexcept { release(memory); }

namespace {

// text with each byte widened to a UTF-16LE unit, after the byte-order mark.
std::string utf16Text(const std::string& text) {
  std::string wide = "\xFF\xFE";
  wide.reserve(2 * text.size() + 4);
  for (const char c : text) {
    wide += c;
    wide += '\0';
  }
  wide.append(2, '\0');
  return wide;
}

void timeDecoding(const Input& input, const TimingOptions& options) {
  const std::string utf8 = "\xEF\xBB\xBF" + input.text;
  const std::string utf16 = utf16Text(input.text);
  const struct {
    const char* phase;
    const std::string& text;
  } kinds[] = {{"decode-8bit", input.text},
               {"decode-utf8", utf8},
               {"decode-utf16", utf16}};
  for (const auto& kind : kinds) {
    void* slot = nullptr;
    const RunTimes times = timeRuns(
        [&] {
          const InputText prepared = prepareInput(kind.text.c_str(), &slot);
          if (prepared.text().empty()) std::abort();
        },
        options);
    printFigure(kind.phase, input, times.medianSeconds, kind.text.size(), 0);
  }
}

// Reading, then mapping and record writing on the sheet just read, then the
// teardown of the importer and its sheet, each timed in every round.
void timeReadAndMap(const Input& input, const TimingOptions& options) {
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
  };
  std::vector<double> reads, maps, teardowns;
  double total = 0;
  size_t records = 0;
  size_t rules = 0;
  for (size_t round = 0; round <= options.minRuns || total < options.minSeconds;
       ++round) {
    const auto start = Clock::now();
    auto sheet = std::make_unique<Stylesheet>();
    if (readStyleSheet(input.text, *sheet) != 0) std::abort();
    rules = sheet->rules().size();
    const auto read = Clock::now();
    auto importer = std::make_unique<CssImporter>(std::move(sheet));
    OwnedGlobalBlock block = importer->run();
    const auto mapped = Clock::now();
    importer.reset();
    const auto tornDown = Clock::now();
    {
      LockedBlock locked(block.get());
      ImportResultHeader header{};
      std::memcpy(&header, locked.data(), sizeof header);
      records = header.recordCount;
    }
    // The first round warms the caches and the heap and is not counted.
    if (round == 0) continue;
    reads.push_back(seconds(start, read));
    maps.push_back(seconds(read, mapped));
    teardowns.push_back(seconds(mapped, tornDown));
    total += seconds(start, tornDown);
  }
  const size_t bytes = input.text.size();
  printFigure("read", input, medianOf(reads), bytes, rules);
  printFigure("map+write", input, medianOf(maps), bytes, records);
  printFigure("teardown", input, medianOf(teardowns), bytes, rules);
}

// The conversion of every selector name to UTF-16, one call per name.
void timeNames(const Input& input, const TimingOptions& options) {
  Stylesheet sheet;
  readStyleSheet(input.text, sheet);
  std::vector<std::string_view> names;
  for (const Rule& rule : sheet.rules()) {
    for (const Selector& selector : rule.selectors()) {
      names.push_back(selector.text());
    }
  }
  std::u16string wide;
  const RunTimes times = timeRuns(
      [&] {
        for (const std::string_view name : names) ansiToWide(name, wide);
      },
      options);
  printFigure("names", input, times.medianSeconds, input.text.size(),
              names.size());
}

// The records of the result written again through the record writer into a
// new result block of the size expected, then the global block calls alone.
void timeWriting(const Input& input, const TimingOptions& options) {
  void* slot = nullptr;
  const InputText prepared = prepareInput(input.text.c_str(), &slot);
  OwnedGlobalBlock result = CssImporter(prepared.text()).run();
  std::string resultBytes(platform::globalSize(result.get()), '\0');
  {
    LockedBlock locked(result.get());
    std::memcpy(resultBytes.data(), locked.data(), resultBytes.size());
  }
  const std::vector<HostBlockStyle> styles = resultStyles(resultBytes);
  // The names with their NULs, made before the timing so that the figure
  // holds the writer's work and not this program's heap.
  std::vector<std::u16string> names;
  names.reserve(styles.size());
  for (const HostBlockStyle& style : styles) {
    names.push_back(style.name);
    names.back().push_back(u'\0');
  }

  const RunTimes writeTimes = timeRuns(
      [&] {
        RecordWriter writer;
        writer.expectBlockBytes(resultBytes.size());
        for (size_t at = 0; at < styles.size(); ++at) {
          const HostBlockStyle& style = styles[at];
          StyleRecord& fields = writer.startRecord(names[at]);
          const uint32_t entrySize = fields.entrySize;
          const uint16_t nameSize = fields.nameSize;
          fields = style.record;
          fields.entrySize = entrySize;
          fields.nameSize = nameSize;
          writer.append(style.trailingBytes.data(),
                        static_cast<uint32_t>(style.trailingBytes.size()));
          writer.finishRecord();
        }
        writer.finish();
      },
      options);
  printFigure("write", input, writeTimes.medianSeconds, resultBytes.size(),
              styles.size());

  // The global block calls alone: a block an eighth larger than the result
  // allocated, filled and cut to size, as when the writer's guess holds, and
  // one allocated at half the size and grown once by doubling, as when it
  // falls short.
  const size_t resultSize = resultBytes.size();
  for (const size_t firstBytes :
       {resultSize + resultSize / 8, resultSize / 2}) {
    const RunTimes times = timeRuns(
        [&] {
          OwnedGlobalBlock block(platform::globalAlloc(firstBytes));
          size_t capacity = firstBytes;
          LockedBlock locked(block.get());
          auto* base = static_cast<char*>(locked.data());
          size_t at = 0;
          if (capacity < resultSize) {
            std::memcpy(base, resultBytes.data(), capacity);
            at = capacity;
            locked.unlock();
            capacity = std::max(2 * capacity, resultSize);
            block.reset(platform::globalReAlloc(block.get(), capacity));
            locked = LockedBlock(block.get());
            base = static_cast<char*>(locked.data());
          }
          std::memcpy(base + at, resultBytes.data() + at, resultSize - at);
          locked.unlock();
          if (capacity != resultSize) {
            block.reset(platform::globalReAlloc(block.get(), resultSize));
          }
        },
        options);
    printFigure(firstBytes > resultSize ? "block" : "growth", input,
                times.medianSeconds, resultSize, 0);
  }
}

// The allocations of one read and mapping, then as many allocations of
// their mean size made and freed alone.
void timeHeap(const Input& input, const TimingOptions& options) {
  allocationCount = AllocationCount{true, 0, 0};
  {
    auto sheet = std::make_unique<Stylesheet>();
    readStyleSheet(input.text, *sheet);
    CssImporter(std::move(sheet)).run();
  }
  const AllocationCount counted = allocationCount;
  allocationCount.counting = false;
  const size_t meanBytes =
      counted.calls == 0 ? 0 : counted.bytes / counted.calls;
  std::vector<std::unique_ptr<char[]>> blocks(counted.calls);
  const RunTimes times = timeRuns(
      [&] {
        for (auto& block : blocks) {
          // Left as it comes, as make_unique_for_overwrite leaves it, which
          // the WebAssembly build's library lacks.
          block.reset(new char[meanBytes]);
        }
        for (auto& block : blocks) block.reset();
      },
      options);
  printFigure("heap", input, times.medianSeconds, counted.bytes, counted.calls);
}

}  // namespace

int main(int argc, char** argv) {
  TimingOptions options;
  std::vector<Input> inputs;
  if (!readTimingCommand("import_phases", argc, argv, options, inputs))
    return 2;
  platform::onLibraryLoad();
  for (const Input& input : inputs) {
    timeDecoding(input, options);
    timeReadAndMap(input, options);
    timeNames(input, options);
    timeWriting(input, options);
    timeHeap(input, options);
  }
  return 0;
}
