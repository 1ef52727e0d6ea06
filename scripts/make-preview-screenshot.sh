#!/usr/bin/env bash
# Regenerates docs/preview.png, the README's picture of the preview page:
# builds the harness natively, writes the page of examples/sample.css and
# has headless Chromium take the top of it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-example"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DFILTER_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" cssfilter
mkdir -p "$root/docs"
node "$root/tests/browser/preview_browser_test.mjs" \
  --harness "$build/tools/cssfilter" --work "$build/preview" \
  --sample "$root/examples/sample.css" \
  --docs-screenshot "$root/docs/preview.png"
