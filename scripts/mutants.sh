#!/usr/bin/env bash
# Plants small faults in src/ one at a time and runs the native suite after
# each, to find faults the tests let through. A developer tool, not a CI
# step. The sites are drawn at random from the operators and small integer
# constants of the native sources (the files under src/ that the native
# build compiles or includes, less the generated tables, whose entries the
# table tests hold against the system's data); the same seed on the same tree draws the same
# list. Each fault is planted in a copy of the tree (the working tree is
# never changed), the copy's native Debug tree is rebuilt incrementally, and
# the suite runs with ctest in parallel. A fault that does not build is not
# counted; a test that fails or times out catches it.
#
#   scripts/mutants.sh [--sites N] [--seed S] [--budget MINUTES] [--jobs J]
#                      [--tree DIR] [--only REGEX] [--list]
#
# --sites   how many sites to draw (default 150)
# --seed    seed of the draw (default 1)
# --budget  stop planting new faults after this many minutes (default: none)
# --jobs    parallel compile and test jobs (default 8)
# --tree    work folder for the copy and its build (default build-mutants/)
# --only    draw only from source paths matching this regular expression
# --list    print the drawn sites and stop (after building the copy)
#
# A fault listed in scripts/mutants-equivalent.txt (matched by file, line
# text and change, so that entries survive moved lines) is judged unseen by
# any caller: it is not planted, and the summary lists it apart.
#
# Prints one line per fault, then "caught X of Y non-equivalent", the faults
# that no test caught, each with its line before and after, and the faults
# judged equivalent; the summary is also written to the work folder as
# report.txt.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exec python3 - "$root" "$@" <<'PYTHON'
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import time

root = sys.argv[1]
parser = argparse.ArgumentParser(prog="mutants.sh")
parser.add_argument("--sites", type=int, default=150)
parser.add_argument("--seed", type=int, default=1)
parser.add_argument("--budget", type=float, default=0.0)
parser.add_argument("--jobs", type=int, default=8)
parser.add_argument("--tree", default=os.path.join(root, "build-mutants"))
parser.add_argument("--only", default="")
parser.add_argument("--list", action="store_true")
args = parser.parse_args(sys.argv[2:])
EQUIVALENTS = os.path.join(root, "scripts", "mutants-equivalent.txt")

# Sources of other targets than the native library.
WINDOWS_ONLY = re.compile(r"_win32\.(cc|h)$")
# The line a generator writes at the top of what it makes.
GENERATED_MARK = "Do not edit: regenerate."


def blank_comments_and_literals(text):
    """The text with comments and string and character literals turned into
    blanks, so that no site is drawn inside them; offsets stay the same."""
    out = list(text)
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            end = i + 1
            while end < n and text[end] != c:
                end += 2 if text[end] == "\\" else 1
            end += 1
        else:
            i += 1
            continue
        for k in range(i, min(end, n)):
            if out[k] != "\n":
                out[k] = " "
        i = end
    return "".join(out)


# Binary operators are recognised by the blanks the formatter puts around
# them, which keeps template brackets, pointers and references out.
BINARY = {
    "<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "==",
    "&&": "||", "||": "&&", "+": "-", "-": "+", "*": "/", "/": "*",
    "%": "*", "&": "|", "|": "&", "^": "|", "<<": ">>", ">>": "<<",
    "+=": "-=", "-=": "+=", "|=": "&=", "&=": "|=", "<<=": ">>=",
    ">>=": "<<=",
}
BINARY_RE = re.compile(r"(?<= )(<<=|>>=|<=|>=|==|!=|&&|\|\||<<|>>|\+=|-=|\|=|&=|[<>+\-*/%&|^])(?= )")
STEP_RE = re.compile(r"\+\+|--")
WORD_RE = re.compile(r"\b(true|false)\b")
NOT_RE = re.compile(r"!(?!=)")
NUMBER_RE = re.compile(r"(?<![\w.])(0[xX][0-9a-fA-F]+|\d+)([uUlL]*)(?![\w.])")


