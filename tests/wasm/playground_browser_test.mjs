// Opens the playground page in headless Chromium, served from its folder,
// types a sheet and checks what the page shows against the native
// command's output for the same bytes: the findings table against
// `cssfilter check --json`, the records (the JSON download) against
// `import`, and the exported text against `roundtrip`; that on a sheet of
// thousands of findings and records the last rows and ones in the middle
// are reached by scrolling the tables and match, and the preview follows
// the records in view; that a hover shows the language server's text, and
// that no request leaves the page.
//
//   node playground_browser_test.mjs --page DIR --harness PROGRAM --work DIR
//        [--chromium PATH] [--screenshot FILE.png]
//
// Exits 0 when every check passes and 1 when one fails; without Chromium or
// puppeteer-core it prints that it is skipped and exits 0, unless CI is
// set.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

import { findBrowserParts, launchBrowser, serveFolder }
  from "../browser/browser_support.mjs";

// ASCII, so that the page's 8-bit input and the file the harness reads are
// the same bytes: kept, changed, dropped and skipped declarations.
const kSheet = [
  "p { color: red; margin: 1pt 2pt; font: bold 12pt Georgia, serif }",
  "h1 { font-size: x-large; text-align: center; colour: blue }",
  ".note { background-color: rgba(255, 255, 0, 0.5); padding: 2px 4px }",
  "td { border-left: thin solid #123456; width: 50% }",
  "@media print { p { color: black } }",
  "",
].join("\n");

// A sheet far taller than the tables' view: three rules a record, each
// with a dropped and a changed declaration, names and values varied.
function largeSheet(ruleCount) {
  const lines = [];
  for (let at = 0; at < ruleCount; ++at) {
    const colour = (at * 2654435761 % 0x1000000).toString(16).padStart(6, "0");
    lines.push(`.c${at} { color: #${colour}; colr: red; ` +
      `font-size: ${(at % 40) + 0.25}pt; margin: ${at % 9}pt ${at % 5}px }`);
  }
  return lines.join("\n") + "\n";
}

function parseArguments(argv) {
  const options = {};
  for (let at = 0; at < argv.length; at += 2) {
    options[argv[at].replace(/^--/, "")] = argv[at + 1];
  }
  for (const required of ["page", "harness", "work"]) {
    if (!options[required]) {
      console.error(`playground_browser_test: --${required} is required`);
      process.exit(2);
    }
  }
  return options;
}

// The command's output; check exits 1 when the import did not keep
// everything, which is no failure here.
function harness(program, args) {
  const run = spawnSync(program, args, { encoding: "utf8",
    maxBuffer: 1 << 28, stdio: ["ignore", "pipe", "pipe"] });
  if (run.status !== 0 && run.status !== 1) {
    throw new Error(`${program} ${args.join(" ")}: ${run.status} ${run.stderr}`);
  }
  return run.stdout;
}

// Sets the text area as typing would and waits for the answer to it.
async function enter(page, text, typed) {
  await page.$eval("#sheet", (sheet) => { sheet.value = ""; });
  if (typed) {
    await page.type("#sheet", text);
  } else {
    await page.$eval("#sheet", (sheet, value) => {
      sheet.value = value;
      sheet.dispatchEvent(new Event("input"));
    }, text);
  }
  return waitForUpdate(page);
}

// The update's findings, records and preview shown and its export come.
async function waitForUpdate(page) {
  await page.waitForFunction(() => {
    const state = document.body.dataset;
    return state.pending && state.updated === state.pending &&
      state.exported === state.pending;
  }, { timeout: 60000 });
  return page.$eval("#status", (status) => status.textContent);
}

function findingRow(finding) {
  return [String(finding.position ? finding.position.line : ""),
    String(finding.position ? finding.position.column : ""),
    finding.kind, finding.message, finding.text ?? ""];
}

function findingsOf(checkJson) {
  return JSON.parse(checkJson).findings.map(findingRow);
}

// The rows of a table in the document, each [index, cells], without the
// spacers that stand for the rows out of view.
async function tableRows(page, selector) {
  return page.$$eval(`${selector} tbody tr[data-index]`, (rows) => rows.map(
    (row) => [Number(row.dataset.index),
      Array.from(row.cells, (cell) => cell.textContent)]));
}

async function cellsOf(page, selector) {
  return (await tableRows(page, selector)).map((row) => row[1]);
}

