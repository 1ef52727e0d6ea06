// The playground page's full update on a large sheet in headless Chromium:
// from the message to the worker until the findings, the records and the
// preview of the update are on screen, broken into its parts, the median
// and the range over several updates; and the page's load time.
//
//   node bench/playground_update.mjs --page DIR [--sheet FILE.css]
//        [--updates N] [--form 0|1|2] [--chromium PATH]
//
// DIR is a WebAssembly tree's playground folder; the sheet defaults to the
// largest of bench/data. The parts: in the worker, the copy of the text
// into the module, the module's update (conversion, import, check and
// records steps) and the first rows; on the page, the time until that
// answer came and the tables drawn; meanwhile in the worker the preview of
// the first styles, then on the page the time until it came, loaded and
// was drawn.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { findBrowserParts, launchBrowser, serveFolder }
  from "../tests/browser/browser_support.mjs";

function parseArguments(argv) {
  const options = { updates: "9", form: "0" };
  for (let at = 0; at < argv.length; at += 2) {
    options[argv[at].replace(/^--/, "")] = argv[at + 1];
  }
  if (!options.page) {
    console.error("playground_update: --page is required");
    process.exit(2);
  }
  if (!options.sheet) {
    const data = path.join(path.dirname(fileURLToPath(import.meta.url)), "data");
    const sheets = fs.existsSync(data)
      ? fs.readdirSync(data).filter((name) => name.endsWith(".css")) : [];
    sheets.sort((a, b) => fs.statSync(path.join(data, b)).size -
      fs.statSync(path.join(data, a)).size);
    if (!sheets.length) {
      console.error("playground_update: no sheet (run bench/fetch_stylesheets.sh)");
      process.exit(2);
    }
    options.sheet = path.join(data, sheets[0]);
  }
  return options;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function waitForUpdate(page) {
  await page.waitForFunction(() => {
    const state = document.body.dataset;
    return state.pending && state.updated === state.pending;
  }, { timeout: 120000 });
  return JSON.parse(await page.$eval("#status", (status) => status.title));
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const { chromium, puppeteer } = findBrowserParts("playground_update", options.chromium);
  if (!chromium) return 1;
  const text = fs.readFileSync(options.sheet, "latin1");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "playground-update-"));
  const server = await serveFolder(options.page);
  let launched = null;
  try {
    launched = await launchBrowser(puppeteer, chromium, profile);
    const page = await launched.browser.newPage();
    await page.setViewport({ width: 1400, height: 1000 });
    const loadStart = performance.now();
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
    await waitForUpdate(page);
    const loadMilliseconds = performance.now() - loadStart;
    await page.select("#form", options.form);
    const updates = [];
    // The first update also warms the module's code up; it is not counted.
    for (let round = 0; round <= Number(options.updates); ++round) {
      await page.$eval("#sheet", (sheet, value) => {
        sheet.value = value;
        sheet.dispatchEvent(new Event("input"));
      }, text + (round % 2 ? " " : ""));
      const phases = await waitForUpdate(page);
      if (round > 0) updates.push(phases);
    }
    console.log(`playground_update: ${path.basename(options.sheet)} ` +
      `(${text.length} bytes, input form ${options.form}), ` +
      `${updates.length} updates, load ${loadMilliseconds.toFixed(0)} ms, ` +
      `machine load ${os.loadavg().map((load) => load.toFixed(2)).join(" ")}`);
    const parts = [
      ["shown", "full update: message to the worker until shown"],
      ["worker", "  in the worker, until the tables' answer"],
      ["copy", "    text into the module's memory"],
      ["module", "    the module's update"],
      ["convert", "      the host's bytes"],
      ["import", "      import with findings"],
      ["map", "      position map"],
      ["records", "      record offsets"],
      ["rows", "    first rows of both tables"],
      ["answered", "  until the tables' answer is on the page"],
      ["tables", "  tables drawn"],
      ["previewPage", "  in the worker: preview prepared, first styles"],
      ["previewArrived", "  until the preview is on the page"],
      ["previewLoaded", "  preview loaded"],
      ["painted", "  the next frame drawn"],
    ];
    console.log(`${"part".padEnd(48)} ${"median-ms".padStart(10)} ${"min-ms".padStart(9)} ${"max-ms".padStart(9)}`);
    for (const [key, label] of parts) {
      const values = updates.map((phases) => phases[key]).filter(
        (value) => typeof value === "number");
      if (!values.length) continue;
      console.log(`${label.padEnd(48)} ${median(values).toFixed(1).padStart(10)} ` +
        `${Math.min(...values).toFixed(1).padStart(9)} ${Math.max(...values).toFixed(1).padStart(9)}`);
    }
  } finally {
    await launched?.browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
  return 0;
}

process.exitCode = await main();