def constant_replacement(literal):
    if literal.lower().startswith("0x"):
        value = int(literal, 16)
    elif len(literal) > 1 and literal.startswith("0"):
        value = int(literal, 8)
    else:
        value = int(literal)
    shifted = 1 if value == 0 else (0 if value == 1 else value + 1)
    if literal.lower().startswith("0x"):
        return "0x%X" % shifted
    if len(literal) > 1 and literal.startswith("0"):
        return "0%o" % shifted
    return str(shifted)


def sites_of(path):
    with open(os.path.join(source, path), encoding="utf-8") as f:
        text = f.read()
    code = blank_comments_and_literals(text)
    found = []
    offset = 0
    for number, line in enumerate(code.split("\n"), start=1):
        stripped = line.strip()
        skip = (stripped.startswith("#") or "static_assert" in line or
                "assert(" in line)
        if not skip:
            for m in BINARY_RE.finditer(line):
                found.append((path, number, offset + m.start(), m.group(1),
                              BINARY[m.group(1)]))
            for m in STEP_RE.finditer(line):
                found.append((path, number, offset + m.start(), m.group(0),
                              "--" if m.group(0) == "++" else "++"))
            for m in WORD_RE.finditer(line):
                found.append((path, number, offset + m.start(), m.group(1),
                              "false" if m.group(1) == "true" else "true"))
            for m in NOT_RE.finditer(line):
                found.append((path, number, offset + m.start(), "!", ""))
            for m in NUMBER_RE.finditer(line):
                found.append((path, number, offset + m.start(), m.group(1),
                              constant_replacement(m.group(1))))
        offset += len(line) + 1
    return found


def compiled_sources(build_dir, source_dir):
    """The files under src/ that the native build compiles or includes, as
    its dependency log records them; None without a built tree."""
    deps = subprocess.run(["ninja", "-C", build_dir, "-t", "deps"],
                          capture_output=True, text=True)
    if deps.returncode != 0 or not deps.stdout:
        return None
    prefix = os.path.join(os.path.realpath(source_dir), "")
    used = set()
    for line in deps.stdout.splitlines():
        path = os.path.realpath(line.strip()) if line.startswith(" ") else ""
        if path.startswith(prefix):
            used.add(os.path.relpath(path, prefix))
    return used


def is_generated(path):
    """Whether the file is a generated table: its entries are data, each held
    against the system's own data by the table tests, and they outnumber the
    sites of every other file together, so a draw over them says nothing
    about the code."""
    with open(os.path.join(root, path), encoding="utf-8",
              errors="replace") as source:
        head = "".join(source.readline() for _ in range(8))
    return GENERATED_MARK in head


def native_sources():
    listed = subprocess.run(["git", "-C", root, "ls-files", "src"],
                            check=True, capture_output=True, text=True)
    paths = [p for p in listed.stdout.split()
             if p.endswith((".cc", ".h")) and not WINDOWS_ONLY.search(p)
             and not is_generated(p)]
    # Headers that only the Windows backend includes are no native source.
    used = compiled_sources(os.path.join(os.path.abspath(args.tree), "build"),
                            os.path.join(os.path.abspath(args.tree), "source"))
    if used:
        paths = [p for p in paths if p in used]
    if args.only:
        paths = [p for p in paths if re.search(args.only, p)]
    return sorted(paths)


def draw_sites():
    every = [site for path in native_sources() for site in sites_of(path)]
    rng = random.Random(args.seed)
    return rng.sample(every, min(args.sites, len(every))), len(every)


def line_of(text, offset):
    start = text.rfind("\n", 0, offset) + 1
    end = text.find("\n", offset)
    return text[start:end if end >= 0 else len(text)].strip()


