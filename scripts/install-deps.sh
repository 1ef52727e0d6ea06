#!/usr/bin/env bash
# Installs the build and test tools on Debian (run as root), and generates
# the UTF-8 locales that tests run under: German for the number formatting
# tests (its decimal comma must not reach CSS text); a locale for each
# system code page for the code-page tests under Wine, which takes the
# active code page from the locale (Thai 874, Japanese 932, Simplified
# Chinese 936, Korean 949, Traditional Chinese 950, Polish 1250, Russian
# 1251, US English 1252, Greek 1253, Turkish 1254, Hebrew 1255, Arabic 1256,
# Lithuanian 1257, Vietnamese 1258) and may fall back to 1252 when the
# locale is not installed. Packages
# that are already installed are skipped; with nothing missing, apt is not
# run. Then the
# programs the tests take from the npm registry, installed globally.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev libfuzzer-14-dev
  googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-x86-64-posix wine64
  valgrind clang-format clang-tidy locales
  nlohmann-json3-dev libcli11-dev
  hyperfine librust-cssparser-dev robin-map-dev
  # the decimal number reader (header-only)
  libfast-float-dev
  # the WebAssembly build and its optimizer's parser
  emscripten node-acorn
  chromium nodejs fonts-dejavu-core
  # the language server's client test
  neovim
  # the code page tables' writer (scripts/code_page_tables.py)
  python3
  # packaging and the consumer tests: pkg-config, dpkg-shlibdeps, file;
  # the MSVC import library and the host linked the Microsoft way
  # (llvm-dlltool, clang-cl, lld-link); the Debian packages, their checker
  # and their manual page; gdb for the debug files
  pkgconf dpkg-dev file
  llvm-14 clang-tools-14 lld
  debhelper lintian help2man gdb
)
# The benchmarks' cssparser peer needs cargo; a toolchain already on the
# PATH serves.
if ! command -v cargo >/dev/null 2>&1; then
  packages+=(cargo)
fi
locale_names=(de_DE ja_JP zh_CN zh_TW ko_KR ru_RU th_TH pl_PL en_US el_GR tr_TR
  he_IL ar_EG lt_LT vi_VN)
# From the npm registry at fixed versions: the SARIF validator of the check
# tests, whose Linux build is named on its own so that the optional
# dependency, which would follow a version range, is left out; and the
# DevTools client of the preview's browser test, which drives Debian's
# Chromium and downloads no browser of its own.
npm_tools=(@microsoft/sarif-multitool@5.7.0
  @microsoft/sarif-multitool-linux@5.7.0 puppeteer-core@24.43.1)

has_locale() {
  locale -a 2>/dev/null | grep -qix "$1\\.utf-\\?8"
}

make_locale() {
  local name
  for name in "${locale_names[@]}"; do
    if has_locale "$name"; then
      continue
    fi
    if [[ $(id -u) -ne 0 ]]; then
      echo "install-deps: run as root to generate the locale $name.UTF-8" >&2
      return 1
    fi
    echo "install-deps: generating the locale $name.UTF-8"
    localedef -i "$name" -c -f UTF-8 "$name.UTF-8"
  done
}

install_npm_tools() {
  local root pinned name version
  local -a wanted=()
  root=$(npm root -g)
  for pinned in "${npm_tools[@]}"; do
    name=${pinned%@*}
    version=${pinned##*@}
    if ! grep -qs "\"version\": *\"$version\"" "$root/$name/package.json"; then
      wanted+=("$pinned")
    fi
  done
  if [[ ${#wanted[@]} -eq 0 ]]; then
    return 0
  fi
  if [[ $(id -u) -ne 0 ]]; then
    echo "install-deps: run as root to install: ${wanted[*]}" >&2
    return 1
  fi
  echo "install-deps: installing ${wanted[*]} from npm"
  npm install --global --omit=optional --no-audit --no-fund "${wanted[@]}"
}

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  if [[ "$status" != "install ok installed" ]]; then
    missing+=("$package")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  echo "install-deps: all packages are installed"
  make_locale
  install_npm_tools
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "install-deps: run as root to install: ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y "${missing[@]}"
make_locale
install_npm_tools
