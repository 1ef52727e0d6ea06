// The playground page: sends the sheet to the worker a short pause after
// each change and shows what comes back. The worker keeps the import; the
// tables hold only the rows in view and ask the worker for others as they
// scroll, and the preview shows the styles of the records in view. Nothing
// leaves the page: the filter runs in the worker, the downloads are made
// here when clicked.
"use strict";

const pauseMilliseconds = 150;
// Rows drawn beyond each edge of a table's view, rows asked for at a time,
// and the least number of styles in the preview: more than its frame shows
// at once, few enough that it loads at once.
const spareRows = 10;
const rowBlock = 200;
const leastStyles = 5;
const previewPauseMilliseconds = 100;
const worker = new Worker("worker.js");
const sheet = document.getElementById("sheet");
const hoverBox = document.getElementById("hover");
const codePage = document.getElementById("codePage");
const form = document.getElementById("form");
const status = document.getElementById("status");
const previewFrame = document.getElementById("preview");
let serial = 0;
let timer = 0;
let hoverId = 0;
// The update on screen: its serial, its answer, the exported CSS once it
// came, and the time its message went to the worker.
let shown = {serial: 0, answer: null, css: null, exportCode: 0};
const sentAt = new Map();

// A table of count rows of which only those in view are in the document:
// spacer rows above and below stand for the others. cellsOf gives a row's
// cell texts from its item, classOf its class.
class RowView {
  constructor(tableId, cellsOf, classOf, onView) {
    this.table = tableId;
    this.box = document.getElementById(tableId).parentElement;
    this.body = document.querySelector(`#${tableId} tbody`);
    this.columns = document.querySelectorAll(`#${tableId} thead th`).length;
    this.cellsOf = cellsOf;
    this.classOf = classOf;
    this.onView = onView;
    this.rowHeight = 0;
    this.reset(0, 0, []);
    this.box.addEventListener("scroll", () => this.draw());
  }

  reset(updateSerial, count, firstItems) {
    this.serial = updateSerial;
    this.count = count;
    this.items = new Map();
    this.asked = new Set();
    this.store(0, firstItems);
    this.box.scrollTop = 0;
    this.draw();
  }

  store(first, items) {
    items.forEach((item, at) => this.items.set(first + at, item));
  }

  // The first and the last row in view, by the rows' measured height.
  range() {
    const height = this.rowHeight || 20;
    const head = this.body.previousElementSibling.getBoundingClientRect().height;
    const top = Math.max(0, this.box.scrollTop - head);
    const first = Math.floor(top / height);
    const last = Math.ceil((top + this.box.clientHeight) / height);
    return {first: Math.min(first, this.count), last: Math.min(last, this.count)};
  }

  spacer(height) {
    const row = document.createElement("tr");
    row.className = "spacer";
    const cell = document.createElement("td");
    cell.colSpan = this.columns;
    cell.style.height = height + "px";
    row.appendChild(cell);
    return row;
  }

  draw() {
    const view = this.range();
    const first = Math.max(0, view.first - spareRows);
    const last = Math.min(this.count, view.last + spareRows);
    const rows = document.createDocumentFragment();
    const height = this.rowHeight || 20;
    if (first > 0) rows.appendChild(this.spacer(first * height));
    for (let index = first; index < last; ++index) {
      const item = this.items.get(index);
      const row = document.createElement("tr");
      row.dataset.index = String(index);
      if (item === undefined) {
        row.className = "loading";
        this.ask(index);
      } else {
        row.className = this.classOf(item);
      }
      const cells = item === undefined ? [] : this.cellsOf(item);
      for (let column = 0; column < this.columns; ++column) {
        const cell = document.createElement("td");
        const text = cells[column];
        cell.textContent = text === undefined || text === null ? "" : String(text);
        row.appendChild(cell);
      }
      rows.appendChild(row);
    }
    if (last < this.count) rows.appendChild(this.spacer((this.count - last) * height));
    this.body.replaceChildren(rows);
    if (!this.rowHeight && last > first) {
      const measured = this.body.querySelector("tr[data-index]").getBoundingClientRect().height;
      if (measured > 0) {
        this.rowHeight = measured;
        this.draw();
        return;
      }
    }
    if (this.onView) this.onView(view);
  }

  // Asks the worker for the block of rows that holds index, once.
  ask(index) {
    const block = Math.floor(index / rowBlock);
    if (this.asked.has(block)) return;
    this.asked.add(block);
    worker.postMessage({kind: "rows", serial: this.serial, table: this.table,
                        first: block * rowBlock, count: rowBlock});
  }

  receive(answer) {
    if (answer.serial !== this.serial) return;
    this.store(answer.first, answer.items);
    const view = this.range();
    if (answer.first < view.last + spareRows &&
        answer.first + answer.items.length > view.first - spareRows) {
      this.draw();
    }
  }
}

