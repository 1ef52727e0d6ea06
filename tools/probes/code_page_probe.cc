// code_page_probe: asks the system's converter how one code page maps every
// byte, every two-byte character and every UTF-16 unit, and prints the
// answers as plain lines, from which scripts/code_page_tables.py writes the
// tables that the Linux layer converts with. Built for Windows only; run it
// there or under Wine through scripts/make-code-page-table.sh.
//
// The conversions are asked with the flags the library uses: bytes to
// UTF-16 with and without failing on invalid input, UTF-16 to bytes with no
// flags and the code page's default character. The probe also checks what
// the tables rely on: the conversions have no context beyond a lead byte
// and the byte after it, a lead byte takes any byte but NUL as its second
// byte, an invalid pair gives the code page's default unit, and a surrogate
// pair gives what its two halves give alone. It exits non-zero, printing
// nothing, when the system disagrees.
//
// Output, one fact a line, numbers in hexadecimal:
//   codepage N          the code page (decimal)
//   lead B              B opens a two-byte character
//   byte B U V          byte B alone gives unit U; V is 1 when it is valid
//   pair L T U V        lead L with second byte T gives unit U, valid or not
//   wide U C            unit U gives the bytes C (one or two, big-endian)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_test_hooks.h"

namespace {

// What a conversion of bytes gave: its units, or none when it failed.
struct Units {
  bool ok = false;
  std::u16string units;
};

Units toWide(const std::string& bytes, bool strict) {
  Units result;
  char16_t wide[64] = {};
  const int written = platform::multiByteToWide(
      platform::CodePage::ActiveAnsi, strict, bytes.data(),
      static_cast<int>(bytes.size()), wide, 64);
  result.ok = written > 0;
  if (result.ok) result.units.assign(wide, static_cast<size_t>(written));
  return result;
}

std::string toAnsi(const std::u16string& units) {
  std::string out(units.size() * 2 + 16, '\0');
  const int written =
      platform::wideToAnsi(units.data(), static_cast<int>(units.size()),
                           out.data(), static_cast<int>(out.size()));
  out.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return out;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "code_page_probe: %s\n", what.c_str());
  std::exit(1);
}

std::string hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

struct Probe {
  bool lead[256] = {};
  char16_t byteUnit[256] = {};
  bool byteValid[256] = {};
  // pairUnit[lead][trail] and its validity; trail 0 is never a pair.
  std::vector<std::vector<char16_t>> pairUnit =
      std::vector<std::vector<char16_t>>(256, std::vector<char16_t>(256));
  std::vector<std::vector<bool>> pairValid =
      std::vector<std::vector<bool>>(256, std::vector<bool>(256));
  std::vector<std::string> wideBytes = std::vector<std::string>(0x10000);
  char16_t defaultUnit = 0;
};

void probeBytes(Probe& probe) {
  platform::activeLeadBytes(probe.lead);
  for (unsigned byte = 0; byte < 256; ++byte) {
    const std::string text(1, static_cast<char>(byte));
    const Units lenient = toWide(text, false);
    const Units strict = toWide(text, true);
    if (!lenient.ok || lenient.units.size() != 1)
      fail("byte " + hex(byte) + " gives no single unit");
    if (strict.ok && strict.units != lenient.units)
      fail("byte " + hex(byte) + " converts differently when strict");
    probe.byteUnit[byte] = lenient.units[0];
    probe.byteValid[byte] = strict.ok;
    if (probe.lead[byte] && strict.ok)
      fail("lead byte " + hex(byte) + " is valid alone");
  }
  // A lone lead byte gives the code page's default unit.
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (!probe.lead[byte]) continue;
    if (probe.defaultUnit == 0) probe.defaultUnit = probe.byteUnit[byte];
    if (probe.byteUnit[byte] != probe.defaultUnit)
      fail("lone lead bytes give different units");
  }
}

void probePairs(Probe& probe) {
  for (unsigned lead = 0; lead < 256; ++lead) {
    if (!probe.lead[lead]) continue;
    // Before NUL a lead byte stands alone.
    const Units beforeNul =
        toWide(std::string{static_cast<char>(lead), '\0'}, false);
    if (beforeNul.units != std::u16string{probe.defaultUnit, u'\0'})
      fail("lead byte " + hex(lead) + " before NUL");
    for (unsigned trail = 1; trail < 256; ++trail) {
      const std::string text{static_cast<char>(lead), static_cast<char>(trail)};
      const Units lenient = toWide(text, false);
      const Units strict = toWide(text, true);
      if (!lenient.ok || lenient.units.size() != 1)
        fail("pair " + hex(lead) + " " + hex(trail) + " is not one unit");
      if (strict.ok && strict.units != lenient.units)
        fail("pair " + hex(lead) + " " + hex(trail) + " differs when strict");
      if (!strict.ok && lenient.units[0] != probe.defaultUnit)
        fail("invalid pair " + hex(lead) + " " + hex(trail) +
             " gives a unit of its own");
      probe.pairUnit[lead][trail] = lenient.units[0];
      probe.pairValid[lead][trail] = strict.ok;
    }
  }
}

