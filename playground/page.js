// The playground page: sends the sheet to the worker a short pause after
// each change and shows what comes back. Nothing leaves the page: the
// filter runs in the worker, the downloads are made here.
"use strict";

const pauseMilliseconds = 150;
// The tables show this many rows; the downloads hold everything.
const shownRows = 2000;
const worker = new Worker("worker.js");
const sheet = document.getElementById("sheet");
const hoverBox = document.getElementById("hover");
const codePage = document.getElementById("codePage");
const form = document.getElementById("form");
const status = document.getElementById("status");
let serial = 0;
let timer = 0;
let hoverId = 0;
let downloads = [];

function cell(row, text) {
  const td = document.createElement("td");
  td.textContent = text === undefined || text === null ? "" : String(text);
  row.appendChild(td);
}

function showFindings(check) {
  const body = document.querySelector("#findings tbody");
  body.replaceChildren();
  if (!check) return;
  const findings = JSON.parse(check).findings;
  for (const finding of findings.slice(0, shownRows)) {
    const row = document.createElement("tr");
    row.className = finding.severity;
    cell(row, finding.position ? finding.position.line : "");
    cell(row, finding.position ? finding.position.column : "");
    cell(row, finding.kind);
    cell(row, finding.message);
    cell(row, finding.text);
    body.appendChild(row);
  }
  moreRows(body, findings.length, 5);
}

// A last row that says how many rows are not shown.
function moreRows(body, count, columns) {
  if (count <= shownRows) return;
  const row = document.createElement("tr");
  const td = document.createElement("td");
  td.colSpan = columns;
  td.textContent = (count - shownRows) + " more (in the download)";
  row.appendChild(td);
  body.appendChild(row);
}

const recordKinds = {1: "paragraph", 2: "character"};

function showRecords(records) {
  const body = document.querySelector("#records tbody");
  body.replaceChildren();
  if (!records) return;
  const all = JSON.parse(records).records;
  for (const record of all.slice(0, shownRows)) {
    const row = document.createElement("tr");
    cell(row, recordKinds[record.styleKind] || record.styleKind);
    cell(row, record.name);
    cell(row, record.fontName);
    cell(row, record.fontSize);
    cell(row, record.fontWeight);
    cell(row, record.textColor);
    cell(row, record.backColor);
    cell(row, record.leftIndent);
    cell(row, record.rightIndent);
    cell(row, record.firstLineIndent);
    cell(row, record.spaceBefore);
    cell(row, record.spaceAfter);
    cell(row, record.lineSpacing);
    body.appendChild(row);
  }
  moreRows(body, all.length, 13);
}

// A download of text made in the page, replacing the link's last one.
function offer(linkId, text, type) {
  const link = document.getElementById(linkId);
  const url = URL.createObjectURL(new Blob([text], {type}));
  link.href = url;
  downloads.push(url);
}

function show(answer) {
  if (answer.serial !== serial) return;  // an older text's answer
  if (answer.error) {
    status.textContent = answer.error;
    return;
  }
  for (const url of downloads) URL.revokeObjectURL(url);
  downloads = [];
  showFindings(answer.check);
  showRecords(answer.records);
  document.getElementById("preview").srcdoc = answer.preview;
  document.getElementById("css").textContent = answer.css;
  offer("downloadRecords", answer.records, "application/json");
  offer("downloadCss", answer.css, "text/css");
  status.textContent = "import result " + answer.code + ", export result " +
                       answer.exportCode + ", updated in " +
                       answer.milliseconds.toFixed(1) + " ms";
  status.title = JSON.stringify(answer.phases);
  document.body.dataset.updated = String(answer.serial);
}

function sendUpdate() {
  timer = 0;
  serial += 1;
  document.body.dataset.pending = String(serial);
  worker.postMessage({kind: "update", serial, text: sheet.value,
                      form: Number(form.value), codePage: Number(codePage.value)});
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
