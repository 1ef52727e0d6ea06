#!/usr/bin/env bash
# Builds every configuration in parallel and runs its tests: the native
# Debug suite, the native suite under AddressSanitizer and UndefinedBehavior-
# Sanitizer (leak checks on), the native suite under ThreadSanitizer (for the
# tests that run jobs on several threads), and the mingw-w64 cross build with
# its suite run once under Wine, and the WebAssembly build, whose imports
# and exports under Node must equal the native Debug tree's; then the packages and a host program built
# against each of them (scripts/test-consumer.sh), and short fuzz runs when
# fuzz targets exist. Exits non-zero when any build or test fails.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="${FILTER_TEST_ROOT:-$root/build-all}"
fuzz_seconds="${FILTER_FUZZ_SECONDS:-60}"
cores=$(nproc)
# The trees build side by side; the load limit keeps them from swamping
# the machine together.
jobs_per_tree=$(( cores / 2 > 2 ? cores / 2 : 2 ))
logs="$out/logs"
mkdir -p "$logs"

# The native trees keep assertions; the Windows tree is built as it ships.
common=(-G Ninja -DFILTER_WERROR=ON)
declare -A tree_options=(
  [debug]="-DCMAKE_BUILD_TYPE=Debug"
  [asan]="-DCMAKE_BUILD_TYPE=Debug -DFILTER_SANITIZE=address,undefined"
  [tsan]="-DCMAKE_BUILD_TYPE=Debug -DFILTER_SANITIZE=thread"
  [mingw]="-DCMAKE_BUILD_TYPE=Release -DFILTER_BUILD_BENCHMARKS=ON -DCMAKE_TOOLCHAIN_FILE=$root/cmake/mingw-w64-x86_64.cmake"
  [wasm]="-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=$root/cmake/emscripten-wasm32.cmake"
)
# The Windows and WebAssembly suites compare their output with the native
# Debug tree's, which the build step has built before any suite runs.
tree_options[mingw]+=" -DFILTER_NATIVE_HARNESS=$out/debug/tools/cssfilter"
tree_options[wasm]+=" -DFILTER_NATIVE_TREE=$out/debug"
trees=(debug asan tsan mingw wasm)
if [[ -f "$root/bench/CMakeLists.txt" ]]; then
  tree_options[debug]+=" -DFILTER_BUILD_BENCHMARKS=ON"
fi
if [[ -f "$root/fuzz/CMakeLists.txt" ]]; then
  tree_options[fuzz]="-DCMAKE_BUILD_TYPE=Debug -DFILTER_BUILD_FUZZERS=ON -DFILTER_BUILD_TESTS=OFF"
  trees+=(fuzz)
fi

build_tree() {
  local name=$1
  local -a options
  read -r -a options <<<"${tree_options[$name]}"
  local -a compilers=()
  if [[ $name == fuzz ]]; then
    compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
  fi
  cmake -S "$root" -B "$out/$name" "${common[@]}" "${compilers[@]}" \
    "${options[@]}" &&
    ninja -C "$out/$name" -j "$jobs_per_tree" -l "$cores"
}

test_tree() {
  ctest --test-dir "$out/$1" --output-on-failure -j "$cores"
}

# Builds the packages and the consumer host program against each of them.
consumer_tree() {
  FILTER_CONSUMER_ROOT="$out/consumer" FILTER_PACKAGE_JOBS="$jobs_per_tree" \
    bash "$root/scripts/test-consumer.sh"
}

# Replays each fuzzer's past findings, then runs all fuzzers side by side
# for a bounded time, each on a scratch copy of its corpus: the first half
# in code page 1252 and UTF-8, the second in 1252 and the double-byte code
# page 932 (FILTER_FUZZ_CODE_PAGE; the reader alone reads in it throughout).
# A finding is kept under fuzz-artifacts/ and fails the step.
fuzz_code_pages=("" 932)
fuzz_one() {
  local fuzzer=$1 target=$2 corpus=$3 artifacts=$4
  local half=$(( (fuzz_seconds + 1) / 2 )) code_page suffix
  for code_page in "${fuzz_code_pages[@]}"; do
    suffix=${code_page:+-cp$code_page}
    echo "== $target$suffix for ${half}s" >>"$out/fuzz/$target.log"
    FILTER_FUZZ_CODE_PAGE=$code_page "$fuzzer" -max_total_time="$half" \
      -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$target$suffix-" "$corpus" \
      >>"$out/fuzz/$target.log" 2>&1 || return 1
  done
}

