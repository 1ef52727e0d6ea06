// Speed and memory of the export: host style tables of 1 000 and 100 000
// styles with parents, through the exporter into memory, and through the
// built library's QP_Export, with the platform's default settings, into a
// file and into a global memory block.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "css_filter.h"
#include "export/css_exporter.h"
#include "export/text_sink.h"
#include "export_records.h"
#include "heap_peak.h"
#include "host/host_file.h"
#include "platform/platform.h"

namespace {

// A table as a word processor keeps it: every fourth style a paragraph
// style based on the paragraph before, the others character styles based
// on a nearby style, some fields shared with the parent and some not.
HostStyleTable makeTable(int styleCount) {
  constexpr const char* kFonts[] = {"Arial", "Times New Roman", "Verdana",
                                    "Courier New"};
  HostStyleTable table;
  table.styles.reserve(styleCount);
  int lastParagraph = 0;
  for (int index = 0; index < styleCount; ++index) {
    const int position = index + 1;
    const bool paragraph = index % 4 == 0;
    StyleRecord record = blankRecord(paragraph ? 1 : 2);
    std::string name = (paragraph ? "Paragraph Style " : "Character Style ") +
                       std::to_string(position);
    setFontName(record, kFonts[(index / 3) % 4]);
    record.fontSize = static_cast<int16_t>(-200 - 20 * (index % 7));
    record.fontWeight = index % 5 == 0 ? 700 : 400;
    record.italic = index % 3 == 0;
    record.underline = index % 11 == 0;
    record.textColor = static_cast<uint32_t>(index * 2654435761u) & 0xFFFFFF;
    if (paragraph) {
      // Beyond what a 16-bit index can name, an early paragraph.
      record.parentIndex = static_cast<int16_t>(
          lastParagraph <= 32767 ? lastParagraph : 1 + 4 * (index % 8000));
      record.paraFlags = static_cast<uint16_t>((index % 4) << 14 | 0x20);
      record.leftIndent = static_cast<int16_t>(360 * (index % 3));
      record.firstLineIndent = -180;
      record.spaceAfter = 120;
      record.lineSpacing = index % 2 ? 100 : 0x8000 + 280;
      if (index % 8 == 0) {
        record.borderFlags = 0x22C;
        record.borderWidth = 15;
        record.borderDistance = 40;
        record.borderColor = 0x00808080;
      }
      lastParagraph = position;
    } else {
      record.charMask = 0x1BF;
      record.parentIndex = static_cast<int16_t>(
          position - 1 <= 32767 ? position - 1 : 2 + index % 32000);
    }
    std::u16string wideName(name.begin(), name.end());
    record.nameSize = static_cast<uint16_t>(2 * (wideName.size() + 1));
    record.entrySize = sizeof(StyleRecord) + record.nameSize;
    table.exportOrder.push_back(static_cast<uint32_t>(index));
    table.styles.push_back({record, std::move(wideName)});
  }
  return table;
}

// The bytes of a host block holding table: header, one section with an
// empty name and no data, a table head with no blobs, then the records.
std::vector<uint8_t> makeHostBlock(const HostStyleTable& table) {
  constexpr size_t kSectionBytes = sizeof(SectionHead) + 2 + 4;
  size_t size =
      sizeof(HostBlockHeader) + kSectionBytes + sizeof(StyleTableHead);
  for (const HostStyle& style : table.styles) size += style.record.entrySize;
  std::vector<uint8_t> block(size);
  uint8_t* out = block.data();
  auto put = [&](const void* data, size_t sizeBytes) {
    std::memcpy(out, data, sizeBytes);
    out += sizeBytes;
  };
  HostBlockHeader header{};
  header.formatVersion = 1800;
  header.sectionCount = 1;
  header.firstSectionOffset = sizeof(HostBlockHeader);
  put(&header, sizeof(header));
  const SectionHead section{0, 2};
  put(&section, sizeof(section));
  out += 2 + 4;  // the name's NUL and a data size of 0
  StyleTableHead head{};
  head.tableSize = 0x7FFFFFFF;
  head.tableHeadSize = sizeof(StyleTableHead) - 8;
  head.styleCount = static_cast<uint16_t>(table.styles.size());
  put(&head, sizeof(head));
  for (const HostStyle& style : table.styles) {
    put(&style.record, sizeof(StyleRecord));
    for (char16_t unit : style.name) {
      *out++ = static_cast<uint8_t>(unit);
      *out++ = static_cast<uint8_t>(unit >> 8);
    }
    out += 2;
  }
  return block;
}

size_t recordBytes(const HostStyleTable& table) {
  size_t total = 0;
  for (const HostStyle& style : table.styles) total += style.record.entrySize;
  return total;
}

class MemorySink : public TextSink {
 public:
  void deliver(const char* data, size_t sizeBytes) override {
    text.append(data, sizeBytes);
  }
  std::string text;
};

// The heap high-water mark of one export of table, above what was in use
// before it, and the CSS bytes it wrote.
struct RunFigures {
  size_t peakHeapBytes;
  size_t cssBytes;
};

RunFigures measureOnce(const HostStyleTable& table) {
  MemorySink sink;
  // The sink's text is output, not the export's memory: room for it is
  // made before counting.
  sink.text.reserve(64 * 1024 * 1024);
  size_t peak = peakHeapOf([&] {
    CssExporter exporter(table, sink);
    exporter.run();
  });
  return {peak, sink.text.size()};
}

void BM_CssExporterToMemory(benchmark::State& state) {
  const int styleCount = static_cast<int>(state.range(0));
  const HostStyleTable table = makeTable(styleCount);
  const RunFigures figures = measureOnce(table);
  // One sink for all runs, so that its pages are touched once.
  MemorySink sink;
  sink.text.reserve(figures.cssBytes);
  for (auto _ : state) {
    sink.text.clear();
    // The working copy is part of every job.
    CssExporter exporter(table, sink);
    exporter.run();
    benchmark::DoNotOptimize(sink.text.data());
  }
  state.SetBytesProcessed(state.iterations() * figures.cssBytes);
  state.SetItemsProcessed(state.iterations() * styleCount);
  state.counters["recordBytes"] = recordBytes(table);
  state.counters["cssBytes"] = figures.cssBytes;
  state.counters["peakHeapBytes"] = figures.peakHeapBytes;
  // Target: below 2 x recordBytes + cssBytes.
  state.counters["peakPerBudget"] =
      static_cast<double>(figures.peakHeapBytes) /
      (2.0 * recordBytes(table) + figures.cssBytes);
}
BENCHMARK(BM_CssExporterToMemory)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// A host block in a global block of the library's, freed with this object.
class HostBlockHandle {
 public:
  explicit HostBlockHandle(const std::vector<uint8_t>& bytes)
      : block(makeHostBlock(filterExports().blocks, bytes.data(),
                            bytes.size())) {}

