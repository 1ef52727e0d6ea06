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

# check_holds NAME FOLDER FILE...: the unpacked package has each file.
check_holds() {
  local name=$1 folder=$2 file missing=()
  shift 2
  for file in "$@"; do
    [[ -f "$folder/$file" ]] || missing+=("$file")
  done
  if [[ ${#missing[@]} -eq 0 ]]; then
    echo "test-consumer: $name holds $*"
  else
    echo "test-consumer: $name lacks ${missing[*]}"
    failures+=("$name lacks ${missing[*]}")
  fi
}

zip_root=$(echo "$out/unpacked/zip"/cssfilter-*)
check_holds zip "$zip_root" lib/cssfilter.lib share/doc/cssfilter/LICENSE
check_holds tgz "$(echo "$out/unpacked/tgz"/cssfilter-*)" \
  share/doc/cssfilter/LICENSE

# The MSVC import library names cssfilter.dll and the three exports.
if members=$(llvm-nm "$zip_root/lib/cssfilter.lib" 2>&1) &&
  [[ $(grep -c '^cssfilter.dll:$' <<<"$members") -gt 0 ]] &&
  grep -q ' T __imp_QP_Import$' <<<"$members" &&
  grep -q ' T __imp_QP_Export$' <<<"$members" &&
  grep -q ' T __imp_GetFilterInfo$' <<<"$members"; then
  echo "test-consumer: cssfilter.lib imports the three exports of cssfilter.dll"
else
  echo "test-consumer: cssfilter.lib: FAILED"
  echo "$members"
  failures+=("cssfilter.lib")
fi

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

# check_msvc_imports PROGRAM: the host built the Microsoft way takes the
# three exports from cssfilter.dll by name, with their ordinals as hints,
# and nothing from a DLL beyond the system's own and the filter.
check_msvc_imports() {
  local imports
  imports=$(llvm-readobj --coff-imports "$1" 2>&1) || imports=""
  local dlls
  dlls=$(sed -n 's/^ *Name: //p' <<<"$imports" | sort | tr '\n' ' ')
  if [[ $dlls == "cssfilter.dll kernel32.dll ucrtbase.dll " &&
    $imports == *"Symbol: QP_Import (5)"* &&
    $imports == *"Symbol: QP_Export (6)"* &&
    $imports == *"Symbol: GetFilterInfo (7)"* ]]; then
    echo "test-consumer: msvc imports: ok ($dlls)"
  else
    echo "test-consumer: msvc imports: FAILED"
    echo "$imports"
    failures+=("msvc imports")
  fi
}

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
  # The same host built the Microsoft way: clang-cl and lld-link, linked
  # against cssfilter.lib through the same CMake package.
  consumer msvc "$out/prefix-windows" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/tests/consumer/msvc/clang-cl-x86_64.cmake" \
    -Dcssfilter_DIR="$out/prefix-windows/lib/cmake/cssfilter"
  check_msvc_imports "$out/consumer-msvc/consumer.exe"
fi

if [[ ${#failures[@]} -gt 0 ]]; then
  echo "test-consumer: failed: ${failures[*]}"
  exit 1
fi
echo "test-consumer: everything passed"
