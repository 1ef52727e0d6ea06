// The playground page's module: the filter and the author tools built for
// the browser, called by the page's worker. An update imports the text as
// the host would pass it and keeps the import here; the page then asks for
// the pieces it shows, each as the commands print it for the same sheet:
// findings of `check --json` and records of `import` a few at a time, the
// page of `preview` for a few styles, and, when asked, the CSS of
// `roundtrip`, the whole dump of `import`, and what the language server's
// hover shows at a place.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <optional>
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

// The last update's import and what is made of it, kept for the pieces the
// page asks for. Neither copied nor moved: the map and the preview keep
// views into the import.
struct Session {
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  std::u16string units;  // the author's text
  std::string bytes;     // as the host passes it, with its four zero bytes
  uint16_t code = ResultUnexpected;
  FindingsImport import;  // its findings in the order made
  // Without its findings until they are first asked for beyond the first
  // rows; then the same findings in text order.
  CheckReport report;
  bool reportSorted = false;
  std::optional<PositionMap> map;
  std::vector<uint8_t> resultBlock;
  std::vector<size_t> recordOffsets;
  // The preview, prepared when first asked for.
  PreviewSheet preview;
  bool previewTried = false;
  bool previewBuilt = false;
  // Made when first asked for.
  std::optional<std::string> exported;
  uint16_t exportCode = 0;
  std::unique_ptr<SheetDocument> hoverDocument;
};

std::unique_ptr<Session> session;
// The update before the last, freed when the worker has sent the last one's
// answer: freeing the import of a large sheet takes a while.
std::unique_ptr<Session> previousSession;
// The module's answer texts live until the next call.
std::string answer;

// The text as a host passes it, followed by four zero bytes: UTF-16 and
// UTF-8 with their byte-order marks, 8-bit text in the active code page.
std::string hostBytes(std::u16string_view units, InputForm form) {
  std::string bytes;
  if (form == InputForm::Utf16) {
    bytes.resize(2 + 2 * units.size());
    bytes[0] = '\xFF';
    bytes[1] = '\xFE';
    char* out = bytes.data() + 2;
    for (const char16_t unit : units) {
      *out++ = static_cast<char>(unit & 0xFF);
      *out++ = static_cast<char>(unit >> 8);
    }
  } else if (form == InputForm::Utf8) {
    bytes = "\xEF\xBB\xBF";
    bytes += utf8FromUtf16(units);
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

// Whether the finding at left comes before the one at right in text
// order; those at one offset stay in the order made.
bool beforeInText(const std::vector<Finding>& made, size_t left, size_t right) {
  if (made[left].offset != made[right].offset) {
    return made[left].offset < made[right].offset;
  }
  return left < right;
}

// The session's report with its first count findings in text order: a
// whole sort of a large sheet's findings waits until rows past the first
// are asked for.
CheckReport reportHead(const Session& current, size_t count) {
  CheckReport head = current.report;
  if (current.code != ResultOk) return head;
  const std::vector<Finding>& made = current.import.findings;
  std::vector<size_t> order(made.size());
  std::iota(order.begin(), order.end(), size_t{0});
  const auto middle =
      order.begin() + static_cast<ptrdiff_t>(std::min(count, order.size()));
  std::partial_sort(order.begin(), middle, order.end(),
                    [&made](size_t left, size_t right) {
                      return beforeInText(made, left, right);
                    });
  for (auto at = order.begin(); at != middle; ++at) {
    head.findings.push_back(made[*at]);
  }
  return head;
}

// The session's report with all its findings in text order.
const CheckReport& sortedReport(Session& current) {
  CheckReport& report = current.report;
  if (current.reportSorted || current.code != ResultOk) return report;
  current.reportSorted = true;
  // Sorted as indexes: a finding is large.
  const std::vector<Finding>& made = current.import.findings;
  std::vector<size_t> order(made.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&made](size_t left, size_t right) {
    return beforeInText(made, left, right);
  });
  report.findings.reserve(made.size());
  for (const size_t at : order) report.findings.push_back(made[at]);
  return report;
}

}  // namespace

extern "C" {

// Makes codePage the active one; false for a code page the library lacks.
EMSCRIPTEN_KEEPALIVE int playgroundSelectCodePage(uint32_t codePage) {
  if (!platform::selectAnsiCodePage(codePage)) return 0;
  refreshCodePageTables();
  return 1;
}

// Imports the author's text, given as UTF-16 units and passed in form, and
// keeps the import for the calls below. Returns one JSON document:
// {"code", "findings", "records", "phases"}: the result code, the counts
// of the findings and the records, and the milliseconds of each step.
// Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* playgroundUpdate(const char16_t* units,
                                                  uint32_t unitCount,
                                                  uint32_t form) {
  const double started = emscripten_get_now();
  previousSession = std::move(session);
  session = std::make_unique<Session>();
  Session& current = *session;
  current.units.assign(units, unitCount);
  current.bytes = hostBytes(current.units, static_cast<InputForm>(form));
  const double converted = emscripten_get_now();
  FindingsImport& import = current.import;
  current.code = importWithFindings(current.bytes, import);
  const double imported = emscripten_get_now();
  Json document = Json::object();
  document["code"] = current.code;
  CheckReport& report = current.report;
  report.fileName = kFileName;
  report.fileNameUtf8 = kFileName;
  report.fileSizeBytes = current.bytes.size() - 4;
  report.rulesRead = import.rulesRead;
  report.recordsMade = import.recordsMade;
  current.map.emplace(positionMapOfFile(
      std::string_view(current.bytes).substr(0, current.bytes.size() - 4),
      import.text, import.converted));
  const double checked = emscripten_get_now();
  if (current.code == ResultOk) {
    current.resultBlock.assign(import.resultBlock.begin(),
                               import.resultBlock.end());
    current.recordOffsets = resultRecordOffsets(current.resultBlock);
  }
  const double recorded = emscripten_get_now();
  document["findings"] =
      current.code == ResultOk ? import.findings.size() : size_t{0};
  document["records"] = current.recordOffsets.size();
  document["phases"] = {{"convert", converted - started},
                        {"import", imported - converted},
                        {"map", checked - imported},
                        {"records", recorded - checked}};
  answer = printJson(document);
  return answer.c_str();
}

