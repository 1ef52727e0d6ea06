// replay_runner: feeds inputs to the filter library as a host would, loaded
// by path and called through its exports, and checks what a host relies on
// after every call: a documented result code, out-parameters untouched on
// failure, and no global block or lock of the library's left behind.
//
//   replay_runner LIBRARY replay KIND BATCH/BATCHES FOLDER...
//     The inputs of the fuzz target KIND (import, export or reader) in the
//     folders, sorted by name, every file whose index is BATCH modulo
//     BATCHES. An import input's first byte holds its settings, an export
//     input encodes a host block; a reader input is plain CSS text.
//   replay_runner LIBRARY repeat KIND FILE COUNT
//     Calls the library COUNT times on one input (import: a style sheet;
//     export: a host block) and fails on any result or output that differs
//     from the first call's.
//
// Exit status 0 when every call passed, 1 otherwise; a crash ends the run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "css_filter.h"
#include "export_program.h"
#include "host/host_file.h"
#include "host/host_library.h"
#include "platform/global_block.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

namespace {

using ImportFunction = uint16_t (*)(void*, void*, const void*, void**, void*,
                                    void*);
using ExportFunction = uint16_t (*)(void*, void*, void**, const void*,
                                    uint32_t*);

void* const kUntouchedHandle = reinterpret_cast<void*>(0x5A5A5A50);
constexpr uint32_t kUntouchedCount = 0xA5A5A5A5;
constexpr uint8_t kOddAddressBit = 2;

struct Outcome {
  uint16_t code = 0;
  std::string output;
};

bool isImportCode(uint16_t code) {
  return code == ResultOk || code == ResultBadData || code == ResultNoMemory ||
         code == ResultUnexpected;
}

bool isExportCode(uint16_t code) {
  return code == ResultOk || code == ResultBadData || code == ResultNoMemory ||
         code == ResultWriteFailed || code == ResultUnexpected ||
         code == ResultVersionTooNew || code == ResultBadStyleName;
}

bool readFile(const std::string& path, std::string& contents) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  contents.assign(std::istreambuf_iterator<char>(file),
                  std::istreambuf_iterator<char>());
  return !file.bad();
}

// True when the block carries no lock: a lock taken now is the only one.
bool isUnlocked(platform::GlobalHandle block) {
  if (platform::globalLock(block) == nullptr) return false;
  return !platform::globalUnlock(block);
}

class Runner {
 public:
  bool load(const std::string& path) {
    if (!library.load(path)) {
      std::fprintf(stderr, "replay_runner: cannot load %s\n", path.c_str());
      return false;
    }
    importFunction =
        reinterpret_cast<ImportFunction>(library.find("QP_Import"));
    exportFunction =
        reinterpret_cast<ExportFunction>(library.find("QP_Export"));
    if (importFunction == nullptr || exportFunction == nullptr) {
      std::fprintf(stderr, "replay_runner: %s lacks the exports\n",
                   path.c_str());
      return false;
    }
    if (!platform::hooks::countGlobalCallsOf(
            reinterpret_cast<const void*>(importFunction))) {
      std::fprintf(stderr, "replay_runner: cannot count the global calls\n");
      return false;
    }
    return scratch.openTemporary();
  }

  // QP_Import on text; the result block's bytes become the output.
  Outcome importText(const void* text) {
    const Counts before = counts();
    void* handle = kUntouchedHandle;
    Outcome outcome;
    outcome.code =
        importFunction(nullptr, nullptr, text, &handle, nullptr, nullptr);
    if (!isImportCode(outcome.code)) fault("QP_Import returned a stray code");
    if (outcome.code != ResultOk) {
      if (handle != kUntouchedHandle) fault("QP_Import failed and wrote");
      expectCounts(before, 0, "QP_Import");
      return outcome;
    }
    expectCounts(before, 1, "QP_Import");
    if (handle == kUntouchedHandle || handle == nullptr) {
      fault("QP_Import succeeded without a block");
      return outcome;
    }
    const OwnedGlobalBlock block(handle);
    if (!isUnlocked(block.get())) fault("the result block is locked");
    outcome.output = blockBytes(block.get());
    return outcome;
  }

