// cssfilter: drives the filter library as a host does. It loads the library
// by file name at run time, finds the three exports by name and calls them
// on files. The exit status is the filter's result code; 2 means the
// harness itself could not go on (usage, files, a malformed result).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "author/lsp_server.h"
#include "author/preview_page.h"
#include "author/preview_styles.h"
#include "base/result_code.h"
#include "cli/check_command.h"
#include "cli/command_io.h"
#include "css_filter.h"
#include "filter/code_page_tables.h"
#include "host/filter_exports.h"
#include "host/host_block_writer.h"
#include "host/host_blocks.h"
#include "host/host_file.h"
#include "host/host_library.h"
#include "json/json.h"
#include "json/record_json.h"
#include "platform/platform.h"
#include "record/host_block.h"

namespace {

constexpr int kHarnessFailure = 2;
constexpr uint16_t kPackedFormatVersion = 1800;

// The code's name, for messages.
std::string resultText(uint16_t code) {
  const std::string_view name = resultCodeName(code);
  return name.empty() ? "an unknown result" : std::string(name);
}

struct Options {
  std::string command;
  std::string input;
  std::string library;
  std::string raw;
  std::string output;
  bool memory = false;
  bool json = false;
  CheckOptions check;
  // 0 when --code-page is not given.
  uint32_t codePage = 0;
};

// Reads the command line into options. Returns the exit status when the
// program ends here: 0 after printing help or the version, 2 after a
// one-line message on a command line it cannot run.
std::optional<int> parseArguments(int argc, char** argv, Options& options) {
  CLI::App app(
      "Loads the style-sheet filter as a host does and runs it on files.\n"
      "The exit status is the filter's result code; 2 means that the\n"
      "harness itself could not go on.",
      "cssfilter");
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");
  app.set_version_flag("--version", "cssfilter " FILTER_VERSION);
  // A file name may start with a slash on Windows too.
  app.allow_windows_style_options(false);
  // At most one command; a missing one is reported after CLI11 has named
  // any argument it does not know.
  app.require_subcommand(0, 1);
  // Options of the program may also follow the command.
  app.fallthrough();
  app.add_option("--library", options.library,
                 "The filter library to load (default: the one beside this "
                 "program)")
      ->type_name("PATH");
  app.add_option("--code-page", options.codePage,
                 "On Linux, the ANSI code page of the filter and of this "
                 "program: 874, 932, 936, 949, 950, 1250 to 1258 or 65001 "
                 "(default 1252); on Windows the system's code page rules, "
                 "and the program stops unless N is that one")
      // Code page identifiers are 16-bit. The range's refusal is one line
      // that names the value given; the help lists the code pages instead.
      ->check(CLI::Range(1U, 65535U).description(""))
      ->type_name("N");
  const auto addInput = [&options](CLI::App* command, const char* name,
                                   const char* what) {
    command->add_option(name, options.input, what)->required()->type_name("");
  };

  app.add_subcommand("info", "Print the filter's FilterInfo as JSON");

  CLI::App* import = app.add_subcommand(
      "import", "Import a style sheet; print its records as JSON");
  addInput(import, "FILE", "The CSS text (- for standard input)");
  import
      ->add_option("--raw", options.raw,
                   "Write the result block to this file instead (- for "
                   "standard output)")
      ->type_name("OUT");

  CLI::App* exportCommand = app.add_subcommand(
      "export", "Export a host block; print or write its CSS text");
  addInput(exportCommand, "BLOCK",
           "The host block (- for standard input; an empty file stands for "
           "no block)");
  exportCommand
      ->add_option("-o", options.output,
                   "Write the text to this file (default and -: "
                   "standard output)")
      ->type_name("OUT");
  exportCommand->add_flag("--memory", options.memory,
                          "Export into a memory block instead of a file");

  CLI::App* pack = app.add_subcommand(
      "pack", "Build a host block from records as import prints them");
  addInput(pack, "RECORDS", "The records as JSON (- for standard input)");
  pack->add_option("-o", options.output,
                   "Write the host block to this file (- for standard "
                   "output)")
      ->required()
      ->type_name("BLOCK");

  CLI::App* roundtrip = app.add_subcommand(
      "roundtrip", "Import, pack and export a style sheet; print the CSS text");
  addInput(roundtrip, "FILE", "The CSS text (- for standard input)");

  CLI::App* check = app.add_subcommand(
      "check",
      "Import style sheets and report what the import dropped, changed and "
      "made; exit status 0 when every file kept everything, 1 when one did "
      "not, 2 when one could not be read (one file alone that the import "
      "refuses: the import's result code)");
  check
      ->add_option("PATH", options.check.paths,
                   "Style sheets to check: files, folders (every *.css below "
                   "them, sorted by path) and - for standard input")
      ->required()
      ->type_name("");
  check
      ->add_option("--exclude", options.check.excludes,
                   "Leave out what a folder holds that matches GLOB: a "
                   "pattern without / is matched against names, one with / "
                   "against paths; * and ? stop at /, ** does not "
                   "(repeatable)")
      ->type_name("GLOB")
      ->allow_extra_args(false)
      ->take_all();
  CLI::Option* format =
      check
          ->add_option("--format", options.check.format,
                       "Print the report as compiler lines (text), as one "
                       "JSON document (json), as a SARIF 2.1.0 log (sarif) "
                       "or as GitHub Actions workflow commands (github)")
          ->check(CLI::IsMember({"text", "json", "sarif", "github"}))
          ->type_name("FORMAT");
  check->add_flag("--json", options.json, "The same as --format json")
      ->excludes(format);
  check->add_flag("--quiet", options.check.quiet, "Print only the summary");

  CLI::App* preview = app.add_subcommand(
      "preview",
      "Write an HTML page that shows each style of an import (or of a host "
      "block) as a styled sample beside its source rules");
  addInput(preview, "FILE",
           "The CSS text, or a host block (- for standard input)");
  preview
      ->add_option("-o", options.output,
                   "Write the page to this file (- for standard output)")
      ->required()
      ->type_name("PAGE");

  app.add_subcommand(
      "lsp",
      "Serve the Language Server Protocol over standard input and output: "
      "the findings of check, hovers, quick fixes and records for an editor");

  for (CLI::App* command :
       app.get_subcommands([](const CLI::App*) { return true; })) {
    command->group("Commands");
  }

  // CLI11 reports help, the version and usage faults by throwing.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& failure) {
    if (failure.get_exit_code() == 0) {
      // Help and the version go to standard output, checked as any output.
      std::ostringstream text;
      app.exit(failure, text, std::cerr);
      std::string writeFailure;
      if (writeOutput(kStandardStream, text.str(), writeFailure,
                      OutputKind::Text)) {
        return 0;
      }
      std::cerr << "cssfilter: " << writeFailure << "\n";
      return kHarnessFailure;
    }
    std::cerr << "cssfilter: " << failure.what() << " (see cssfilter --help)\n";
    return kHarnessFailure;
  }
  if (app.get_subcommands().empty()) {
    std::cerr << "cssfilter: a command is required (see cssfilter --help)\n";
    return kHarnessFailure;
  }
  options.command = app.get_subcommands().front()->get_name();
  return std::nullopt;
}

