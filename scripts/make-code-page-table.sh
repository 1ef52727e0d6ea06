#!/usr/bin/env bash
# Regenerates src/platform/code_page_data.h, the code page tables of the
# Linux layer: cross-builds the code page probe with mingw-w64, runs it under
# Wine once per code page, which answers with the Windows converter, and
# turns the answers into the tables (scripts/code_page_tables.py). Usage:
#   bash scripts/make-code-page-table.sh [BUILD_DIR]
# BUILD_DIR (default build-probe) is a mingw-w64 build tree, made when
# missing. The Windows build's platform_test then holds the tables against
# the converter again (its CodePageTableTest).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${1:-$root/build-probe}"
table="$root/src/platform/code_page_data.h"
# The ANSI code pages that Windows ships as system code pages.
code_pages=(874 932 936 949 950 1250 1251 1252 1253 1254 1255 1256 1257 1258)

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
answers=()
for code_page in "${code_pages[@]}"; do
  "$wine" "$build/tools/code_page_probe.exe" "$code_page" |
    tr -d '\r' >"$scratch/$code_page.txt"
  answers+=("$scratch/$code_page.txt")
done
python3 "$root/scripts/code_page_tables.py" "$scratch/table.h" "${answers[@]}"
clang-format --style=file:"$root/.clang-format" "$scratch/table.h" >"$table"
echo "make-code-page-table: wrote $table"
