// Runs `cssfilter check --format sarif` on the check fixtures and holds each
// log against two references: the positions the fixtures are known to have
// (kinds_positions.txt) and `check --json` for the same file, which must
// report the same findings at the same places. A log of many files must
// hold each file's results as its own log has them. Every log then goes
// through the SARIF Multitool's validator, which must report no error, and
// no warning for the log of many files that the others do not get.
//
//   node check_sarif_test.mjs --harness PROGRAM --data DIR --work DIR
//        --version X.Y.Z [--validator PROGRAM] [-- EMULATOR ARGS...]
//
// After "--" comes the command that runs the harness (Wine's loader, with
// what starts it) when the harness is a Windows program.
//
// Exits 0 when every check passes and 1 when one fails. Without the
// validator it checks the logs, then prints that validation is skipped,
// unless CI is set, where a missing validator fails.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

function parseArguments(argv) {
  const options = { emulator: [] };
  for (let at = 0; at < argv.length; at += 2) {
    if (argv[at] === "--") {
      options.emulator = argv.slice(at + 1);
      break;
    }
    options[argv[at].replace(/^--/, "")] = argv[at + 1];
  }
  for (const required of ["harness", "data", "work", "version"]) {
    if (!options[required]) {
      console.error(`check_sarif_test: --${required} is required`);
      process.exit(2);
    }
  }
  return options;
}

const options = parseArguments(process.argv.slice(2));
const failures = [];
function expect(condition, what) {
  if (!condition) failures.push(what);
  return condition;
}

// The harness's status and standard output for arguments, run in the work
// folder, under the emulator when one is given.
function runHarness(args, input) {
  const [program, ...programArgs] =
    [...options.emulator, options.harness, ...args];
  const run = spawnSync(program, programArgs, {
    cwd: options.work, input, maxBuffer: 64 << 20,
  });
  if (run.error) throw run.error;
  return { status: run.status, stdout: run.stdout.toString("utf8") };
}

function parse(text, what) {
  try {
    return JSON.parse(text);
  } catch (error) {
    failures.push(`${what} is no JSON: ${error.message}`);
    return null;
  }
}

// A region against the start and end that --json gives: the same lines and
// columns, and no region for a finding without a place.
function samePlace(region, position, end) {
  if (position === null) return region === undefined;
  if (region === undefined || region.startLine !== position.line ||
    region.startColumn !== position.column) {
    return false;
  }
  if (end === null) {
    return region.endLine === undefined && region.endColumn === undefined;
  }
  return region.endLine === end.line && region.endColumn === end.column;
}

// The parts every log has: the tool, one rule per kind, the run's settings.
function checkRun(log, where, kindNames) {
  if (!expect(log.version === "2.1.0" && log.runs?.length === 1,
    `${where}: no SARIF 2.1.0 log of one run`)) {
    return null;
  }
  const run = log.runs[0];
  const driver = run.tool.driver;
  expect(driver.name === "cssfilter" && driver.version === options.version,
    `${where}: tool ${driver.name} ${driver.version}`);
  const ruleIds = driver.rules.map((rule) => rule.id);
  expect(JSON.stringify(ruleIds) === JSON.stringify(kindNames),
    `${where}: rules ${ruleIds} instead of the kinds ${kindNames}`);
  for (const rule of driver.rules) {
    expect(/^[A-Z].*\.$/.test(rule.shortDescription?.text ?? ""),
      `${where}: rule ${rule.id} has no description`);
  }
  expect(run.columnKind === "unicodeCodePoints",
    `${where}: columns counted as ${run.columnKind}`);
  return run;
}

// The finding kinds as `check --json` counts them.
let kindNames = [];