class Harness {
 public:
  explicit Harness(Options options) : options(std::move(options)) {}
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  int run() {
    if (!chooseCodePage()) return kHarnessFailure;
    const std::string& command = options.command;
    if (command == "pack") return pack();
    // The check runs the core in this process: the library reports nothing.
    if (command == "check") return check();
    if (command == "lsp") return serveLanguage();
    if (!loadFilter()) return kHarnessFailure;
    if (command == "info") return info();
    if (command == "import") return import();
    if (command == "export") return exportBlock();
    if (command == "preview") return preview();
    return roundtrip();
  }

 private:
  // --code-page for the core that runs in this process. On Windows it only
  // says, in one line, which code page rules, and whether it is the one
  // asked for.
  bool chooseCodePage() {
    const uint32_t asked = options.codePage;
    if (asked == 0) return true;
    if (systemChoosesCodePage()) {
      const uint32_t active = platform::activeAnsiCodePage();
      std::cerr << "cssfilter: on Windows the system's code page rules: it is "
                << active
                << (asked == active ? ", as --code-page asks\n"
                                    : ", not the one --code-page asks\n");
      return asked == active;
    }
    if (!platform::selectAnsiCodePage(asked)) {
      std::cerr << "cssfilter: --code-page " << asked
                << " is none of 874, 932, 936, 949, 950, 1250 to 1258 and "
                   "65001\n";
      return false;
    }
    refreshCodePageTables();
    return true;
  }

