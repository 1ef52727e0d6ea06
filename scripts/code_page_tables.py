#!/usr/bin/env python3
"""Writes src/platform/code_page_data.h from the answers of
tools/probes/code_page_probe.exe, one answer file per code page (see
scripts/make-code-page-table.sh, which runs the probe under Wine).

Usage: code_page_tables.py OUTPUT.h ANSWERS...

Bytes to UTF-16: every byte's unit and whether a strict conversion accepts
it; in a double-byte code page, for each lead byte the range of second
bytes from the first to the last valid one, with the unit of each pair in
one shared array (kInvalidPair where the pair is invalid).

UTF-16 to bytes: in a single-byte code page, runs of units that map to
consecutive bytes. In a double-byte code page the layer derives the map
from the byte tables when the code page is selected (the first valid byte
or pair of a unit wins, single bytes before pairs), and the table lists
only the units where the converter answers otherwise: its best-fit
mappings, and the units it gives the default character although a byte or
pair reads as them.
"""
import sys

INVALID_PAIR = 0xFFFF
DEFAULT_CHAR = 0x3F


def read_answers(path):
    answers = {"lead": [], "byte": {}, "pair": {}, "wide": {}}
    with open(path, encoding="ascii") as text:
        for line in text:
            fields = line.split()
            if not fields:
                continue
            kind = fields[0]
            if kind == "codepage":
                answers["number"] = int(fields[1])
                continue
            values = [int(field, 16) for field in fields[1:]]
            if kind == "lead":
                answers["lead"].append(values[0])
            elif kind == "byte":
                answers["byte"][values[0]] = (values[1], values[2] == 1)
            elif kind == "pair":
                answers["pair"][(values[0], values[1])] = (values[2],
                                                           values[3] == 1)
            elif kind == "wide":
                answers["wide"][values[0]] = values[1]
            else:
                raise SystemExit(f"{path}: unknown line {line!r}")
    if len(answers["byte"]) != 256 or len(answers["wide"]) != 0x10000:
        raise SystemExit(f"{path}: incomplete answers")
    return answers


def derived_wide_map(answers):
    """The UTF-16 to bytes map that the layer derives from the byte tables."""
    codes = [0] * 0x10000
    for byte in range(256):
        unit, valid = answers["byte"][byte]
        if valid and codes[unit] == 0:
            codes[unit] = byte
    for lead in sorted(answers["lead"]):
        for trail in range(1, 256):
            unit, valid = answers["pair"][(lead, trail)]
            if valid and codes[unit] == 0:
                codes[unit] = (lead << 8) | trail
    return [code if code != 0 or unit == 0 else DEFAULT_CHAR
            for unit, code in enumerate(codes)]


def words(values, digits, per_line):
    lines = []
    for start in range(0, len(values), per_line):
        chunk = values[start:start + per_line]
        lines.append("    " + " ".join(f"0x{value:0{digits}X}," for value in chunk))
    return "\n".join(lines)


