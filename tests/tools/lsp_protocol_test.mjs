// Drives `cssfilter lsp` over its standard streams as a client would and
// checks every reply: the protocol's phases, each method, malformed frames,
// an edit storm and a 10 MB document. The expected findings are the
// positions that check reports for the same fixtures (kinds_positions.txt),
// so the server and check are held to one list.
//
//   node lsp_protocol_test.mjs --server CSSFILTER --data DIR
//
// Exits 0 when every check passes, 1 when one fails.
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

function parseArguments(argv) {
  const options = {};
  for (let at = 0; at < argv.length; at += 2) {
    options[argv[at].replace(/^--/, "")] = argv[at + 1];
  }
  for (const required of ["server", "data"]) {
    if (!options[required]) {
      console.error(`lsp_protocol_test: --${required} is required`);
      process.exit(2);
    }
  }
  return options;
}

const options = parseArguments(process.argv.slice(2));
// Generous bounds for a loaded machine; replies normally take milliseconds.
const kReplyTimeoutMs = 120000;
let failures = 0;

function check(condition, what, detail = "") {
  if (condition) return;
  failures += 1;
  console.error(`FAIL: ${what}${detail ? `\n  ${detail}` : ""}`);
}

function frame(body) {
  const bytes = Buffer.from(body, "utf8");
  return Buffer.concat([
    Buffer.from(`Content-Length: ${bytes.length}\r\n\r\n`, "ascii"), bytes]);
}

// One server process and the messages it sent, read frame by frame.
class Client {
  constructor() {
    this.process = spawn(options.server, ["lsp"],
      { stdio: ["pipe", "pipe", "pipe"] });
    this.buffer = Buffer.alloc(0);
    this.messages = [];
    this.waiters = [];
    this.nextId = 1;
    this.stderr = "";
    this.process.stdout.on("data", (data) => this.receive(data));
    this.process.stderr.on("data", (data) => { this.stderr += data; });
    this.process.stdin.on("error", () => {});
    this.exited = new Promise((resolve) =>
      this.process.on("exit", (code) => resolve(code)));
  }

  receive(data) {
    this.buffer = Buffer.concat([this.buffer, data]);
    for (;;) {
      const headerEnd = this.buffer.indexOf("\r\n\r\n");
      if (headerEnd < 0) return;
      const header = this.buffer.subarray(0, headerEnd).toString("ascii");
      const match = /Content-Length: (\d+)/i.exec(header);
      if (!match) throw new Error(`a reply without Content-Length: ${header}`);
      const length = Number(match[1]);
      const bodyStart = headerEnd + 4;
      if (this.buffer.length < bodyStart + length) return;
      const body = this.buffer.subarray(bodyStart, bodyStart + length);
      this.buffer = this.buffer.subarray(bodyStart + length);
      this.messages.push(JSON.parse(body.toString("utf8")));
      this.wake();
    }
  }

  wake() {
    this.waiters = this.waiters.filter((waiter) => !waiter());
  }

  // Resolves with the first message, from `from` on, that matches.
  waitFor(predicate, what, from = 0) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        reject(new Error(`no reply in time: ${what}\n${this.stderr}`));
      }, kReplyTimeoutMs);
      const waiter = () => {
        for (let at = from; at < this.messages.length; ++at) {
          if (predicate(this.messages[at])) {
            clearTimeout(timer);
            resolve(this.messages[at]);
            return true;
          }
        }
        return false;
      };
      if (!waiter()) this.waiters.push(waiter);
    });
  }

  sendRaw(bytes) { this.process.stdin.write(bytes); }

  send(message) {
    this.sendRaw(frame(JSON.stringify({ jsonrpc: "2.0", ...message })));
  }

  notify(method, params) { this.send({ method, params }); }

  // The whole reply: result or error.
  request(method, params) {
    const id = this.nextId++;
    this.send({ id, method, params });
    return this.waitFor((message) => message.id === id && !message.method,
      `${method} #${id}`);
  }

  async result(method, params) {
    const reply = await this.request(method, params);
    check(!reply.error, `${method} succeeds`, JSON.stringify(reply.error));
    return reply.result;
  }

  // The diagnostics published for uri at version, or after index from.
  diagnostics(uri, version, from = 0) {
    return this.waitFor((message) =>
      message.method === "textDocument/publishDiagnostics" &&
      message.params.uri === uri &&
      (version === undefined || message.params.version === version),
    `diagnostics of ${uri} version ${version}`, from)
      .then((message) => message.params);
  }

  async start(capabilities = {}) {
    const result = await this.result("initialize",
      { processId: null, rootUri: null, capabilities });
    this.notify("initialized", {});
    return result;
  }

  async stop() {
    await this.result("shutdown", null);
    this.notify("exit", null);
    return this.exited;
  }
}