  // QP_Export of a host block to memory and to a file; both must agree.
  Outcome exportBlock(const std::vector<uint8_t>& bytes, const void* options) {
    OwnedGlobalBlock hostBlock(platform::globalAlloc(bytes.size()));
    if (!bytes.empty()) {
      LockedBlock locked(hostBlock.get());
      if (!locked.isLocked()) {
        fault("no host block");
        return {};
      }
      std::memcpy(locked.data(), bytes.data(), bytes.size());
    }
    const Outcome memory = exportToMemory(hostBlock.get(), options);
    const Outcome file = exportToFile(hostBlock.get(), options);
    // An empty block has no data to lock.
    if (!bytes.empty() && !isUnlocked(hostBlock.get()))
      fault("the host block stays locked");
    if (memory.code != file.code) fault("memory and file output disagree");
    if (memory.code == ResultOk && memory.output != file.output)
      fault("memory and file output differ");
    return memory;
  }

  size_t calls() const { return callCount; }
  size_t faults() const { return faultCount; }
  void setInput(const std::string& name) { inputName = name; }

 private:
  struct Counts {
    size_t blocks;
    size_t locks;
  };

  static Counts counts() {
    return {platform::hooks::liveGlobalBlocks(),
            platform::hooks::outstandingLocks()};
  }

  void expectCounts(const Counts& before, size_t handedOver, const char* call) {
    ++callCount;
    const Counts after = counts();
    if (after.blocks != before.blocks + handedOver)
      fault(std::string(call) + " left global blocks behind");
    if (after.locks != before.locks)
      fault(std::string(call) + " left a lock behind");
  }

  void fault(const std::string& what) {
    ++faultCount;
    std::fprintf(stderr, "replay_runner: %s: %s\n", inputName.c_str(),
                 what.c_str());
  }

  static std::string blockBytes(platform::GlobalHandle handle) {
    const size_t size = platform::globalSize(handle);
    LockedBlock locked(handle);
    if (!locked.isLocked()) return {};
    return std::string(static_cast<const char*>(locked.data()), size);
  }

  Outcome exportToMemory(platform::GlobalHandle hostBlock,
                         const void* options) {
    const Counts before = counts();
    void* handle = kUntouchedHandle;
    uint32_t bytesWritten = kUntouchedCount;
    Outcome outcome;
    outcome.code = exportFunction(hostBlock, platform::kInvalidFileHandle,
                                  &handle, options, &bytesWritten);
    if (!isExportCode(outcome.code)) fault("QP_Export returned a stray code");
    if (outcome.code != ResultOk) {
      if (handle != kUntouchedHandle || bytesWritten != kUntouchedCount)
        fault("QP_Export to memory failed and wrote");
      expectCounts(before, 0, "QP_Export to memory");
      return outcome;
    }
    expectCounts(before, 1, "QP_Export to memory");
    const OwnedGlobalBlock block(handle);
    if (!isUnlocked(block.get())) fault("the output block is locked");
    outcome.output = blockBytes(block.get());
    if (outcome.output.size() != uint64_t{bytesWritten} + 1 ||
        outcome.output.back() != '\0') {
      fault("the output block is not the text and one NUL");
    }
    if (!outcome.output.empty()) outcome.output.pop_back();
    return outcome;
  }

  Outcome exportToFile(platform::GlobalHandle hostBlock, const void* options) {
    scratch.seek(0);
    platform::truncateFileAtPosition(scratch.handle());
    const Counts before = counts();
    uint32_t bytesWritten = kUntouchedCount;
    Outcome outcome;
    outcome.code = exportFunction(hostBlock, scratch.handle(), nullptr, options,
                                  &bytesWritten);
    if (!isExportCode(outcome.code)) fault("QP_Export returned a stray code");
    expectCounts(before, 0, "QP_Export to a file");
    if (outcome.code != ResultOk) {
      if (bytesWritten != kUntouchedCount)
        fault("QP_Export to a file failed and wrote its count");
      return outcome;
    }
    if (!scratch.readAll(outcome.output)) fault("cannot read the file back");
    if (outcome.output.size() != bytesWritten)
      fault("the byte count differs from the file");
    return outcome;
  }

  HostLibrary library;
  HostFile scratch;
  ImportFunction importFunction = nullptr;
  ExportFunction exportFunction = nullptr;
  std::string inputName;
  size_t callCount = 0;
  size_t faultCount = 0;
};

// An import fuzz input: the settings byte, then the text, followed by three
// zero bytes so that 8-bit text and UTF-16 text of either parity end; bit 1
// puts the text at an odd address.
void replayImport(Runner& runner, const std::string& input) {
  if (input.empty()) return;
  const size_t shift = (input[0] & kOddAddressBit) != 0 ? 1 : 0;
  std::string buffer(shift + input.size() - 1 + 3, '\0');
  std::memcpy(buffer.data() + shift, input.data() + 1, input.size() - 1);
  runner.importText(buffer.data() + shift);
}