  // --code-page for the loaded library, through its own choice on Linux.
  bool chooseLibraryCodePage(const std::string& path) {
    if (options.codePage == 0 || systemChoosesCodePage()) return true;
    if (filter.setCodePage != nullptr && filter.setCodePage(options.codePage))
      return true;
    std::cerr << "cssfilter: " << path << " cannot take code page "
              << options.codePage << "\n";
    return false;
  }

  bool loadFilter() {
    std::string path = options.library;
    if (!path.empty() ? library.load(path) : findLibrary(path)) {
      return checkExports(path);
    }
    std::cerr << "cssfilter: cannot load the filter library " << path << "\n";
    return false;
  }

  // Without --library: the library beside this program's own file (a build
  // tree, the ZIP), then the one in the installed layout's library folder,
  // then the system's by its SONAME. Sets path to what was loaded, or to the
  // places looked at.
  bool findLibrary(std::string& path) {
    // Windows has neither of the last two: its library sits beside the
    // program.
    const std::string_view besideProgram[] = {FILTER_LIBRARY_FILE_NAME,
                                              FILTER_INSTALLED_LIBRARY_PATH};
    std::string tried;
    const auto addTried = [&tried, &path] {
      if (!tried.empty()) tried += ", ";
      tried += path;
    };
    for (const std::string_view relativePath : besideProgram) {
      if (relativePath.empty()) continue;
      if (library.loadBesideProgram(std::string(relativePath), path)) {
        return true;
      }
      addTried();
    }
    path = FILTER_SYSTEM_LIBRARY_NAME;
    if (!path.empty()) {
      if (library.load(path)) return true;
      addTried();
    }
    path = tried + " (--library PATH names another)";
    return false;
  }

  bool checkExports(const std::string& path) {
    switch (findFilterExports(library, &filter)) {
      case FilterExportsFound::All:
        break;
      case FilterExportsFound::NoFilterCalls:
        std::cerr << "cssfilter: " << path
                  << " lacks QP_Import, QP_Export or GetFilterInfo\n";
        return false;
      case FilterExportsFound::NoBlockCalls:
        std::cerr << "cssfilter: " << path << " lacks the global block calls\n";
        return false;
    }
    return chooseLibraryCodePage(path);
  }

  bool readInput(std::string& contents) {
    std::string failure;
    if (::readInput(options.input, contents, failure)) return true;
    reportFailure(failure);
    return false;
  }

  // Writes the output, or says in one line why it is lost.
  static bool writeOutput(const std::string& path, std::string_view bytes,
                          OutputKind kind = OutputKind::Bytes) {
    std::string failure;
    if (::writeOutput(path, bytes, failure, kind)) return true;
    reportFailure(failure);
    return false;
  }

  static int reportFailure(const std::string& failure) {
    std::cerr << "cssfilter: " << failure << "\n";
    return kHarnessFailure;
  }

  int info() {
    FilterInfo filterInfo{};
    filterInfo.size = sizeof filterInfo;
    filter.getFilterInfo(&filterInfo);
    Json dump = Json::object();
    dump["size"] = filterInfo.size;
    dump["firstVersion"] = filterInfo.firstVersion;
    dump["lastVersion"] = filterInfo.lastVersion;
    dump["infoKind"] = filterInfo.infoKind;
    dump["infoCode"] = filterInfo.infoCode;
    // JSON is text: Windows ends its lines with CR LF.
    return writeOutput(kStandardStream, printJson(dump), OutputKind::Text)
               ? 0
               : kHarnessFailure;
  }

