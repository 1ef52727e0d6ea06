// What the browser tests share: the system's Chromium, the puppeteer-core
// module that drives it, found beside the tests or in npm's global folder,
// where install-deps.sh puts it, and the browser started headless.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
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