fuzz_tree() {
  local fuzzer name corpus code_page
  local -A pids=()
  local status=0
  local artifacts="$out/fuzz/fuzz-artifacts"
  mkdir -p "$artifacts"
  while IFS= read -r fuzzer; do
    name=$(basename "$fuzzer")
    local target=${name%_fuzzer}
    if [[ -d "$root/fuzz/regressions/$target" ]]; then
      for code_page in "${fuzz_code_pages[@]}"; do
        echo "== $name: past findings${code_page:+ in code page $code_page}"
        FILTER_FUZZ_CODE_PAGE=$code_page \
          "$fuzzer" "$root/fuzz/regressions/$target"/* || status=1
      done
    fi
    corpus="$out/fuzz/corpus-run/$target"
    rm -rf "$corpus"
    mkdir -p "$corpus"
    if [[ -d "$root/fuzz/corpus/$target" ]]; then
      cp -r "$root/fuzz/corpus/$target/." "$corpus/"
    fi
    echo "== $name for ${fuzz_seconds}s (log: $out/fuzz/$target.log)"
    : >"$out/fuzz/$target.log"
    fuzz_one "$fuzzer" "$target" "$corpus" "$artifacts" &
    pids[$name]=$!
  done < <(find "$out/fuzz" -type f -name '*_fuzzer' -perm -u+x | sort)
  for name in "${!pids[@]}"; do
    if ! wait "${pids[$name]}"; then
      echo "== $name found a fault:"
      tail -n 60 "$out/fuzz/${name%_fuzzer}.log"
      status=1
    fi
    grep -E '^(==|Done|stat::number_of_executed_units|stat::average_exec_per_sec)' \
      "$out/fuzz/${name%_fuzzer}.log" | sed "s/^/$name: /" || true
  done
  return $status
}

failures=()

# Runs one step per tree in parallel, each into its own log, and reports.
run_step() {
  local step=$1
  shift
  local -A pids=()
  local name
  for name in "$@"; do
    "${step}_tree" "$name" >"$logs/$step-$name.log" 2>&1 &
    pids[$name]=$!
  done
  for name in "$@"; do
    if wait "${pids[$name]}"; then
      echo "test-all: $step $name: ok"
    else
      echo "test-all: $step $name: FAILED (log: $logs/$step-$name.log)"
      tail -n 60 "$logs/$step-$name.log"
      failures+=("$step $name")
    fi
  done
}

echo "test-all: building ${trees[*]} in $out"
run_step build "${trees[@]}"

# The real-world reader tests and benchmarks use framework style sheets from
# the npm registry; without them those tests skip, so a failed fetch is no
# failure.
if command -v npm >/dev/null 2>&1; then
  if timeout 300 bash "$root/bench/fetch_stylesheets.sh" >"$logs/fetch.log" 2>&1; then
    echo "test-all: real-world style sheets are in bench/data"
  else
    echo "test-all: could not fetch the real-world style sheets (see $logs/fetch.log)"
  fi
fi

runnable=()
for name in debug asan tsan mingw wasm; do
  [[ " ${failures[*]} " == *" build $name "* ]] || runnable+=("$name")
done
if [[ ${#runnable[@]} -gt 0 ]]; then
  echo "test-all: testing ${runnable[*]}"
  run_step test "${runnable[@]}"
fi
run_step consumer consumer
if [[ " ${trees[*]} " == *" fuzz "* && " ${failures[*]} " != *"build fuzz"* ]]; then
  run_step fuzz fuzz
fi

# One closing line per suite as ctest prints it, then the sum of all.
passed=0
failed=0
for name in "${runnable[@]}"; do
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' \
    "$logs/test-$name.log" | tail -n 1 || true)
  [[ -n $summary ]] || continue
  echo "test-all: $name: $summary"
  read -r failed_here total_here < <(sed -E \
    's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1 \2/' <<<"$summary")
  failed=$((failed + failed_here))
  passed=$((passed + total_here - failed_here))
done
if [[ ${#failures[@]} -gt 0 ]]; then
  echo "test-all: failed: ${failures[*]}"
  echo "$passed passed, $failed failed"
  exit 1
fi
echo "$passed passed, $failed failed"
echo "test-all: everything passed"
