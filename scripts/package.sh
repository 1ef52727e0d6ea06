#!/usr/bin/env bash
# Builds the release packages: cssfilter-VERSION-windows-x86_64.zip from the
# mingw-w64 cross build and cssfilter-VERSION-linux-ARCH.tar.gz from a
# native build, both with CPack, and the Debian packages libcssfilter1,
# libcssfilter-dev and cssfilter (with their -dbgsym packages) with
# dpkg-buildpackage from debian/. The build trees and the packages go under
# build-package/ (override with FILTER_PACKAGE_ROOT); the packages' names
# are printed at the end. FILTER_PACKAGE_MAINTAINER ("Name <address>") is
# the maintainer that the packages name.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="${FILTER_PACKAGE_ROOT:-$root/build-package}"
jobs="${FILTER_PACKAGE_JOBS:-$(nproc)}"
maintainer="${FILTER_PACKAGE_MAINTAINER:-The cssfilter authors <cssfilter@example.org>}"
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Release builds of what ships: no tests, benchmarks or fuzzers; the
# binaries stripped, with their debug files beside them.
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DFILTER_WERROR=ON
  -DFILTER_BUILD_TESTS=OFF -DFILTER_SPLIT_DEBUG_INFO=ON
  "-DFILTER_PACKAGE_MAINTAINER=$maintainer")
cmake -S "$root" -B "$out/linux" "${common[@]}" >/dev/null
ninja -C "$out/linux" -j "$jobs"
cmake -S "$root" -B "$out/windows" "${common[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
ninja -C "$out/windows" -j "$jobs"

for tree in linux windows; do
  cpack --config "$out/$tree/CPackConfig.cmake" -B "$out/$tree/cpack"
  find "$out/$tree/cpack" -maxdepth 1 -type f \
    \( -name '*.zip' -o -name '*.tar.gz' \) -exec cp {} "$out/" \;
done

# The Debian packages, from a copy of what their build needs with the
# maintainer, the changelog and the copyright file filled in.
version=$(sed -n 's/^project(cssfilter VERSION \([0-9.]*\).*/\1/p' \
  "$root/CMakeLists.txt")
stage="$out/debian/cssfilter-$version"
rm -rf "$out/debian"
mkdir -p "$stage"
cp -r "$root"/{CMakeLists.txt,LICENSE,README.md,cmake,debian,docs,examples} \
  "$root"/{include,src,tools} "$stage/"
sed -i "s|@FILTER_PACKAGE_MAINTAINER@|$maintainer|" "$stage/debian/control"
release_time=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct \
  2>/dev/null || date +%s)}
cat >"$stage/debian/changelog" <<EOF
cssfilter ($version) unstable; urgency=medium

  * Release $version.

 -- $maintainer  $(LC_ALL=C date -u -R -d "@$release_time")
EOF
{
  cat <<EOF
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: cssfilter

Files: *
Copyright: $(LC_ALL=C date -u +%Y -d "@$release_time") The cssfilter authors
License: BSD-3-clause
EOF
  # The licence text after its copyright line, as the field's body.
  sed -e '1,/^$/d' -e 's/^$/./' -e 's/^/ /' "$root/LICENSE"
} >"$stage/debian/copyright"
if ! (cd "$stage" && DEB_BUILD_OPTIONS="parallel=$jobs" \
  dpkg-buildpackage -b -uc -us) >"$out/debian/build.log" 2>&1; then
  tail -n 40 "$out/debian/build.log"
  exit 1
fi
find "$out/debian" -maxdepth 1 -type f -name '*.deb' -exec cp {} "$out/" \;

echo "package: packages in $out:"
find "$out" -maxdepth 1 -type f \
  \( -name '*.zip' -o -name '*.tar.gz' -o -name '*.deb' \) -printf '  %f\n' |
  sort

