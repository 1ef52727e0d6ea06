#!/usr/bin/env bash
# Installs the build and test tools on Debian (run as root), and generates
# the German UTF-8 locale that the number formatting tests run under (its
# decimal comma must not reach CSS text). Packages that are already
# installed are skipped; with nothing missing, apt is not run.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev libfuzzer-14-dev
  googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-x86-64-posix wine64
  valgrind clang-format clang-tidy locales
  nlohmann-json3-dev libcli11-dev
  hyperfine librust-cssparser-dev
)
# The benchmarks' cssparser peer needs cargo; a toolchain already on the
# PATH serves.
if ! command -v cargo >/dev/null 2>&1; then
  packages+=(cargo)
fi
locale_name=de_DE.UTF-8

has_locale() {
  locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'
}

make_locale() {
  if has_locale; then
    return 0
  fi
  if [[ $(id -u) -ne 0 ]]; then
    echo "install-deps: run as root to generate the locale $locale_name" >&2
    return 1
  fi
  echo "install-deps: generating the locale $locale_name"
  localedef -i de_DE -c -f UTF-8 "$locale_name"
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