// Frees what the update before the last one kept.
EMSCRIPTEN_KEEPALIVE void playgroundFreePrevious() { previousSession.reset(); }

// Up to count findings of the last update from the 0-based finding first
// on, as the items of `check --json`, in one JSON array.
EMSCRIPTEN_KEEPALIVE const char* playgroundFindings(uint32_t first,
                                                    uint32_t count) {
  if (session == nullptr || !session->map) {
    answer = "[]";
  } else if (first == 0 && !session->reportSorted) {
    answer = reportFindingsJson(reportHead(*session, count), *session->map, 0,
                                count);
  } else {
    answer =
        reportFindingsJson(sortedReport(*session), *session->map, first, count);
  }
  return answer.c_str();
}

// Up to count records of the last update from the 0-based record first on,
// as `import` dumps them, in one JSON array.
EMSCRIPTEN_KEEPALIVE const char* playgroundRecords(uint32_t first,
                                                   uint32_t count) {
  answer = session == nullptr
               ? "[]"
               : dumpResultRecords(session->resultBlock, session->recordOffsets,
                                   first, count);
  return answer.c_str();
}

// The page of `preview` for up to count styles from the 0-based style first
// on; empty when the last update has no preview. The first call after an
// update prepares the preview of the whole sheet.
EMSCRIPTEN_KEEPALIVE const char* playgroundPreview(uint32_t first,
                                                   uint32_t count) {
  answer.clear();
  if (session == nullptr) return answer.c_str();
  Session& current = *session;
  if (!current.previewTried) {
    current.previewTried = true;
    std::string error;
    current.previewBuilt =
        current.code == ResultOk &&
        current.preview.build(kFileName, current.bytes,
                              current.import.resultBlock, current.import,
                              *current.map, error);
  }
  if (!current.previewBuilt) return answer.c_str();
  const PreviewSheet& sheet = current.preview;
  PreviewDocument page = sheet.document(first, count);
  if (page.styles.size() < sheet.styleCount()) {
    const size_t shownFrom = page.styles.empty() ? first : first + 1;
    page.summary.push_back("Styles " + std::to_string(shownFrom) + " to " +
                           std::to_string(first + page.styles.size()) + " of " +
                           std::to_string(sheet.styleCount()) +
                           " shown: those of the records in view");
  }
  answer = renderPreviewPage(page);
  return answer.c_str();
}

// The whole dump of the last update's records, as `import` prints it.
EMSCRIPTEN_KEEPALIVE const char* playgroundRecordsJson() {
  answer.clear();
  std::string error;
  if (session != nullptr && session->code == ResultOk) {
    dumpResultBlock(session->resultBlock, answer, error);
  }
  return answer.c_str();
}

// The CSS that `roundtrip` writes for the last update's records: the
// records as read from the result block, packed into a host block and
// exported; empty when the import or the export failed.
EMSCRIPTEN_KEEPALIVE const char* playgroundExport() {
  if (session == nullptr) return "";
  Session& current = *session;
  if (!current.exported) {
    current.exported.emplace();
    std::vector<HostBlockStyle> styles;
    std::string error;
    if (current.code == ResultOk &&
        readResultRecords(current.import.resultBlock, styles, error)) {
      *current.exported = exportedCss(styles, &current.exportCode);
    }
  }
  return current.exported->c_str();
}

// The result code of the export that playgroundExport ran; 0 before it.
EMSCRIPTEN_KEEPALIVE uint32_t playgroundExportCode() {
  return session == nullptr ? 0 : session->exportCode;
}

// What the language server's hover shows at line and column (UTF-16 units,
// both from 0) of the last update's text, as Markdown; empty where it shows
// nothing. The language server's view of the text is made at the first
// hover after an update.
EMSCRIPTEN_KEEPALIVE const char* playgroundHover(uint32_t line,
                                                 uint32_t column) {
  answer.clear();
  if (session == nullptr) return answer.c_str();
  std::unique_ptr<SheetDocument>& document = session->hoverDocument;
  if (document == nullptr) {
    document = std::make_unique<SheetDocument>(utf8FromUtf16(session->units));
  }
  const size_t offset =
      document->positions().offsetOf(line, column, ColumnUnit::Utf16);
  if (const auto found = document->hoverAt(offset)) answer = found->first;
  return answer.c_str();
}

}  // extern "C"
