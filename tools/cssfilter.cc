// cssfilter: drives the filter library as a host does. It loads the library
// by file name at run time, finds the three exports by name and calls them
// on files. The exit status is the filter's result code; 2 means the
// harness itself could not go on (usage, files, a malformed result).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "css_filter.h"
#include "host_block_writer.h"
#include "host_file.h"
#include "host_library.h"
#include "platform/global_block.h"
#include "platform/platform.h"
#include "record_json.h"

namespace {

// Turns one command line into one run: parseArguments fills Options, Harness takes them over, and
// run picks the command. Commands that call the library need loadFilter first, since it sets the
// function pointers they use. Style sheets go in as text and come back as a result block, which is
// dumped to JSON; records go the other way, from JSON to a host block and then to CSS text.
// roundtrip chains both directions through the same helpers. Messages go to standard error, so
// standard output carries just the result.
constexpr int kHarnessFailure = 2;
// The format version written into the blocks that pack and roundtrip build.
constexpr uint16_t kPackedFormatVersion = 1800;

constexpr char kUsage[] =
    "usage: cssfilter [--library PATH] COMMAND ...\n"
    "  info                              print the filter's FilterInfo\n"
    "  import FILE.css [--raw OUT]       import; print the records as JSON,\n"
    "                                    or write the result block to OUT\n"
    "  export BLOCK [-o OUT] [--memory]  export a host block to the file OUT\n"
    "                                    (default: standard output), or\n"
    "                                    through memory output\n"
    "  pack RECORDS.json -o BLOCK        build a host block from records\n"
    "  roundtrip FILE.css                import, pack and export; print CSS\n"
    "Options may stand anywhere. --library defaults to the library beside\n"
    "this program. The exit status is the filter's result code.\n";

using ImportFunction = uint16_t (*)(void*, void*, const void*, void**, void*,
                                    void*);
using ExportFunction = uint16_t (*)(void*, void*, void**, const void*,
                                    uint32_t*);
using InfoFunction = void (*)(FilterInfo*);

// The code comes from a library chosen at run time, so it may be a value outside this list; the
// switch then falls through to the last return.
const char* resultText(uint16_t code) {
  switch (code) {
    case ResultOk:
      return "ResultOk";
    case ResultBadData:
      return "ResultBadData";
    case ResultNoMemory:
      return "ResultNoMemory";
    case ResultWriteFailed:
      return "ResultWriteFailed";
    case ResultUnexpected:
      return "ResultUnexpected";
    case ResultVersionTooNew:
      return "ResultVersionTooNew";
    case ResultBadStyleName:
      return "ResultBadStyleName";
  }
  return "an unknown result";
}

// What the command line said, not yet checked against the command. An option that the command does
// not read is accepted and has no effect, such as --raw with export. output and memory also steer
// roundtrip, which ends in the same export step.
struct Options {
  std::string command;
  std::vector<std::string> files;
  std::string library;
  std::string raw;
  std::string output;
  bool memory = false;
};

// Options may come before or after the command and its files.
bool parseArguments(int argc, char** argv, Options& options) {
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    // Moves the loop's own index past the value, so the value is not parsed again as an argument.
    // It is taken as it stands, even when it begins with a dash.
    const auto takeValue = [&](std::string& value) {
      if (index + 1 >= argc) return false;
      value = argv[++index];
      return true;
    };
    if (argument == "--library") {
      if (!takeValue(options.library)) return false;
    } else if (argument == "--raw") {
      if (!takeValue(options.raw)) return false;
    } else if (argument == "-o") {
      if (!takeValue(options.output)) return false;
    } else if (argument == "--memory") {
      options.memory = true;
    } else if (argument.size() > 1 && argument[0] == '-') {
      // A lone dash is too short to count as an option; it passes on as a command or file name.
      std::cerr << "cssfilter: unknown option " << argument << "\n";
      return false;
    } else if (options.command.empty()) {
      // The first plain argument is the command and later ones are files: "--raw out.bin import
      // a.css" gives raw out.bin, command import and one file, a.css.
      options.command = argument;
    } else {
      options.files.push_back(argument);
    }
  }
  // Just a missing command is caught here; run judges the command's name and the number of files.
  return !options.command.empty();
}

// The library file beside this program, as argv[0] names it.
std::string defaultLibraryPath(const char* programPath) {
  const std::string program = programPath != nullptr ? programPath : "";
  // Takes either kind of slash. "build/cssfilter" gives the directory "build", a bare "cssfilter"
  // gives ".", and "/cssfilter" gives an empty directory, so that the result still starts at the
  // root.
  const size_t slash = program.find_last_of("/\\");
  const std::string directory =
      slash == std::string::npos ? "." : program.substr(0, slash);
  return directory + "/" + FILTER_LIBRARY_FILE_NAME;
}

