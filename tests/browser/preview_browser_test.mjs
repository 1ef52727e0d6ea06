// Opens preview pages in headless Chromium and checks that every sample's
// computed style is what its record says. The records come from the
// harness's JSON dump of the same import, so the expectations are worked out
// here from the record fields alone. Drives the system's Chromium through
// puppeteer-core, found beside this file or in npm's global folder, where
// install-deps.sh puts it.
//
//   node preview_browser_test.mjs --harness PROGRAM --work DIR
//        [--chromium PATH] [--sample FILE.css] [--docs-screenshot FILE.png]
//
// With --docs-screenshot it only writes the top of the sample's page to that
// file. Exits 0 when every check passes and 1 when one fails; without
// Chromium or puppeteer-core it prints that it is skipped and exits 0, unless
// CI is set.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

import { findBrowserParts, launchBrowser } from "./browser_support.mjs";

function parseArguments(argv) {
  const options = {};
  for (let at = 0; at < argv.length; at += 2) {
    const name = argv[at].replace(/^--/, "");
    options[name] = argv[at + 1];
  }
  for (const required of ["harness", "work"]) {
    if (!options[required]) {
      console.error(`preview_browser_test: --${required} is required`);
      process.exit(2);
    }
  }
  return options;
}

// A page of its own, loaded, with every request it makes recorded.
async function openPage(browser, url, width) {
  const page = await browser.newPage();
  const requests = [];
  page.on("request", (request) => requests.push(request.url()));
  await page.setViewport({ width, height: 900, deviceScaleFactor: 1 });
  await page.goto(url, { waitUntil: "load", timeout: 30000 });
  return { page, requests };
}

async function screenshot(page, file, maxHeight = Infinity) {
  if (maxHeight === Infinity) {
    await page.screenshot({ path: file, fullPage: true });
    return;
  }
  const size = await page.evaluate(() => ({
    width: document.documentElement.scrollWidth,
    height: document.documentElement.scrollHeight }));
  await page.screenshot({ path: file, captureBeyondViewport: true,
    clip: { x: 0, y: 0, width: size.width,
      height: Math.min(size.height, maxHeight) } });
}

function runHarness(harness, args) {
  return execFileSync(harness, args, { encoding: "utf8",
    stdio: ["ignore", "pipe", "inherit"] });
}

// Expected computed values from a record's fields. A record field that is
// not set leaves the value of the sample box: 12pt black upright text of
// normal weight on no background.
const kBase = { fontSize: 16, fontWeight: "400", fontStyle: "normal",
  color: "rgb(0, 0, 0)", backgroundColor: "rgba(0, 0, 0, 0)" };
const kAlignments = ["left", "right", "center", "justify"];

function number(field) {
  return typeof field === "string" ? parseInt(field, 16) : field;
}

function colorOf(colorRef) {
  const value = number(colorRef);
  return `rgb(${value & 0xFF}, ${(value >> 8) & 0xFF}, ${(value >> 16) & 0xFF})`;
}

const twipsToPixels = (twips) => twips / 20 * 4 / 3;

function expectedStyle(record) {
  const charMask = number(record.charMask);
  const paragraph = record.styleKind === 1;
  const given = (bit) => paragraph || (charMask & bit) !== 0;
  const hasEntry = (id) => record.attributes.some((e) => e.attrId === id);
  const expected = {};
  if (!hasEntry(2)) {
    expected.fontSize = given(0x2) && record.fontSize !== 0
      ? twipsToPixels(-record.fontSize) : kBase.fontSize;
  }
  expected.fontWeight = given(0x4) && record.fontWeight !== 0
    ? (record.fontWeight === 700 ? "700" : "400") : kBase.fontWeight;
  expected.fontStyle = given(0x8)
    ? (record.italic !== 0 ? "italic" : "normal") : kBase.fontStyle;
  const textColor = number(record.textColor);
  expected.color = given(0x80) && textColor !== 0x40000000
    ? colorOf(textColor) : kBase.color;
  const backColor = number(record.backColor);
  const cell = record.attributes.find((e) => e.cell);
  if (given(0x100) && backColor !== 0x80000000 && backColor !== 0x50000000) {
    expected.backgroundColor = colorOf(backColor);
  } else if (cell && (number(cell.cell.cellMask) & 0x1000)) {
    expected.backgroundColor = colorOf(cell.cell.cellBackColor);
  } else if (!paragraph) {
    expected.backgroundColor = kBase.backgroundColor;
  }
  if (paragraph) {
    expected.textAlign = kAlignments[number(record.paraFlags) >> 14];
    if (!cell) {
      expected.marginTop = twipsToPixels(record.spaceBefore);
      expected.marginRight = twipsToPixels(record.rightIndent);
      expected.marginBottom = twipsToPixels(record.spaceAfter);
      expected.marginLeft = twipsToPixels(record.leftIndent);
    }
  }
  return expected;
}

const kMeasure = `(() => {
  const out = {};
  for (const sample of document.querySelectorAll(".sample")) {
    const style = getComputedStyle(sample);
    out[sample.dataset.record] = {
      fontSize: parseFloat(style.fontSize), fontWeight: style.fontWeight,
      fontStyle: style.fontStyle, color: style.color,
      backgroundColor: style.backgroundColor, textAlign: style.textAlign,
      marginTop: parseFloat(style.marginTop),
      marginRight: parseFloat(style.marginRight),
      marginBottom: parseFloat(style.marginBottom),
      marginLeft: parseFloat(style.marginLeft),
      tag: sample.tagName.toLowerCase() };
  }
  return { samples: out, scripts: document.scripts.length,
    styleElements: document.querySelectorAll("style").length,
    handlers: document.querySelectorAll("[onerror],[onload],[onmouseover]").length };
})()`;

