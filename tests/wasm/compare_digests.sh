#!/usr/bin/env bash
# Runs filter_digests natively and under Node on the same inputs and fails
# when the listings differ, showing the first lines that do.
#
# Usage: compare_digests.sh NODE WASM_PROGRAM NATIVE_PROGRAM NATIVE_LIBRARY
#                           STYLESHEET_DIR INPUT...
# The fetched style sheets' folder is left out when it has not been fetched.
set -euo pipefail

node=$1 wasm_program=$2 native_program=$3 native_library=$4 sheets=$5
shift 5
inputs=("$@")
if compgen -G "$sheets/*.css" >/dev/null; then
  inputs=("$sheets" "${inputs[@]}")
else
  echo "compare_digests: no fetched style sheets in $sheets"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

start=$SECONDS
"$native_program" "$native_library" "${inputs[@]}" >"$work/native.txt"
native_seconds=$((SECONDS - start))
start=$SECONDS
"$node" "$wasm_program" linked "${inputs[@]}" >"$work/wasm.txt"
wasm_seconds=$((SECONDS - start))

lines=$(wc -l <"$work/native.txt")
echo "compare_digests: $lines results; native ${native_seconds}s, WebAssembly ${wasm_seconds}s"
if [[ $lines -eq 0 ]]; then
  echo "compare_digests: the native run printed nothing" >&2
  exit 1
fi
if ! cmp -s "$work/native.txt" "$work/wasm.txt"; then
  echo "compare_digests: the WebAssembly results differ (native <, WebAssembly >):" >&2
  diff "$work/native.txt" "$work/wasm.txt" | head -n 40 >&2 || true
  exit 1
fi
echo "compare_digests: every import and export is the same"