// The fixture sheets: one with every kind of finding in three encodings,
// and one with a character outside the BMP before a finding.
const data = options.data;
const fixtures = {
  utf8: fs.readFileSync(path.join(data, "kinds_utf8.css"), "utf8")
    .replace(/^\uFEFF/, ""),
  "8bit": fs.readFileSync(path.join(data, "kinds_8bit.css"), "latin1"),
  utf16: fs.readFileSync(path.join(data, "kinds_utf16.css"), "utf16le")
    .replace(/^\uFEFF/, ""),
};
const expectedPositions = fs.readFileSync(
  path.join(data, "kinds_positions.txt"), "utf8");
const nonBmp = "/* \u{1F600} */ p { colr: red }\n";

// "LINE:COL-LINE:COL kind" lines, then "... earlier" and "... selector" for
// the related places of an override; 1-based columns counted in UTF-16
// units, which is the count of characters for these fixtures inside the
// BMP.
function positionsOf(diagnostics) {
  const placeOf = ({ start, end }) => `${start.line + 1}:` +
    `${start.character + 1}-${end.line + 1}:${end.character + 1}`;
  let lines = "";
  for (const diagnostic of diagnostics) {
    lines += `${placeOf(diagnostic.range)} ${diagnostic.code}\n`;
    for (const related of diagnostic.relatedInformation ?? []) {
      const what = /earlier/.test(related.message) ? "earlier" : "selector";
      lines += `${placeOf(related.location.range)} ${what}\n`;
    }
  }
  return lines;
}

// Offsets in a JavaScript string are UTF-16 units, as the positions are.
function offsetOf(text, position) {
  let offset = 0;
  for (let line = 0; line < position.line; ++line) {
    const next = text.slice(offset).search(/\r\n|\r|\n/);
    if (next < 0) return text.length;
    offset += next + (text.startsWith("\r\n", offset + next) ? 2 : 1);
  }
  return offset + position.character;
}

function applyEdits(text, edits) {
  const placed = edits.map((edit) => ({
    start: offsetOf(text, edit.range.start),
    end: offsetOf(text, edit.range.end), newText: edit.newText,
  })).sort((left, right) => right.start - left.start);
  for (const edit of placed) {
    text = text.slice(0, edit.start) + edit.newText + text.slice(edit.end);
  }
  return text;
}

function textAt(text, range) {
  return text.slice(offsetOf(text, range.start), offsetOf(text, range.end));
}

async function testPhasesAndErrors() {
  const client = new Client();
  const early = await client.request("textDocument/hover", {});
  check(early.error?.code === -32002, "a request before initialize is refused",
    JSON.stringify(early));
  const started = await client.start();
  check(started.capabilities.positionEncoding === "utf-16",
    "UTF-16 positions by default", JSON.stringify(started));
  check(started.capabilities.textDocumentSync.change === 1, "full sync");
  check(started.serverInfo.name === "cssfilter", "server name");
  const again = await client.request("initialize", { capabilities: {} });
  check(again.error?.code === -32600, "a second initialize is refused");

  const unknown = await client.request("textDocument/rename", {});
  check(unknown.error?.code === -32601, "unknown requests: MethodNotFound",
    JSON.stringify(unknown));
  client.notify("workspace/somethingNew", {});
  const badParams = await client.request("textDocument/hover",
    { textDocument: { uri: 1 } });
  check(badParams.error?.code === -32602, "a hover without its document",
    JSON.stringify(badParams));

  // Malformed frames: each gets a parse error, and the server goes on.
  const cases = [
    ["a body that is no JSON", frame("{\"jsonrpc\": \"2.0\", ")],
    ["a header without Content-Length",
      Buffer.from("Content-Type: x\r\n\r\n", "ascii")],
    ["a length that is no number",
      Buffer.from("Content-Length: 12x\r\n\r\n", "ascii")],
    ["JSON that is no message", frame("[1, 2]")],
  ];
  for (const [what, bytes] of cases) {
    const from = client.messages.length;
    client.sendRaw(bytes);
    const reply = await client.waitFor((message) => message.error,
      what, from);
    check(reply.id === null && (reply.error.code === -32700 ||
      reply.error.code === -32600), `${what}: an error for no id`,
      JSON.stringify(reply));
  }
  const after = await client.result("textDocument/documentSymbol",
    { textDocument: { uri: "file:///never-opened.css" } })
    .catch((error) => error);
  check(!(after instanceof Error), "the server answers after bad frames");

  const status = await client.stop();
  check(status === 0, "shutdown then exit ends with status 0", `${status}`);

  const abrupt = new Client();
  await abrupt.start();
  abrupt.notify("exit", null);
  check(await abrupt.exited === 1, "exit before shutdown ends with status 1");

  const ended = new Client();
  await ended.start();
  await ended.result("shutdown", null);
  const late = await ended.request("textDocument/hover", {});
  check(late.error?.code === -32600, "requests after shutdown are refused");
  ended.notify("exit", null);
  check(await ended.exited === 0, "exit after shutdown");
}