  void* get() const { return block.get(); }

 private:
  OwnedHostBlock block;
};

// Figures common to the QP_Export runs; peakHeapBytes leaves out global
// blocks (the host block and the output block), which the host owns.
void reportExport(benchmark::State& state, const HostStyleTable& table,
                  size_t blockBytes, uint32_t cssBytes, size_t peakHeapBytes) {
  state.SetBytesProcessed(state.iterations() * cssBytes);
  state.SetItemsProcessed(state.iterations() * table.styles.size());
  state.counters["blockBytes"] = blockBytes;
  state.counters["cssBytes"] = cssBytes;
  state.counters["peakHeapBytes"] = peakHeapBytes;
}

void BM_QPExportToMemory(benchmark::State& state) {
  const auto exportBlock = filterExports().exportBlock;
  const HostStyleTable table = makeTable(static_cast<int>(state.range(0)));
  const std::vector<uint8_t> bytes = makeHostBlock(table);
  const HostBlockHandle block(bytes);
  uint32_t cssBytes = 0;
  void* output = nullptr;
  const size_t peakHeapBytes = peakHeapOf([&] {
    exportBlock(block.get(), platform::kInvalidFileHandle, &output, nullptr,
                &cssBytes);
  });
  filterExports().blocks.free(output);
  for (auto _ : state) {
    output = nullptr;
    uint16_t code = exportBlock(block.get(), platform::kInvalidFileHandle,
                                &output, nullptr, &cssBytes);
    if (code != ResultOk) state.SkipWithError("QP_Export failed");
    filterExports().blocks.free(output);
  }
  reportExport(state, table, bytes.size(), cssBytes, peakHeapBytes);
}
// A host block counts its styles in 16 bits.
BENCHMARK(BM_QPExportToMemory)
    ->Arg(1000)
    ->Arg(65535)
    ->Unit(benchmark::kMillisecond);

void BM_QPExportToFile(benchmark::State& state) {
  const auto exportBlock = filterExports().exportBlock;
  const HostStyleTable table = makeTable(static_cast<int>(state.range(0)));
  const std::vector<uint8_t> bytes = makeHostBlock(table);
  const HostBlockHandle block(bytes);
  HostFile file;
  if (!file.openTemporary()) {
    state.SkipWithError("no temporary file");
    return;
  }
  uint32_t cssBytes = 0;
  const size_t peakHeapBytes = peakHeapOf([&] {
    exportBlock(block.get(), file.handle(), nullptr, nullptr, &cssBytes);
  });
  for (auto _ : state) {
    file.seek(0);
    uint16_t code =
        exportBlock(block.get(), file.handle(), nullptr, nullptr, &cssBytes);
    if (code != ResultOk) state.SkipWithError("QP_Export failed");
  }
  reportExport(state, table, bytes.size(), cssBytes, peakHeapBytes);
}
BENCHMARK(BM_QPExportToFile)
    ->Arg(1000)
    ->Arg(65535)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
