#!/usr/bin/env bash
# The WebAssembly build beside the native one: library_timing under Node and
# natively on the same inputs (default: the largest fetched sheet), each
# figure with the WebAssembly time over the native one; then, where
# Chromium and puppeteer-core are at hand, the playground page's load time
# and its full update on the same sheet in headless Chromium, by its parts
# (bench/playground_update.mjs).
#
# Usage: bench/wasm_beside_native.sh NATIVE_BUILD WASM_BUILD [INPUT...]
#   NATIVE_BUILD: a native Release tree built with FILTER_BUILD_BENCHMARKS=ON
#   WASM_BUILD:   an Emscripten tree built with FILTER_BUILD_BENCHMARKS=ON
set -euo pipefail

usage="usage: wasm_beside_native.sh NATIVE_BUILD WASM_BUILD [INPUT...]"
native=$(cd "${1:?$usage}" && pwd)
wasm=$(cd "${2:?$usage}" && pwd)
shift 2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
sheets="${FILTER_STYLESHEET_DIR:-$root/bench/data}"
inputs=("$@")
if [[ ${#inputs[@]} -eq 0 ]]; then
  largest=$(ls -S "$sheets"/*.css 2>/dev/null | head -n 1 || true)
  if [[ -z $largest ]]; then
    echo "wasm_beside_native: no sheets in $sheets (run bench/fetch_stylesheets.sh)" >&2
    exit 1
  fi
  inputs=("$(basename "$largest")")
fi
runs=${BESIDE_RUNS:-20}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FILTER_STYLESHEET_DIR="$sheets" "$native/bench/library_timing" --runs "$runs" \
  "${inputs[@]}" >"$work/native.tsv"
FILTER_STYLESHEET_DIR="$sheets" node "$wasm/bench/library_timing.js" \
  --runs "$runs" "${inputs[@]}" >"$work/wasm.tsv"
printf '%-8s %-32s %12s %12s %7s\n' what input native-ms wasm-ms ratio
join -t $'\t' <(awk -F'\t' '$1 != "plain" {print $1 "/" $2 "\t" $3}' "$work/native.tsv" | sort) \
  <(awk -F'\t' '$1 != "plain" {print $1 "/" $2 "\t" $3}' "$work/wasm.tsv" | sort) |
  awk -F'\t' '{split($1, key, "/"); printf "%-8s %-32s %12.2f %12.2f %6.2fx\n",
    key[1], key[2], $2 * 1000, $3 * 1000, $3 / $2}'

if [[ -d $wasm/playground ]]; then
  node "$root/bench/playground_update.mjs" --page "$wasm/playground" \
    --sheet "$sheets/${inputs[0]}" || true
fi
