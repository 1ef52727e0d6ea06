// The server's state (open documents, the protocol's phases) and the
// methods it answers. One thread: frames are read in chunks, every complete
// frame in a chunk is handled before diagnostics go out, so a burst of
// changes is imported once, for its last version.
#include "author/lsp_server.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "author/lsp_documents.h"
#include "author/lsp_transport.h"
#include "json/json.h"

namespace {

// JSON-RPC and protocol error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;

// The Language Server Protocol fixes these numbers for severities, symbol kinds and the kind of
// sync. They go to the client as they stand, so they must keep the protocol's values.
constexpr int kSeverityWarning = 2;
constexpr int kSeverityHint = 4;
constexpr int kSymbolNamespace = 3;
constexpr int kSymbolClass = 5;
constexpr int kFullSync = 1;

// Larger documents are not imported: the server says so instead.
constexpr size_t kMaxDocumentBytes = size_t{32} << 20;
// An editor shows no more than this many of a document's findings.
constexpr size_t kMaxDiagnostics = 10000;

constexpr std::string_view kSource = "cssfilter";

// Members of parsed messages, read without exceptions: null, or no value,
// when the member is missing or of another type.
const Json* memberOf(const Json* object, std::string_view name) {
  // Taking null as input lets lookups be chained without a check at each step. The result points
  // into the message itself, so it is valid only while that message lives.
  if (object == nullptr || !object->is_object()) return nullptr;
  const auto found = object->find(name);
  return found == object->end() ? nullptr : &*found;
}

// Walks down one member per name, and a missing step makes the rest null. For {"textDocument":
// {"uri": "a"}} the names textDocument, uri lead to "a"; if textDocument were a number, memberOf
// would give null for it and so for uri. An empty list of names gives object back.
const Json* pathOf(const Json* object,
                   std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names) object = memberOf(object, name);
  return object;
}