// The log of a file against `check --json` of the same file.
function compareWithJson(name, input) {
  const args = input === undefined ? [name] : ["-"];
  const json = runHarness(["check", "--json", ...args], input);
  const sarif = runHarness(["check", "--format", "sarif", ...args], input);
  const where = `check --format sarif ${name}`;
  expect(json.status === sarif.status,
    `${where}: status ${sarif.status}, --json ${json.status}`);
  const report = parse(json.stdout, `check --json ${name}`);
  const log = parse(sarif.stdout, where);
  if (report === null || log === null) return null;
  kindNames = Object.keys(report.summary.findings);
  const run = checkRun(log, where, kindNames);
  if (run === null ||
    !expect(run.artifacts?.length === 1, `${where}: not one artifact`)) {
    return null;
  }

  const artifact = run.artifacts[0];
  if (input === undefined) {
    expect(decodeURIComponent(artifact.location.uri) === report.file,
      `${where}: artifact ${artifact.location.uri} for ${report.file}`);
    expect(artifact.length === fs.statSync(path.join(options.work, name)).size,
      `${where}: artifact length ${artifact.length}`);
  } else {
    expect(artifact.location === undefined &&
      artifact.length === input.length,
      `${where}: standard input as ${JSON.stringify(artifact)}`);
  }
  expect(run.invocations[0].executionSuccessful === true,
    `${where}: the run is not marked successful`);

  const results = run.results;
  if (!expect(results.length === report.findings.length,
    `${where}: ${results.length} results, --json ${report.findings.length}`)) {
    return null;
  }
  report.findings.forEach((finding, index) => {
    const result = results[index];
    const at = `${where}: result ${index}`;
    const rule = run.tool.driver.rules[result.ruleIndex];
    expect(result.ruleId === finding.kind && rule?.id === finding.kind,
      `${at} is ${result.ruleId} (rule ${rule?.id}), not ${finding.kind}`);
    expect(result.level === finding.severity,
      `${at} has level ${result.level}, not ${finding.severity}`);
    expect(result.message.text === finding.message,
      `${at} says "${result.message.text}", not "${finding.message}"`);
    expect(result.properties.text === finding.text,
      `${at} has text "${result.properties.text}"`);
    const location = result.locations[0].physicalLocation;
    expect(location.artifactLocation.index === 0,
      `${at} points at artifact ${location.artifactLocation.index}`);
    expect(samePlace(location.region, finding.position, finding.end),
      `${at} at ${JSON.stringify(location.region)}, --json at ` +
      `${JSON.stringify(finding.position)} to ${JSON.stringify(finding.end)}`);
    // The earlier declaration of an override, then its record's selector.
    const wanted = [];
    if (finding.relatedPosition !== null) {
      wanted.push([finding.relatedPosition, finding.relatedEnd]);
    }
    if (finding.selectorPosition) {
      wanted.push([finding.selectorPosition, finding.selectorEnd]);
    }
    const related = result.relatedLocations ?? [];
    expect(related.length === wanted.length && wanted.every(
      ([position, end], at) => related[at].id === at &&
        samePlace(related[at].physicalLocation.region, position, end)),
    `${at} related at ${JSON.stringify(related)}, --json at ` +
      JSON.stringify(wanted));
  });
  return { log, text: sarif.stdout };
}

// "LINE:COLUMN-LINE:COLUMN kind" for each result, then "... earlier" and
// "... selector" for its related locations, in the order of
// kinds_positions.txt.
function positionsOf(log) {
  const placeOf = (region) => `${region.startLine}:${region.startColumn}-` +
    `${region.endLine}:${region.endColumn}`;
  let text = "";
  for (const result of log.runs[0].results) {
    const region = result.locations[0].physicalLocation.region;
    text += `${placeOf(region)} ${result.ruleId}\n`;
    for (const related of result.relatedLocations ?? []) {
      const what = /earlier/.test(related.message.text) ? "earlier" :
        "selector";
      text += `${placeOf(related.physicalLocation.region)} ${what}\n`;
    }
  }
  return text;
}

fs.rmSync(options.work, { recursive: true, force: true });
fs.mkdirSync(options.work, { recursive: true });
const check = path.join(options.data, "check");
const expectedPositions =
  fs.readFileSync(path.join(check, "kinds_positions.txt"), "utf8");
