// The playground's worker: runs the filter's module off the page's thread,
// so that typing never waits for an import. The module keeps the last
// update's import; the page asks for the rows and the preview it shows.
// Every message carries the serial of the update it is about, and an answer
// to an older update than the last is dropped by the page. Messages in:
//   {kind: "update", serial, text, form, codePage, rows, styles}
//   {kind: "rows", serial, table: "findings"|"records", first, count}
//   {kind: "preview", serial, first, count}
//   {kind: "download", serial, what: "records"}
//   {kind: "hover", id, line, column}
// Out: "update" with the counts, the first rows of both tables and the time
// of each step, then "preview" of the first styles and "export" with the
// exported CSS; "rows", "preview", "download" and "hover" answer theirs.
importScripts("playground.js");

const modulePromise = createPlaygroundModule();
let selectedCodePage = 0;
let lastSerial = 0;

function rows(module, table, first, count) {
  const call = table === "findings" ? module._playgroundFindings
    : module._playgroundRecords;
  return JSON.parse(module.UTF8ToString(call(first, count)));
}

function preview(module, first, count) {
  return module.UTF8ToString(module._playgroundPreview(first, count));
}

function update(module, message) {
  const started = performance.now();
  if (message.codePage !== selectedCodePage) {
    if (!module._playgroundSelectCodePage(message.codePage)) {
      return {kind: "update", serial: message.serial,
              error: "the filter lacks code page " + message.codePage};
    }
    selectedCodePage = message.codePage;
  }
  // The text's UTF-16 units straight into the module's memory.
  const text = message.text;
  const pointer = module._malloc(Math.max(text.length * 2, 2));
  const units = new Uint16Array(module.HEAPU8.buffer, pointer, text.length);
  for (let index = 0; index < text.length; ++index) {
    units[index] = text.charCodeAt(index);
  }
  const copied = performance.now();
  let answer;
  try {
    answer = JSON.parse(module.UTF8ToString(
        module._playgroundUpdate(pointer, text.length, message.form)));
  } finally {
    module._free(pointer);
  }
  const updated = performance.now();
  answer.kind = "update";
  answer.serial = message.serial;
  answer.findingRows = rows(module, "findings", 0, message.rows);
  answer.recordRows = rows(module, "records", 0, message.rows);
  const rowsMade = performance.now();
  answer.phases.copy = copied - started;
  answer.phases.module = updated - copied;
  answer.phases.rows = rowsMade - updated;
  answer.milliseconds = rowsMade - started;
  return answer;
}

// The preview of the first styles, made while the page draws the tables.
function firstPreview(module, message) {
  const started = performance.now();
  const html = preview(module, 0, message.styles);
  return {kind: "preview", serial: message.serial, first: 0, html,
          milliseconds: performance.now() - started};
}

// The exported CSS of the last update, sent after the update itself.
function exported(module, serial) {
  const css = module.UTF8ToString(module._playgroundExport());
  return {kind: "export", serial, css, exportCode: module._playgroundExportCode()};
}

self.onmessage = async (event) => {
  const module = await modulePromise;
  const message = event.data;
  if (message.kind === "update") {
    lastSerial = message.serial;
    const answer = update(module, message);
    self.postMessage(answer);
    if (answer.error) return;
    self.postMessage(firstPreview(module, message));
    module._playgroundFreePrevious();
    self.postMessage(exported(module, message.serial));
    return;
  }
  if (message.kind === "hover") {
    const markdown = module.UTF8ToString(
        module._playgroundHover(message.line, message.column));
    self.postMessage({kind: "hover", id: message.id, markdown});
    return;
  }
  // What the page asks about an older update has no answer any more.
  if (message.serial !== lastSerial) return;
  if (message.kind === "rows") {
    self.postMessage({kind: "rows", serial: message.serial, table: message.table,
                      first: message.first,
                      items: rows(module, message.table, message.first, message.count)});
  } else if (message.kind === "preview") {
    self.postMessage({kind: "preview", serial: message.serial, first: message.first,
                      html: preview(module, message.first, message.count)});
  } else if (message.kind === "download" && message.what === "records") {
    self.postMessage({kind: "download", serial: message.serial, what: message.what,
                      text: module.UTF8ToString(module._playgroundRecordsJson())});
  }
};
