// code_page_probe: asks the system's converter how code page 1252 maps every
// UTF-16 unit and every byte, and writes the answer as the C++ table that the
// Linux layer converts with. Built for Windows only; run it there or under
// Wine through scripts/make-code-page-table.sh.
//
// The wide-to-8-bit conversion is asked with no flags and the code page's
// default character, one unit at a time. The probe also checks what the
// table relies on: every unit gives exactly one byte, a whole run of units
// converts as its units do one by one, and a surrogate pair gives what its
// two halves give alone. It exits non-zero, writing nothing, when the
// system disagrees.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

namespace {

constexpr unsigned kCodePage = 1252;
constexpr char kDefaultChar = '?';

// A run of consecutive units that map to consecutive bytes.
struct Run {
  unsigned firstUnit;
  unsigned lastUnit;
  unsigned firstByte;
};

bool fail(const std::string& what) {
  std::fprintf(stderr, "code_page_probe: %s\n", what.c_str());
  return false;
}

std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

// The byte of every unit, from the converter one unit at a time.
bool probeUnits(std::vector<unsigned char>& bytes) {
  bytes.assign(0x10000, 0);
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    const char16_t wide = static_cast<char16_t>(unit);
    char out[8] = {};
    const int written = platform::wideToAnsi(&wide, 1, out, sizeof out);
    if (written != 1) {
      return fail("unit " + hex(unit, 4) + " gives " + std::to_string(written) +
                  " bytes");
    }
    bytes[unit] = static_cast<unsigned char>(out[0]);
  }
  return true;
}

// All units but 0 in one call must give the bytes of the units alone: the
// conversion has no context.
bool checkWholeRun(const std::vector<unsigned char>& bytes) {
  std::u16string text;
  for (unsigned unit = 1; unit <= 0xFFFF; ++unit) {
    text.push_back(static_cast<char16_t>(unit));
  }
  std::string out(text.size() + 16, '\0');
  const int written =
      platform::wideToAnsi(text.data(), static_cast<int>(text.size()),
                           out.data(), static_cast<int>(out.size()));
  if (written != static_cast<int>(text.size())) {
    return fail("all units at once give " + std::to_string(written) + " bytes");
  }
  for (unsigned unit = 1; unit <= 0xFFFF; ++unit) {
    if (static_cast<unsigned char>(out[unit - 1]) != bytes[unit]) {
      return fail("unit " + hex(unit, 4) + " converts differently in a run");
    }
  }
  return true;
}

// Every pair of a high and a low surrogate gives its halves' bytes.
bool checkSurrogatePairs(const std::vector<unsigned char>& bytes) {
  for (unsigned high = 0xD800; high <= 0xDBFF; ++high) {
    std::u16string text;
    for (unsigned low = 0xDC00; low <= 0xDFFF; ++low) {
      text.push_back(static_cast<char16_t>(high));
      text.push_back(static_cast<char16_t>(low));
    }
    std::string out(text.size() + 16, '\0');
    const int written =
        platform::wideToAnsi(text.data(), static_cast<int>(text.size()),
                             out.data(), static_cast<int>(out.size()));
    if (written != static_cast<int>(text.size())) {
      return fail("pairs after " + hex(high, 4) + " give " +
                  std::to_string(written) + " bytes");
    }
    for (size_t at = 0; at < text.size(); ++at) {
      if (static_cast<unsigned char>(out[at]) != bytes[text[at]]) {
        return fail("a pair with " + hex(high, 4) +
                    " converts unlike its halves");
      }
    }
  }
  return true;
}

// The unit of every byte, strict and lenient alike.
bool probeBytes(std::vector<unsigned>& units) {
  units.assign(256, 0);
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char narrow = static_cast<char>(byte);
    char16_t lenient[4] = {};
    char16_t strict[4] = {};
    const int lenientUnits = platform::multiByteToWide(
        platform::CodePage::ActiveAnsi, false, &narrow, 1, lenient, 4);
    const int strictUnits = platform::multiByteToWide(
        platform::CodePage::ActiveAnsi, true, &narrow, 1, strict, 4);
    if (lenientUnits != 1 || strictUnits != 1 || lenient[0] != strict[0]) {
      return fail("byte " + hex(byte, 2) + " gives " +
                  std::to_string(lenientUnits) + " units, strictly " +
                  std::to_string(strictUnits));
    }
    units[byte] = lenient[0];
  }
  return true;
}

