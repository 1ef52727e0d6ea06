#!/usr/bin/env bash
# Whole-process figures, side by side in one run: the plain pass, the
# cssparser peer, the harness's import through the native library and,
# given a mingw-w64 build, through the DLL under Wine, each timed by
# hyperfine on the concatenation of the fetched sheets and on the generated
# sheets of 10 000 and 200 000 selectors. A harness run of "info" times the
# start of a process (under Wine: Wine's own start), which the per-record
# and Wine figures leave out.
#
# Usage: bench/whole_process.sh NATIVE_BUILD [MINGW_BUILD]
#   NATIVE_BUILD: a native tree built with FILTER_BUILD_BENCHMARKS=ON
#   MINGW_BUILD:  a mingw-w64 tree (its tools/cssfilter.exe)
# WHOLE_PROCESS_RUNS sets hyperfine's runs per command (default 5);
# WHOLE_PROCESS_INPUTS the inputs, by name (default: all four, the first a
# sheet of one rule, whose import should cost a start and no more).
set -euo pipefail

native=$(cd "${1:?usage: whole_process.sh NATIVE_BUILD [MINGW_BUILD]}" && pwd)
mingw=${2:+$(cd "$2" && pwd)}
runs=${WHOLE_PROCESS_RUNS:-5}

if ! command -v hyperfine >/dev/null 2>&1; then
  echo "whole_process: hyperfine is not installed" >&2
  exit 1
fi

work="$native/bench/whole-process"
mkdir -p "$work"
"$native/bench/bench_files" write "$work" >/dev/null
# One rule: its import costs a process start and next to nothing else.
printf 'p { color: red }\n' >"$work/one-rule.css"
harness="$native/tools/cssfilter"
peer="$native/bench/cssparser_peer/release/cssparser_peer"
[[ -x $peer ]] || peer=""
if [[ -n $mingw ]]; then
  # shellcheck source=bench/wine_session.sh
  source "$(dirname "${BASH_SOURCE[0]}")/wine_session.sh"
  start_wine_session "$mingw"
  wine="${wine_command[*]}"
fi

# The median seconds of the command named name in the CSV export csv: on a
# busy machine a few slow runs move the mean, not the median.
median_of() {
  awk -F, -v name="$2" '$1 == name { print $4 }' "$1"
}

# The record count in a raw import result block (its bytes 8 to 11).
records_of() {
  od -An -tu4 -j8 -N4 "$1" | tr -d ' '
}

report() {
  awk -v label="$1" -v value="$2" 'BEGIN { printf "  %-44s %s\n", label, value }'
}

inputs=${WHOLE_PROCESS_INPUTS:-one-rule all-concatenated generated-10000-selectors generated-200000-selectors}
for input in $inputs; do
  file="$work/$input.css"
  bytes=$(stat -c %s "$file")
  csv="$work/$input.csv"
  commands=(
    -n plain "$native/bench/bench_files plain $file"
    -n native-start "$harness info"
    -n native-import "$harness import $file --raw $work/native.raw"
  )
  [[ -n $peer ]] && commands+=(-n cssparser "$peer $file")
  if [[ -n $mingw ]]; then
    commands+=(
      -n wine-start "$wine $mingw/tools/cssfilter.exe info"
      -n wine-import "$wine $mingw/tools/cssfilter.exe import $file --raw $work/wine.raw"
    )
  fi
  hyperfine -N --style none --warmup 1 --runs "$runs" --export-csv "$csv" \
    "${commands[@]}" >"$work/$input.log"

  records=$(records_of "$work/native.raw")
  plain=$(median_of "$csv" plain)
  start=$(median_of "$csv" native-start)
  import=$(median_of "$csv" native-import)
  echo "$input: $bytes bytes, $records records"
  report "plain pass MB/s" "$(awk -v b="$bytes" -v t="$plain" 'BEGIN { printf "%.1f", b / t / 1e6 }')"
  if [[ -n $peer ]]; then
    css=$(median_of "$csv" cssparser)
    report "cssparser MB/s" "$(awk -v b="$bytes" -v t="$css" 'BEGIN { printf "%.1f", b / t / 1e6 }')"
    report "native import vs cssparser" "$(awk -v a="$import" -v c="$css" 'BEGIN { printf "%.3f", c / a }')"
  fi
  report "native import MB/s" "$(awk -v b="$bytes" -v t="$import" 'BEGIN { printf "%.1f", b / t / 1e6 }')"
  report "native import vs plain pass" "$(awk -v a="$import" -v p="$plain" 'BEGIN { printf "%.3f", p / a }')"
  report "native import less start, us per record" "$(awk -v a="$import" -v s="$start" -v r="$records" 'BEGIN { printf "%.3f", (a - s) / r * 1e6 }')"
  if [[ -n $mingw ]]; then
    wstart=$(median_of "$csv" wine-start)
    wimport=$(median_of "$csv" wine-import)
    if ! cmp -s "$work/native.raw" "$work/wine.raw"; then
      echo "  the DLL's result block differs from the native library's" >&2
    fi
    report "Wine start s" "$(awk -v s="$wstart" 'BEGIN { printf "%.4f", s }')"
    report "DLL import less Wine start s" "$(awk -v a="$wimport" -v s="$wstart" 'BEGIN { printf "%.4f", a - s }')"
    report "DLL less start, us per record" "$(awk -v a="$wimport" -v s="$wstart" -v r="$records" 'BEGIN { printf "%.3f", (a - s) / r * 1e6 }')"
    report "DLL vs native, starts left out" "$(awk -v w="$wimport" -v ws="$wstart" -v a="$import" -v s="$start" 'BEGIN { printf "%.3f", (w - ws) / (a - s) }')"
  fi
done
