#!/bin/bash
# Measures whole loads beside their floors on the same files and prints the
# ratios, each the median of several runs taken in this one run:
#   1. one 320 MB CR LF file, wanted sections at its end, loaded through the
#      path constructor, against a bare fread loop (1 MiB blocks) of the
#      same file, for a shell-and-tube and a plate-fin file  (target <= 1.2x)
#      and, for the plate-fin file, the same bare read through the library's
#      own buffer against the fread loop: what the buffer's layout costs the
#      reads themselves (a read landing just past a page boundary shows here),
#      and the same with one memchr pass over every byte for the 0x1A that
#      ends a text-mode input: the least a load must do, so a bound on the
#      first ratio
#   2. the shell-and-tube file against `wc -l`                 (target <= 2x)
#   3. the same file with LF only, against `wc -l`             (target <= 2x)
#   4. 10,000 files of 20 KB loaded one after another, against a plain C
#      loop that opens, reads with fgets to the end and closes each file
#                                                              (target <= 1.2x)
#   5. a 1 GB file whose section never ends: peak resident memory of the
#      loading process                                         (target < 16 MiB)
#
# usage: bench/run.sh [BUILD_DIR]
#   BUILD_DIR   build folder, configured here with the benchmarks (default build/bench)
#   RUNS=N      timed runs of each command (default 9), after one warm-up run
#   BENCH_DATA  folder for the generated files (default BUILD_DIR/bench-data, about 2.2 GB)
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build/bench}
runs=${RUNS:-9}
data=${BENCH_DATA:-$build/bench-data}

# What the build needs (Google Benchmark among it), installed when missing.
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREADQUIBUTIL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target make_intout load_intout fgets_floor fread_floor owned_floor readquib_micro_bench >/dev/null
bin=$build/bench
mkdir -p "$data"

# Generates a file (or folder of files) once; a stamp holds the options.
generate() {
  local out=$1
  shift
  local stamp="$out.stamp"
  if [[ -e $out && -f $stamp && $(cat "$stamp") == "$*" ]]; then
    return
  fi
  echo "generating $out ($*)" >&2
  rm -rf "$out"
  if [[ " $* " == *" --files "* ]]; then
    mkdir -p "$out"
    "$bin/make_intout" "$@" "$out/case"
  else
    "$bin/make_intout" "$@" "$out"
  fi
  echo "$*" >"$stamp"
}

generate "$data/big-crlf.txt" --size 320000000 --seed 1
generate "$data/big-lf.txt" --size 320000000 --lf --seed 1
generate "$data/big-pirk-crlf.txt" --size 320000000 --program pirk --seed 1
generate "$data/small" --size 20000 --files 10000 --seed 7
generate "$data/endless.txt" --size 1073741824 --endless --seed 3
find "$data/small" -name '*.txt' | sort >"$data/small.list"

# Milliseconds that the command (a function below) takes, read off the
# shell's own clock so that no process but the command's own is timed; its
# output is dropped.
elapsed_ms() {
  local start end
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f\n", (e - s) * 1000 }'
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Runs the two commands in turn, `runs` times each after one warm-up, and
# prints: median of the first, median of the second, their ratio.
compare() {
  local ours=$1 floor=$2 a=() b=() i
  elapsed_ms "$ours" >/dev/null
  elapsed_ms "$floor" >/dev/null
  for ((i = 0; i < runs; i++)); do
    a+=("$(elapsed_ms "$ours")")
    b+=("$(elapsed_ms "$floor")")
  done
  local ma mb
  ma=$(printf '%s\n' "${a[@]}" | median)
  mb=$(printf '%s\n' "${b[@]}" | median)
  echo "$ma $mb $(awk -v a="$ma" -v b="$mb" 'BEGIN { printf "%.2f\n", a / b }')"
}

load_crlf() { "$bin/load_intout" nold "$data/big-crlf.txt"; }
wc_crlf() { wc -l "$data/big-crlf.txt"; }
fread_crlf() { "$bin/fread_floor" "$data/big-crlf.txt"; }
load_pirk() { "$bin/load_intout" pirk "$data/big-pirk-crlf.txt"; }
fread_pirk() { "$bin/fread_floor" "$data/big-pirk-crlf.txt"; }
owned_pirk() { "$bin/owned_floor" "$data/big-pirk-crlf.txt"; }
end_of_text_pirk() { "$bin/owned_floor" --end-of-text "$data/big-pirk-crlf.txt"; }
load_lf() { "$bin/load_intout" nold "$data/big-lf.txt"; }
wc_lf() { wc -l "$data/big-lf.txt"; }
load_small() { "$bin/load_intout" nold <"$data/small.list"; }
fgets_small() { "$bin/fgets_floor" <"$data/small.list"; }
load_nothing() { "$bin/load_intout" nold </dev/null; }
nothing() { true; }

report() {
  local name=$1 result=$2 target=$3 ours floor ratio
  read -r ours floor ratio <<<"$result"
  local verdict=met
  if awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r > t) }'; then
    verdict=MISSED
  fi
  printf '%-44s %10s %10s %7sx %9s  %s\n' "$name" "$ours" "$floor" "$ratio" "<= ${target}x" "$verdict"
}

echo "machine: $(sed -n 's/^model name[[:space:]]*: *//p' /proc/cpuinfo | head -1), $(nproc) CPUs, $(uname -sr), glibc $(ldd --version | head -1 | sed 's/.* //'); files in the page cache"
echo "runs per command: $runs after one warm-up; times are medians in ms"
echo "starting load_intout with no file to load: $(compare load_nothing nothing | cut -d' ' -f1) ms"
printf '%-44s %10s %10s %8s %10s\n' "case" "ours" "floor" "ratio" "target"
report "320 MB CR LF NOLD file vs 1 MiB fread loop" "$(compare load_crlf fread_crlf)" 1.2
report "320 MB CR LF PIRK file vs 1 MiB fread loop" "$(compare load_pirk fread_pirk)" 1.2
report "the PIRK file: our buffer's reads vs fread" "$(compare owned_pirk fread_pirk)" 1.1
report "... and one pass for 0x1A (no load is less)" "$(compare end_of_text_pirk fread_pirk)" 1.2
report "320 MB CR LF file vs wc -l" "$(compare load_crlf wc_crlf)" 2
report "320 MB LF file vs wc -l" "$(compare load_lf wc_lf)" 2
report "10,000 files of 20 KB vs fopen/fgets/fclose" "$(compare load_small fgets_small)" 1.2

rss=$("$bin/load_intout" nold --rss "$data/endless.txt" 2>&1 >/dev/null | sed -n 's/^peak resident memory \([0-9]*\) KiB$/\1/p')
verdict=met
((rss >= 16 * 1024)) && verdict=MISSED
printf '%-44s %6s KiB %10s %8s %10s  %s\n' "1 GB section that never ends: peak memory" "$rss" "" "" "< 16 MiB" "$verdict"