def bitmap(bits):
    masks = [0, 0, 0, 0]
    for byte in bits:
        masks[byte // 64] |= 1 << (byte % 64)
    return "{" + ", ".join(f"0x{mask:016X}" for mask in masks) + "}"


def code_page_source(answers):
    number = answers["number"]
    name = f"kCodePage{number}"
    leads = sorted(answers["lead"])
    byte_units = [answers["byte"][byte][0] for byte in range(256)]
    invalid = [byte for byte in range(256) if not answers["byte"][byte][1]]
    parts = [f"// Code page {number}.",
             f"inline constexpr char16_t {name}Bytes[256] = {{",
             words(byte_units, 4, 8), "};"]
    rows = "nullptr"
    pairs = "nullptr"
    runs = "nullptr"
    run_count = 0
    exceptions = "nullptr"
    exception_count = 0
    if leads:
        row_entries = []
        pair_units = []
        for lead in range(256):
            if lead not in leads:
                row_entries.append((0, 0, 0))
                continue
            valid_trails = [trail for trail in range(1, 256)
                            if answers["pair"][(lead, trail)][1]]
            if not valid_trails:
                row_entries.append((1, 0, 0))
                continue
            first, last = valid_trails[0], valid_trails[-1]
            row_entries.append((first, last, len(pair_units)))
            for trail in range(first, last + 1):
                unit, valid = answers["pair"][(lead, trail)]
                if valid and unit == INVALID_PAIR:
                    raise SystemExit(f"{number}: a pair maps to the marker")
                pair_units.append(unit if valid else INVALID_PAIR)
        if len(pair_units) > 0xFFFF:
            raise SystemExit(f"{number}: too many pairs for 16-bit offsets")
        parts += [f"inline constexpr TrailRow {name}Rows[256] = {{"]
        parts += ["    " + " ".join(f"{{0x{first:02X}, 0x{last:02X}, {offset}}},"
                                    for first, last, offset in row_entries[start:start + 4])
                  for start in range(0, 256, 4)]
        parts += ["};",
                  f"inline constexpr char16_t {name}Pairs[] = {{",
                  words(pair_units, 4, 8), "};"]
        derived = derived_wide_map(answers)
        listed = [(unit, answers["wide"][unit]) for unit in range(0x10000)
                  if answers["wide"][unit] != derived[unit]]
        exception_count = len(listed)
        if listed:
            parts += [f"inline constexpr WideException {name}Exceptions[] = {{"]
            parts += ["    " + " ".join(f"{{0x{unit:04X}, 0x{code:04X}}},"
                                        for unit, code in listed[start:start + 4])
                      for start in range(0, len(listed), 4)]
            parts += ["};"]
            exceptions = f"{name}Exceptions"
        rows = f"{name}Rows"
        pairs = f"{name}Pairs"
    else:
        run_entries = []
        for unit in range(0x10000):
            code = answers["wide"][unit]
            if code > 0xFF:
                raise SystemExit(f"{number}: two bytes in a single-byte page")
            if code == DEFAULT_CHAR and unit != DEFAULT_CHAR:
                continue
            if run_entries and run_entries[-1][1] + 1 == unit and \
                    run_entries[-1][2] + (unit - run_entries[-1][0]) == code:
                run_entries[-1][1] = unit
                continue
            run_entries.append([unit, unit, code])
        parts += [f"inline constexpr WideRun {name}Runs[] = {{"]
        parts += ["    " + " ".join(f"{{0x{first:04X}, 0x{last:04X}, 0x{code:02X}}},"
                                    for first, last, code in run_entries[start:start + 3])
                  for start in range(0, len(run_entries), 3)]
        parts += ["};"]
        runs = f"{name}Runs"
        run_count = len(run_entries)
    default_unit = answers["byte"][leads[0]][0] if leads else DEFAULT_CHAR
    parts += [f"inline constexpr CodePageTable {name} = {{",
              f"    {number}, 0x{default_unit:04X}, {name}Bytes,",
              f"    {bitmap(invalid)},",
              f"    {bitmap(leads)},",
              f"    {rows}, {pairs},",
              f"    {runs}, {run_count},",
              f"    {exceptions}, {exception_count},",
              "};", ""]
    return "\n".join(parts), name


HEADER = """\
// Every code page of the Linux layer as the Windows converter maps it,
// written by scripts/code_page_tables.py from the answers of
// tools/probes/code_page_probe.cc (scripts/make-code-page-table.sh).
// Do not edit: regenerate.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::code_page_data {

// Second bytes firstTrail to lastTrail of one lead byte, whose units start
// at pairs[firstPair]; every other second byte makes an invalid pair. A
// byte that is no lead byte has firstTrail 0.
struct TrailRow {
  uint8_t firstTrail;
  uint8_t lastTrail;
  uint16_t firstPair;
};

// Units firstUnit to lastUnit map to the bytes firstByte onwards.
struct WideRun {
  char16_t firstUnit;
  char16_t lastUnit;
  uint8_t firstByte;
};

// A unit whose bytes are not the derived ones: code is one byte, or a lead
// byte and a second byte as (lead << 8) | second.
struct WideException {
  char16_t unit;
  uint16_t code;
};

// The unit of an invalid pair inside a row; no valid pair has it.
inline constexpr char16_t kInvalidPair = 0xFFFF;
// The byte that every code page here writes for a unit it lacks.
inline constexpr char kDefaultChar = '?';

// One code page. byteUnits gives each byte's unit alone; a strict
// conversion refuses the bytes in invalidBytes (lead bytes alone among
// them). A double-byte code page has rows and pairs, indexed by lead byte,
// and its UTF-16 to bytes map is derived from them and corrected by
// exceptions; a single-byte one has sorted runs instead, and a unit outside
// every run becomes kDefaultChar. defaultUnit is what a lone lead byte and
// an invalid pair give.
struct CodePageTable {
  unsigned number;
  char16_t defaultUnit;
  const char16_t* byteUnits;
  uint64_t invalidBytes[4];
  uint64_t leadBytes[4];
  const TrailRow* rows;
  const char16_t* pairs;
  const WideRun* wideRuns;
  size_t wideRunCount;
  const WideException* exceptions;
  size_t exceptionCount;
};

"""


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    sources = []
    names = []
    for path in sys.argv[2:]:
        source, name = code_page_source(read_answers(path))
        sources.append(source)
        names.append((int(name[len("kCodePage"):]), name))
    names.sort()
    text = HEADER + "\n".join(sources)
    text += "// Every code page above, by number.\n"
    text += "inline constexpr const CodePageTable* kCodePages[] = {\n"
    text += "".join(f"    &{name},\n" for _, name in names)
    text += "};\n\n}  // namespace platform::code_page_data\n"
    with open(sys.argv[1], "w", encoding="ascii") as out:
        out.write(text)


if __name__ == "__main__":
    main()