// Binary mode keeps line ends as they are in the file. An empty file is a success with empty
// contents, which exportBytes relies on.
bool readFile(const std::string& path, std::string& contents) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  contents.assign(std::istreambuf_iterator<char>(file),
                  std::istreambuf_iterator<char>());
  return !file.bad();
}

bool writeFile(const std::string& path, const void* data, size_t sizeBytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // A failed open needs no test of its own: writing to a failed stream does nothing and leaves it
  // failed, so the return value covers both.
  file.write(static_cast<const char*>(data),
             static_cast<std::streamsize>(sizeBytes));
  return static_cast<bool>(file);
}

// Standard output through its handle, so that no text mode changes a byte.
bool writeStandardOutput(const std::string& text) {
  // The writes below bypass the buffer of std::cout; text still waiting there would otherwise come
  // out after them.
  std::cout.flush();
  size_t offset = 0;
  while (offset < text.size()) {
    // The cap of 1 MiB keeps the cast to 32 bits exact for a text of any length. 2,500,000 bytes
    // go out as 1,048,576, 1,048,576 and 402,848 when each write is complete.
    const size_t chunk = std::min<size_t>(text.size() - offset, 1 << 20);
    uint32_t written = 0;
    if (!platform::writeFile(standardOutputHandle(), text.data() + offset,
                             static_cast<uint32_t>(chunk), &written) ||
        written == 0) {
      // A write that reports success but moves nothing counts as a failure, or the loop would
      // never end.
      return false;
    }
    // Advances by what was written, not by what was asked, so a short write resumes at the right
    // byte.
    offset += written;
  }
  return true;
}

// A global block holding bytes, as the host passes its style block.
OwnedGlobalBlock makeGlobalBlock(const std::string& bytes) {
  OwnedGlobalBlock block(platform::globalAlloc(bytes.size()));
  // A failed allocation goes back as an empty owner. For empty input there is nothing to copy, so
  // the block is not locked.
  if (!block || bytes.empty()) return block;
  LockedBlock locked(block.get());
  // Gives the same empty owner as a failed allocation, so the caller has one test for both.
  if (!locked.isLocked()) return OwnedGlobalBlock();
  std::memcpy(locked.data(), bytes.data(), bytes.size());
  return block;
}

// The length is the one the block itself reports, as no other size comes with the handle. When the
// lock fails, bytes keeps its old contents.
bool copyGlobalBlock(platform::GlobalHandle handle, std::string& bytes) {
  const size_t size = platform::globalSize(handle);
  LockedBlock locked(handle);
  if (!locked.isLocked()) return false;
  bytes.assign(static_cast<const char*>(locked.data()), size);
  return true;
}

// Runs one command and returns its exit status. The function pointers lead into the loaded
// library, so the library member must stay loaded while they are in use.
class Harness {
 public:
  // Inside the initializer's parentheses, options means the parameter, which hides the member of
  // the same name.
  explicit Harness(Options options) : options(std::move(options)) {}
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  int run(const char* programPath) {
    const std::string& command = options.command;
    // The count is checked before the name, so a wrong number of files gets the usage text without
    // the library being loaded.
    const size_t wantedFiles = command == "info" ? 0 : 1;
    if (options.files.size() != wantedFiles) return usage();
    // Packing uses just code linked into this program, so it comes before loadFilter and works
    // where no library can be found.
    if (command == "pack") return pack();
    if (!loadFilter(programPath)) return kHarnessFailure;
    if (command == "info") return info();
    if (command == "import") return import();
    if (command == "export") return exportBlock();
    if (command == "roundtrip") return roundtrip();
    // Reached by an unknown command given with exactly one file, after the library has loaded.
    return usage();
  }

 private:
  int usage() {
    std::cerr << kUsage;
    return kHarnessFailure;
  }

  bool loadFilter(const char* programPath) {
    const std::string path = options.library.empty()
                                 ? defaultLibraryPath(programPath)
                                 : options.library;
    if (!library.load(path)) {
      std::cerr << "cssfilter: cannot load the filter library " << path << "\n";
      return false;
    }
    // The casts cannot be checked: the function types declared above must match the library's
    // exports in parameters and calling convention.
    importFunction =
        reinterpret_cast<ImportFunction>(library.find("QP_Import"));
    exportFunction =
        reinterpret_cast<ExportFunction>(library.find("QP_Export"));
    infoFunction =
        reinterpret_cast<InfoFunction>(library.find("GetFilterInfo"));
    // All three are required whatever the command, so the command methods call them without a null
    // test.
    if (importFunction == nullptr || exportFunction == nullptr ||
        infoFunction == nullptr) {
      std::cerr << "cssfilter: " << path
                << " lacks QP_Import, QP_Export or GetFilterInfo\n";
      return false;
    }
    return true;
  }

