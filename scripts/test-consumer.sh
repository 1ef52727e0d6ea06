#!/usr/bin/env bash
# Builds the packages (scripts/package.sh), then builds and runs the host
# program of tests/consumer/ against what an integrator gets: the native
# install found with find_package and with pkg-config, the Debian package
# unpacked into a scratch root (both ways again), and the Windows install,
# cross-built against the import library and run under Wine. Also checks
# that the archives hold what the install lays out. Everything goes under
# build-consumer/ (override with FILTER_CONSUMER_ROOT).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="${FILTER_CONSUMER_ROOT:-$root/build-consumer}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
packages="$out/package"

FILTER_PACKAGE_ROOT="$packages" bash "$root/scripts/package.sh"

rm -rf "$out/prefix-linux" "$out/prefix-windows" "$out/deb-root" \
  "$out/unpacked"
cmake --install "$packages/linux" --prefix "$out/prefix-linux" >/dev/null
cmake --install "$packages/windows" --prefix "$out/prefix-windows" >/dev/null
dpkg -x "$packages"/cssfilter_*.deb "$out/deb-root"

failures=()

# Files and links under a folder, one relative path a line.
file_list() {
  (cd "$1" && find . -mindepth 1 \( -type f -o -type l \) | sort)
}

# check_archive NAME LISTING-FOLDER INSTALL-FOLDER
check_archive() {
  if diff <(file_list "$2") <(file_list "$3") >"$out/$1.diff"; then
    echo "test-consumer: $1 holds what the install lays out"
  else
    echo "test-consumer: $1 differs from the install:"
    cat "$out/$1.diff"
    failures+=("$1 contents")
  fi
}

mkdir -p "$out/unpacked/tgz" "$out/unpacked/zip"
tar -xzf "$packages"/cssfilter-*-linux-*.tar.gz -C "$out/unpacked/tgz"
cmake -E chdir "$out/unpacked/zip" cmake -E tar xf \
  "$(ls "$packages"/cssfilter-*-windows-*.zip)"
check_archive tgz "$out/unpacked/tgz"/cssfilter-* "$out/prefix-linux"
check_archive zip "$out/unpacked/zip"/cssfilter-* "$out/prefix-windows"
check_archive deb "$out/deb-root/usr" "$out/prefix-linux"

# consumer NAME PREFIX [cmake options...]: configures, builds and runs the
# consumer against PREFIX alone.
consumer() {
  local name=$1 prefix=$2
  shift 2
  local tree="$out/consumer-$name"
  rm -rf "$tree"
  if cmake -S "$root/tests/consumer" -B "$tree" -G Ninja \
    -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
    -DCONSUMER_SAMPLE="$prefix/share/doc/cssfilter/sample.css" "$@" \
    >"$out/consumer-$name.log" 2>&1 &&
    ninja -C "$tree" >>"$out/consumer-$name.log" 2>&1 &&
    ctest --test-dir "$tree" --verbose \
      >>"$out/consumer-$name.log" 2>&1; then
    echo "test-consumer: $name: ok ($(grep -h 'consumer: ' \
      "$out/consumer-$name.log" | tail -n 1))"
  else
    echo "test-consumer: $name: FAILED (log: $out/consumer-$name.log)"
    tail -n 40 "$out/consumer-$name.log"
    failures+=("$name")
  fi
}

consumer linux-cmake "$out/prefix-linux" \
  -DCMAKE_PREFIX_PATH="$out/prefix-linux"
PKG_CONFIG_LIBDIR="$out/prefix-linux/lib/pkgconfig" \
  consumer linux-pkg-config "$out/prefix-linux" -DCONSUMER_USE_PKG_CONFIG=ON
consumer deb-cmake "$out/deb-root/usr" \
  -DCMAKE_PREFIX_PATH="$out/deb-root/usr"
PKG_CONFIG_LIBDIR="$out/deb-root/usr/lib/pkgconfig" \
  consumer deb-pkg-config "$out/deb-root/usr" -DCONSUMER_USE_PKG_CONFIG=ON

# installed_harness NAME PREFIX PROGRAM [emulator]: the installed harness
# finds the installed library and runs the example through a round trip.
installed_harness() {
  local name=$1 prefix=$2 program=$3
  shift 3
  local output
  if output=$("$@" "$prefix/bin/$program" roundtrip \
    "$prefix/share/doc/cssfilter/sample.css" 2>&1) &&
    [[ $output == *"h1 {"* ]]; then
    echo "test-consumer: $name harness: ok"
  else
    echo "test-consumer: $name harness: FAILED"
    echo "$output" | tail -n 20
    failures+=("$name harness")
  fi
}

installed_harness linux "$out/prefix-linux" cssfilter
installed_harness deb "$out/deb-root/usr" cssfilter

# Under Wine, in a prefix of its own. The cross toolchain takes packages
# from the mingw sysroot only, so the package folder is named directly.
wine_loader=$(sed -n 's/^FILTER_WINE_LOADER:FILEPATH=//p' \
  "$packages/windows/CMakeCache.txt")
if [[ -z $wine_loader || $wine_loader == *NOTFOUND ]]; then
  echo "test-consumer: windows: FAILED (no Wine loader found)"
  failures+=("windows")
else
  export WINEPREFIX="$out/wine-prefix" WINEDEBUG=-all
  cmake -D WINE_LOADER="$wine_loader" -D WINE_PREFIX="$WINEPREFIX" \
    -P "$root/cmake/CreateWinePrefix.cmake" >"$out/wine-prefix.log" 2>&1
  consumer windows "$out/prefix-windows" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -Dcssfilter_DIR="$out/prefix-windows/lib/cmake/cssfilter"
  installed_harness windows "$out/prefix-windows" cssfilter.exe \
    "$wine_loader"
fi

if [[ ${#failures[@]} -gt 0 ]]; then
  echo "test-consumer: failed: ${failures[*]}"
  exit 1
fi
echo "test-consumer: everything passed"