async function testFindingsInEveryEncoding() {
  const client = new Client();
  await client.start();
  for (const [encoding, text] of Object.entries(fixtures)) {
    const uri = `file:///kinds_${encoding}.css`;
    client.notify("textDocument/didOpen",
      { textDocument: { uri, languageId: "css", version: 1, text } });
    const published = await client.diagnostics(uri, 1);
    check(positionsOf(published.diagnostics) === expectedPositions,
      `${encoding}: the findings of check at their positions`,
      positionsOf(published.diagnostics));
    const dropped = published.diagnostics.find((diagnostic) =>
      diagnostic.code === "declaration-dropped");
    check(dropped?.severity === 2 && textAt(text, dropped.range) ===
      "colr: red", `${encoding}: a dropped declaration's range`,
      JSON.stringify(dropped));
    const made = published.diagnostics.find((diagnostic) =>
      diagnostic.code === "record-made");
    check(made?.severity === 4 && textAt(text, made.range) === ".caf\u00e9",
      `${encoding}: a record's selector as a hint`, JSON.stringify(made));
  }
  const uri = "file:///non_bmp.css";
  client.notify("textDocument/didOpen",
    { textDocument: { uri, languageId: "css", version: 3, text: nonBmp } });
  const published = await client.diagnostics(uri, 3);
  const colr = published.diagnostics.find((diagnostic) =>
    diagnostic.code === "declaration-dropped");
  check(colr?.range.start.character === 13 &&
    textAt(nonBmp, colr.range) === "colr: red",
  "UTF-16 columns after a character outside the BMP", JSON.stringify(colr));

  client.notify("textDocument/didClose", { textDocument: { uri } });
  const cleared = await client.diagnostics(uri, undefined,
    client.messages.indexOf(client.messages.find((message) =>
      message.params === published)) + 1);
  check(cleared.diagnostics.length === 0, "closing clears the diagnostics");

  const refusedUri = "file:///comments.css";
  client.notify("textDocument/didOpen", { textDocument:
    { uri: refusedUri, languageId: "css", version: 1, text: "/* no rule */" } });
  const refused = await client.diagnostics(refusedUri, 1);
  check(refused.diagnostics.length === 1 &&
    refused.diagnostics[0].code === 9 &&
    /refuses/.test(refused.diagnostics[0].message),
  "a sheet the import refuses: one diagnostic with the result code",
  JSON.stringify(refused));
  await client.stop();
}

async function testUtf8Positions() {
  for (const capabilities of [
    { general: { positionEncodings: ["utf-8", "utf-16"] } },
    { offsetEncoding: ["utf-8"] },
  ]) {
    const client = new Client();
    const started = await client.start(capabilities);
    check(started.capabilities.positionEncoding === "utf-8",
      "UTF-8 positions when offered", JSON.stringify(capabilities));
    const uri = "file:///non_bmp.css";
    client.notify("textDocument/didOpen",
      { textDocument: { uri, languageId: "css", version: 1, text: nonBmp } });
    const published = await client.diagnostics(uri, 1);
    const colr = published.diagnostics.find((diagnostic) =>
      diagnostic.code === "declaration-dropped");
    check(colr?.range.start.character === 15 && colr?.range.end.character === 24,
      "UTF-8 columns after a character outside the BMP", JSON.stringify(colr));
    const hover = await client.result("textDocument/hover", { textDocument:
      { uri }, position: { line: 0, character: 16 } });
    check(/colr: red/.test(hover?.contents.value ?? ""),
      "a UTF-8 position finds its declaration", JSON.stringify(hover));
    await client.stop();
  }
}

