#!/bin/bash
# Speed of the MSVC-mode DLL under Wine, beside floors built against the same
# runtime (the UCRT), and the ratios:
#   1. one 320 MB CR LF file, wanted sections at its end, loaded through the
#      path constructor, against a bare fread loop and a bare fgets loop over
#      the same file; and the bare read through the library's own buffer
#      against the fread loop (what the buffer's layout costs the reads)
#   2. 10,000 loads of one 20 KB file, against 10,000 times the same loops,
#      and the fread loop with 64 KiB a call
# Each program times itself with the performance counter, so Wine's start of
# the process is not counted; the library's messages go to a file.
#
# usage: bench/msvc/run.sh [BUILD_DIR]
#   BUILD_DIR   MSVC-mode build folder, configured here (default build/msvc-bench)
#   RUNS=N      timed runs of each command (default 7), after one warm-up run
#   BENCH_DATA  folder for the generated files (default build/bench/bench-data,
#               the one bench/run.sh uses)
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/msvc-bench}
# Wine takes only an absolute prefix, which lives in the build folder.
mkdir -p "$build" && build=$(cd "$build" && pwd)
runs=${RUNS:-7}
data=${BENCH_DATA:-$root/build/bench/bench-data}
generator_build=$root/build/msvc-bench-generator

bash "$root/scripts/setup.sh"
# The file generator is a Linux program.
cmake -S "$root" -B "$generator_build" -DCMAKE_BUILD_TYPE=Release -DREADQUIBUTIL_BUILD_BENCH=ON \
      -DREADQUIBUTIL_BUILD_TESTS=OFF -DREADQUIBUTIL_BUILD_TOOLS=OFF >/dev/null
cmake --build "$generator_build" -j "${JOBS:-$(nproc)}" --target make_intout >/dev/null
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREADQUIBUTIL_BUILD_BENCH=ON \
      -DREADQUIBUTIL_BUILD_TESTS=OFF -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/clang-msvc-x86_64.cmake" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target msvc_load msvc_floor >/dev/null
bin=$build/bin

mkdir -p "$data"
generate() {
  local out=$1
  shift
  if [[ -e $out && -f $out.stamp && $(cat "$out.stamp") == "$*" ]]; then
    return
  fi
  echo "generating $out ($*)" >&2
  "$generator_build/bench/make_intout" "$@" "$out"
  echo "$*" >"$out.stamp"
}
generate "$data/big-crlf.txt" --size 320000000 --seed 1
generate "$data/one-20k.txt" --size 20000 --seed 7

export WINEDEBUG=-all WINEARCH=win64 WINEPREFIX=$build/wineprefix WINEDLLOVERRIDES=mscoree,mshtml=
wine64=$(sed -n 's/^READQUIB_WINE64:FILEPATH=//p' "$build/CMakeCache.txt")
wineserver=$(dirname "$wine64")/wineserver
"$wine64" wineboot --init >/dev/null 2>&1
# One Wine server for all the runs, so that none of them pays for its start.
"$wineserver" -p 2>/dev/null || true
trap '"$wineserver" -k 2>/dev/null || true' EXIT

# The milliseconds a program reports for itself; its standard output goes
# to a file (to a character device the runtime would write unbuffered).
timed() {
  "$wine64" "$@" 2>&1 >"$build/stdout.txt" | sed -n 's/^elapsed \([0-9.]*\) ms.*/\1/p'
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Median of `runs` timed runs after one warm-up.
measure() {
  local times=() i
  timed "$@" >/dev/null
  for ((i = 0; i < runs; i++)); do
    times+=("$(timed "$@")")
  done
  printf '%s\n' "${times[@]}" | median
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

case_line() {
  local name=$1 repeat=$2 file=$3 load fread fgets
  load=$(measure "$bin/msvc_load.exe" nold "$repeat" "$file")
  fread=$(measure "$bin/msvc_floor.exe" fread "$repeat" "$file")
  fgets=$(measure "$bin/msvc_floor.exe" fgets "$repeat" "$file")
  printf '%-36s %10s %10s %10s %9sx %9sx\n' "$name" "$load" "$fread" "$fgets" \
    "$(ratio "$load" "$fread")" "$(ratio "$load" "$fgets")"
}

echo "machine: $(sed -n 's/^model name[[:space:]]*: *//p' /proc/cpuinfo | head -1), $(nproc) CPUs, $(uname -sr), $("$wine64" --version); files in the page cache"
echo "runs per command: $runs after one warm-up; times are medians in ms, measured inside each program"
printf '%-36s %10s %10s %10s %10s %10s\n' "case" "load" "fread" "fgets" "vs fread" "vs fgets"
case_line "320 MB CR LF file, one load" 1 "$data/big-crlf.txt"
case_line "20 KB file, 10,000 loads" 10000 "$data/one-20k.txt"
owned=$(measure "$bin/msvc_floor.exe" owned 1 "$data/big-crlf.txt")
fread=$(measure "$bin/msvc_floor.exe" fread 1 "$data/big-crlf.txt")
printf '%-36s %10s %10s %10s %9sx\n' "320 MB, our buffer's reads vs fread" "$owned" "$fread" "" "$(ratio "$owned" "$fread")"
load=$(measure "$bin/msvc_load.exe" nold 10000 "$data/one-20k.txt")
fread64=$(measure "$bin/msvc_floor.exe" fread 10000 "$data/one-20k.txt" 65536)
printf '%-36s %10s %10s %10s %9sx\n' "20 KB, 10,000 loads, fread 64 KiB" "$load" "$fread64" "" "$(ratio "$load" "$fread64")"
