// library_timing: QP_Import and QP_Export through the exports of the library
// beside the program, loaded by name as a host loads it, beside the plain
// pass and (where it is built) the cssparser peer over the same bytes. The
// same program builds natively, where it loads the .so, and for Windows,
// where it loads the DLL under Wine, so that bench/windows_beside_native.sh
// can run the two in turns and set their figures side by side.
//
// Usage: library_timing [--runs N] [--seconds S] [--export-only]
//                       [--all | INPUT...]
// --export-only times QP_Export alone, after the one untimed import that
// makes its host block.
// Each figure is one line of tab-separated fields: what was timed, the
// input, the median seconds of one run, the bytes and the records.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "css_filter.h"
#include "host/host_block_writer.h"
#include "platform/platform.h"
#include "timing_program.h"

namespace {

// Host blocks count their styles in 16 bits.
constexpr size_t kMaxExportedStyles = 65535;
constexpr uint16_t kHostBlockVersion = 1800;

struct ImportResult {
  uint16_t code = ResultUnexpected;
  std::string bytes;
};

// One QP_Import of text; the result block is freed as the host frees it.
// With keep, its bytes are copied out first.
ImportResult importOnce(const std::string& text, bool keep) {
  const FilterExports& exports = filterExports();
  ImportResult result;
  void* block = nullptr;
  result.code = exports.importText(nullptr, nullptr, text.c_str(), &block,
                                   nullptr, nullptr);
  if (result.code != ResultOk) return result;
  if (keep) copyHostBlock(exports.blocks, block, result.bytes);
  exports.blocks.free(block);
  return result;
}

// The records of an import result that the export takes as they are: the
// export declines a whole block for a name holding a character that CSS
// would read as something else.
std::vector<HostBlockStyle> exportableStyles(const std::string& resultBytes) {
  constexpr std::u16string_view kRefused = u"#{}/@\\";
  std::vector<HostBlockStyle> styles = resultStyles(resultBytes);
  std::erase_if(styles, [&](const HostBlockStyle& style) {
    return style.name.find_first_of(kRefused) != std::u16string::npos;
  });
  if (styles.size() > kMaxExportedStyles) styles.resize(kMaxExportedStyles);
  return styles;
}

void timeInput(const Input& input, const TimingOptions& options,
               bool exportOnly) {
  const auto timed = [&](auto&& job) {
    return timeRuns(job, options).medianSeconds;
  };
  if (!exportOnly) {
    printFigure("plain", input, timed([&] {
                  const PlainCounts counts = plainPass(input.text);
                  if (counts.openBraces == SIZE_MAX) std::abort();
                }),
                input.text.size(), 0);
  }
  if (const PeerReadFunction peer = cssparserPeer(); peer && !exportOnly) {
    size_t rules = 0;
    const double seconds = timed([&] {
      size_t declarations = 0;
      rules = peer(reinterpret_cast<const uint8_t*>(input.text.data()),
                   input.text.size(), &declarations);
    });
    printFigure("cssparser", input, seconds, input.text.size(), rules);
  }

  const ImportResult first = importOnce(input.text, true);
  if (first.code != ResultOk) {
    std::fprintf(stderr, "library_timing: %s: QP_Import returned %u\n",
                 input.name.c_str(), first.code);
    return;
  }
  if (!exportOnly) {
    printFigure("import", input, timed([&] { importOnce(input.text, false); }),
                input.text.size(), resultRecordCount(first.bytes));
  }

  // The export of the imported records, packed as a host hands them in,
  // into a global memory block.
  const std::vector<HostBlockStyle> styles = exportableStyles(first.bytes);
  const std::vector<uint8_t> packed = writeHostBlock(kHostBlockVersion, styles);
  const HostBlockCalls& blocks = filterExports().blocks;
  OwnedHostBlock hostBlock =
      makeHostBlock(blocks, packed.data(), packed.size());
  uint32_t cssBytes = 0;
  uint16_t exportCode = ResultOk;
  const RunTimes exportTimes = timeRuns(
      [&] {
        void* output = nullptr;
        exportCode = filterExports().exportBlock(hostBlock.get(),
                                                 platform::kInvalidFileHandle,
                                                 &output, nullptr, &cssBytes);
        blocks.free(output);
      },
      options);
  if (exportCode != ResultOk) {
    std::fprintf(stderr, "library_timing: %s: QP_Export returned %u\n",
                 input.name.c_str(), exportCode);
    return;
  }
  printFigure("export", input, exportTimes.medianSeconds, cssBytes,
              styles.size());
}

}  // namespace

int main(int argc, char** argv) {
  // --export-only is this program's own; the rest is the shared command.
  std::vector<char*> arguments(argv, argv + argc);
  const auto exportOnlyFlag = std::find_if(
      arguments.begin(), arguments.end(),
      [](const char* arg) { return std::strcmp(arg, "--export-only") == 0; });
  const bool exportOnly = exportOnlyFlag != arguments.end();
  if (exportOnly) arguments.erase(exportOnlyFlag);
  TimingOptions options;
  options.minSeconds = 0.5;
  std::vector<Input> inputs;
  if (!readTimingCommand("library_timing", static_cast<int>(arguments.size()),
                         arguments.data(), options, inputs, " [--export-only]"))
    return 2;
  for (const Input& input : inputs) timeInput(input, options, exportOnly);
  return 0;
}
