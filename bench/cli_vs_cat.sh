#!/bin/bash
# readquib --csv over 10,000 INTOUT files of about 20 KB each, against cat of
# the same files, timed side by side: the commands take turns, each
# writing to /dev/null, and the medians of the runs are compared; readquib
# summary --json is timed beside them, and the peak memory of each form
# over the files as a folder is measured.
#
#   bench/cli_vs_cat.sh [RUNS]      (default 7 runs of each)
#
# The files are generated once under $BUILD_ROOT/bench-cli/files (build/ by
# default); nothing here is committed. Not run by CI.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=${BUILD_ROOT:-$root/build}/bench-cli
runs=${1:-7}
count=10000
python=/usr/bin/python3
[[ -x $python ]] || python=python3

cmake -S "$root" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DREADQUIBUTIL_BUILD_TESTS=OFF >/dev/null
cmake --build "$work/build" -j "${JOBS:-$(nproc)}" --target readquib >/dev/null
readquib=$work/build/tools/readquib/readquib

# Half shell-and-tube, half plate-fin files, laid out as the design programs
# write them: the sections read stand among others, spread over the file,
# with CR LF line ends; the plate-fin files hold four ALTD designs.
files=$work/files
if [[ ! -f $files/.complete-$count ]]; then
  rm -rf "$files"
  mkdir -p "$files"
  "$python" - "$files" "$count" <<'PY'
import random, sys
folder, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(1)
def num(x):
    return ("%.5E" % x).rjust(13)
def row(values):
    return "".join(v if isinstance(v, str) else (str(v).rjust(13) if isinstance(v, int) else num(v)) for v in values)
def section(code, rows):
    return [" %%" + code] + [row(r) for r in rows] + [" %%END " + code]
def filler(code, lines):
    return section(code, [[rng.random() * 100 for _ in range(6)] for _ in range(lines)])
for i in range(count):
    lines = ["  INTERFACE OUTPUT FILE %d" % i, "  CASE 1"]
    if i % 2 == 0:
        lines += filler("INPT", 70)
        lines += section("DIAGNOSTICS", [[0, i % 5, 0, 0, 0, 0]] + [[1000 + k, 1, 0, 0, 0, 0] for k in range(4)])
        lines += filler("PROP", 70)
        geom = [[1, 0, 0, 0, 0, 0], [1, 1 + i % 10, 1 + i % 9, 0, 0, 0], [1, 1, 0.3 + i * 1e-5, 0.0, 0.0, 0.0]]
        geom += [[rng.random() for _ in range(6)] for _ in range(4)]
        geom += [[0, 0.01905, 0.002108, 0.02381, 0.0, 0.01905], [6.096, 5.9436, 0.0, 0.0, 0.0, 0.0],
                 [2.0, float(100 + i % 900), 0.0, 0.0, 0.0, 0.0]]
        lines += section("GEOM", geom)
        lines += filler("THRM", 90)
    else:
        lines += filler("HEAD", 20)
        lines += section("CONT", [[1, 4, 4, 0, 0, 0], [0] * 6, [0] * 6, [0, i % 3, 1, 1 + i % 4, 0, 0]])
        lines += filler("STRM", 50)
        lines += section("GEOX", [[1, 4, 24, 0, 4000.0 + i, 0.0], [0.0] * 6, [2, 1.2, 1.1, 1.05, 0.0, 0.0],
                                  [0, 0, 2, 4.5, 0.15, 0.15], [3.2, 0.15, 0.15, 0.0, 0.0, 0.0],
                                  [8.2, 1.3, 1.5, 0.0, 0.0, 0.0]])
        for d in range(1, 5):
            lines += filler("LAYR", 30)
            lines += section("ALTD", [[1, d, 0, 0, 0, 0], [0.0] * 6, [0.0] * 6, [13000.0 + d, 17000.0 + d, 14000.0 + d]])
        lines += filler("PERF", 25)
    with open("%s/f%05d.intout" % (folder, i), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode())
PY
  touch "$files/.complete-$count"
fi
cd "$files"
names=(f*.intout)
bytes=$(cat -- "${names[@]}" | wc -c)
echo "files: ${#names[@]}, $((bytes / ${#names[@]})) bytes each on average, $(nproc) cores"

# Warm the page cache and check that readquib reads every file.
cat -- "${names[@]}" >/dev/null
rows=$("$readquib" --csv -- "${names[@]}" | wc -l)
if ((rows != ${#names[@]} + 1)); then
  echo "readquib wrote $rows lines, expected $((${#names[@]} + 1))" >&2
  exit 1
fi

now() { date +%s%N; }
cat_times=()
tool_times=()
summary_times=()
for ((run = 1; run <= runs; run++)); do
  start=$(now); cat -- "${names[@]}" >/dev/null; end=$(now)
  cat_times+=($(((end - start) / 1000)))
  start=$(now); "$readquib" --csv -- "${names[@]}" >/dev/null; end=$(now)
  tool_times+=($(((end - start) / 1000)))
  start=$(now); "$readquib" summary --json -- "${names[@]}" >/dev/null; end=$(now)
  summary_times+=($(((end - start) / 1000)))
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
cat_median=$(median "${cat_times[@]}")
tool_median=$(median "${tool_times[@]}")
echo "runs of each: $runs"
echo "cat:           median $((cat_median / 1000)) ms   (runs: ${cat_times[*]} us)"
echo "readquib --csv median $((tool_median / 1000)) ms   (runs: ${tool_times[*]} us)"
awk -v t="$tool_median" -v c="$cat_median" 'BEGIN {printf "ratio readquib / cat: %.2f (below 1: faster than cat)\n", t / c}'
summary_median=$(median "${summary_times[@]}")
echo "readquib summary --json median $((summary_median / 1000)) ms   (runs: ${summary_times[*]} us)"

# Peak resident memory of each form over the files as a folder (the
# process's own, from getrusage of the finished child).
peak() {
  "$python" -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=False)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
}
echo "peak memory, the folder: --csv $(peak "$readquib" --csv .) KiB, summary --json $(peak "$readquib" summary --json .) KiB, summary (table) $(peak "$readquib" summary .) KiB"
