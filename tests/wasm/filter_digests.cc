// filter_digests: runs the filter's import and export on every file it is
// given and prints one line per result, with the result code, the size and
// a digest of the bytes. Built natively and for WebAssembly, the two
// listings of the same inputs must be the same, byte for byte.
//
// Usage: filter_digests LIBRARY [--generated COUNT | PATH]...
// A PATH that is a folder stands for its files, walked in name order. Each
// file is imported as CSS text, its records dumped as JSON, packed into a
// host block and exported again; and the file itself is exported as a host
// block. --generated adds the benchmarks' generated sheet of COUNT
// selectors.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "css_filter.h"
#include "generated_sheets.h"
#include "host/filter_exports.h"
#include "host/host_block_writer.h"
#include "host/host_blocks.h"
#include "host/host_library.h"
#include "json/record_json.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kPackedFormatVersion = 1800;
// A host block counts its styles in 16 bits.
constexpr size_t kMaxPackedStyles = 65535;
// What is no result of the filter: the block could not be made or read.
constexpr int kNoResult = -1;

// FNV-1a over 64 bits: any difference in the bytes shows, with a size
// beside it.
uint64_t digestOf(std::string_view bytes) {
  uint64_t digest = 0xcbf29ce484222325;
  for (const char byte : bytes) {
    digest ^= static_cast<unsigned char>(byte);
    digest *= 0x100000001b3;
  }
  return digest;
}

void printLine(const std::string& name, const char* what, int code,
               std::string_view bytes) {
  std::printf("%s\t%s\t%d\t%zu\t%016llx\n", name.c_str(), what, code,
              bytes.size(), static_cast<unsigned long long>(digestOf(bytes)));
}

class DigestRun {
 public:
  explicit DigestRun(const FilterExports& filter) : filter(filter) {}

  void run(const std::string& name, std::string text) {
    // Four zero bytes end 8-bit and UTF-16 text alike.
    const std::string block = text;
    text.append(4, '\0');
    std::string resultBytes;
    const int importCode = importText(text, resultBytes);
    printLine(name, "import", importCode, resultBytes);
    if (importCode == ResultOk) packAndExport(name, resultBytes);
    std::string exported;
    const int exportCode = exportBlock(block, exported);
    printLine(name, "export", exportCode, exported);
  }

 private:
  int importText(const std::string& text, std::string& resultBytes) {
    void* resultBlock = nullptr;
    const uint16_t code = filter.importText(nullptr, nullptr, text.data(),
                                            &resultBlock, nullptr, nullptr);
    if (code != ResultOk) return code;
    const OwnedHostBlock owned(filter.blocks, resultBlock);
    return copyHostBlock(filter.blocks, owned.get(), resultBytes) ? code
                                                                  : kNoResult;
  }

  // The records as the tools print them, and the host block they pack into
  // exported again; left out for more records than a host block holds.
  void packAndExport(const std::string& name, const std::string& resultBytes) {
    ImportResultHeader header{};
    if (resultBytes.size() < sizeof header) return;
    std::memcpy(&header, resultBytes.data(), sizeof header);
    if (header.recordCount > kMaxPackedStyles) return;
    std::string json;
    std::string error;
    const bool consistent = dumpResultBlock(
        std::vector<uint8_t>(resultBytes.begin(), resultBytes.end()), json,
        error);
    printLine(name, "records", consistent ? 0 : kNoResult, json);
    std::vector<HostBlockStyle> styles;
    if (!consistent || !readRecordsJson(json, styles, error)) return;
    const std::vector<uint8_t> packed =
        writeHostBlock(kPackedFormatVersion, styles);
    std::string exported;
    const int code =
        exportBlock(std::string(packed.begin(), packed.end()), exported);
    printLine(name, "roundtrip", code, exported);
  }

  // QP_Export of blockBytes into a memory block: the text, without its NUL.
  int exportBlock(const std::string& blockBytes, std::string& text) {
    const OwnedHostBlock hostBlock =
        makeHostBlock(filter.blocks, blockBytes.data(), blockBytes.size());
    if (!hostBlock) return kNoResult;
    void* outputBlock = nullptr;
    uint32_t bytesWritten = 0;
    const uint16_t code =
        filter.exportBlock(hostBlock.get(), platform::kInvalidFileHandle,
                           &outputBlock, nullptr, &bytesWritten);
    if (code != ResultOk) return code;
    const OwnedHostBlock owned(filter.blocks, outputBlock);
    if (!copyHostBlock(filter.blocks, owned.get(), text)) return kNoResult;
    if (text.size() != uint64_t{bytesWritten} + 1) return kNoResult;
    text.pop_back();
    return code;
  }

  const FilterExports& filter;
};

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// The files of a folder, or the file itself, in name order.
std::vector<std::filesystem::path> filesAt(const std::filesystem::path& path) {
  if (!std::filesystem::is_directory(path)) return {path};
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(path)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The file's name in the listing: the same for the same arguments wherever
// the program runs.
std::string inputName(const std::filesystem::path& argument,
                      const std::filesystem::path& file) {
  const std::filesystem::path folder = argument.filename();
  if (file == argument) return folder.string();
  return (folder / file.lexically_relative(argument)).string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: filter_digests LIBRARY [--generated COUNT | "
                 "PATH]...\n");
    return 2;
  }
  HostLibrary library;
  FilterExports filter{};
  if (!library.load(argv[1]) ||
      findFilterExports(library, &filter) != FilterExportsFound::All) {
    std::fprintf(stderr, "filter_digests: cannot load %s\n", argv[1]);
    return 2;
  }
  DigestRun digests(filter);
  for (int index = 2; index < argc; ++index) {
    const std::string argument = argv[index];
    if (argument == "--generated" && index + 1 < argc) {
      const std::string count = argv[++index];
      digests.run("generated-" + count, generatedSelectorSheet(std::strtoul(
                                            count.c_str(), nullptr, 10)));
      continue;
    }
    for (const std::filesystem::path& file : filesAt(argument)) {
      if (!std::filesystem::exists(file)) {
        std::fprintf(stderr, "filter_digests: no file %s\n",
                     file.string().c_str());
        return 2;
      }
      digests.run(inputName(argument, file), readFile(file));
    }
  }
  return 0;
}
