// Opens the playground page in headless Chromium, served from its folder,
// types a sheet and checks what the page shows against the native
// command's output for the same bytes: the findings table against
// `cssfilter check --json`, the records (the JSON download) against
// `import`, and the exported text against `roundtrip`; that a hover shows
// the language server's text, and that no request leaves the page.
//
//   node playground_browser_test.mjs --page DIR --harness PROGRAM --work DIR
//        [--chromium PATH] [--screenshot FILE.png] [--large FILE.css]
//
// --large times the page's update on that sheet and prints it with the
// page's load time. Exits 0 when every check passes and 1 when one fails;
// without Chromium or puppeteer-core it prints that it is skipped and exits
// 0, unless CI is set.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

import { findBrowserParts, launchBrowser } from "../browser/browser_support.mjs";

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

const kTypes = { ".html": "text/html", ".js": "text/javascript",
  ".css": "text/css", ".wasm": "application/wasm" };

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

// A static server of the folder, as any static host would serve it.
function serve(folder) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = path.join(folder, name === "/" ? "index.html" : name);
    if (!file.startsWith(folder) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type":
      kTypes[path.extname(file)] || "application/octet-stream" });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => resolve(server));
  });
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

async function waitForUpdate(page) {
  await page.waitForFunction(() => document.body.dataset.pending &&
    document.body.dataset.updated === document.body.dataset.pending,
  { timeout: 60000 });
  return page.$eval("#status", (status) => status.textContent);
}

function findingsOf(checkJson) {
  return JSON.parse(checkJson).findings.map((finding) => [
    String(finding.position ? finding.position.line : ""),
    String(finding.position ? finding.position.column : ""),
    finding.kind, finding.message, finding.text ?? ""]);
}

async function tableRows(page, selector) {
  return page.$$eval(`${selector} tbody tr`, (rows) => rows.map((row) =>
    Array.from(row.cells, (cell) => cell.textContent)));
}

async function download(page, linkId) {
  return page.$eval(`#${linkId}`, (link) => fetch(link.href).then(
    (response) => response.text()));
}

function expectEqual(failures, what, actual, expected) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) failures.push(`${what} differs:\n  page:    ${a.slice(0, 600)}\n  command: ${e.slice(0, 600)}`);
}

async function checkPage(browser, origin, options, failures) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1000 });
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
    expectEqual(failures, `${label}: findings`, await tableRows(page, "#findings"),
      findingsOf(check));
    expectEqual(failures, `${label}: records`,
      JSON.parse(await download(page, "downloadRecords")), JSON.parse(records));
    expectEqual(failures, `${label}: record names`,
      (await tableRows(page, "#records")).map((row) => row[1]),
      JSON.parse(records).records.map((record) => record.name));
    const shownStatus = await page.$eval("#status", (element) => element.textContent);
    if (!shownStatus.includes("export result 0")) failures.push(`${label}: ${shownStatus}`);
    expectEqual(failures, `${label}: exported CSS`,
      await page.$eval("#css", (css) => css.textContent), exported);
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

  if (options.screenshot) {
    await page.select("#form", "0");
    await enter(page, kSheet, false);
    await page.mouse.move(box.x + charWidth * 6.5, box.y + box.lineHeight / 2);
    await new Promise((resolve) => setTimeout(resolve, 500));
    await page.screenshot({ path: options.screenshot });
    console.log(`playground_browser_test: screenshot ${options.screenshot}`);
  }
  if (options.large) {
    const text = fs.readFileSync(options.large, "latin1");
    const times = [];
    for (let round = 0; round < 3; ++round) {
      const started = performance.now();
      const status = await enter(page, text + (round % 2 ? " " : ""), false);
      const wall = performance.now() - started;
      const worker = Number(/updated in ([0-9.]+) ms/.exec(status)?.[1]);
      console.log(`playground_browser_test: phases ${await page.$eval("#status", (element) => element.title)}`);
      times.push({ worker, wall });
    }
    const best = times.reduce((a, b) => (a.worker < b.worker ? a : b));
    console.log(`playground_browser_test: ${path.basename(options.large)} ` +
      `(${text.length} bytes): update ${best.worker.toFixed(1)} ms in the ` +
      `worker, ${best.wall.toFixed(1)} ms until shown (with the pause)`);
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
  const server = await serve(path.resolve(options.page));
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