void replayReader(Runner& runner, const std::string& input) {
  const std::string text = input + std::string(3, '\0');
  runner.importText(text.data());
}

// The code page setting of an export input is left to the system's.
void replayExport(Runner& runner, const std::string& input) {
  const ExportProgram program = decodeExportProgram(
      reinterpret_cast<const uint8_t*>(input.data()), input.size());
  runner.exportBlock(program.block, exportOptionsFor(program));
}

int replay(Runner& runner, const std::string& kind, const std::string& batch,
           const std::vector<std::string>& folders) {
  void (*replayOne)(Runner&, const std::string&) = nullptr;
  if (kind == "import") replayOne = replayImport;
  if (kind == "reader") replayOne = replayReader;
  if (kind == "export") replayOne = replayExport;
  size_t index = 0;
  size_t batches = 0;
  if (replayOne == nullptr ||
      std::sscanf(batch.c_str(), "%zu/%zu", &index, &batches) != 2 ||
      batches == 0 || index >= batches) {
    std::fprintf(stderr, "replay_runner: bad kind or batch\n");
    return 2;
  }
  std::vector<std::string> files;
  for (const std::string& folder : folders) {
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(folder, error)) {
      if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
    if (error) {
      std::fprintf(stderr, "replay_runner: cannot list %s\n", folder.c_str());
      return 2;
    }
  }
  std::sort(files.begin(), files.end());
  size_t inputs = 0;
  for (size_t at = index; at < files.size(); at += batches) {
    std::string input;
    if (!readFile(files[at], input)) {
      std::fprintf(stderr, "replay_runner: cannot read %s\n",
                   files[at].c_str());
      return 2;
    }
    runner.setInput(files[at]);
    replayOne(runner, input);
    ++inputs;
  }
  std::printf("replay_runner: %s batch %s: %zu inputs, %zu calls, %zu faults\n",
              kind.c_str(), batch.c_str(), inputs, runner.calls(),
              runner.faults());
  return runner.faults() == 0 ? 0 : 1;
}

int repeat(Runner& runner, const std::string& kind, const std::string& path,
           const std::string& countText) {
  std::string input;
  if (!readFile(path, input)) {
    std::fprintf(stderr, "replay_runner: cannot read %s\n", path.c_str());
    return 2;
  }
  const unsigned long count = std::strtoul(countText.c_str(), nullptr, 10);
  const bool isImport = kind == "import";
  if ((!isImport && kind != "export") || count == 0) {
    std::fprintf(stderr, "replay_runner: bad kind or count\n");
    return 2;
  }
  runner.setInput(path);
  const std::string text = input + std::string(3, '\0');
  const std::vector<uint8_t> block(input.begin(), input.end());
  const auto once = [&] {
    return isImport ? runner.importText(text.data())
                    : runner.exportBlock(block, nullptr);
  };
  const Outcome first = once();
  size_t differences = 0;
  for (unsigned long call = 1; call < count; ++call) {
    const Outcome next = once();
    if (next.code == first.code && next.output == first.output) continue;
    if (++differences <= 5) {
      std::fprintf(stderr,
                   "replay_runner: call %lu gave %u and %zu bytes, the first "
                   "%u and %zu bytes\n",
                   call + 1, next.code, next.output.size(), first.code,
                   first.output.size());
    }
  }
  // Standard error: the stress test runs the processes as one pipeline.
  std::fprintf(stderr,
               "replay_runner: %s %lu times: code %u, %zu differences, %zu "
               "faults\n",
               kind.c_str(), count, first.code, differences, runner.faults());
  return differences == 0 && runner.faults() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() < 4) {
    std::fprintf(stderr,
                 "usage: replay_runner LIBRARY replay KIND BATCH/BATCHES "
                 "FOLDER...\n"
                 "       replay_runner LIBRARY repeat KIND FILE COUNT\n");
    return 2;
  }
  Runner runner;
  if (!runner.load(arguments[0])) return 2;
  if (arguments[1] == "replay") {
    return replay(
        runner, arguments[2], arguments[3],
        std::vector<std::string>(arguments.begin() + 4, arguments.end()));
  }
  if (arguments[1] == "repeat" && arguments.size() == 5) {
    return repeat(runner, arguments[2], arguments[3], arguments[4]);
  }
  std::fprintf(stderr, "replay_runner: unknown command\n");
  return 2;
}
