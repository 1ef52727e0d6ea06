// The playground page's module: the filter and the author tools built for
// the browser, called by the page's worker. One update imports the text as
// the host would pass it and gives what the commands print for the same
// sheet: the findings of `check --json`, the records of `import`, the page
// of `preview` and the CSS of `roundtrip`; a hover gives what the language
// server shows for the selector or declaration at a place.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "author/check_report.h"
#include "author/findings_import.h"
#include "author/lsp_documents.h"
#include "author/position_map.h"
#include "author/preview_page.h"
#include "author/preview_styles.h"
#include "css_filter.h"
#include "filter/code_page_tables.h"
#include "host/host_block_writer.h"
#include "host/host_blocks.h"
#include "host/result_block_reader.h"
#include "json/json.h"
#include "json/record_json.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kPackedFormatVersion = 1800;
constexpr char kFileName[] = "playground.css";

// How the page passes the author's text to the import.
enum class InputForm : uint32_t { Utf16 = 0, Utf8 = 1, EightBit = 2 };

// The module's answers live until the next call.
std::string answer;
std::unique_ptr<SheetDocument> hoverDocument;

// The text as a host passes it, followed by four zero bytes: UTF-16 and
// UTF-8 with their byte-order marks, 8-bit text in the active code page.
std::string hostBytes(std::u16string_view units, std::string_view utf8,
                      InputForm form) {
  std::string bytes;
  if (form == InputForm::Utf16) {
    bytes = "\xFF\xFE";
    for (const char16_t unit : units) {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
  } else if (form == InputForm::Utf8) {
    bytes = "\xEF\xBB\xBF";
    bytes += utf8;
  } else {
    const int size = static_cast<int>(units.size());
    const int needed = platform::wideToAnsi(units.data(), size, nullptr, 0);
    bytes.resize(static_cast<size_t>(std::max(needed, 0)));
    platform::wideToAnsi(units.data(), size, bytes.data(), needed);
  }
  bytes.append(4, '\0');
  return bytes;
}

// The export of the records as `roundtrip` does it: packed into a host
// block and exported into memory.
std::string exportedCss(const std::vector<HostBlockStyle>& styles,
                        uint16_t* code) {
  const std::vector<uint8_t> packed =
      writeHostBlock(kPackedFormatVersion, styles);
  const HostBlockCalls calls{FilterGlobalAlloc, FilterGlobalLock,
                             FilterGlobalUnlock, FilterGlobalSize,
                             FilterGlobalFree};
  const OwnedHostBlock hostBlock =
      makeHostBlock(calls, packed.data(), packed.size());
  void* outputBlock = nullptr;
  uint32_t bytesWritten = 0;
  *code = QP_Export(hostBlock.get(), platform::kInvalidFileHandle, &outputBlock,
                    nullptr, &bytesWritten);
  if (*code != ResultOk) return "";
  const OwnedHostBlock owned(calls, outputBlock);
  std::string text;
  if (!copyHostBlock(calls, owned.get(), text) || text.empty()) return "";
  text.pop_back();  // the NUL after the text
  return text;
}

}  // namespace

extern "C" {

// Makes codePage the active one; false for a code page the library lacks.
EMSCRIPTEN_KEEPALIVE int playgroundSelectCodePage(uint32_t codePage) {
  if (!platform::selectAnsiCodePage(codePage)) return 0;
  refreshCodePageTables();
  return 1;
}

// Imports the author's text, given as UTF-16 units and as UTF-8, passed in
// form, and returns
// one JSON document: {"code", "check", "records", "css", "exportCode",
// "preview"}, "check" as `check --json` prints it and "records" as `import`
// does. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* playgroundUpdate(const char16_t* units,
                                                  uint32_t unitCount,
                                                  const char* utf8,
                                                  uint32_t utf8Bytes,
                                                  uint32_t form) {
  const std::u16string_view text(units, unitCount);
  const std::string_view utf8Text(utf8, utf8Bytes);
  const std::string bytes =
      hostBytes(text, utf8Text, static_cast<InputForm>(form));
  const double started = emscripten_get_now();
  FindingsImport import;
  const uint16_t code = importWithFindings(bytes, import);
  const double imported = emscripten_get_now();
  Json document = Json::object();
  document["code"] = code;
  CheckReport report;
  report.fileName = kFileName;
  report.fileNameUtf8 = kFileName;
  report.fileSizeBytes = bytes.size() - 4;
  report.rulesRead = import.rulesRead;
  report.recordsMade = import.recordsMade;
  report.findings = import.findings;
  std::stable_sort(report.findings.begin(), report.findings.end(),
                   [](const Finding& left, const Finding& right) {
                     return left.offset < right.offset;
                   });
  const PositionMap map =
      positionMapOfFile(std::string_view(bytes).substr(0, bytes.size() - 4),
                        import.text, import.converted);
  document["check"] = code == ResultOk ? reportJson(report, map) : "";
  const double checked = emscripten_get_now();
  double recorded = checked;
  double exported = checked;
  std::string records;
  std::string css;
  std::string preview;
  uint16_t exportCode = 0;
  if (code == ResultOk) {
    std::string error;
    const std::vector<uint8_t> block(import.resultBlock.begin(),
                                     import.resultBlock.end());
    // The records are exported as read from the block: the same records as
    // reading the dump back gives, without parsing the dump.
    std::vector<HostBlockStyle> styles;
    if (dumpResultBlock(block, records, error) &&
        readResultRecords(import.resultBlock, styles, error)) {
      recorded = emscripten_get_now();
      css = exportedCss(styles, &exportCode);
    }
    exported = emscripten_get_now();
    PreviewDocument page;
    if (previewStyleSheet(kFileName, bytes, import.resultBlock, page, error)) {
      preview = renderPreviewPage(page);
    }
  }
  // Texts of megabytes on a large sheet: moved in, not copied.
  document["records"] = std::move(records);
  document["css"] = std::move(css);
  document["exportCode"] = exportCode;
  document["preview"] = std::move(preview);
  const double previewed = emscripten_get_now();
  // The language server's view of the same text, for the hovers.
  hoverDocument = std::make_unique<SheetDocument>(utf8Text);
  const double hovered = emscripten_get_now();
  document["phases"] = {
      {"import", imported - started},    {"check", checked - imported},
      {"records", recorded - checked},   {"export", exported - recorded},
      {"preview", previewed - exported}, {"hover", hovered - previewed}};
  answer = printJson(document);
  return answer.c_str();
}

// What the language server's hover shows at line and column (UTF-16 units,
// both from 0) of the last update's text, as Markdown; empty where it shows
// nothing.
EMSCRIPTEN_KEEPALIVE const char* playgroundHover(uint32_t line,
                                                 uint32_t column) {
  answer.clear();
  if (hoverDocument == nullptr) return answer.c_str();
  const size_t offset =
      hoverDocument->positions().offsetOf(line, column, ColumnUnit::Utf16);
  if (const auto found = hoverDocument->hoverAt(offset)) answer = found->first;
  return answer.c_str();
}

}  // extern "C"