std::optional<std::string> stringAt(
    const Json* object, std::initializer_list<std::string_view> names) {
  const Json* value = pathOf(object, names);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<int64_t> integerAt(
    const Json* object, std::initializer_list<std::string_view> names) {
  const Json* value = pathOf(object, names);
  // A number written with a fraction or exponent, such as 2.0, is parsed as floating point and
  // counts as no value here, even when it is whole.
  if (value == nullptr || !value->is_number_integer()) return std::nullopt;
  return value->get<int64_t>();
}

// A position's line and character: non-negative integers.
std::optional<std::pair<size_t, size_t>> positionAt(
    const Json* object, std::initializer_list<std::string_view> names) {
  const Json* position = pathOf(object, names);
  const std::optional<int64_t> line = integerAt(position, {"line"});
  const std::optional<int64_t> character = integerAt(position, {"character"});
  // Negative values are turned away before the casts below, where -1 would become the largest
  // size_t.
  if (!line || !character || *line < 0 || *character < 0) return std::nullopt;
  return std::make_pair(static_cast<size_t>(*line),
                        static_cast<size_t>(*character));
}

bool listHolds(const Json* list, std::string_view wanted) {
  if (list == nullptr || !list->is_array()) return false;
  return std::any_of(list->begin(), list->end(), [&](const Json& item) {
    // The type is tested first because get<std::string> throws on an item of another type. Such
    // items are passed over, so one odd entry does not hide a wanted one after it.
    return item.is_string() && item.get<std::string>() == wanted;
  });
}

// What the server keeps for one URI. Code that replaces text must also reset sheet, since sheetOf
// hands out an existing import without comparing it with the text.
struct OpenDocument {
  // Sent back with the diagnostics so that the client can tell which state of the text they
  // describe.
  int64_t version = 0;
  std::string text;  // UTF-8, as the client sent it
  // The import of text; null until something asks for it.
  std::unique_ptr<SheetDocument> sheet;
  // True from the start, so a newly opened document gets its diagnostics in the next
  // publishPending without a change.
  bool needsDiagnostics = true;
};

// Holds one client's session. Notifications only update documents and closed; the imports happen
// later, in sheetOf, when a request or publishPending needs one. Requests are answered at once
// from the text as it then stands.
class Server {
 public:
  Server(const WriteAll& write, std::string_view version)
      : write(write), version(version) {}

  void handleFrame(const Frame& frame);
  // Diagnostics of every document changed since its last ones.
  void publishPending();
  // The end of the input is not covered here; runLanguageServer leaves its loop for that by
  // itself.
  bool hasEnded() const { return exited || outputFailed; }
  // The condition is read as (!outputFailed && shutdownRequested). A failed write therefore gives
  // 1 even after a proper shutdown.
  int exitStatus() const { return !outputFailed && shutdownRequested ? 0 : 1; }
  void replyError(const Json& id, int code, std::string_view message);

 private:
  void handleMessage(const Json& message);
  void handleRequest(const Json& id, const std::string& method,
                     const Json* params);
  void handleNotification(const std::string& method, const Json* params);

  Json initialize(const Json* params);
  void openDocument(const Json* params);
  void changeDocument(const Json* params);
  void saveDocument(const Json* params);
  void closeDocument(const Json* params);
  std::optional<Json> hover(const Json* params);
  std::optional<Json> codeActions(const Json* params);
  std::optional<Json> documentSymbols(const Json* params);

  OpenDocument* documentOf(const Json* params);
  SheetDocument* sheetOf(OpenDocument& document);
  void publish(const std::string& uri, OpenDocument& document);

  Json positionJson(const PositionMap& map, size_t offset) const;
  Json rangeJson(const PositionMap& map, TextSpan span) const;
  Json diagnosticOf(const std::string& uri, const SheetDocument& sheet,
                    const Finding& finding) const;
  std::optional<size_t> offsetAt(
      const PositionMap& map, const Json* params,
      std::initializer_list<std::string_view> names) const;

  void send(const Json& message);
  void reply(const Json& id, Json result);

  // A reference, not a copy: the function passed to the constructor must outlive the server.
  const WriteAll& write;
  std::string version;
  // The unit of the character numbers in both directions. initialize sets it once, and since a
  // second initialize is refused it stays the same for the session.
  ColumnUnit columns = ColumnUnit::Utf16;
  bool initialized = false;
  bool shutdownRequested = false;
  bool exited = false;
  bool outputFailed = false;
  // A URI is never in documents and closed at once: closeDocument moves it from here to closed,
  // and openDocument takes it out of closed again.
  std::map<std::string, OpenDocument> documents;
  // Closed documents whose diagnostics are still to be cleared.
  std::vector<std::string> closed;
};

void Server::send(const Json& message) {
  // After one failed write nothing more is sent, and hasEnded then stops the main loop.
  if (outputFailed) return;
  // Compact output without escaping non-ASCII text. Bytes that are not valid UTF-8 become
  // replacement characters; the default handler would throw instead, and runLanguageServer catches
  // only std::bad_alloc.
  const std::string body =
      message.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (!write(frameOf(body))) outputFailed = true;
}

void Server::reply(const Json& id, Json result) {
  Json message = Json::object();
  message["jsonrpc"] = "2.0";
  // The id is echoed with its own type, because a client that sent "7" would not recognize 7.
  message["id"] = id;
  message["result"] = std::move(result);
  send(message);
}

void Server::replyError(const Json& id, int code, std::string_view text) {
  Json error = Json::object();
  error["code"] = code;
  error["message"] = std::string(text);
  Json message = Json::object();
  message["jsonrpc"] = "2.0";
  message["id"] = id;
  message["error"] = std::move(error);
  send(message);
}

void Server::handleFrame(const Frame& frame) {
  if (frame.isMalformed) {
    // No id can be read from a broken frame, so the error carries a null id, as JSON-RPC lays down
    // for this case.
    replyError(nullptr, kParseError, "malformed frame: " + frame.fault);
    return;
  }
  // The false turns off parse exceptions; broken JSON comes back as a discarded value, tested
  // below.
  const Json message = Json::parse(frame.body, nullptr, false);
  if (message.is_discarded()) {
    replyError(nullptr, kParseError, "the body is no JSON");
    return;
  }
  handleMessage(message);
}

void Server::handleMessage(const Json& message) {
  // This also refuses JSON-RPC batches: an array of messages gets a single error and none of its
  // items is handled.
  if (!message.is_object()) {
    replyError(nullptr, kInvalidRequest, "a message must be a JSON object");
    return;
  }
  const Json* id = memberOf(&message, "id");
  const std::optional<std::string> method = stringAt(&message, {"method"});
  // An id that is present but null, fractional or of another type is refused here, with a null id
  // in the reply. Past this point a null pointer means that the message had no id at all, which is
  // what makes it a notification.
  if (id != nullptr && !id->is_string() && !id->is_number_integer()) {
    replyError(nullptr, kInvalidRequest, "an id is a number or a string");
    return;
  }
  if (!method) {
    // A reply to a request of ours; the server sends none, so it is news
    // to no one. Anything else is no message.
    if (id != nullptr && (memberOf(&message, "result") != nullptr ||
                          memberOf(&message, "error") != nullptr)) {
      return;
    }
    replyError(id != nullptr ? *id : Json(), kInvalidRequest,
               "a message without a method");
    return;
  }
  const Json* params = memberOf(&message, "params");
  if (id != nullptr) {
    handleRequest(*id, *method, params);
  } else {
    handleNotification(*method, params);
  }
}

void Server::handleRequest(const Json& id, const std::string& method,
                           const Json* params) {
  // The order of the checks decides the error. initialize comes first because it alone is valid
  // before initialization; any other method, even an unknown one, is then told that the server is
  // not initialized, and after shutdown that it is shutting down.
  if (method == "initialize") {
    if (initialized) {
      replyError(id, kInvalidRequest, "the server is initialized already");
      return;
    }
    reply(id, initialize(params));
    return;
  }
  if (!initialized) {
    replyError(id, kServerNotInitialized, "the server is not initialized");
    return;
  }
  if (shutdownRequested) {
    replyError(id, kInvalidRequest, "the server is shutting down");
    return;
  }
  if (method == "shutdown") {
    // What came before the shutdown is answered before it.
    publishPending();
    // Set only after publishPending, and from here on handleNotification drops changes, so no new
    // diagnostics fall due after the reply.
    shutdownRequested = true;
    // A shutdown has no result to give, but the protocol still wants the member, so it is sent as
    // null.
    reply(id, nullptr);
    return;
  }
  // The handlers below answer in two ways: no value means that the parameters are unusable and
  // becomes an error, while a JSON null or an empty array is a normal reply saying that there is
  // nothing to show.
  std::optional<Json> result;
  if (method == "textDocument/hover") {
    result = hover(params);
  } else if (method == "textDocument/codeAction") {
    result = codeActions(params);
  } else if (method == "textDocument/documentSymbol") {
    result = documentSymbols(params);
  } else {
    replyError(id, kMethodNotFound, "unknown method " + method);
    return;
  }
  if (!result) {
    replyError(
        id, kInvalidParams,
        "the parameters of " + method + " lack a document or a position");
    return;
  }
  reply(id, std::move(*result));
}

void Server::handleNotification(const std::string& method, const Json* params) {
  // Accepted in every phase, so a client can end the server even before initialize; exitStatus
  // then gives 1.
  if (method == "exit") {
    exited = true;
    return;
  }
  // Before initialize and after shutdown, notifications are dropped.
  if (!initialized || shutdownRequested) return;
  if (method == "textDocument/didOpen") {
    openDocument(params);
  } else if (method == "textDocument/didChange") {
    changeDocument(params);
  } else if (method == "textDocument/didSave") {
    saveDocument(params);
  } else if (method == "textDocument/didClose") {
    closeDocument(params);
  }
  // Others ("initialized", "$/cancelRequest", settings) need nothing.
}

Json Server::initialize(const Json* params) {
  // Requests are accepted from here on; the server does not wait for the client's "initialized"
  // notification.
  initialized = true;
  // UTF-8 when the client offers it, in the protocol's list or in the
  // older offsetEncoding that some clients send; else UTF-16, which every
  // client speaks.
  const Json* capabilities = memberOf(params, "capabilities");
  const bool offersUtf8 = listHolds(
      pathOf(capabilities, {"general", "positionEncodings"}), "utf-8");
  const bool offersOlderUtf8 =
      listHolds(memberOf(capabilities, "offsetEncoding"), "utf-8");
  columns =
      offersUtf8 || offersOlderUtf8 ? ColumnUnit::Utf8 : ColumnUnit::Utf16;
  const std::string encoding = columns == ColumnUnit::Utf8 ? "utf-8" : "utf-16";

  Json sync = Json::object();
  sync["openClose"] = true;
  sync["change"] = kFullSync;
  // Asks the client to put the text into each save, which saveDocument compares with its own copy.
  sync["save"] = Json{{"includeText", true}};
  Json serverCapabilities = Json::object();
  serverCapabilities["positionEncoding"] = encoding;
  serverCapabilities["textDocumentSync"] = std::move(sync);
  serverCapabilities["hoverProvider"] = true;
  serverCapabilities["codeActionProvider"] =
      Json{{"codeActionKinds", Json::array({"quickfix"})}};
  serverCapabilities["documentSymbolProvider"] = true;
  Json result = Json::object();
  result["capabilities"] = std::move(serverCapabilities);
  result["serverInfo"] = Json{{"name", "cssfilter"}, {"version", version}};
  // The older member is echoed only to a client that offered UTF-8 in that form alone; one that
  // used the protocol's list reads positionEncoding.
  if (offersOlderUtf8 && !offersUtf8) result["offsetEncoding"] = encoding;
  return result;
}

void Server::openDocument(const Json* params) {
  const std::optional<std::string> uri =
      stringAt(params, {"textDocument", "uri"});
  const std::optional<std::string> text =
      stringAt(params, {"textDocument", "text"});
  if (!uri || !text) return;
  OpenDocument& document = documents[*uri];
  // Opening a URI that is already open starts over: the old text and import go, and diagnostics
  // fall due again.
  document = OpenDocument();
  document.version = integerAt(params, {"textDocument", "version"}).value_or(0);
  document.text = *text;
  // If the document was closed and reopened before anything was published, no empty list is
  // needed, as the new diagnostics replace the old ones.
  std::erase(closed, *uri);
}

void Server::changeDocument(const Json* params) {
  const std::optional<std::string> uri =
      stringAt(params, {"textDocument", "uri"});
  if (!uri) return;
  const auto found = documents.find(*uri);
  const Json* changes = memberOf(params, "contentChanges");
  if (found == documents.end() || changes == nullptr || !changes->is_array()) {
    return;
  }
  // The server asks for whole texts; the last one is the document.
  const Json* latest = nullptr;
  for (const Json& change : *changes) {
    // An entry with a range is only a piece of the text and is passed over. Of a full text A, a
    // ranged B and a full text C, C is taken; if every entry has a range, the document stays as it
    // was.
    if (stringAt(&change, {"text"}) && memberOf(&change, "range") == nullptr) {
      latest = &change;
    }
  }
  if (latest == nullptr) return;
  OpenDocument& document = found->second;
  // The loop has checked that text is there and is a string. Both matter, as [] on a const object
  // needs an existing key and get throws on another type.
  document.text = (*latest)["text"].get<std::string>();
  document.version =
      integerAt(params, {"textDocument", "version"}).value_or(document.version);
  // The import is only dropped here. A burst of changes thus costs a string copy each, and the
  // next request or publishPending imports the last text.
  document.sheet.reset();
  document.needsDiagnostics = true;
}

void Server::saveDocument(const Json* params) {
  OpenDocument* document = documentOf(params);
  if (document == nullptr) return;
  if (const std::optional<std::string> text = stringAt(params, {"text"})) {
    // When the saved text is the one already held, the import is kept and the diagnostics below
    // are sent again from it without new work.
    if (*text != document->text) {
      document->text = *text;
      document->sheet.reset();
    }
  }
  document->needsDiagnostics = true;
}

void Server::closeDocument(const Json* params) {
  const std::optional<std::string> uri =
      stringAt(params, {"textDocument", "uri"});
  // Closing a document that is not open does nothing, so closed gets a URI only for a document
  // that was really held, and gets it once.
  if (!uri || documents.erase(*uri) == 0) return;
  closed.push_back(*uri);
}

OpenDocument* Server::documentOf(const Json* params) {
  const std::optional<std::string> uri =
      stringAt(params, {"textDocument", "uri"});
  if (!uri) return nullptr;
  const auto found = documents.find(*uri);
  return found == documents.end() ? nullptr : &found->second;
}

SheetDocument* Server::sheetOf(OpenDocument& document) {
  // Null means too large, and each caller must handle it. The limit counts UTF-8 bytes and is
  // inclusive: 33554432 bytes are imported, one more is not.
  if (document.text.size() > kMaxDocumentBytes) return nullptr;
  // The import is made once for each text and shared: a hover that comes before publishPending
  // pays for it, and the diagnostics then reuse it. If the constructor throws, sheet stays null
  // and a later call tries again.
  if (!document.sheet) {
    document.sheet = std::make_unique<SheetDocument>(document.text);
  }
  return document.sheet.get();
}

Json Server::positionJson(const PositionMap& map, size_t offset) const {
  const SourcePosition position = map.positionOf(offset);
  Json json = Json::object();
  json["line"] = position.isKnown() ? position.line - 1 : 0;
  json["character"] = !position.isKnown()            ? 0
                      : columns == ColumnUnit::Utf16 ? position.utf16Column
                                                     : position.utf8Column;
  return json;
}

Json Server::rangeJson(const PositionMap& map, TextSpan span) const {
  Json range = Json::object();
  range["start"] = positionJson(map, span.start);
  range["end"] = positionJson(map, span.end);
  return range;
}

Json Server::diagnosticOf(const std::string& uri, const SheetDocument& sheet,
                          const Finding& finding) const {
  const PositionMap& map = sheet.positions();
  Json diagnostic = Json::object();
  diagnostic["range"] = rangeJson(map, sheet.spanOf(finding));
  diagnostic["severity"] = finding.kind == FindingKind::RecordMade
                               ? kSeverityHint
                               : kSeverityWarning;
  diagnostic["code"] = std::string(findingKindName(finding.kind));
  diagnostic["source"] = std::string(kSource);
  // JSON must be UTF-8, and the finding's message is 8-bit ANSI text, so it is converted first.
  diagnostic["message"] = utf8FromAnsiText(finding.message);
  // The earlier declaration of an override, then the selector whose record
  // it is.
  Json relatedInformation = Json::array();
  const auto addRelated = [&](FindingKind kind, size_t offset, size_t end,
                              std::string_view message) {
    if (offset == kNoOffset) return;
    // spanOf takes a whole Finding, so the related place is wrapped in a temporary one. Its kind
    // tells what sort of text lies there: a declaration for an override, a selector for a record.
    Finding piece;
    piece.kind = kind;
    piece.offset = offset;
    piece.endOffset = end;
    Json location = Json::object();
    location["uri"] = uri;
    location["range"] = rangeJson(map, sheet.spanOf(piece));
    Json related = Json::object();
    related["location"] = std::move(location);
    related["message"] = message;
    relatedInformation.push_back(std::move(related));
  };
  addRelated(FindingKind::RuleOverridden, finding.relatedOffset,
             finding.relatedEndOffset, "the earlier declaration is here");
  addRelated(FindingKind::RecordMade, finding.selectorOffset,
             finding.selectorEndOffset, "the selector of the record is here");
  if (!relatedInformation.empty()) {
    diagnostic["relatedInformation"] = std::move(relatedInformation);
  }
  return diagnostic;
}

void Server::publish(const std::string& uri, OpenDocument& document) {
  // Cleared first, so that a document whose import fails is not retried
  // before it changes.
  document.needsDiagnostics = false;
  Json diagnostics = Json::array();
  // Builds a warning about the document as a whole, with an empty range at its very start. The
  // code is a JSON value because it may be a string or the import's number.
  const auto atStart = [](std::string message, Json code) {
    Json diagnostic = Json::object();
    Json position = Json{{"line", 0}, {"character", 0}};
    diagnostic["range"] = Json{{"start", position}, {"end", position}};
    diagnostic["severity"] = kSeverityWarning;
    diagnostic["code"] = std::move(code);
    diagnostic["source"] = std::string(kSource);
    diagnostic["message"] = std::move(message);
    return diagnostic;
  };
  const SheetDocument* sheet = sheetOf(document);
  if (sheet == nullptr) {
    diagnostics.push_back(
        atStart("the document is larger than the server imports (" +
                    std::to_string(kMaxDocumentBytes) + " bytes)",
                "document-too-large"));
  } else if (sheet->resultCode() != 0) {
    diagnostics.push_back(
        atStart("the import refuses this style sheet: result code " +
                    std::to_string(sheet->resultCode()),
                sheet->resultCode()));
  } else {
    // In text order, as check lists them.
    std::vector<const Finding*> findings;
    for (const Finding& finding : sheet->findings()) {
      findings.push_back(&finding);
    }
    // Pointers are sorted, not the findings themselves, because SheetFix::findingIndex counts in
    // the import's order. The stable sort keeps that order among findings with the same offset.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding* left, const Finding* right) {
                       return left->offset < right->offset;
                     });
    for (const Finding* finding : findings) {
      // The last place is kept for a note when the findings do not all fit. With 10000 findings
      // all are sent; with 10001 the loop stops after 9999 and the note speaks of 10001 - 9999 = 2
      // more.
      if (diagnostics.size() + 1 == kMaxDiagnostics &&
          findings.size() > kMaxDiagnostics) {
        diagnostics.push_back(atStart(
            std::to_string(findings.size() - diagnostics.size()) +
                " more findings are not shown; cssfilter check lists them all",
            "more-findings"));
        break;
      }
      diagnostics.push_back(diagnosticOf(uri, *sheet, *finding));
    }
  }
  Json params = Json::object();
  params["uri"] = uri;
  params["version"] = document.version;
  params["diagnostics"] = std::move(diagnostics);
  Json message = Json::object();
  message["jsonrpc"] = "2.0";
  message["method"] = "textDocument/publishDiagnostics";
  message["params"] = std::move(params);
  send(message);
}