const logs = [];
// The log of each file by its name, for the log of many files.
const singleLogs = new Map();
for (const encoding of ["8bit", "utf8", "utf16"]) {
  const name = `kinds_${encoding}.css`;
  fs.copyFileSync(path.join(check, name), path.join(options.work, name));
  const checked = compareWithJson(name);
  if (checked === null) continue;
  expect(positionsOf(checked.log) === expectedPositions,
    `${name}: results at\n${positionsOf(checked.log)}instead of\n` +
    expectedPositions);
  logs.push([name, checked.text]);
  singleLogs.set(name, checked.log);
}

// Members the reader tidies or reads past a comment: every result has its
// region, without which the validator warns (SARIF2017).
{
  const name = "tidied_members.css";
  fs.copyFileSync(path.join(check, name), path.join(options.work, name));
  const checked = compareWithJson(name);
  if (checked !== null) {
    expect(checked.log.runs[0].results.every((result) =>
      result.locations[0].physicalLocation.region?.endColumn !== undefined),
    `${name}: a result without its region`);
    logs.push([name, checked.text]);
  }
}

// Names that must be escaped in the artifact's address, one of them beyond
// ASCII, which the system passes in its own encoding and the log holds in
// UTF-8; then standard input.
for (const [name, address] of [["kinds 100%.css", "kinds%20100%25.css"],
  ["kinds caf\u00e9.css", "kinds%20caf%C3%A9.css"]]) {
  fs.copyFileSync(path.join(check, "kinds_utf8.css"),
    path.join(options.work, name));
  const named = compareWithJson(name);
  if (named === null) continue;
  const uri = named.log.runs[0].artifacts[0].location.uri;
  expect(uri === address, `${name} as ${uri}`);
  logs.push([address, named.text]);
  singleLogs.set(name, named.log);
}
const piped = compareWithJson("standard input",
  fs.readFileSync(path.join(check, "kinds_8bit.css")));
if (piped !== null) logs.push(["stdin", piped.text]);

// A file the import refuses still gives a log: the run failed, said once as
// an error, with no results, and the status is the import's.
fs.writeFileSync(path.join(options.work, "empty.css"), "");
const refused = runHarness(["check", "--format", "sarif", "empty.css"]);
const refusedLog = parse(refused.stdout, "check --format sarif empty.css");
if (refusedLog !== null) {
  const run = checkRun(refusedLog, "empty.css", kindNames);
  const invocation = run?.invocations?.[0];
  expect(refused.status === 1 && run?.results.length === 0 &&
    invocation?.executionSuccessful === false &&
    invocation.toolExecutionNotifications?.[0]?.level === "error" &&
    /ResultBadData/.test(
      invocation.toolExecutionNotifications[0].message.text),
  `empty.css: status ${refused.status}, ${JSON.stringify(invocation)}`);
  logs.push(["refused", refused.stdout]);
}

// Many files in one log: each an artifact at its index, with the results
// its own log has, pointing at that index; a file that cannot be read and
// one the import refuses each get an error notification at theirs.
const manyNames = ["kinds_8bit.css", "kinds caf\u00e9.css", "kinds_utf16.css",
  "missing.css", "empty.css"];
const many = runHarness(["check", "--format", "sarif", ...manyNames]);
const manyLog = parse(many.stdout, "check --format sarif of many files");
const manyRun = manyLog === null ? null :
  checkRun(manyLog, "many files", kindNames);
