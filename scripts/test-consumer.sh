#!/usr/bin/env bash
# Builds the packages (scripts/package.sh), then builds and runs the host
# program of tests/consumer/ against what an integrator gets: the native
# install found with find_package and with pkg-config, the Debian packages
# unpacked into a scratch root (both ways again), and the Windows install,
# cross-built against the import library and, built the Microsoft way,
# against cssfilter.lib, both run under Wine. Also checks that the archives
# hold what the install lays out, the licence, the stripped binaries and
# their debug files, and runs lintian on the Debian packages. Everything
# goes under build-consumer/ (override with FILTER_CONSUMER_ROOT).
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
for deb in "$packages"/*.deb; do
  dpkg -x "$deb" "$out/deb-root"
done
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
deb_lib="$out/deb-root/usr/lib/$multiarch"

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

# export_address BINARY: the address of QP_Import, from the export table
# of a DLL or the dynamic symbols of a shared library, as gdb loads the
# file alone.
export_address() {
  if [[ $1 == *.dll ]]; then
    local base rva
    base=$(llvm-readobj --file-headers "$1" | sed -n 's/^ *ImageBase: //p')
    rva=$(llvm-readobj --coff-exports "$1" |
      sed -n '/Name: QP_Import$/{n;s/^ *RVA: //p}')
    printf '0x%x\n' $((base + rva))
  else
    llvm-nm -D --defined-only "$1" | sed -n 's/^\([0-9a-f]*\) T QP_Import$/0x\1/p'
  fi
}

# source_line BINARY ADDRESS [gdb options...]: what gdb says of the
# function and source line at ADDRESS.
source_line() {
  local binary=$1 address=$2
  shift 2
  gdb -nx -batch "$@" -ex "info line *$address" "$binary" 2>&1
}

# check_debug_file NAME FOLDER BINARY [gdb options...]: the binary is
# stripped and has a build id, and its debug file, found as gdb finds it,
# names the source line of an address inside QP_Import, which the binary
# alone cannot.
check_debug_file() {
  local name=$1 folder=$2 binary=$3
  shift 3
  local file="$folder/$binary" problems=()
  local address
  address=$(export_address "$file")
  if llvm-objdump -h "$file" | grep -q '\.debug_'; then
    problems+=("not stripped")
  fi
  if ! llvm-readobj --notes --coff-debug-directory "$file" 2>/dev/null |
    grep -q -E 'Build ID|CodeView'; then
    problems+=("no build id")
  fi
  local found alone
  found=$(source_line "$file" "$((address + 16))" "$@")
  rm -rf "$out/debug-alone" && mkdir -p "$out/debug-alone"
  cp "$file" "$out/debug-alone/"
  alone=$(source_line "$out/debug-alone/$binary" "$((address + 16))" \
    -iex "set debug-file-directory $out/debug-alone")
  if [[ $found != *"entry_points.cc"*"<QP_Import"* ]]; then
    problems+=("no source line from the debug file: $found")
  fi
  if [[ $alone == *"entry_points.cc"* ]]; then
    problems+=("the binary alone names the line: $alone")
  fi
  if [[ ${#problems[@]} -eq 0 ]]; then
    echo "test-consumer: $name debug file: ok (${found%% starts at*})"
  else
    echo "test-consumer: $name debug file: FAILED: ${problems[*]}"
    failures+=("$name debug file")
  fi
}

check_holds zip "$zip_root" bin/cssfilter.dll.debug bin/cssfilter.exe.debug
check_holds tgz "$(echo "$out/unpacked/tgz"/cssfilter-*)" \
  lib/libcssfilter.so.1.0.0.debug bin/cssfilter.debug
check_debug_file zip "$zip_root/bin" cssfilter.dll
# The harnesses: stripped, linked to their debug files.
for harness in "$zip_root/bin/cssfilter.exe" \
  "$(echo "$out/unpacked/tgz"/cssfilter-*)/bin/cssfilter"; do
  sections=$(llvm-objdump -h "$harness")
  if [[ $sections == *".debug_"* || $sections != *".gnu_debuglink"* ]]; then
    echo "test-consumer: $harness is not stripped with a debug link"
    failures+=("stripped $(basename "$harness")")
  fi
done
check_debug_file tgz "$(echo "$out/unpacked/tgz"/cssfilter-*)/lib" \
  libcssfilter.so.1.0.0

# The Debian packages: the files by policy, the library's debug file found
# by its build id in the -dbgsym package, and lintian's verdict.
check_holds deb "$out/deb-root/usr" \
  "lib/$multiarch/libcssfilter.so.1.0.0" "lib/$multiarch/libcssfilter.so.1" \
  "lib/$multiarch/libcssfilter.so" include/css_filter.h \
  "lib/$multiarch/cmake/cssfilter/cssfilterConfig.cmake" \
  "lib/$multiarch/pkgconfig/cssfilter.pc" bin/cssfilter \
  share/man/man1/cssfilter.1.gz share/doc/libcssfilter1/copyright \
  share/doc/libcssfilter1/changelog.gz share/doc/cssfilter/sample.css
check_debug_file deb "$deb_lib" libcssfilter.so.1.0.0 \
  -iex "set debug-file-directory $out/deb-root/usr/lib/debug"
if lintian --pedantic --fail-on error,warning "$packages"/*.deb \
  >"$out/lintian.log" 2>&1; then
  echo "test-consumer: lintian: no error or warning" \
    "($(grep -c -E '^[IPX]:' "$out/lintian.log") notes)"
else
  echo "test-consumer: lintian: FAILED"
  cat "$out/lintian.log"
  failures+=("lintian")
fi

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
PKG_CONFIG_LIBDIR="$deb_lib/pkgconfig" \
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

# harness_from_path NAME PREFIX: the installed command, found on PATH and
# started in a deep scratch folder far from its own, finds its library and
# imports the example.
harness_from_path() {
  local name=$1 prefix=$2 scratch output
  scratch=$(mktemp -d)
  mkdir -p "$scratch/a/b/c/d"
  cp "$prefix/share/doc/cssfilter/sample.css" "$scratch/sample.css"
  if output=$(cd "$scratch/a/b/c/d" && PATH="$prefix/bin:$PATH" \
    cssfilter import ../../../../sample.css 2>&1) &&
    [[ $output == *'"records"'* ]]; then
    echo "test-consumer: $name command from PATH in a deep folder: ok"
  else
    echo "test-consumer: $name command from PATH in a deep folder: FAILED"
    echo "$output" | tail -n 20
    failures+=("$name command from PATH")
  fi
  rm -rf "$scratch"
}

harness_from_path deb "$out/deb-root/usr"
harness_from_path tgz "$(echo "$out/unpacked/tgz"/cssfilter-*)"

# check_import_library NAME FILE: the CMake package handed the consumer
# NAME the import library lib/FILE for its toolchain.
check_import_library() {
  if grep -q "/lib/$2 " "$out/consumer-$1/build.ninja"; then
    echo "test-consumer: $1 links $2"
  else
    echo "test-consumer: $1: the CMake package did not hand over $2"
    failures+=("$1 import library")
  fi
}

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

# Under Wine, in a prefix of its own with its server and desktop up for the
# runs (cmake/CreateWinePrefix.cmake). The cross toolchain takes packages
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
    -DCMAKE_CROSSCOMPILING_EMULATOR="$wine_loader" \
    -Dcssfilter_DIR="$out/prefix-windows/lib/cmake/cssfilter"
  check_import_library windows libcssfilter.dll.a
  check_import_library msvc cssfilter.lib
  check_msvc_imports "$out/consumer-msvc/consumer.exe"
  # The prefix's server and desktop end with the runs.
  cmake -D WINE_LOADER="$wine_loader" -D WINE_PREFIX="$WINEPREFIX" \
    -D WINE_ACTION=stop -P "$root/cmake/CreateWinePrefix.cmake" \
    >>"$out/wine-prefix.log" 2>&1 || true
fi

if [[ ${#failures[@]} -gt 0 ]]; then
  echo "test-consumer: failed: ${failures[*]}"
  exit 1
fi
echo "test-consumer: everything passed"
