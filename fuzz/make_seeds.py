#!/usr/bin/env python3
"""Writes seed inputs for the fuzz targets from the test fixtures and the
fetched real-world style sheets (bench/fetch_stylesheets.sh).

Usage: fuzz/make_seeds.py HARNESS OUT

HARNESS is the built cssfilter harness, used to turn style sheets into host
blocks for the export target. OUT receives import/, export/ and reader/.
The seeds are many and redundant; the corpus in the repository is what
libFuzzer's merge keeps of them and of long runs:

  import_fuzzer -merge=1 fuzz/corpus/import OUT/import
"""

import hashlib
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
MAX_SEED_BYTES = 4000
CHUNKS_PER_SHEET = 300

# The import target's first byte: bit 0 the run's other code page (UTF-8, or
# the one FILTER_FUZZ_CODE_PAGE names), bit 1 an odd address. The export
# target's last byte: 0x80 a raw host block, bit 0 the other code page, bits
# 1 and 2 the options block.
IMPORT_ANSI = 0
IMPORT_UTF8_CODE_PAGE = 1
IMPORT_ODD_ADDRESS = 2
EXPORT_RAW = 0x80

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "0": "\0", '"': '"', "\\": "\\",
           "'": "'"}


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\" or i + 1 == len(text):
            out.append(c)
            i += 1
            continue
        nxt = text[i + 1]
        if nxt == "x":
            digits = re.match(r"[0-9a-fA-F]{1,2}", text[i + 2:])
            if digits:
                out.append(chr(int(digits.group(0), 16)))
                i += 2 + len(digits.group(0))
                continue
        out.append(ESCAPES.get(nxt, nxt))
        i += 2
    return "".join(out)


def test_literals():
    """CSS-like string literals of the C++ tests, adjacent ones joined."""
    sheets = set()
    for source in sorted((ROOT / "tests").rglob("*.cc")):
        text = source.read_text(encoding="utf-8", errors="replace")
        for statement in re.split(r";\s*\n", text):
            pieces = [unescape(m.group(1)) for m in LITERAL.finditer(statement)]
            joined = "".join(pieces)
            for candidate in [joined] + pieces:
                if "{" in candidate or ":" in candidate:
                    sheets.add(candidate.encode("latin-1", errors="replace"))
    return sorted(sheets)


def sheet_chunks(data):
    """Pieces of a style sheet that end at rule ends, each small enough."""
    chunks = []
    current = b""
    for rule in re.split(rb"(?<=})", data):
        if len(current) + len(rule) > MAX_SEED_BYTES and current:
            chunks.append(current)
            current = b""
        current += rule[:MAX_SEED_BYTES]
    if current:
        chunks.append(current)
    if len(chunks) > CHUNKS_PER_SHEET:
        step = len(chunks) / CHUNKS_PER_SHEET
        chunks = [chunks[int(i * step)] for i in range(CHUNKS_PER_SHEET)]
    return chunks


def real_world_chunks():
    chunks = []
    for sheet in sorted((ROOT / "bench" / "data").glob("*.css")):
        chunks += sheet_chunks(sheet.read_bytes())
    for sheet in sorted((ROOT / "tests").rglob("*.css")):
        chunks += sheet_chunks(sheet.read_bytes())
    return chunks


def write(folder, data):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)


def import_forms(text):
    """The text as the host may pass it: 8-bit, UTF-16 with either mark,
    UTF-8 with its mark or a leading @charset."""
    unicode_text = text.decode("cp1252", errors="replace")
    yield bytes([IMPORT_ANSI]) + text
    yield bytes([IMPORT_ANSI]) + b"\xff\xfe" + unicode_text.encode("utf-16-le")
    yield bytes([IMPORT_ODD_ADDRESS]) + b"\xfe\xff" + \
        unicode_text.encode("utf-16-be")
    yield bytes([IMPORT_ANSI]) + b"\xef\xbb\xbf" + unicode_text.encode("utf-8")
    yield bytes([IMPORT_UTF8_CODE_PAGE]) + b'@charset "utf-8";' + \
        unicode_text.encode("utf-8")


def host_blocks(harness, sheets):
    """Host blocks packed from the records that importing each sheet gives."""
    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch)
        for index, sheet in enumerate(sheets):
            css = folder / f"{index}.css"
            records = folder / f"{index}.json"
            block = folder / f"{index}.blk"
            css.write_bytes(sheet)
            with records.open("wb") as out:
                if subprocess.run([harness, "import", str(css)], stdout=out,
                                  stderr=subprocess.DEVNULL).returncode != 0:
                    continue
            if subprocess.run([harness, "pack", str(records), "-o", str(block)],
                              stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode != 0:
                continue
            data = block.read_bytes()
            if len(data) <= MAX_SEED_BYTES:
                yield data


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    harness, out = sys.argv[1], pathlib.Path(sys.argv[2])
    literals = test_literals()
    chunks = real_world_chunks()

    for text in literals + chunks:
        write(out / "reader", text)
    for text in literals:
        for form in import_forms(text):
            write(out / "import", form)
    for text in chunks:
        write(out / "import", bytes([IMPORT_ANSI]) + text)
    # The UTF-16 and UTF-8 forms of a sample of the real-world pieces.
    for text in chunks[::10]:
        for form in import_forms(text):
            write(out / "import", form)

    # Small sheets give small blocks; the test blocks come as they are.
    small = [text for text in literals + chunks if len(text) < 1500]
    for block in host_blocks(harness, small[::3]):
        write(out / "export", block + bytes([EXPORT_RAW]))
    for block in sorted((ROOT / "tests").rglob("*.blk")):
        write(out / "export", block.read_bytes() + bytes([EXPORT_RAW]))


if __name__ == "__main__":
    main()