// A result with the index of every artifact location set to index.
function atArtifact(result, index) {
  return JSON.parse(JSON.stringify(result, function (key, value) {
    return key === "index" && this.uri !== undefined ? index : value;
  }));
}
if (manyRun !== null) {
  const where = "check --format sarif of many files";
  expect(many.status === 2, `${where}: status ${many.status}`);
  expect(manyRun.artifacts.length === manyNames.length,
    `${where}: ${manyRun.artifacts.length} artifacts`);
  const resultIndexes = manyRun.results.map((result) =>
    result.locations[0].physicalLocation.artifactLocation.index);
  expect(resultIndexes.every((index, at) =>
    at === 0 || resultIndexes[at - 1] <= index),
  `${where}: results not in the order of their files: ${resultIndexes}`);
  manyNames.forEach((name, index) => {
    const artifact = manyRun.artifacts[index];
    const single = singleLogs.get(name);
    const results = manyRun.results.filter((result, at) =>
      resultIndexes[at] === index);
    if (single !== undefined) {
      const own = single.runs[0];
      expect(JSON.stringify(artifact) === JSON.stringify(own.artifacts[0]),
        `${where}: artifact ${index} is ${JSON.stringify(artifact)}`);
      expect(JSON.stringify(results) === JSON.stringify(
        own.results.map((result) => atArtifact(result, index))),
      `${where}: the results of ${name} differ from its own log's`);
      return;
    }
    expect(artifact.location?.uri === name && results.length === 0,
      `${where}: ${name} as ${JSON.stringify(artifact)} with ` +
      `${results.length} results`);
  });
  expect(manyRun.artifacts[3].length === undefined &&
    manyRun.artifacts[4].length === 0,
  `${where}: lengths ${manyRun.artifacts[3].length} of the missing file, ` +
  `${manyRun.artifacts[4].length} of the empty one`);
  const invocation = manyRun.invocations[0];
  const notices = (invocation.toolExecutionNotifications ?? []).map(
    (notice) => `${notice.level} ` +
      `${notice.locations[0].physicalLocation.artifactLocation.index} ` +
      notice.message.text);
  expect(invocation.executionSuccessful === false && notices.length === 2 &&
    /^error 3 cannot read missing\.css: /.test(notices[0]) &&
    /^error 4 the import returned 1 \(ResultBadData\)$/.test(notices[1]),
  `${where}: notifications ${JSON.stringify(notices)}`);
  logs.push(["many", many.stdout]);
}

// The validator reads the logs from files and writes its findings as SARIF
// too; its exit status does not tell errors, so its log is read.
let validated = false;
if (options.validator) {
  // Plain names in the work folder: the validator's starter passes its
  // arguments through a shell.
  const files = logs.map(([name, text]) => {
    const file = `${name.replace(/[^A-Za-z0-9]+/g, "_")}.sarif`;
    fs.writeFileSync(path.join(options.work, file), text);
    return file;
  });
  const verdict = path.join(options.work, "validation.sarif");
  const run = spawnSync(options.validator, ["validate", ...files,
    "--output", "validation.sarif", "--log", "ForceOverwrite"],
  { cwd: options.work, encoding: "utf8" });
  if (expect(run.status === 0 && fs.existsSync(verdict),
    `the validator ended with ${run.status}: ${run.stdout}${run.stderr}`)) {
    const results = JSON.parse(fs.readFileSync(verdict, "utf8"))
      .runs.flatMap((validation) => validation.results ?? []);
    // The rules each log breaks by its file name; a result without a level
    // is a warning.
    const logOf = (result) => path.basename(decodeURIComponent(
      result.locations?.[0]?.physicalLocation?.artifactLocation?.uri ?? ""));
    const otherWarnings = new Set(results.filter((r) =>
      r.level !== "error" && logOf(r) !== "many.sarif").map((r) => r.ruleId));
    for (const result of results.filter((r) => r.level !== "error" &&
      logOf(r) === "many.sarif" && !otherWarnings.has(r.ruleId))) {
      failures.push(`validator: a new warning ${result.ruleId} for the log ` +
        `of many files: ${JSON.stringify(result.message)}`);
    }
    // Errors, and a region without its end (SARIF2017) at any level.
    for (const result of results.filter(
      (r) => r.level === "error" || r.ruleId === "SARIF2017")) {
      const location = result.locations?.[0]?.physicalLocation;
      failures.push(`validator: ${result.ruleId} in ` +
        `${location?.artifactLocation?.uri} at ` +
        `${JSON.stringify(location?.region)}: ` +
        JSON.stringify(result.message));
    }
    expect(files.length === logs.length && logs.length === 9,
      `validated ${files.length} logs`);
    validated = true;
  }
} else if (process.env.CI) {
  failures.push("the SARIF Multitool is missing (scripts/install-deps.sh " +
    "installs it)");
}

if (failures.length > 0) {
  for (const failure of failures) console.error(`FAIL ${failure}`);
  process.exit(1);
}
console.log(validated ? `check_sarif_test: ${logs.length} logs valid` :
  "check_sarif_test: skipped validation (no SARIF Multitool)");
