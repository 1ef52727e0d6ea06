#!/usr/bin/env bash
# Builds the filter and the host harness natively, then imports the example
# style sheet and runs it through a round trip (import, pack, export).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-example"
sample="$root/examples/sample.css"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DFILTER_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" cssfilter

harness="$build/tools/cssfilter"
echo "== cssfilter import examples/sample.css"
"$harness" import "$sample"
echo
echo "== cssfilter roundtrip examples/sample.css"
"$harness" roundtrip "$sample"