async function testHoverActionsAndSymbols() {
  const client = new Client();
  await client.start();
  const uri = "file:///kinds.css";
  let text = fixtures.utf8;
  client.notify("textDocument/didOpen",
    { textDocument: { uri, languageId: "css", version: 1, text } });
  const first = await client.diagnostics(uri, 1);

  const onSelector = await client.result("textDocument/hover",
    { textDocument: { uri }, position: { line: 3, character: 10 } });
  const selectorText = onSelector?.contents.value ?? "";
  check(/paragraph style/.test(selectorText) && /record 1/.test(selectorText) &&
    /\.caf\u00e9 \{/.test(selectorText) && /color: #0000FF;/.test(selectorText),
  "a selector's hover: its record and the CSS the export writes",
  selectorText);
  check(textAt(text, onSelector.range) === ".caf\u00e9", "selector hover range");
  const onWeight = await client.result("textDocument/hover",
    { textDocument: { uri }, position: { line: 4, character: 5 } });
  check(/mapped to bold/.test(onWeight?.contents.value) &&
    /font-weight: bold/.test(onWeight?.contents.value),
  "a declaration's hover: what the Host keeps", JSON.stringify(onWeight));
  const onDropped = await client.result("textDocument/hover",
    { textDocument: { uri }, position: { line: 3, character: 18 } });
  check(/keeps nothing/.test(onDropped?.contents.value),
    "a dropped declaration's hover", JSON.stringify(onDropped));
  const nowhere = await client.result("textDocument/hover",
    { textDocument: { uri }, position: { line: 40, character: 0 } });
  check(nowhere === null, "no hover past the text");

  const symbols = await client.result("textDocument/documentSymbol",
    { textDocument: { uri } });
  const listed = symbols.map((group) =>
    `${group.name}: ${group.children.map((child) =>
      `${child.name} (${child.detail})`).join(", ")}`).join("; ");
  check(listed === "Paragraph styles: .caf\u00e9 (record 1), h2 (record 2)",
    "symbols grouped by kind", listed);

  const actions = await client.result("textDocument/codeAction", {
    textDocument: { uri },
    range: { start: { line: 0, character: 0 }, end: { line: 9, character: 0 } },
    context: { diagnostics: [] },
  });
  const titles = actions.map((action) => action.title);
  for (const title of ["Remove the dropped declaration `colr: red`",
    "Write the value the Host keeps: bold",
    "Write the value the Host keeps: 1",
    "Write the value the Host keeps: 0.25pt"]) {
    check(titles.includes(title), `quick fix "${title}"`, titles.join("\n"));
  }
  // Every fix applied: the findings they answer are gone.
  text = applyEdits(text, actions.flatMap((action) =>
    action.edit.changes[uri]));
  client.notify("textDocument/didChange", { textDocument: { uri, version: 2 },
    contentChanges: [{ text }] });
  const fixed = await client.diagnostics(uri, 2);
  const count = (published, code) =>
    published.diagnostics.filter((diagnostic) => diagnostic.code === code)
      .length;
  check(count(first, "declaration-dropped") === 2 &&
    count(fixed, "declaration-dropped") === 0,
  "the removal fixes leave no dropped declaration", text);
  check(count(first, "value-changed") === 4 &&
    count(fixed, "value-changed") === 0,
  "the value fixes leave no changed value", text);
  check(/font-weight: bold; opacity: 1 \}/.test(text),
    "values written in place", text);

  client.notify("textDocument/didSave", { textDocument: { uri } });
  const saved = await client.diagnostics(uri, 2,
    client.messages.length);
  check(saved.diagnostics.length === fixed.diagnostics.length,
    "saving publishes again");
  await client.stop();
}