  bool readInput(std::string& contents) {
    if (readFile(options.files[0], contents)) return true;
    std::cerr << "cssfilter: cannot read " << options.files[0] << "\n";
    return false;
  }

  int info() {
    FilterInfo filterInfo{};
    // The size is set before the call, for the library to see. The other fields start at zero, and
    // one the library leaves alone prints as 0.
    filterInfo.size = sizeof filterInfo;
    infoFunction(&filterInfo);
    std::cout << "{\n  \"size\": " << filterInfo.size
              << ",\n  \"firstVersion\": " << filterInfo.firstVersion
              << ",\n  \"lastVersion\": " << filterInfo.lastVersion
              << ",\n  \"infoKind\": " << filterInfo.infoKind
              << ",\n  \"infoCode\": " << filterInfo.infoCode << "\n}\n";
    return 0;
  }

  // Calls QP_Import on the file's bytes followed by four zero bytes, which
  // end 8-bit and UTF-16 text alike.
  uint16_t importFile(std::string& resultBytes) {
    std::string text;
    if (!readInput(text)) return kHarnessFailure;
    text.append(4, '\0');
    void* resultBlock = nullptr;
    const uint16_t code = importFunction(nullptr, nullptr, text.data(),
                                         &resultBlock, nullptr, nullptr);
    if (code != ResultOk) {
      reportResult("QP_Import", code);
      // On this path the block pointer is not taken over or looked at.
      return code;
    }
    // The result block is ours, as the host's, from here on.
    const OwnedGlobalBlock owned(resultBlock);
    // Copying the bytes out means that callers deal with a plain string and not with the block or
    // its lock.
    if (!copyGlobalBlock(owned.get(), resultBytes)) {
      std::cerr << "cssfilter: the result block cannot be locked\n";
      return kHarnessFailure;
    }
    return ResultOk;
  }

  int import() {
    std::string resultBytes;
    if (const uint16_t code = importFile(resultBytes); code != ResultOk) {
      return code;
    }
    // With --raw the bytes are written undecoded, so a malformed block can be saved as it came;
    // its consistency is not checked here.
    if (!options.raw.empty()) {
      if (writeFile(options.raw, resultBytes.data(), resultBytes.size())) {
        return 0;
      }
      std::cerr << "cssfilter: cannot write " << options.raw << "\n";
      return kHarnessFailure;
    }
    std::string json;
    std::string error;
    const bool consistent = dumpResultBlock(
        std::vector<uint8_t>(resultBytes.begin(), resultBytes.end()), json,
        error);
    // Printed before the verdict is looked at, so whatever was decoded from a malformed block is
    // shown as well; the status still tells of the fault.
    std::cout << json;
    if (consistent) return 0;
    std::cerr << "cssfilter: malformed result block: " << error << "\n";
    return kHarnessFailure;
  }

  int pack() {
    std::string json;
    if (!readInput(json)) return kHarnessFailure;
    // Unlike export, pack has no default output, so -o is required.
    if (options.output.empty()) return usage();
    std::vector<HostBlockStyle> styles;
    std::string error;
    if (!readRecordsJson(json, styles, error)) {
      std::cerr << "cssfilter: " << options.files[0] << ": " << error << "\n";
      return kHarnessFailure;
    }
    const std::vector<uint8_t> block =
        writeHostBlock(kPackedFormatVersion, styles);
    if (writeFile(options.output, block.data(), block.size())) return 0;
    std::cerr << "cssfilter: cannot write " << options.output << "\n";
    return kHarnessFailure;
  }

  int exportBlock() {
    std::string block;
    if (!readInput(block)) return kHarnessFailure;
    return exportBytes(block);
  }

  int roundtrip() {
    std::string resultBytes;
    if (const uint16_t code = importFile(resultBytes); code != ResultOk) {
      return code;
    }
    std::string json;
    std::string error;
    std::vector<HostBlockStyle> styles;
    // The records pass through the same JSON that import prints and pack reads. The second call
    // runs only if the first succeeded, and a failure of either is reported with the same message.
    if (!dumpResultBlock(
            std::vector<uint8_t>(resultBytes.begin(), resultBytes.end()), json,
            error) ||
        !readRecordsJson(json, styles, error)) {
      std::cerr << "cssfilter: malformed result block: " << error << "\n";
      return kHarnessFailure;
    }
    const std::vector<uint8_t> packed =
        writeHostBlock(kPackedFormatVersion, styles);
    return exportBytes(std::string(packed.begin(), packed.end()));
  }