// The tables of cases: each is one style sheet, every rule one case.
const kTables = {
  sizes: `
    .pt12 { display: inline; font-size: 12pt }
    .px20 { display: inline; font-size: 20px }
    .keyword { font-size: large }
    .half { font-size: 10.5pt }
    .tiny { font-size: x-small }
    p.big { font-size: 0.5in }`,
  weights_and_slants: `
    .bold { display: inline; font-weight: bold }
    .w600 { display: inline; font-weight: 600 }
    .w300 { font-weight: 300 }
    .italic { display: inline; font-style: italic }
    .both { font-weight: bolder; font-style: italic }
    .upright { font-style: normal; font-weight: normal }`,
  colours: `
    .named { display: inline; color: red; background-color: navy }
    .hex3 { color: #0F0 }
    .hex6 { display: inline; color: #123456; background-color: #ABCDEF }
    .rgb { color: rgb(10, 20, 30); background-color: rgb(200, 100, 50) }
    .system { color: WindowText }
    .cell { display: table-cell; background-color: #DDE4EE; color: purple }`,
  alignment_and_margins: `
    .left { text-align: left; margin: 1pt 2pt 3pt 4pt }
    .right { text-align: right; margin-left: 0.5in }
    .center { text-align: center; margin: 12px }
    .justify { text-align: justify; margin-top: 1cm; margin-bottom: 5mm }
    .mixed { margin: 2pc 1em; text-align: CENTER }
    .negative { margin-left: -18pt; margin-right: 1in }`,
  hostile_names: `
    x</style><script>alert(1)</script> { color: red }
    a"onmouseover="alert(1) { color: blue }
    b'><img src=x onerror=alert(1)> { background: url(http://127.0.0.1:9/i.png) red; font-family: "a\\"b</style>" }
    .fetch { background-image: url(http://127.0.0.1:9/x.png); color: green }
    @import url(http://127.0.0.1:9/y.css);
    .fixed { position: fixed; top: 0; left: 0; width: 100%; height: 100%; background-color: black }`,
};

const kTolerancePixels = 0.02;

function compare(label, index, expected, actual, failures) {
  if (!actual) {
    failures.push(`${label}: record ${index} has no sample`);
    return;
  }
  for (const [key, want] of Object.entries(expected)) {
    const got = actual[key];
    const same = typeof want === "number"
      ? Math.abs(got - want) <= kTolerancePixels : got === want;
    if (!same) {
      failures.push(`${label}: record ${index} (${actual.tag}) ${key} is ` +
        `${JSON.stringify(got)}, its record says ${JSON.stringify(want)}`);
    }
  }
}

async function checkPage(browser, options, label, cssFile, failures) {
  const page = path.join(options.work, `${label}.html`);
  const records = JSON.parse(runHarness(options.harness,
    ["import", cssFile])).records;
  runHarness(options.harness, ["preview", cssFile, "-o", page]);
  const url = pathToFileURL(page).href;
  const { page: tab, requests } = await openPage(browser, url, 1280);
  const measured = await tab.evaluate(kMeasure);
  let checked = 0;
  records.forEach((record, at) => {
    if (record.styleKind !== 1 && record.styleKind !== 2) return;
    const index = String(at + 1);
    compare(label, index, expectedStyle(record), measured.samples[index],
      failures);
    ++checked;
  });
  if (checked === 0) failures.push(`${label}: no record to check`);
  const foreign = requests.filter((request) => request !== url);
  if (foreign.length) {
    failures.push(`${label}: the page fetched ${foreign.join(", ")}`);
  }
  if (measured.scripts !== 0 || measured.handlers !== 0 ||
      measured.styleElements !== 1) {
    failures.push(`${label}: the page holds ${measured.scripts} scripts, ` +
      `${measured.handlers} handlers, ${measured.styleElements} style elements`);
  }
  const shot = path.join(options.work, `${label}.png`);
  await screenshot(tab, shot);
  await tab.close();
  console.log(`${label}: ${checked} records checked; screenshot ${shot}`);
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const { chromium, puppeteer, status } =
    findBrowserParts("preview_browser_test", options.chromium);
  if (!chromium) return status;
  fs.mkdirSync(options.work, { recursive: true });
  const profile = fs.mkdtempSync(path.join(options.work, "profile-"));
  const failures = [];
  let launched = null;
  try {
    launched = await launchBrowser(puppeteer, chromium, profile);
    const { browser } = launched;
    if (options["docs-screenshot"]) {
      const page = path.join(options.work, "docs.html");
      runHarness(options.harness, ["preview", options.sample, "-o", page]);
      const { page: tab } = await openPage(browser, pathToFileURL(page).href,
        1280);
      await screenshot(tab, options["docs-screenshot"], 1500);
      console.log(`wrote ${options["docs-screenshot"]}`);
      return 0;
    }
    if (options.sample) {
      await checkPage(browser, options, "sample", options.sample, failures);
    }
    for (const [label, css] of Object.entries(kTables)) {
      const file = path.join(options.work, `${label}.css`);
      fs.writeFileSync(file, css);
      await checkPage(browser, options, label, file, failures);
    }
  } catch (error) {
    failures.push(String(error.stack || error));
    if (launched?.output.stderr) {
      failures.push(launched.output.stderr.slice(-2000));
    }
  } finally {
    await launched?.browser.close();
    // Helper processes of the browser may still be writing to the profile
    // for a moment after it exits; a profile left behind fails nothing.
    try {
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 20,
        retryDelay: 100 });
    } catch (error) {
      console.log(`preview_browser_test: left ${profile}: ${error.code}`);
    }
  }
  for (const failure of failures) console.error(failure);
  return failures.length ? 1 : 0;
}

process.exitCode = await main();