async function testEditStorm() {
  const client = new Client();
  await client.start();
  const uri = "file:///storm.css";
  client.notify("textDocument/didOpen", { textDocument:
    { uri, languageId: "css", version: 1, text: "p { color: red }" } });
  await client.diagnostics(uri, 1);
  const from = client.messages.length;
  // A thousand changes in one write, as keys typed fast: version v names
  // its rule .vV.
  const kChanges = 1000;
  const frames = [];
  for (let version = 2; version <= kChanges + 1; ++version) {
    const text = `p { color: red }\n.v${version} { colr: red }\n`;
    frames.push(frame(JSON.stringify({ jsonrpc: "2.0",
      method: "textDocument/didChange",
      params: { textDocument: { uri, version },
        contentChanges: [{ text }] } })));
  }
  client.sendRaw(Buffer.concat(frames));
  const last = await client.diagnostics(uri, kChanges + 1, from);
  const published = client.messages.slice(from).filter((message) =>
    message.method === "textDocument/publishDiagnostics");
  const versions = published.map((message) => message.params.version);
  check(versions.every((version, at) => at === 0 || version >= versions[at - 1]),
    "diagnostics follow the versions in order", versions.join(" "));
  check(published.length < kChanges,
    "a burst is answered for fewer versions than it holds",
    `${published.length} publications`);
  check(last.diagnostics.some((diagnostic) =>
    diagnostic.message === `record 2 made: .v${kChanges + 1}`),
  "the last diagnostics are those of the last version",
  JSON.stringify(last.diagnostics));
  console.log(`edit storm: ${kChanges} changes answered by ` +
    `${published.length} publications, the last for version ${last.version}`);
  await client.stop();
}

async function testHugeAndHostileDocuments() {
  const client = new Client();
  await client.start();
  // Over 10 MB: rules with findings, a long comment, text outside the BMP
  // and a comment that is not closed.
  const rule = ".h { colr: red; font-weight: 600 } ";
  const line = rule.repeat(20) + "\n";
  let text = line.repeat(Math.ceil(2e5 / line.length));
  text += "/* " + "comment ".repeat(1.2e6) + "*/\n";
  text += "/* " + "\u{1F600}\u4E2D".repeat(150000) + "*/\n";
  text += ".after { color: red }\n".repeat(10000) + "/* not closed";
  const sizeBytes = Buffer.byteLength(text, "utf8");
  check(sizeBytes >= 10e6, "the huge document has 10 MB", `${sizeBytes}`);
  const started = Date.now();
  const uri = "file:///huge.css";
  client.notify("textDocument/didOpen",
    { textDocument: { uri, languageId: "css", version: 1, text } });
  const published = await client.diagnostics(uri, 1);
  console.log(`10 MB document (${sizeBytes} bytes): ` +
    `${published.diagnostics.length} diagnostics in ${Date.now() - started} ms`);
  check(published.diagnostics.length <= 10000 &&
    published.diagnostics.at(-1).code === "more-findings",
  "a huge document's diagnostics are capped",
  JSON.stringify(published.diagnostics.at(-1)));
  const hover = await client.result("textDocument/hover",
    { textDocument: { uri }, position: { line: 1, character: 8 } });
  check(/colr/.test(hover?.contents.value ?? ""),
    "hover in the huge document", JSON.stringify(hover));

  // Hostile texts: nesting, brackets and quotes that never close, a NUL.
  const hostile = [
    "{".repeat(200000),
    "p { a: " + "(".repeat(200000) + " }",
    "p { font-family: \"" + "x".repeat(200000),
    "@media " + "[".repeat(100000),
    "p\u0000 { color: red }",
    "\uFFFF\uFEFF\u{10FFFF}".repeat(50000) + "{}",
  ];
  for (const [index, body] of hostile.entries()) {
    const hostileUri = `file:///hostile${index}.css`;
    client.notify("textDocument/didOpen", { textDocument:
      { uri: hostileUri, languageId: "css", version: 1, text: body } });
    const result = await client.diagnostics(hostileUri, 1);
    check(Array.isArray(result.diagnostics), `hostile document ${index}`);
    const symbols = await client.result("textDocument/documentSymbol",
      { textDocument: { uri: hostileUri } });
    check(Array.isArray(symbols), `symbols of hostile document ${index}`);
  }
  // A JSON document nested deeper than any message: an error, no crash.
  const deep = "[".repeat(100000) + "]".repeat(100000);
  const from = client.messages.length;
  client.sendRaw(frame(deep));
  await client.waitFor((message) => message.error, "deep JSON", from);
  await client.stop();
}

const tests = [testPhasesAndErrors, testFindingsInEveryEncoding,
  testUtf8Positions, testHoverActionsAndSymbols, testEditStorm,
  testHugeAndHostileDocuments];
for (const test of tests) {
  try {
    const began = Date.now();
    await test();
    console.log(`${test.name}: ${Date.now() - began} ms`);
  } catch (error) {
    check(false, `${test.name} ran to its end`, error.stack);
  }
}
if (failures > 0) {
  console.error(`lsp_protocol_test: ${failures} checks failed`);
  process.exit(1);
}
console.log("lsp_protocol_test: every check passed");