def read_equivalents(path):
    """The entries of the equivalents file as (file, line, before, after,
    occurrence) keys, line being the line's text or a pair of the line
    before it and its text. An entry is a block of "file:", one "line:" for
    each line it covers, an optional "after:" (the text of the line before
    them), "change:" ('before' -> 'after', or "any" for every change on the
    line), an optional "occurrence:" (which of the line's sites with that
    change, from 1, or several apart by commas; every one without it) and
    "why:", which may go on over indented lines. Lines that start with '#'
    are comments; blank lines end an entry."""
    if not os.path.exists(path):
        return set()
    entries, fields, lines_of_entry = set(), {}, []
    change_re = re.compile(r"^'(.*)' -> '(.*)'$")

    def close(number):
        if not fields:
            return
        missing = [k for k in ("file", "line", "change", "why")
                   if not fields.get(k)]
        change = change_re.match(fields.get("change", ""))
        every = fields.get("change") == "any"
        if missing or not (change or every):
            sys.exit("mutants: %s: entry ending at line %d lacks %s" %
                     (path, number, ", ".join(missing) or "a valid change"))
        for text in lines_of_entry:
            # A line with "after:" is told by the line before it as well.
            line = (fields["after"], text) if fields.get("after") else text
            if every:
                entries.add((fields["file"], line, None, None, 0))
            else:
                after = change.group(2)
                after = "" if after == "(none)" else after
                for occurrence in (fields.get("occurrence") or "0").split(","):
                    entries.add((fields["file"], line, change.group(1),
                                 after, int(occurrence)))
        fields.clear()
        lines_of_entry.clear()

    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    last = None
    for number, line in enumerate(lines, start=1):
        if line.startswith("#"):
            continue
        if not line.strip():
            last = None
            continue
        m = re.match(r"^(file|line|after|change|occurrence|why):\s?(.*)$",
                     line)
        if m:
            key, value = m.group(1), m.group(2).strip()
            if key == "file":
                close(number)
            if key == "line":
                lines_of_entry.append(value)
            fields[key] = value
            last = key
        elif line.startswith(" ") and last == "why":
            fields["why"] += " " + line.strip()
        else:
            sys.exit("mutants: %s:%d: not an entry line" % (path, number))
    close(len(lines))
    return entries


def is_equivalent(site, entries, texts):
    path, number, offset, before, after = site
    if path not in texts:
        with open(os.path.join(source, path), encoding="utf-8") as f:
            texts[path] = f.read()
    text = texts[path]
    this_line = line_of(text, offset)
    line_start = text.rfind("\n", 0, offset)
    previous = line_of(text, line_start - 1) if line_start > 0 else ""
    return any(matches(site, line, entries, texts)
               for line in (this_line, (previous, this_line)))


def matches(site, line, entries, texts):
    path, number, offset, before, after = site
    if ((path, line, None, None, 0) in entries or
            (path, line, before, after, 0) in entries):
        return True
    if not any(entry[0] == path and entry[1] == line and entry[4]
               for entry in entries):
        return False
    # Which of the line's sites with this change the site is, from 1.
    occurrence = 1 + sum(1 for other in sites_of_cached(path, texts)
                         if other[1] == number and other[3] == before and
                         other[4] == after and other[2] < offset)
    return (path, line, before, after, occurrence) in entries


site_cache = {}


def sites_of_cached(path, texts):
    if path not in site_cache:
        site_cache[path] = sites_of(path)
    return site_cache[path]


def describe(site):
    path, number, _, before, after = site
    return "%s:%d: '%s' -> '%s'" % (path, number, before, after or "(none)")


tree = os.path.abspath(args.tree)
source = os.path.join(tree, "source")
build = os.path.join(tree, "build")
os.makedirs(source, exist_ok=True)
marker = os.path.join(tree, "planted")


def copy_tree():
    """Brings the copy up to date with the working tree. Only files whose
    bytes differ are written, and they get the time of the copy, so that
    the build stays incremental yet never takes an object built from older
    bytes for current: the working tree's own times may be older than the
    copy's objects (a rebase while an earlier run was building)."""
    files = subprocess.run(
        ["git", "-C", root, "ls-files", "-co", "--exclude-standard", "-z"],
        check=True, capture_output=True).stdout
    for name in files.decode().split("\0"):
        here = os.path.join(root, name)
        there = os.path.join(source, name)
        if not name or not os.path.isfile(here):
            continue
        with open(here, "rb") as f:
            data = f.read()
        if os.path.isfile(there):
            with open(there, "rb") as f:
                if f.read() == data:
                    continue
        os.makedirs(os.path.dirname(there), exist_ok=True)
        with open(there, "wb") as f:
            f.write(data)
        shutil.copymode(here, there)
    # A run that was stopped with a fault planted leaves its object files
    # newer than the restored source: make the build see the file again.
    if os.path.exists(marker):
        with open(marker) as f:
            os.utime(os.path.join(source, f.read().strip()))
        os.remove(marker)


