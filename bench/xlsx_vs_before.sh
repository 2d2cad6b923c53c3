#!/bin/bash
# readquib --xlsx over the 10,000 generated files of bench/cli_vs_cat.sh (a
# folder), against the readquib of an earlier commit (default: the one
# before the study's workbook), taking turns; medians of the runs and the
# peak memory of each.
#
#   bench/xlsx_vs_before.sh [RUNS] [COMMIT]      (default 7 runs, 3a7f3d0)
#
# Run bench/cli_vs_cat.sh once first: it makes the files. Not run by CI.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=${BUILD_ROOT:-$root/build}/bench-cli
runs=${1:-7}
commit=${2:-3a7f3d0}
python=/usr/bin/python3
files=$work/files
[[ -f $files/.complete-10000 ]] || { echo "run bench/cli_vs_cat.sh first: it makes the files" >&2; exit 1; }
cmake -S "$root" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DREADQUIBUTIL_BUILD_TESTS=OFF >/dev/null
cmake --build "$work/build" -j "${JOBS:-6}" --target readquib >/dev/null
now=$work/build/tools/readquib/readquib
before_src=$work/before-$commit
if [[ ! -x $before_src/build/tools/readquib/readquib ]]; then
  rm -rf "$before_src"; mkdir -p "$before_src"
  git -C "$root" archive "$commit" | tar -x -C "$before_src"
  cmake -S "$before_src" -B "$before_src/build" -DCMAKE_BUILD_TYPE=Release -DREADQUIBUTIL_BUILD_TESTS=OFF >/dev/null
  cmake --build "$before_src/build" -j "${JOBS:-6}" --target readquib >/dev/null
fi
before=$before_src/build/tools/readquib/readquib
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
ms() { local s e; s=$(date +%s%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s%N); echo $(((e - s) / 1000000)); }
a=(); b=()
for ((run = 1; run <= runs; run++)); do
  a+=($(ms "$before" --xlsx "$out/before.xlsx" "$files"))
  b+=($(ms "$now" --xlsx "$out/now.xlsx" "$files"))
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
ma=$(median "${a[@]}"); mb=$(median "${b[@]}")
echo "--xlsx of 10,000 files, before ($commit): median $ma ms (runs: ${a[*]})"
echo "--xlsx of 10,000 files, now:             median $mb ms (runs: ${b[*]})"
awk -v a="$ma" -v b="$mb" 'BEGIN {printf "ratio now / before: %.2f (target: at most 1.5)\n", b / a}'
peak() {
  "$python" -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
}
echo "peak memory: before $(peak "$before" --xlsx "$out/before.xlsx" "$files") KiB, now $(peak "$now" --xlsx "$out/now.xlsx" "$files") KiB"
ls -l "$out/before.xlsx" "$out/now.xlsx" | awk '{print $5, $9}'
