// The inputs the reliability tests run again and again: CSS texts in every
// encoding the import accepts, and host style blocks for the export.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct ImportFixture {
  std::string label;
  // The text as the host hands it over, its terminating NUL (16-bit for
  // UTF-16) included.
  Bytes text;
};

struct ExportFixture {
  std::string label;
  // A whole host style block.
  Bytes hostBlock;
};

// Small texts and the style sheets of the filter tests and the example:
// 8-bit, UTF-16 in both byte orders with a mark, UTF-8 with a mark or an
// @charset rule, and one sheet whose records overflow the staging buffer.
// Every one imports with ResultOk. Adds a test failure when a style sheet
// file cannot be read.
std::vector<ImportFixture> importFixtures();

// Blocks built record by record (parents, skipped records, non-ASCII names,
// an empty table, enough styles for several deliveries) and the import
// results of the example style sheets packed as host blocks. Every one
// exports with ResultOk. Runs imports through the built-in entry point.
std::vector<ExportFixture> exportFixtures();