void Server::publishPending() {
  // An empty list makes the client remove what it shows for a closed document. No version is sent,
  // since the server no longer holds one.
  for (const std::string& uri : closed) {
    Json params = Json::object();
    params["uri"] = uri;
    params["diagnostics"] = Json::array();
    Json message = Json::object();
    message["jsonrpc"] = "2.0";
    message["method"] = "textDocument/publishDiagnostics";
    message["params"] = std::move(params);
    send(message);
  }
  // Cleared only after all have been sent. If memory runs out in the loop above, the list is kept
  // and sent again in the next round.
  closed.clear();
  for (auto& [uri, document] : documents) {
    // The flag is cleared document by document in publish, so when one of them throws, those after
    // it remain due for the next round.
    if (document.needsDiagnostics) publish(uri, document);
  }
}

std::optional<size_t> Server::offsetAt(
    const PositionMap& map, const Json* params,
    std::initializer_list<std::string_view> names) const {
  const auto position = positionAt(params, names);
  if (!position) return std::nullopt;
  // The client's character number is read in the unit agreed in initialize, the same one
  // positionJson writes.
  return map.offsetOf(position->first, position->second, columns);
}

std::optional<Json> Server::hover(const Json* params) {
  if (!stringAt(params, {"textDocument", "uri"})) return std::nullopt;
  OpenDocument* document = documentOf(params);
  // A well-formed request about a document that is not open is no error; it gets a null result, as
  // does a place with nothing to say.
  if (document == nullptr) return Json();
  const SheetDocument* sheet = sheetOf(*document);
  if (sheet == nullptr) return Json();
  const std::optional<size_t> offset =
      offsetAt(sheet->positions(), params, {"position"});
  if (!offset) return std::nullopt;
  const auto found = sheet->hoverAt(*offset);
  if (!found) return Json();
  Json result = Json::object();
  result["contents"] =
      Json{{"kind", "markdown"}, {"value", std::move(found->first)}};
  result["range"] = rangeJson(sheet->positions(), found->second);
  return result;
}

