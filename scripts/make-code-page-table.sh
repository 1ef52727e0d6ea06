#!/usr/bin/env bash
# Regenerates src/platform/code_page_1252_table.h: cross-builds the code page
# probe with mingw-w64, runs it under Wine, which answers with the Windows
# converter, and formats the table it writes. Usage:
#   bash scripts/make-code-page-table.sh [BUILD_DIR]
# BUILD_DIR (default build-probe) is a mingw-w64 build tree, made when
# missing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${1:-$root/build-probe}"
table="$root/src/platform/code_page_1252_table.h"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DFILTER_BUILD_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
fi
ninja -C "$build" code_page_probe

wine=$(command -v wine64 || command -v wine || true)
[[ -n $wine ]] || { echo "make-code-page-table: Wine is missing" >&2; exit 1; }

# A prefix of its own, so that no user setting reaches the converter.
export WINEPREFIX="$build/probe-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Wine writes where the program runs, in the Windows view of the path.
(cd "$scratch" && "$wine" "$build/tools/code_page_probe.exe" table.h)
clang-format --style=file:"$root/.clang-format" "$scratch/table.h" >"$table"
echo "make-code-page-table: wrote $table"