  // Calls QP_Import on the file's bytes followed by four zero bytes, which
  // end 8-bit and UTF-16 text alike.
  uint16_t importFile(std::string& resultBytes) {
    std::string text;
    if (!readInput(text)) return kHarnessFailure;
    text.append(4, '\0');
    return importText(text, resultBytes);
  }

  // text must end in four zero bytes.
  uint16_t importText(const std::string& text, std::string& resultBytes) {
    void* resultBlock = nullptr;
    const uint16_t code = filter.importText(nullptr, nullptr, text.data(),
                                            &resultBlock, nullptr, nullptr);
    if (code != ResultOk) {
      reportResult("QP_Import", code);
      return code;
    }
    // The result block is ours, as the host's, from here on.
    const OwnedHostBlock owned(filter.blocks, resultBlock);
    if (!copyHostBlock(filter.blocks, owned.get(), resultBytes)) {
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
    if (!options.raw.empty()) {
      return writeOutput(options.raw, resultBytes) ? 0 : kHarnessFailure;
    }
    std::string json;
    std::string error;
    const bool consistent = dumpResultBlock(
        std::vector<uint8_t>(resultBytes.begin(), resultBytes.end()), json,
        error);
    if (!writeOutput(kStandardStream, json, OutputKind::Text)) {
      return kHarnessFailure;
    }
    if (consistent) return 0;
    std::cerr << "cssfilter: malformed result block: " << error << "\n";
    return kHarnessFailure;
  }

  int pack() {
    std::string json;
    if (!readInput(json)) return kHarnessFailure;
    std::vector<HostBlockStyle> styles;
    std::string error;
    if (!readRecordsJson(json, styles, error)) {
      std::cerr << "cssfilter: " << options.input << ": " << error << "\n";
      return kHarnessFailure;
    }
    const std::vector<uint8_t> block =
        writeHostBlock(kPackedFormatVersion, styles);
    return writeOutput(
               options.output,
               std::string_view(reinterpret_cast<const char*>(block.data()),
                                block.size()))
               ? 0
               : kHarnessFailure;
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

  int check() {
    if (options.json) options.check.format = "json";
    return runCheck(options.check, FILTER_VERSION);
  }

  int serveLanguage() {
    return runLanguageServer(
        readStandardInputSome,
        [](std::string_view bytes) {
          return writeOutput(kStandardStream, bytes);
        },
        FILTER_VERSION);
  }

  // A file that starts with a host block format version (900 to 1800, a
  // second byte no style sheet has) is a host block; anything else is a
  // style sheet, imported as the host imports it.
  int preview() {
    std::string bytes;
    if (!readInput(bytes)) return kHarnessFailure;
    const std::string& path = options.input;
    const size_t slash = path.find_last_of("/\\");
    const std::string fileName =
        slash == std::string::npos ? path : path.substr(slash + 1);
    PreviewDocument document;
    std::string error;
    bool made = false;
    if (isHostBlock(bytes)) {
      made = previewHostBlock(fileName, bytes, document, error);
    } else {
      bytes.append(4, '\0');
      std::string resultBytes;
      if (const uint16_t code = importText(bytes, resultBytes);
          code != ResultOk) {
        return code;
      }
      made = previewStyleSheet(fileName, bytes, resultBytes, document, error);
    }
    if (!made) {
      std::cerr << "cssfilter: " << path << ": " << error << "\n";
      return kHarnessFailure;
    }
    return writeOutput(options.output, renderPreviewPage(document))
               ? 0
               : kHarnessFailure;
  }

  static bool isHostBlock(const std::string& bytes) {
    if (bytes.size() < 2) return false;
    const uint32_t version =
        static_cast<uint8_t>(bytes[0]) | (static_cast<uint8_t>(bytes[1]) << 8);
    return version >= kFirstFormatVersion && version <= kLastFormatVersion;
  }

  int exportBytes(const std::string& blockBytes) {
    // An empty file stands for a null block handle.
    OwnedHostBlock hostBlock;
    if (!blockBytes.empty()) {
      hostBlock =
          makeHostBlock(filter.blocks, blockBytes.data(), blockBytes.size());
      if (!hostBlock) {
        std::cerr << "cssfilter: cannot allocate the host block\n";
        return kHarnessFailure;
      }
    }
    if (options.memory) return exportToMemory(hostBlock.get());
    return exportToFile(hostBlock.get());
  }

  int exportToMemory(void* hostBlock) {
    void* outputBlock = nullptr;
    uint32_t bytesWritten = 0;
    const uint16_t code =
        filter.exportBlock(hostBlock, platform::kInvalidFileHandle,
                           &outputBlock, nullptr, &bytesWritten);
    if (code != ResultOk) {
      reportResult("QP_Export", code);
      return code;
    }
    const OwnedHostBlock owned(filter.blocks, outputBlock);
    std::string text;
    if (!copyHostBlock(filter.blocks, owned.get(), text)) {
      std::cerr << "cssfilter: the output block cannot be locked\n";
      return kHarnessFailure;
    }
    std::cerr << "cssfilter: memory block of " << text.size() << " bytes, "
              << bytesWritten << " text bytes\n";
    if (text.size() != uint64_t{bytesWritten} + 1 || text.back() != '\0') {
      std::cerr << "cssfilter: the block is not the text and one NUL\n";
      return kHarnessFailure;
    }
    text.pop_back();
    const std::string output =
        options.output.empty() ? kStandardStream : options.output;
    return writeOutput(output, text) ? 0 : kHarnessFailure;
  }

  int exportToFile(void* hostBlock) {
    const std::string output =
        options.output.empty() ? kStandardStream : options.output;
    std::string failure;
    if (isReplaceableOutput(output)) {
      // The text appears at its name only once the export has succeeded.
      StagedOutput staged;
      if (!staged.open(output, failure)) return reportFailure(failure);
      if (const uint16_t code = exportTo(hostBlock, staged.handle());
          code != ResultOk) {
        return code;
      }
      return staged.commit(failure) ? 0 : reportFailure(failure);
    }
    if (output == kStandardStream && isStandardOutputSeekable() &&
        platform::truncateFileAtPosition(standardOutputHandle())) {
      // Cutting standard output at its position is what the export does
      // first; trying it here tells whether the handle allows it.
      std::cout.flush();
      return exportTo(hostBlock, standardOutputHandle());
    }
    // A terminal, a pipe, a device or a handle that cannot be cut: export
    // to a temporary file and copy that.
    HostFile file;
    if (!file.openTemporary()) {
      std::cerr << "cssfilter: cannot create a temporary file\n";
      return kHarnessFailure;
    }
    if (const uint16_t code = exportTo(hostBlock, file.handle());
        code != ResultOk) {
      return code;
    }
    std::string text;
    if (!file.readAll(text)) {
      std::cerr << "cssfilter: cannot read back the temporary file\n";
      return kHarnessFailure;
    }
    return writeOutput(output, text) ? 0 : kHarnessFailure;
  }

  uint16_t exportTo(void* hostBlock, platform::FileHandle handle) {
    uint32_t bytesWritten = 0;
    const uint16_t code =
        filter.exportBlock(hostBlock, handle, nullptr, nullptr, &bytesWritten);
    if (code != ResultOk) reportResult("QP_Export", code);
    return code;
  }

  static void reportResult(const char* function, uint16_t code) {
    std::cerr << "cssfilter: " << function << " returned " << code << " ("
              << resultText(code) << ")\n";
  }

  Options options;
  HostLibrary library;
  FilterExports filter{};
};

int runCommand(int argc, char** argv) {
  Options options;
  if (const std::optional<int> status = parseArguments(argc, argv, options)) {
    return *status;
  }
  Harness harness(std::move(options));
  return harness.run();
}

}  // namespace

// No exception leaves main, and output that standard output lost turns any
// status into 2.
int main(int argc, char** argv) {
  prepareProcess();
  int status = kHarnessFailure;
  try {
    status = runCommand(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "cssfilter: out of memory\n";
  } catch (const std::exception& failure) {
    std::cerr << "cssfilter: " << failure.what() << "\n";
  }
  std::string failure;
  if (!finishStandardOutput(failure)) {
    std::cerr << "cssfilter: " << failure << "\n";
    return kHarnessFailure;
  }
  return status;
}