  int exportBytes(const std::string& blockBytes) {
    // An empty file stands for a null block handle.
    OwnedGlobalBlock hostBlock;
    if (!blockBytes.empty()) {
      hostBlock = makeGlobalBlock(blockBytes);
      if (!hostBlock) {
        std::cerr << "cssfilter: cannot allocate the host block\n";
        return kHarnessFailure;
      }
    }
    if (options.memory) return exportToMemory(hostBlock.get());
    return exportToFile(hostBlock.get());
  }

  int exportToMemory(platform::GlobalHandle hostBlock) {
    void* outputBlock = nullptr;
    uint32_t bytesWritten = 0;
    // An invalid file handle together with a place for a block asks for memory output;
    // exportToFile passes the reverse, a handle and a null pointer.
    const uint16_t code =
        exportFunction(hostBlock, platform::kInvalidFileHandle, &outputBlock,
                       nullptr, &bytesWritten);
    if (code != ResultOk) {
      reportResult("QP_Export", code);
      return code;
    }
    const OwnedGlobalBlock owned(outputBlock);
    std::string text;
    if (!copyGlobalBlock(owned.get(), text)) {
      std::cerr << "cssfilter: the output block cannot be locked\n";
      return kHarnessFailure;
    }
    std::cerr << "cssfilter: memory block of " << text.size() << " bytes, "
              << bytesWritten << " text bytes\n";
    // 120 text bytes must come in a block of 121 whose last byte is NUL. The sum is made in 64
    // bits so that the largest 32-bit count does not wrap to 0. An empty block fails the size test
    // first, so back is not called on it.
    if (text.size() != uint64_t{bytesWritten} + 1 || text.back() != '\0') {
      std::cerr << "cssfilter: the block is not the text and one NUL\n";
      return kHarnessFailure;
    }
    // Without the NUL, the output holds just the text bytes that were counted.
    text.pop_back();
    if (!options.output.empty()) {
      if (writeFile(options.output, text.data(), text.size())) return 0;
      std::cerr << "cssfilter: cannot write " << options.output << "\n";
      return kHarnessFailure;
    }
    if (writeStandardOutput(text)) return 0;
    std::cerr << "cssfilter: cannot write to standard output\n";
    return kHarnessFailure;
  }

  int exportToFile(platform::GlobalHandle hostBlock) {
    // Stays closed when the export writes straight to standard output; the copy step below depends
    // on that.
    HostFile file;
    platform::FileHandle handle = platform::kInvalidFileHandle;
    const bool toStandardOutput = options.output.empty();
    if (!toStandardOutput) {
      if (!file.open(options.output)) {
        std::cerr << "cssfilter: cannot open " << options.output << "\n";
        return kHarnessFailure;
      }
      handle = file.handle();
    } else if (isStandardOutputSeekable() &&
               platform::truncateFileAtPosition(standardOutputHandle())) {
      // Cutting standard output at its position is what the export does
      // first; trying it here tells whether the handle allows it.
      std::cout.flush();
      handle = standardOutputHandle();
    } else {
      // A terminal, a pipe or a handle that cannot be cut: write to a
      // temporary file and copy that.
      if (!file.openTemporary()) {
        std::cerr << "cssfilter: cannot create a temporary file\n";
        return kHarnessFailure;
      }
      handle = file.handle();
    }
    uint32_t bytesWritten = 0;
    const uint16_t code =
        exportFunction(hostBlock, handle, nullptr, nullptr, &bytesWritten);
    // Returning here keeps the text of a failed export in the temporary file from reaching
    // standard output.
    if (code != ResultOk) {
      reportResult("QP_Export", code);
      return code;
    }
    // Both conditions hold only for the temporary file: with -o the first is false, and with
    // direct output no file is open.
    if (toStandardOutput && file.isOpen()) {
      std::string text;
      if (!file.readAll(text) || !writeStandardOutput(text)) {
        std::cerr << "cssfilter: cannot copy the text to standard output\n";
        return kHarnessFailure;
      }
    }
    return 0;
  }

  static void reportResult(const char* function, uint16_t code) {
    std::cerr << "cssfilter: " << function << " returned " << code << " ("
              << resultText(code) << ")\n";
  }

  Options options;
  HostLibrary library;
  // Null until loadFilter succeeds; run calls it before any command that uses them.
  ImportFunction importFunction = nullptr;
  ExportFunction exportFunction = nullptr;
  InfoFunction infoFunction = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseArguments(argc, argv, options)) {
    std::cerr << kUsage;
    return kHarnessFailure;
  }
  Harness harness(std::move(options));
  // argv may hold no program name at all; the null then makes the default library path start from
  // the current directory.
  return harness.run(argc > 0 ? argv[0] : nullptr);
}
