#!/usr/bin/env bash
# The Windows build beside the native one in one run: library_timing
# (QP_Import and QP_Export through the exports of the DLL under Wine and of
# the .so, beside the plain pass and the cssparser peer) and import_phases
# (each phase of the import on its own), the native and the Windows program
# taking turns round after round on the same inputs. Each figure is the
# median over the rounds of each program's median run.
#
# Usage: bench/windows_beside_native.sh NATIVE_BUILD MINGW_BUILD [INPUT...]
#   NATIVE_BUILD: a native tree built with FILTER_BUILD_BENCHMARKS=ON
#   MINGW_BUILD:  a mingw-w64 tree built with FILTER_BUILD_BENCHMARKS=ON
#   INPUT:        input names (default: the largest fetched sheet, the
#                 concatenation and the generated sheets)
# BESIDE_ROUNDS sets the rounds (default 3); BESIDE_RUNS the runs each
# program times per figure (default 5). BESIDE_NATIVE_LIBRARY and
# BESIDE_WINDOWS_LIBRARY time another build of the .so and the DLL (such as
# the one before a change) with the same programs; import_phases, which
# times the core it is built with, is then left out.
set -euo pipefail

usage="usage: windows_beside_native.sh NATIVE_BUILD MINGW_BUILD [INPUT...]"
native=$(cd "${1:?$usage}" && pwd)
mingw=$(cd "${2:?$usage}" && pwd)
shift 2
inputs=("$@")
rounds=${BESIDE_ROUNDS:-3}
runs=${BESIDE_RUNS:-5}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# shellcheck source=bench/wine_session.sh
source "$root/bench/wine_session.sh"
start_wine_session "$mingw"

windows_library=""
if [[ -n ${BESIDE_WINDOWS_LIBRARY:-} ]]; then
  windows_library=$(winepath -w "$BESIDE_WINDOWS_LIBRARY" 2>/dev/null)
fi

work="$native/bench/windows-beside-native"
mkdir -p "$work"
figures="$work/figures.tsv"
: >"$figures"

# Runs one program of one build and appends its figures, each line led by
# the program, the side and the round.
run_side() {
  local program=$1 side=$2 round=$3
  local -a command
  if [[ $side == native ]]; then
    command=(env ${BESIDE_NATIVE_LIBRARY:+FILTER_BENCH_LIBRARY="$BESIDE_NATIVE_LIBRARY"}
      "$native/bench/$program")
  else
    command=(env ${windows_library:+FILTER_BENCH_LIBRARY="$windows_library"}
      "${wine_command[@]}" "$mingw/bench/$program.exe")
  fi
  "${command[@]}" --runs "$runs" "${inputs[@]}" 2>"$work/$program-$side.log" |
    sed "s/^/$program\t$side\t$round\t/" >>"$figures"
}

for round in $(seq "$rounds"); do
  # Which side goes first alternates, so that neither always runs on the
  # warmer or the quieter moment.
  sides=(native windows)
  ((round % 2 == 0)) && sides=(windows native)
  programs=(library_timing import_phases)
  if [[ -n ${BESIDE_NATIVE_LIBRARY:-}${BESIDE_WINDOWS_LIBRARY:-} ]]; then
    programs=(library_timing)
  fi
  for program in "${programs[@]}"; do
    for side in "${sides[@]}"; do
      run_side "$program" "$side" "$round"
    done
  done
done

# The medians over the rounds, then the tables.
awk -F'\t' '
  function median(key,    n, i, j, t, values) {
    n = split(samples[key], values, " ")
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && values[j - 1] + 0 > values[j] + 0; j--) {
        t = values[j]; values[j] = values[j - 1]; values[j - 1] = t
      }
    return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
  }
  {
    key = $1 SUBSEP $2 SUBSEP $4 SUBSEP $5
    samples[key] = samples[key] " " $6
    bytes[$1 SUBSEP $4 SUBSEP $5] = $7
    count[$1 SUBSEP $4 SUBSEP $5] = $8
    if (!(($5) in seenInput)) { seenInput[$5] = 1; inputs[++inputCount] = $5 }
    if ($1 == "import_phases" && !(($4) in seenPhase)) {
      seenPhase[$4] = 1; phases[++phaseCount] = $4
    }
  }
  function seconds(program, side, measure, input) {
    key = program SUBSEP side SUBSEP measure SUBSEP input
    return (key in samples) ? median(key) : 0
  }
  function mbps(b, s) { return s > 0 ? b / s / 1e6 : 0 }
  END {
    print "In process, through the exports (median of " rounds " rounds):"
    for (i = 1; i <= inputCount; i++) {
      input = inputs[i]
      b = bytes["library_timing" SUBSEP "import" SUBSEP input]
      records = count["library_timing" SUBSEP "import" SUBSEP input]
      if (b == "") continue
      plain = seconds("library_timing", "native", "plain", input)
      peer = seconds("library_timing", "native", "cssparser", input)
      so = seconds("library_timing", "native", "import", input)
      dll = seconds("library_timing", "windows", "import", input)
      printf "%s: %d bytes, %d records\n", input, b, records
      printf "  %-40s %8.1f\n", "plain pass MB/s", mbps(b, plain)
      if (peer > 0) printf "  %-40s %8.1f\n", "cssparser MB/s", mbps(b, peer)
      printf "  %-40s %8.1f\n", "QP_Import .so MB/s", mbps(b, so)
      printf "  %-40s %8.1f\n", "QP_Import DLL under Wine MB/s", mbps(b, dll)
      if (peer > 0) printf "  %-40s %8.3f\n", ".so vs cssparser", peer / so
      printf "  %-40s %8.3f\n", ".so vs plain pass", plain / so
      if (peer > 0) printf "  %-40s %8.3f\n", "DLL vs cssparser", peer / dll
      printf "  %-40s %8.3f\n", "DLL time / .so time", dll / so
      printf "  %-40s %8.3f %8.3f\n", "us per record, .so and DLL",
             so / records * 1e6, dll / records * 1e6
      perRecord[input, "native"] = so / records
      perRecord[input, "windows"] = dll / records
      eb = bytes["library_timing" SUBSEP "export" SUBSEP input]
      es = seconds("library_timing", "native", "export", input)
      ew = seconds("library_timing", "windows", "export", input)
      if (es > 0)
        printf "  %-40s %8.1f %8.1f\n", "QP_Export MB/s of CSS, .so and DLL",
               mbps(eb, es), mbps(eb, ew)
    }
    small = "generated-10000-selectors"; large = "generated-200000-selectors"
    if (((small, "native") in perRecord) && ((large, "native") in perRecord)) {
      printf "per record at 200 000 selectors / at 10 000: .so %.3f, DLL %.3f\n",
             perRecord[large, "native"] / perRecord[small, "native"],
             perRecord[large, "windows"] / perRecord[small, "windows"]
    }
    print ""
    print "Import phases, ms (median of " rounds " rounds), native and Windows:"
    for (i = 1; i <= inputCount; i++) {
      input = inputs[i]
      if (!(("import_phases" SUBSEP "read" SUBSEP input) in bytes)) continue
      print input ":"
      for (p = 1; p <= phaseCount; p++) {
        phase = phases[p]
        n = seconds("import_phases", "native", phase, input)
        w = seconds("import_phases", "windows", phase, input)
        printf "  %-14s %9.3f %9.3f   x%.2f\n", phase, n * 1e3, w * 1e3,
               (n > 0 ? w / n : 0)
      }
    }
  }' rounds="$rounds" "$figures"