// Scrolls the table's box so that the row at index is at the top (or the
// box's end), and gives the rows drawn once none of them waits for the
// worker.
async function scrollTo(page, selector, index) {
  await page.$eval(selector, (table, at) => {
    const box = table.parentElement;
    const row = table.querySelector("tbody tr[data-index]");
    const height = row ? row.getBoundingClientRect().height : 20;
    box.scrollTop = at * height;
    box.dispatchEvent(new Event("scroll"));
  }, index);
  await page.waitForFunction((chosen) =>
    document.querySelector(`${chosen} tbody tr[data-index]`) &&
    !document.querySelector(`${chosen} tbody tr.loading`),
  { timeout: 30000 }, selector);
  return tableRows(page, selector);
}

// The link's file: a click makes it for the update on screen.
async function download(page, linkId) {
  await page.click(`#${linkId}`);
  await page.waitForFunction((id) => document.getElementById(id).dataset.serial ===
    document.body.dataset.updated, { timeout: 60000 }, linkId);
  return page.$eval(`#${linkId}`, (link) => fetch(link.href).then(
    (response) => response.text()));
}

function expectEqual(failures, what, actual, expected) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${what} differs:\n  page:    ${a.slice(0, 600)}\n  command: ${e.slice(0, 600)}`);
}

// The lines of the exported CSS in view are those of the command's text.
async function expectCssLines(page, failures, what, exported) {
  const shown = await page.$eval("#css", (pre) => ({
    first: Number(pre.dataset.firstLine), text: pre.textContent }));
  const lines = shown.text.split("\n");
  if (lines.length < 2) failures.push(`${what}: ${lines.length} lines shown`);
  expectEqual(failures, what, lines,
    exported.split("\n").slice(shown.first, shown.first + lines.length));
}

// On a sheet of thousands of rows: the rows at the top, in the middle and
// at the end of each table, reached by scrolling, are those of the command,
// and the preview shows the records in view.
async function checkLargeSheet(page, options, failures) {
  const text = largeSheet(3000);
  const file = path.join(options.work, "large.css");
  fs.writeFileSync(file, text);
  const findings = findingsOf(harness(options.harness, ["check", "--json", file]));
  const records = JSON.parse(harness(options.harness, ["import", file])).records;
  const exported = harness(options.harness, ["roundtrip", file]);
  await page.select("#form", "0");
  await enter(page, text, false);
  const tables = [
    ["#findings", findings],
    ["#records", records.map((record) => [record.name])],
  ];
  for (const [selector, expected] of tables) {
    const drawn = await tableRows(page, selector);
    if (drawn.length >= expected.length || drawn.length === 0) {
      failures.push(`large sheet: ${selector} draws ${drawn.length} of ${expected.length} rows`);
    }
    for (const index of [0, Math.floor(expected.length / 2), expected.length - 1]) {
      const rows = await scrollTo(page, selector, index);
      if (!rows.some((candidate) => candidate[0] === index)) {
        failures.push(`large sheet: ${selector} row ${index} is not drawn after scrolling`);
        continue;
      }
      // Every row drawn around it is the command's row of its index.
      const cellsOf = (row) => (selector === "#records" ? [row[1][1]] : row[1]);
      expectEqual(failures, `large sheet: ${selector} rows ${rows[0][0]} to ${rows.at(-1)[0]}`,
        rows.map(cellsOf), rows.map((row) => expected[row[0]]));
      if (rows.at(-1)[0] !== Math.min(expected.length - 1, rows.at(-1)[0]) ||
          rows.some((candidate, at) => at > 0 && candidate[0] !== rows[at - 1][0] + 1)) {
        failures.push(`large sheet: ${selector} rows are not consecutive`);
      }
    }
  }
  // The records are at their end: the preview comes to show the last one.
  const last = records.length;
  await page.waitForFunction((index) => document.getElementById("preview").srcdoc
    .includes(`data-record="${index}"`), { timeout: 10000 }, last)
    .catch(() => failures.push(`large sheet: the preview never shows record ${last}`));
  await page.$eval("#css", (pre) => {
    const box = pre.parentElement.parentElement;
    box.scrollTop = box.scrollHeight;
    box.dispatchEvent(new Event("scroll"));
  });
  await expectCssLines(page, failures, "large sheet: the end of the exported CSS",
    exported);
  if (!(await page.$eval("#css", (pre) => pre.textContent)).endsWith("}\r\n")) {
    failures.push("large sheet: the exported CSS does not end in view");
  }
  console.log(`playground_browser_test: large sheet: ${findings.length} findings ` +
    `and ${records.length} records reached by scrolling`);
  const downloaded = JSON.parse(await download(page, "downloadRecords")).records;
  if (downloaded.length !== records.length) {
    failures.push(`large sheet: the download holds ${downloaded.length} of ${records.length} records`);
  }
}

async function checkPage(browser, origin, options, failures) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1000 });
  // The download links are clicked; their files are read from the page.
  const session = await page.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "deny" });
  const requests = [];
  // What got an answer: a request the page's policy blocks never leaves.
  page.on("response", (response) => requests.push(response.url()));
  page.on("pageerror", (error) => failures.push(`page error: ${error.stack || error}`));
  const loadStart = performance.now();
  await page.goto(`${origin}/index.html`);
  await waitForUpdate(page);
  const loadMilliseconds = performance.now() - loadStart;

  const file = path.join(options.work, "playground.css");
  fs.writeFileSync(file, kSheet);
  const check = harness(options.harness, ["check", "--json", file]);
  const records = harness(options.harness, ["import", file]);
  const exported = harness(options.harness, ["roundtrip", file]);
  for (const [form, label] of [["2", "8-bit"], ["0", "UTF-16"], ["1", "UTF-8"]]) {
    await page.select("#form", form);
    await enter(page, kSheet, form === "2");
    expectEqual(failures, `${label}: findings`, await cellsOf(page, "#findings"),
      findingsOf(check));
    expectEqual(failures, `${label}: records`,
      JSON.parse(await download(page, "downloadRecords")), JSON.parse(records));
    expectEqual(failures, `${label}: record names`,
      (await cellsOf(page, "#records")).map((row) => row[1]),
      JSON.parse(records).records.map((record) => record.name));
    const shownStatus = await page.$eval("#status", (element) => element.textContent);
    if (!shownStatus.includes("export result 0")) failures.push(`${label}: ${shownStatus}`);
    await expectCssLines(page, failures, `${label}: exported CSS`, exported);
    expectEqual(failures, `${label}: downloaded CSS`,
      await download(page, "downloadCss"), exported);
  }
  const previewSamples = await page.$eval("#preview", (frame) =>
    frame.srcdoc.length);
  if (previewSamples === 0) failures.push("the preview is empty");

  // The hover over "color" on the first line.
  const box = await page.$eval("#sheet", (sheet) => {
    const rect = sheet.getBoundingClientRect();
    const style = getComputedStyle(sheet);
    return { x: rect.left + parseFloat(style.paddingLeft),
      y: rect.top + parseFloat(style.paddingTop),
      lineHeight: parseFloat(style.lineHeight) };
  });
  const charWidth = await page.evaluate(() => {
    const probe = document.createElement("span");
    probe.style.font = getComputedStyle(document.getElementById("sheet")).font;
    probe.textContent = "0".repeat(10);
    document.body.appendChild(probe);
    const width = probe.getBoundingClientRect().width / 10;
    probe.remove();
    return width;
  });
  await page.mouse.move(box.x + charWidth * 6.5, box.y + box.lineHeight / 2);
  await page.waitForFunction(() => !document.getElementById("hover").hidden,
    { timeout: 10000 }).catch(() => failures.push("no hover over a declaration"));
  const hover = await page.$eval("#hover", (element) => element.textContent);
  if (!hover.includes("color")) failures.push(`the hover says: ${hover}`);

  await checkLargeSheet(page, options, failures);

  if (options.screenshot) {
    await page.select("#form", "0");
    await enter(page, kSheet, false);
    await page.mouse.move(box.x + charWidth * 6.5, box.y + box.lineHeight / 2);
    await new Promise((resolve) => setTimeout(resolve, 500));
    await page.screenshot({ path: options.screenshot });
    console.log(`playground_browser_test: screenshot ${options.screenshot}`);
  }
  console.log(`playground_browser_test: loaded in ${loadMilliseconds.toFixed(0)} ms`);

  const outside = requests.filter((url) => !url.startsWith(origin) &&
    !url.startsWith("blob:") && !url.startsWith("data:") &&
    !url.startsWith("about:"));
  if (outside.length) failures.push(`requests left the page: ${outside.join(" ")}`);
  await page.close();
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const { chromium, puppeteer, status } =
    findBrowserParts("playground_browser_test", options.chromium);
  if (!chromium) return status;
  fs.mkdirSync(options.work, { recursive: true });
  const profile = fs.mkdtempSync(path.join(options.work, "profile-"));
  const server = await serveFolder(options.page);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const failures = [];
  let launched = null;
  try {
    launched = await launchBrowser(puppeteer, chromium, profile);
    await checkPage(launched.browser, origin, options, failures);
  } catch (error) {
    failures.push(String(error.stack || error));
    if (launched?.output.stderr) failures.push(launched.output.stderr.slice(-2000));
  } finally {
    await launched?.browser.close();
    server.close();
    try {
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 20,
        retryDelay: 100 });
    } catch (error) {
      console.log(`playground_browser_test: left ${profile}: ${error.code}`);
    }
  }
  for (const failure of failures) console.error(failure);
  if (!failures.length) console.log("playground_browser_test: the page shows what the command prints");
  return failures.length ? 1 : 0;
}

process.exitCode = await main();
