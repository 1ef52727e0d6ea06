/* A host program built only against an installed filter: it imports the
   bundled example style sheet through the exports, builds a host style block
   of the records it got back, exports that block through memory output and
   checks the records and the CSS text. Usage: consumer SAMPLE.css; exits 0
   when everything is as expected. */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "css_filter.h"
#include "host_blocks.h"

/* What examples/sample.css holds: thirteen distinct selectors outside its
   @media block, and h1 at 20pt, that is 400 twips, which a record stores
   negated. */
enum { kSampleSelectors = 13 };
static const int16_t kH1FontSize = -400;

/* Host block layout: the 14-byte header, one section (name length, tag,
   "styles" and its NUL in UTF-16, data size) and the style table: 4 bytes,
   its size, a 34-byte head with the style count at 40, then the records. */
enum {
  kSectionAt = 14,
  kSectionNameUnits = 6,
  kTableAt = kSectionAt + 4 + 2 * (kSectionNameUnits + 1) + 4,
  kTableHeadSize = 34,
  kFirstRecordAt = kTableAt + 8 + kTableHeadSize
};

static int failures = 0;

static void check(int condition, const char* what) {
  if (condition) return;
  fprintf(stderr, "consumer: %s\n", what);
  ++failures;
}

static void putU16(unsigned char* at, uint16_t value) {
  at[0] = (unsigned char)value;
  at[1] = (unsigned char)(value >> 8);
}

static void putU32(unsigned char* at, uint32_t value) {
  putU16(at, (uint16_t)value);
  putU16(at + 2, (uint16_t)(value >> 16));
}

/* The file's bytes and a NUL, or null. */
static char* readText(const char* path) {
  FILE* file = fopen(path, "rb");
  if (file == NULL) return NULL;
  char* text = NULL;
  size_t size = 0;
  /* Well under a page, so that the frame needs no stack probe: the host
     built the Microsoft way has no runtime library to provide one. */
  char chunk[1024];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) {
    char* grown = realloc(text, size + got + 1);
    if (grown == NULL) break;
    text = grown;
    memcpy(text + size, chunk, got);
    size += got;
  }
  fclose(file);
  if (text != NULL) text[size] = '\0';
  return text;
}

/* True when the record's UTF-16 name is the ASCII text name. */
static int hasName(const unsigned char* record, const char* name) {
  StyleRecord fixed;
  memcpy(&fixed, record, sizeof fixed);
  size_t units = strlen(name);
  if (fixed.nameSize != 2 * (units + 1)) return 0;
  const unsigned char* text = record + sizeof fixed;
  for (size_t unit = 0; unit <= units; ++unit) {
    uint16_t value = (uint16_t)(text[2 * unit] | text[2 * unit + 1] << 8);
    if (value != (unsigned char)name[unit]) return 0;
  }
  return 1;
}

/* Checks the import result and builds a host block of its records; null
   when the result is not usable. */