std::optional<Json> Server::codeActions(const Json* params) {
  const std::optional<std::string> uri =
      stringAt(params, {"textDocument", "uri"});
  if (!uri) return std::nullopt;
  OpenDocument* document = documentOf(params);
  if (document == nullptr) return Json::array();
  const SheetDocument* sheet = sheetOf(*document);
  if (sheet == nullptr) return Json::array();
  const PositionMap& map = sheet->positions();
  const std::optional<size_t> start = offsetAt(map, params, {"range", "start"});
  const std::optional<size_t> end = offsetAt(map, params, {"range", "end"});
  if (!start || !end) return std::nullopt;
  Json actions = Json::array();
  // The two ends are put in order first, so a selection given backwards, from offset 40 to 12,
  // asks for the fixes in 12 to 40.
  for (const SheetFix& fix :
       sheet->fixesWithin({std::min(*start, *end), std::max(*start, *end)})) {
    Json edit = Json::object();
    edit["range"] = rangeJson(map, fix.span);
    edit["newText"] = fix.newText;
    Json changes = Json::object();
    // The protocol wants a list of edits for each URI, even for a single one; Json::array makes
    // sure that the edit is wrapped in a list.
    changes[*uri] = Json::array({std::move(edit)});
    Json action = Json::object();
    action["title"] = fix.title;
    action["kind"] = "quickfix";
    action["diagnostics"] = Json::array(
        {diagnosticOf(*uri, *sheet, sheet->findings()[fix.findingIndex])});
    action["isPreferred"] = true;
    action["edit"] = Json{{"changes", std::move(changes)}};
    actions.push_back(std::move(action));
  }
  return actions;
}

