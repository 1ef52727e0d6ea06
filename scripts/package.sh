#!/usr/bin/env bash
# Builds the release packages with CPack: cssfilter-VERSION-windows-x86_64.zip
# from the mingw-w64 cross build, and cssfilter-VERSION-linux-ARCH.tar.gz and
# cssfilter_VERSION_DEBARCH.deb from a native build. The build trees and the
# packages go under build-package/ (override with FILTER_PACKAGE_ROOT); the
# packages' names are printed at the end.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="${FILTER_PACKAGE_ROOT:-$root/build-package}"
jobs="${FILTER_PACKAGE_JOBS:-$(nproc)}"
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Release builds of what ships: no tests, benchmarks or fuzzers.
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DFILTER_WERROR=ON
  -DFILTER_BUILD_TESTS=OFF)
cmake -S "$root" -B "$out/linux" "${common[@]}" >/dev/null
ninja -C "$out/linux" -j "$jobs"
cmake -S "$root" -B "$out/windows" "${common[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
ninja -C "$out/windows" -j "$jobs"

for tree in linux windows; do
  cpack --config "$out/$tree/CPackConfig.cmake" -B "$out/$tree/cpack"
  find "$out/$tree/cpack" -maxdepth 1 -type f \
    \( -name '*.zip' -o -name '*.tar.gz' -o -name '*.deb' \) \
    -exec cp {} "$out/" \;
done

echo "package: packages in $out:"
find "$out" -maxdepth 1 -type f \
  \( -name '*.zip' -o -name '*.tar.gz' -o -name '*.deb' \) -printf '  %f\n' |
  sort