// Every two bytes in a row convert as the model says: a pair after a lead
// byte, two single bytes otherwise.
// The model of the byte conversions: a lead byte and the byte after it are
// one character, any other byte is one of its own.
std::u16string modelUnits(const Probe& probe, const std::string& text,
                          bool* valid) {
  std::u16string units;
  *valid = true;
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (probe.lead[byte] && at + 1 < text.size() && text[at + 1] != 0) {
      const auto trail = static_cast<unsigned char>(text[at + 1]);
      units += probe.pairUnit[byte][trail];
      *valid = *valid && probe.pairValid[byte][trail];
      at += 2;
      continue;
    }
    units += probe.byteUnit[byte];
    *valid = *valid && probe.byteValid[byte];
    at += 1;
  }
  return units;
}

// Every two bytes in a row, after an ASCII letter, convert as the model
// says, leniently and strictly.
void checkByteContext(const Probe& probe) {
  for (unsigned first = 1; first < 256; ++first) {
    std::string text;
    for (unsigned second = 1; second < 256; ++second) {
      text += 'x';
      text += static_cast<char>(first);
      text += static_cast<char>(second);
    }
    bool valid = true;
    const std::u16string expected = modelUnits(probe, text, &valid);
    std::u16string wide(text.size() + 16, u'\0');
    const int written =
        platform::multiByteToWide(platform::CodePage::ActiveAnsi, false,
                                  text.data(), static_cast<int>(text.size()),
                                  wide.data(), static_cast<int>(wide.size()));
    wide.resize(written > 0 ? static_cast<size_t>(written) : 0);
    if (wide != expected)
      fail("bytes after " + hex(first) + " convert with context");
    const int strictWritten = platform::multiByteToWide(
        platform::CodePage::ActiveAnsi, true, text.data(),
        static_cast<int>(text.size()), nullptr, 0);
    if ((strictWritten > 0) != valid)
      fail("bytes after " + hex(first) + " are judged with context");
  }
}

void probeUnits(Probe& probe) {
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    const std::string bytes = toAnsi(std::u16string(1, char16_t(unit)));
    if (bytes.empty() || bytes.size() > 2)
      fail("unit " + hex(unit) + " gives " + std::to_string(bytes.size()) +
           " bytes");
    probe.wideBytes[unit] = bytes;
  }
  // All units but 0 in one call give the bytes of the units alone.
  std::u16string all;
  std::string expected;
  for (unsigned unit = 1; unit <= 0xFFFF; ++unit) {
    all.push_back(static_cast<char16_t>(unit));
    expected += probe.wideBytes[unit];
  }
  if (toAnsi(all) != expected) fail("units convert differently in a run");
  // Every pair of a high and a low surrogate gives its halves' bytes.
  for (unsigned high = 0xD800; high <= 0xDBFF; ++high) {
    std::u16string text;
    std::string halves;
    for (unsigned low = 0xDC00; low <= 0xDFFF; ++low) {
      text.push_back(static_cast<char16_t>(high));
      text.push_back(static_cast<char16_t>(low));
      halves += probe.wideBytes[high] + probe.wideBytes[low];
    }
    if (toAnsi(text) != halves)
      fail("a pair with " + hex(high) + " converts unlike its halves");
  }
}

void print(const Probe& probe, unsigned codePage) {
  std::string out = "codepage " + std::to_string(codePage) + "\n";
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (probe.lead[byte]) out += "lead " + hex(byte) + "\n";
  }
  for (unsigned byte = 0; byte < 256; ++byte) {
    out += "byte " + hex(byte) + " " + hex(probe.byteUnit[byte]) + " " +
           (probe.byteValid[byte] ? "1" : "0") + "\n";
  }
  for (unsigned lead = 0; lead < 256; ++lead) {
    if (!probe.lead[lead]) continue;
    for (unsigned trail = 1; trail < 256; ++trail) {
      out += "pair " + hex(lead) + " " + hex(trail) + " " +
             hex(probe.pairUnit[lead][trail]) + " " +
             (probe.pairValid[lead][trail] ? "1" : "0") + "\n";
    }
  }
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    unsigned code = 0;
    for (char byte : probe.wideBytes[unit]) {
      code = (code << 8) | static_cast<unsigned char>(byte);
    }
    out += "wide " + hex(unit) + " " + hex(code) + "\n";
  }
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size())
    fail("cannot write the answers");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: code_page_probe CODEPAGE\n");
    return 2;
  }
  const unsigned codePage =
      static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
  if (!platform::hooks::setActiveCodePage(codePage))
    fail("code page " + std::to_string(codePage) + " is not installed");
  Probe probe;
  probeBytes(probe);
  probePairs(probe);
  checkByteContext(probe);
  probeUnits(probe);
  print(probe, codePage);
  return 0;
}
