# Sourced by the benchmark scripts that run the Windows programs: gives Wine
# the prefix of a mingw-w64 tree, its server and a desktop that stays open
# (cmake/CreateWinePrefix.cmake), so that no run waits for a desktop or for
# Wine's services, and sets wine_command to the loader, with a fixed address
# layout where the system allows it (see cmake/mingw-w64-x86_64.cmake).

# start_wine_session MINGW_BUILD
start_wine_session() {
  local mingw=$1
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  local loader
  loader=$(sed -n 's/^FILTER_WINE_LOADER:FILEPATH=//p' "$mingw/CMakeCache.txt")
  [[ -x $loader ]] || loader=$(command -v wine64 || command -v wine)
  export WINEDEBUG=-all
  export WINEPREFIX="${WINEPREFIX:-$mingw/wine-prefix}"
  cmake -D "WINE_LOADER=$loader" -D "WINE_PREFIX=$WINEPREFIX" \
    -P "$root/cmake/CreateWinePrefix.cmake"
  wine_command=("$loader")
  if setarch x86_64 -R true 2>/dev/null; then
    wine_command=(setarch x86_64 -R "$loader")
  fi
}