def run(command, timeout=None):
    try:
        return subprocess.run(command, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL,
                              timeout=timeout).returncode
    except subprocess.TimeoutExpired:
        return -1


def build_copy():
    return run(["ninja", "-C", build, "-j", str(args.jobs)])


def suite_passes():
    return run(["ctest", "--test-dir", build, "-j", str(args.jobs),
                "--timeout", "120", "--stop-on-failure"], timeout=900) == 0


copy_tree()
if not os.path.exists(os.path.join(build, "build.ninja")):
    if run(["cmake", "-S", source, "-B", build, "-G", "Ninja",
            "-DCMAKE_BUILD_TYPE=Debug"]) != 0:
        sys.exit("mutants: cmake failed in " + build)
if build_copy() != 0:
    sys.exit("mutants: the unchanged tree does not build")
sites, candidates = draw_sites()
equivalent_entries = read_equivalents(EQUIVALENTS)
source_texts = {}
if args.list:
    for site in sites:
        mark = (" (equivalent)" if is_equivalent(site, equivalent_entries,
                                                 source_texts) else "")
        print(describe(site) + mark)
    print("%d sites drawn from %d candidates" % (len(sites), candidates))
    sys.exit(0)
if not suite_passes():
    sys.exit("mutants: the unchanged tree does not pass its tests")

started = time.monotonic()
caught, missed, stillborn, unrun, equivalent = [], [], [], [], []
for index, site in enumerate(sites, start=1):
    if args.budget and time.monotonic() - started > args.budget * 60:
        unrun = sites[index - 1:]
        break
    if is_equivalent(site, equivalent_entries, source_texts):
        equivalent.append(site)
        print("[%d/%d] %-13s %s" % (index, len(sites), "equivalent",
                                    describe(site)), flush=True)
        continue
    path, number, offset, before, after = site
    target = os.path.join(source, path)
    with open(target, encoding="utf-8") as f:
        original = f.read()
    assert original[offset:offset + len(before)] == before, describe(site)
    planted = original[:offset] + after + original[offset + len(before):]
    with open(marker, "w") as f:
        f.write(path)
    try:
        with open(target, "w", encoding="utf-8") as f:
            f.write(planted)
        if build_copy() != 0:
            verdict, bucket = "did not build", stillborn
        elif suite_passes():
            verdict, bucket = "MISSED", missed
        else:
            verdict, bucket = "caught", caught
    finally:
        with open(target, "w", encoding="utf-8") as f:
            f.write(original)
        os.utime(target)
        os.remove(marker)
    bucket.append(site)
    print("[%d/%d] %-13s %s" % (index, len(sites), verdict, describe(site)),
          flush=True)

# Leave the copy's build matching its sources.
build_copy()

lines = ["seed %d, %d sites drawn from %d candidates" %
         (args.seed, len(sites), candidates),
         "caught %d of %d non-equivalent%s (%d judged equivalent, %d did not "
         "build, %d not run within the budget)" %
         (len(caught), len(caught) + len(missed),
          " (%.1f%%)" % (100.0 * len(caught) / (len(caught) + len(missed)))
          if caught or missed else "", len(equivalent), len(stillborn),
          len(unrun))]


def list_sites(title, listed):
    if listed:
        lines.append(title)
    for site in listed:
        path, number, offset, before, after = site
        with open(os.path.join(source, path), encoding="utf-8") as f:
            text = f.read()
        planted = text[:offset] + after + text[offset + len(before):]
        lines.append("  " + describe(site))
        lines.append("      " + line_of(text, offset))
        lines.append("    ->" + line_of(planted, offset))


list_sites("missed:", missed)
list_sites("judged equivalent (scripts/mutants-equivalent.txt):", equivalent)
report = "\n".join(lines) + "\n"
print(report, end="")
with open(os.path.join(tree, "report.txt"), "w") as f:
    f.write(report)
PYTHON