std::optional<Json> Server::documentSymbols(const Json* params) {
  if (!stringAt(params, {"textDocument", "uri"})) return std::nullopt;
  OpenDocument* document = documentOf(params);
  if (document == nullptr) return Json::array();
  const SheetDocument* sheet = sheetOf(*document);
  if (sheet == nullptr) return Json::array();
  const PositionMap& map = sheet->positions();
  Json groups = Json::array();
  for (const SheetSymbolGroup& group : sheet->symbolGroups()) {
    Json children = Json::array();
    // Starts inverted so that the first symbol sets both ends. Symbols at 10 to 14 and 40 to 52
    // give 10 to 52, whatever order they come in.
    TextSpan whole{SIZE_MAX, 0};
    for (const SheetSymbol& symbol : group.symbols) {
      Json child = Json::object();
      // The protocol does not allow an empty symbol name, and clients may refuse the whole reply
      // over one.
      child["name"] =
          symbol.name.empty() ? std::string("(no name)") : symbol.name;
      child["detail"] = "record " + std::to_string(symbol.recordIndex);
      child["kind"] = kSymbolClass;
      child["range"] = rangeJson(map, symbol.span);
      child["selectionRange"] = rangeJson(map, symbol.span);
      children.push_back(std::move(child));
      whole.start = std::min(whole.start, symbol.span.start);
      whole.end = std::max(whole.end, symbol.span.end);
    }
    Json item = Json::object();
    item["name"] = std::string(symbolGroupName(group.group));
    item["detail"] = std::to_string(group.symbols.size()) + " records";
    item["kind"] = kSymbolNamespace;
    item["range"] = rangeJson(map, whole);
    // An empty range at the group's start, since a group has no name in the text to select. The
    // protocol requires it to lie within range, which the start does.
    item["selectionRange"] = rangeJson(map, {whole.start, whole.start});
    item["children"] = std::move(children);
    groups.push_back(std::move(item));
  }
  return groups;
}

}  // namespace

