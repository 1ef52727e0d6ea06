// The playground's worker: runs the filter's module off the page's thread,
// so that typing never waits for an import. Messages in: {kind: "update",
// text, form, codePage} and {kind: "hover", id, line, column}; out: the
// update's document with its time, and the hover's Markdown.
importScripts("playground.js");

const modulePromise = createPlaygroundModule();
let selectedCodePage = 0;

// Copies bytes into the module's memory for one call.
function withBytes(module, bytes, call) {
  const pointer = module._malloc(Math.max(bytes.length, 1));
  module.HEAPU8.set(bytes, pointer);
  try {
    return call(pointer);
  } finally {
    module._free(pointer);
  }
}

function update(module, message) {
  const started = performance.now();
  if (message.codePage !== selectedCodePage) {
    if (!module._playgroundSelectCodePage(message.codePage)) {
      return {kind: "update", error: "the filter lacks code page " + message.codePage};
    }
    selectedCodePage = message.codePage;
  }
  const text = message.text;
  const units = new Uint8Array(text.length * 2);
  for (let index = 0; index < text.length; ++index) {
    const unit = text.charCodeAt(index);
    units[2 * index] = unit & 0xff;
    units[2 * index + 1] = unit >> 8;
  }
  const utf8 = new TextEncoder().encode(text);
  const answer = withBytes(module, units, (unitsPointer) =>
    withBytes(module, utf8, (utf8Pointer) =>
      module.UTF8ToString(module._playgroundUpdate(
          unitsPointer, text.length, utf8Pointer, utf8.length, message.form))));
  const document = JSON.parse(answer);
  document.kind = "update";
  document.serial = message.serial;
  document.milliseconds = performance.now() - started;
  return document;
}

self.onmessage = async (event) => {
  const module = await modulePromise;
  const message = event.data;
  if (message.kind === "update") {
    self.postMessage(update(module, message));
  } else if (message.kind === "hover") {
    const markdown = module.UTF8ToString(
        module._playgroundHover(message.line, message.column));
    self.postMessage({kind: "hover", id: message.id, markdown});
  }
};
