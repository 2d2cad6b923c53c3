#!/bin/bash
# Remakes what the tests compare byte for byte, after a change meant to alter
# it: the listing of the catalogue (tests/catalogue/values.txt) and the
# readquib outputs of the examples (tests/tools/golden/). Review the
# differences (git diff) before committing them.
#   tests/remake_golden.sh [BUILD-FOLDER]     (default build/linux)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/linux}
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" --preset linux -B "$build" >/dev/null
fi
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target readquib readquib_list_catalogue >/dev/null
"$build/tests/readquib_list_catalogue" > "$root/tests/catalogue/values.txt"
tool=$build/tools/readquib/readquib
golden=$root/tests/tools/golden
examples=(examples/shell-and-tube.intout examples/plate-fin.intout)
cd "$root"
"$tool" "${examples[@]}" > "$golden/examples.txt"
"$tool" --json "${examples[@]}" > "$golden/examples.json"
"$tool" --jsonl "${examples[@]}" > "$golden/examples.jsonl"
"$tool" --csv "${examples[@]}" > "$golden/examples.csv"
"$tool" --csv --labels "${examples[@]}" > "$golden/examples-labels.csv"
git -C "$root" status --short -- tests/catalogue/values.txt tests/tools/golden
