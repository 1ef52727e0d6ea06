#!/usr/bin/env bash
# Builds the filter and the host harness natively, then imports the example
# style sheet, runs it through a round trip (import, pack, export), checks it
# and writes its preview page.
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
echo
# check exits 1 because the import drops a little of the sample.
echo "== cssfilter check examples/sample.css"
"$harness" check "$sample" || [[ $? -eq 1 ]]
echo
echo "== cssfilter preview examples/sample.css -o $build/sample.html"
"$harness" preview "$sample" -o "$build/sample.html"