// A text of which only the lines in view are in the document, in a box
// whose inner block is as tall as all its lines.
class LineView {
  constructor(preId) {
    this.pre = document.getElementById(preId);
    this.sizer = this.pre.parentElement;
    this.box = this.sizer.parentElement;
    this.lineHeight = parseFloat(getComputedStyle(this.pre).lineHeight);
    this.lines = [];
    this.box.addEventListener("scroll", () => this.draw());
  }

  show(text) {
    this.lines = text.split("\n");
    this.box.scrollTop = 0;
    this.sizer.style.height = (this.lines.length * this.lineHeight) + "px";
    this.draw();
  }

  draw() {
    const first = Math.max(0, Math.floor(this.box.scrollTop / this.lineHeight) - spareRows);
    const last = Math.min(this.lines.length, first +
      Math.ceil(this.box.clientHeight / this.lineHeight) + 2 * spareRows);
    this.pre.style.top = (first * this.lineHeight) + "px";
    this.pre.dataset.firstLine = String(first);
    this.pre.textContent = this.lines.slice(first, last).join("\n");
  }
}

const cssView = new LineView("css");
const recordKinds = {1: "paragraph", 2: "character"};

const findingsView = new RowView("findings", (finding) => [
  finding.position ? finding.position.line : "",
  finding.position ? finding.position.column : "",
  finding.kind, finding.message, finding.text],
(finding) => finding.severity);

// The preview shows the styles of the records in view, asked for a moment
// after the records stop scrolling.
let previewTimer = 0;
let previewFirst = 0;
function previewFollows(view) {
  if (!shown.answer || view.first === previewFirst) return;
  if (previewTimer) clearTimeout(previewTimer);
  previewTimer = setTimeout(() => {
    previewTimer = 0;
    previewFirst = view.first;
    worker.postMessage({kind: "preview", serial: shown.serial, first: view.first,
                        count: Math.max(view.last - view.first, leastStyles)});
  }, previewPauseMilliseconds);
}

const recordsView = new RowView("records", (record) => [
  recordKinds[record.styleKind] || record.styleKind, record.name,
  record.fontName, record.fontSize, record.fontWeight, record.textColor,
  record.backColor, record.leftIndent, record.rightIndent,
  record.firstLineIndent, record.spaceBefore, record.spaceAfter,
  record.lineSpacing], () => "", previewFollows);

// How many rows a table shows at most, for the update's first rows.
function rowsInView() {
  const box = recordsView.box;
  const height = recordsView.rowHeight || 20;
  return Math.ceil(parseFloat(getComputedStyle(box).maxHeight) / height) + spareRows;
}

// Turns a download link's click into a file of the update on screen; text
// gives it, or null when it must first come from the worker, which then
// clicks the link again.
function downloadOnClick(linkId, type, text) {
  const link = document.getElementById(linkId);
  link.addEventListener("click", (event) => {
    if (link.dataset.serial === String(shown.serial)) return;
    const content = text();
    if (content === null) {
      event.preventDefault();
      return;
    }
    offer(link, content, type);
  });
}

function offer(link, content, type) {
  if (link.href.startsWith("blob:")) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(new Blob([content], {type}));
  link.dataset.serial = String(shown.serial);
}

downloadOnClick("downloadCss", "text/css", () => shown.css);
downloadOnClick("downloadRecords", "application/json", () => {
  if (shown.answer && shown.answer.code === 0) {
    worker.postMessage({kind: "download", serial: shown.serial, what: "records"});
    return null;
  }
  return "";
});

function showStatus() {
  const answer = shown.answer;
  let text = "import result " + answer.code;
  if (shown.css !== null) text += ", export result " + shown.exportCode;
  if (answer.shownMilliseconds !== undefined) {
    text += ", shown in " + answer.shownMilliseconds.toFixed(1) + " ms";
  }
  status.textContent = text;
  status.title = JSON.stringify(answer.phases);
}

function show(answer) {
  if (answer.serial !== serial) return;  // an older text's answer
  if (answer.error) {
    sentAt.clear();
    status.textContent = answer.error;
    document.body.dataset.updated = String(answer.serial);
    return;
  }
  const received = performance.now();
  for (const older of sentAt.keys()) {
    if (older < answer.serial) sentAt.delete(older);
  }
  shown = {serial: answer.serial, answer, css: null, exportCode: 0};
  for (const linkId of ["downloadRecords", "downloadCss"]) {
    delete document.getElementById(linkId).dataset.serial;
  }
  findingsView.reset(answer.serial, answer.findings, answer.findingRows);
  previewFirst = 0;
  recordsView.reset(answer.serial, answer.records, answer.recordRows);
  if (previewTimer) clearTimeout(previewTimer);
  previewTimer = 0;
  shown.received = received;
  shown.drawn = performance.now();
  showStatus();
}