int runLanguageServer(const ReadSome& read, const WriteAll& write,
                      std::string_view serverVersion) {
  Server server(write, serverVersion);
  // Declared outside the loop so that a frame split over several chunks can be completed by later
  // ones.
  FrameReader frames;
  InputPump input(read);
  std::string bytes;
  while (!server.hasEnded()) {
    bytes.clear();
    if (!input.take(bytes)) break;
    frames.append(bytes);
    Frame frame;
    // hasEnded is asked before each frame, so frames that follow an exit in the same chunk are not
    // handled.
    while (!server.hasEnded() && frames.next(frame)) {
      // A document too large for memory fails its message, not the server.
      try {
        server.handleFrame(frame);
      } catch (const std::bad_alloc&) {
        // The id is null because the failure may have come before the message was parsed, and the
        // id is not known here in any case.
        server.replyError(nullptr, kInternalError,
                          "the server ran out of memory for a message");
      }
    }
    // After an exit or a failed write, diagnostics still due are dropped instead of being imported
    // for a client that will not read them.
    if (server.hasEnded()) break;
    try {
      server.publishPending();
    } catch (const std::bad_alloc&) {
      server.replyError(nullptr, kInternalError,
                        "the server ran out of memory for diagnostics");
    }
  }
  return server.exitStatus();
}