std::vector<Run> runsOf(const std::vector<unsigned char>& bytes) {
  std::vector<Run> runs;
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    const unsigned byte = bytes[unit];
    // The default character stands for every unit that the table leaves
    // out; only '?' itself maps to it on purpose.
    if (byte == static_cast<unsigned char>(kDefaultChar) &&
        unit != static_cast<unsigned char>(kDefaultChar))
      continue;
    if (!runs.empty() && runs.back().lastUnit + 1 == unit &&
        runs.back().firstByte + (unit - runs.back().firstUnit) == byte) {
      runs.back().lastUnit = unit;
      continue;
    }
    runs.push_back(Run{unit, unit, byte});
  }
  return runs;
}

std::string tableSource(const std::vector<Run>& runs,
                        const std::vector<unsigned>& units) {
  std::string source =
      "// Code page 1252 as the Windows converter maps it, written by\n"
      "// tools/probes/code_page_probe.cc (scripts/make-code-page-table.sh).\n"
      "// Do not edit: regenerate.\n"
      "#pragma once\n"
      "\n"
      "namespace platform::cp1252 {\n"
      "\n"
      "// A run of UTF-16 units that map to consecutive bytes: firstUnit + k\n"
      "// becomes firstByte + k. The runs are sorted and do not overlap; a\n"
      "// unit outside every run, a surrogate included, becomes\n"
      "// kDefaultChar. This is the conversion with no flags and the\n"
      "// default character, best-fit letters included.\n"
      "struct WideRun {\n"
      "  char16_t firstUnit;\n"
      "  char16_t lastUnit;\n"
      "  unsigned char firstByte;\n"
      "};\n"
      "\n"
      "inline constexpr char kDefaultChar = '?';\n"
      "\n"
      "inline constexpr WideRun kWideRuns[] = {\n";
  for (const Run& run : runs) {
    source += "    {" + hex(run.firstUnit, 4) + ", " + hex(run.lastUnit, 4) +
              ", " + hex(run.firstByte, 2) + "},\n";
  }
  source +=
      "};\n"
      "\n"
      "// The UTF-16 unit of every byte. Each byte has one, the five\n"
      "// bytes that the code page leaves undefined too, so a strict\n"
      "// conversion fails on none.\n"
      "inline constexpr char16_t kByteUnits[256] = {\n";
  for (unsigned byte = 0; byte < 256; byte += 8) {
    source += "   ";
    for (unsigned column = 0; column < 8; ++column) {
      source += " " + hex(units[byte + column], 4) + ",";
    }
    source += "\n";
  }
  source +=
      "};\n"
      "\n"
      "}  // namespace platform::cp1252\n";
  return source;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: code_page_probe OUTPUT.h\n");
    return 2;
  }
  if (!platform::hooks::setActiveCodePage(kCodePage)) {
    fail("code page 1252 is not installed");
    return 1;
  }
  std::vector<unsigned char> bytes;
  std::vector<unsigned> units;
  if (!probeUnits(bytes) || !checkWholeRun(bytes) ||
      !checkSurrogatePairs(bytes) || !probeBytes(units)) {
    return 1;
  }
  const std::vector<Run> runs = runsOf(bytes);
  const std::string source = tableSource(runs, units);
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    fail(std::string("cannot write ") + argv[1]);
    return 1;
  }
  const bool written =
      std::fwrite(source.data(), 1, source.size(), file) == source.size();
  if (std::fclose(file) != 0 || !written) {
    fail(std::string("cannot write ") + argv[1]);
    return 1;
  }
  std::printf("code_page_probe: %zu runs\n", runs.size());
  return 0;
}
