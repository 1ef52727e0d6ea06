// QP_Export on host blocks made by a small program that the input encodes:
// a few settings, the styles of a well-formed block (kinds, fields, names),
// then edits of the built bytes (header, section and table fields, record
// counts, offsets, sizes and names, raw bytes, cuts and insertions). With
// the raw setting the input is a host block as it stands, so that blocks
// of the tests and of real style sheets seed the corpus; the settings byte
// is then the input's last byte, as FuzzedDataProvider takes it. Each
// block is exported to memory and to a file; both must agree, the text must
// have the writer's layout and length, a failure must leave the
// out-parameters and (before the output is opened) the file as they were,
// and the platform must be left as it was found.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "css_filter.h"
#include "export_program.h"
#include "fuzz_frame.h"
#include "host/host_file.h"
#include "platform/global_block.h"
#include "platform/platform.h"
#include "platform/platform_test_hooks.h"
#include "support/output_checks.h"

namespace {

constexpr size_t kMaxInputBytes = 4096;

void* const kUntouchedHandle = reinterpret_cast<void*>(0x5A5A5A50);
constexpr uint32_t kUntouchedCount = 0xA5A5A5A5;

struct ExportOutcome {
  uint16_t code = 0;
  std::string text;
};

bool isExportCode(uint16_t code) {
  return code == ResultOk || code == ResultBadData ||
         code == ResultVersionTooNew || code == ResultBadStyleName;
}

ExportOutcome exportToMemory(platform::GlobalHandle hostBlock,
                             const void* options) {
  const FrameSnapshot frame;
  void* outputBlock = kUntouchedHandle;
  uint32_t bytesWritten = kUntouchedCount;
  ExportOutcome outcome;
  outcome.code = QP_Export(hostBlock, platform::kInvalidFileHandle,
                           &outputBlock, options, &bytesWritten);
  if (!isExportCode(outcome.code)) {
    reportFault("QP_Export returned " + std::to_string(outcome.code));
  }
  if (outcome.code != ResultOk) {
    if (outputBlock != kUntouchedHandle || bytesWritten != kUntouchedCount) {
      reportFault("QP_Export to memory failed and wrote an out-parameter");
    }
    frame.check("QP_Export to memory", 0);
    return outcome;
  }
  frame.check("QP_Export to memory", 1);
  const OwnedGlobalBlock output(outputBlock);
  const size_t size = platform::globalSize(output.get());
  if (size != uint64_t{bytesWritten} + 1) {
    reportFault("memory output of " + std::to_string(size) +
                " bytes for a count of " + std::to_string(bytesWritten));
  }
  LockedBlock locked(output.get());
  if (!locked.isLocked()) reportFault("the output block cannot be locked");
  const char* bytes = static_cast<const char*>(locked.data());
  if (bytes[bytesWritten] != '\0')
    reportFault("the text is not followed by NUL");
  outcome.text.assign(bytes, bytesWritten);
  return outcome;
}

// The file holds kStale before each export and is cut at kStaleKept.
constexpr std::string_view kStale = "stale bytes";
constexpr size_t kStaleKept = 3;

ExportOutcome exportToFile(HostFile& file, platform::GlobalHandle hostBlock,
                           const void* options) {
  file.seek(0);
  uint32_t staleWritten = 0;
  if (!platform::truncateFileAtPosition(file.handle()) ||
      !platform::writeFile(file.handle(), kStale.data(),
                           static_cast<uint32_t>(kStale.size()),
                           &staleWritten) ||
      !file.seek(kStaleKept)) {
    reportFault("the scratch file cannot be prepared");
  }
  const FrameSnapshot frame;
  uint32_t bytesWritten = kUntouchedCount;
  ExportOutcome outcome;
  outcome.code =
      QP_Export(hostBlock, file.handle(), nullptr, options, &bytesWritten);
  frame.check("QP_Export to a file", 0);
  std::string contents;
  if (!file.readAll(contents)) reportFault("the scratch file cannot be read");
  if (outcome.code != ResultOk) {
    if (bytesWritten != kUntouchedCount) {
      reportFault("QP_Export to a file failed and wrote its byte count");
    }
    // A block that fails its checks never reaches the file; a bad name
    // stops the job after the file was cut and before any text.
    const std::string_view expected = outcome.code == ResultBadStyleName
                                          ? kStale.substr(0, kStaleKept)
                                          : kStale;
    if (contents != expected) {
      reportFault("QP_Export returned " + std::to_string(outcome.code) +
                  " and left the file as \"" + contents + "\"");
    }
    return outcome;
  }
  if (contents.compare(0, kStaleKept, kStale.substr(0, kStaleKept)) != 0) {
    reportFault("QP_Export changed the file before its position");
  }
  outcome.text = contents.substr(kStaleKept);
  if (bytesWritten != outcome.text.size()) {
    reportFault("file output of " + std::to_string(outcome.text.size()) +
                " bytes for a count of " + std::to_string(bytesWritten));
  }
  return outcome;
}

// The text with its control and high bytes as \xHH, for a report.
std::string escaped(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
      if (c == '\n') out.push_back('\n');
      continue;
    }
    constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0xF]);
    if (c == '\n') out.push_back('\n');
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  static HostFile* const file = [] {
    static HostFile scratch;
    if (!scratch.openTemporary()) reportFault("no scratch file");
    return &scratch;
  }();

  const ExportProgram program = decodeExportProgram(data, size);
  selectCodePage(program.otherCodePage ? fuzzCodePage() : 1252);

  OwnedGlobalBlock hostBlock(platform::globalAlloc(program.block.size()));
  if (!hostBlock) reportFault("no host block");
  if (!program.block.empty()) {
    LockedBlock locked(hostBlock.get());
    std::memcpy(locked.data(), program.block.data(), program.block.size());
  }
  const void* options = exportOptionsFor(program);
  const ExportOutcome memory = exportToMemory(hostBlock.get(), options);
  const ExportOutcome fileOutcome =
      exportToFile(*file, hostBlock.get(), options);
  if (memory.code != fileOutcome.code) {
    reportFault("memory output gave " + std::to_string(memory.code) +
                ", file output " + std::to_string(fileOutcome.code));
  }
  if (memory.text != fileOutcome.text) {
    reportFault("memory and file output differ");
  }
  if (memory.code == ResultOk) {
    const std::string fault = cssTextFault(memory.text);
    if (!fault.empty()) {
      reportFault("export text " + fault + " in\n" + escaped(memory.text));
    }
  }
  platform::hooks::resetHooks();
  return 0;
}
