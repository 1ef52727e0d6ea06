// What the browser tests and benchmarks share: the system's Chromium, the
// puppeteer-core module that drives it, found beside the tests or in npm's
// global folder, where install-deps.sh puts it, the browser started
// headless, and a static server of a folder.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import { createRequire } from "node:module";
import path from "node:path";

export function findChromium(given) {
  const candidates = given ? [given] : ["/usr/bin/chromium",
    "/usr/bin/chromium-browser", "/usr/bin/google-chrome"];
  return candidates.find((candidate) => fs.existsSync(candidate));
}

// The puppeteer-core module: installed beside this file, or globally by npm;
// null when neither has it.
export function loadPuppeteer() {
  const require = createRequire(import.meta.url);
  const places = ["puppeteer-core"];
  try {
    const globalRoot = execFileSync("npm", ["root", "-g"],
      { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }).trim();
    places.push(path.join(globalRoot, "puppeteer-core"));
  } catch {
    // Without npm only a local install can serve.
  }
  for (const place of places) {
    try {
      return require(place);
    } catch (error) {
      if (error.code !== "MODULE_NOT_FOUND") throw error;
    }
  }
  return null;
}

// The browser and its client for the test named testName: { chromium,
// puppeteer }, or { status } when either is missing. Without them the test
// is skipped, except in CI, which must run it.
export function findBrowserParts(testName, givenChromium) {
  const missing = (what) => {
    if (process.env.CI) {
      console.error(`${testName}: ${what} is missing`);
      return { status: 1 };
    }
    console.log(`${testName}: skipped (no ${what})`);
    return { status: 0 };
  };
  const chromium = findChromium(givenChromium);
  if (!chromium) return missing("Chromium");
  const puppeteer = loadPuppeteer();
  if (!puppeteer) return missing("puppeteer-core");
  return { chromium, puppeteer };
}

export async function launchBrowser(puppeteer, executable, profile) {
  // Containers often give /dev/shm only a few megabytes. The sandbox cannot
  // start as root; anyone else keeps it.
  const args = ["--disable-gpu", "--disable-dev-shm-usage"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: executable,
    headless: true, pipe: true, userDataDir: profile, args });
  const output = { stderr: "" };
  browser.process()?.stderr?.on("data", (data) => { output.stderr += data; });
  return { browser, output };
}

const kTypes = { ".html": "text/html", ".js": "text/javascript",
  ".css": "text/css", ".wasm": "application/wasm" };

// A static server of the folder on a free port of 127.0.0.1, as any static
// host would serve it; resolves to the listening server.
export function serveFolder(folder) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = path.join(root, name === "/" ? "index.html" : name);
    if (!file.startsWith(root) || !fs.existsSync(file)) {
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