static void* hostBlockOfRecords(void* result) {
  const unsigned char* base = hostLock(result);
  if (base == NULL) {
    check(0, "the import result cannot be locked");
    return NULL;
  }
  ImportResultHeader header;
  memcpy(&header, base, sizeof header);
  check(header.firstRecordOffset == sizeof header, "first record offset");
  check(header.recordCount == kSampleSelectors, "record count");
  if (header.blockSize > hostSize(result) ||
      header.blockSize < header.firstRecordOffset) {
    check(0, "the result's size disagrees with its block");
    hostUnlock(result);
    return NULL;
  }

  int sawH1 = 0;
  uint32_t at = header.firstRecordOffset;
  for (uint32_t index = 0; index < header.recordCount; ++index) {
    StyleRecord record;
    if (header.blockSize - at < sizeof record) break;
    memcpy(&record, base + at, sizeof record);
    if (record.entrySize < sizeof record ||
        record.entrySize > header.blockSize - at)
      break;
    if (hasName(base + at, "h1")) {
      sawH1 = 1;
      check(record.fontSize == kH1FontSize, "h1's font size");
    }
    at += record.entrySize;
  }
  check(sawH1, "no record named h1");
  check(at == header.blockSize, "the records do not fill the result");

  const size_t recordBytes = header.blockSize - header.firstRecordOffset;
  void* block = hostAlloc(kFirstRecordAt + recordBytes);
  unsigned char* bytes = block != NULL ? hostLock(block) : NULL;
  if (bytes == NULL) {
    check(0, "no memory for the host block");
    hostFree(block);
    hostUnlock(result);
    return NULL;
  }
  putU16(bytes, 1800);
  putU16(bytes + 2, 1);
  putU32(bytes + 4, kSectionAt);
  putU16(bytes + kSectionAt, kSectionNameUnits);
  putU16(bytes + kSectionAt + 2, 2);
  for (int unit = 0; unit < kSectionNameUnits; ++unit) {
    putU16(bytes + kSectionAt + 4 + 2 * unit, (uint16_t) "styles"[unit]);
  }
  putU32(bytes + kTableAt + 4, (uint32_t)(8 + kTableHeadSize + recordBytes));
  putU16(bytes + kTableAt + 8, kTableHeadSize);
  putU16(bytes + kTableAt + 40, (uint16_t)header.recordCount);
  memcpy(bytes + kFirstRecordAt, base + header.firstRecordOffset, recordBytes);
  hostUnlock(block);
  hostUnlock(result);
  return block;
}

static size_t countOf(const char* text, const char* part) {
  size_t count = 0;
  for (const char* at = strstr(text, part); at != NULL;
       at = strstr(at + 1, part)) {
    ++count;
  }
  return count;
}

/* Checks the CSS text of the memory output; its lines end in CR LF. */
static void checkCssText(void* output, uint32_t bytesWritten) {
  const char* text = hostLock(output);
  if (text == NULL) {
    check(0, "the CSS text block cannot be locked");
    return;
  }
  check(hostSize(output) > bytesWritten, "the CSS text block is too small");
  if (hostSize(output) > bytesWritten) {
    check(text[bytesWritten] == '\0', "no NUL after the CSS text");
    check(strlen(text) == bytesWritten, "the byte count is not the text's");
    check(countOf(text, " {\r\n") == kSampleSelectors, "CSS rule count");
    const char* h1 = strstr(text, "\r\nh1 {\r\n");
    const char* h1End = h1 != NULL ? strstr(h1, "\r\n}\r\n") : NULL;
    check(h1End != NULL, "no rule for h1");
    if (h1End != NULL) {
      const char* size = strstr(h1, "\tfont-size: 20pt;\r\n");
      const char* color = strstr(h1, "\tcolor: #003366;\r\n");
      check(size != NULL && size < h1End, "h1's font size in CSS");
      check(color != NULL && color < h1End, "h1's colour in CSS");
    }
  }
  hostUnlock(output);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: consumer SAMPLE.css\n");
    return 2;
  }

  FilterInfo info;
  memset(&info, 0, sizeof info);
  info.size = sizeof info;
  GetFilterInfo(&info);
  check(info.size == sizeof info, "FilterInfo size");
  check(info.firstVersion == 900 && info.lastVersion == 1800,
        "FilterInfo versions");

  char* text = readText(argv[1]);
  if (text == NULL) {
    fprintf(stderr, "consumer: cannot read %s\n", argv[1]);
    return 2;
  }
  void* result = NULL;
  uint16_t code = QP_Import(NULL, NULL, text, &result, NULL, NULL);
  free(text);
  check(code == ResultOk, "QP_Import failed");
  if (code != ResultOk) return 1;

  void* hostBlock = hostBlockOfRecords(result);
  hostFree(result);
  if (hostBlock == NULL) return 1;

  void* output = NULL;
  uint32_t bytesWritten = 0;
  code =
      QP_Export(hostBlock, (void*)~(uintptr_t)0, &output, NULL, &bytesWritten);
  hostFree(hostBlock);
  check(code == ResultOk, "QP_Export failed");
  if (code != ResultOk) return 1;
  checkCssText(output, bytesWritten);
  hostFree(output);

  if (failures != 0) return 1;
  printf("consumer: %d records imported and exported back\n", kSampleSelectors);
  return 0;
}