// The first preview of an update: the update is shown once it has loaded
// and the frame after it is drawn.
function showFirstPreview(answer) {
  const update = shown.answer;
  const started = sentAt.get(answer.serial);
  sentAt.delete(answer.serial);
  const arrived = performance.now();
  previewFrame.onload = () => {
    previewFrame.onload = null;
    const loaded = performance.now();
    requestAnimationFrame(() => {
      const painted = performance.now();
      Object.assign(update.phases, {
        shown: painted - started, worker: update.milliseconds,
        previewPage: answer.milliseconds, answered: shown.received - started,
        tables: shown.drawn - shown.received, previewArrived: arrived - started,
        previewLoaded: loaded - arrived, painted: painted - loaded});
      update.shownMilliseconds = painted - started;
      if (shown.answer === update) {
        showStatus();
        document.body.dataset.updated = String(answer.serial);
      }
    });
  };
  previewFrame.srcdoc = answer.html;
}

function showExport(answer) {
  if (answer.serial !== shown.serial) return;
  shown.css = answer.css;
  shown.exportCode = answer.exportCode;
  cssView.show(answer.css);
  showStatus();
  document.body.dataset.exported = String(answer.serial);
}

function sendUpdate() {
  timer = 0;
  serial += 1;
  document.body.dataset.pending = String(serial);
  sentAt.set(serial, performance.now());
  worker.postMessage({kind: "update", serial, text: sheet.value,
                      form: Number(form.value), codePage: Number(codePage.value),
                      rows: rowsInView(), styles: leastStyles});
}

function scheduleUpdate() {
  if (timer) clearTimeout(timer);
  document.body.dataset.pending = "waiting";
  timer = setTimeout(sendUpdate, pauseMilliseconds);
}

worker.onmessage = (event) => {
  const answer = event.data;
  if (answer.kind === "update") {
    show(answer);
  } else if (answer.kind === "export") {
    showExport(answer);
  } else if (answer.kind === "rows") {
    (answer.table === "findings" ? findingsView : recordsView).receive(answer);
  } else if (answer.kind === "preview") {
    if (answer.serial !== shown.serial) return;
    if (sentAt.has(answer.serial)) {
      showFirstPreview(answer);
    } else {
      previewFrame.srcdoc = answer.html;
    }
  } else if (answer.kind === "download") {
    if (answer.serial !== shown.serial) return;
    const link = document.getElementById("downloadRecords");
    offer(link, answer.text, "application/json");
    link.click();
  } else if (answer.kind === "hover" && answer.id === hoverId) {
    hoverBox.textContent = answer.markdown;
    hoverBox.hidden = answer.markdown === "";
  }
};

// The line and column under the mouse: the text area has a monospace font
// and does not wrap, so they follow from the metrics.
function placeAt(event) {
  const style = getComputedStyle(sheet);
  const lineHeight = parseFloat(style.lineHeight);
  const probe = document.createElement("span");
  probe.style.font = style.font;
  probe.textContent = "0".repeat(10);
  document.body.appendChild(probe);
  const charWidth = probe.getBoundingClientRect().width / 10;
  probe.remove();
  const box = sheet.getBoundingClientRect();
  const x = event.clientX - box.left - parseFloat(style.paddingLeft) + sheet.scrollLeft;
  const y = event.clientY - box.top - parseFloat(style.paddingTop) + sheet.scrollTop;
  return {line: Math.floor(y / lineHeight), column: Math.floor(x / charWidth)};
}

sheet.addEventListener("input", scheduleUpdate);
codePage.addEventListener("change", scheduleUpdate);
form.addEventListener("change", scheduleUpdate);
sheet.addEventListener("mousemove", (event) => {
  const place = placeAt(event);
  hoverId += 1;
  hoverBox.style.left = (event.offsetX + 16) + "px";
  hoverBox.style.top = (event.offsetY + 16) + "px";
  worker.postMessage({kind: "hover", id: hoverId, line: place.line, column: place.column});
});
sheet.addEventListener("mouseleave", () => { hoverId += 1; hoverBox.hidden = true; });

function load(file) {
  file.text().then((text) => {
    sheet.value = text;
    scheduleUpdate();
  });
}
document.getElementById("file").addEventListener("change", (event) => {
  if (event.target.files.length > 0) load(event.target.files[0]);
});
sheet.addEventListener("dragover", (event) => event.preventDefault());
sheet.addEventListener("drop", (event) => {
  event.preventDefault();
  if (event.dataTransfer.files.length > 0) load(event.dataTransfer.files[0]);
});

sendUpdate();
