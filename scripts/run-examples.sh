#!/bin/bash
# The main job: builds the library and the readquib tool, then reads the
# example files with it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_ROOT:-$root/build}/linux
bash "$root/scripts/setup.sh"
cmake -S "$root" --preset linux -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
readquib=$build/tools/readquib/readquib
cd "$root"
"$readquib" examples/shell-and-tube.intout examples/plate-fin.intout
echo >&2
tool=${readquib#"$root"/}
echo "As JSON or CSV: $tool --json examples/*.intout   (or --csv, --jsonl)" >&2
echo "A folder, walked: $tool --csv examples/ > results.csv; a workbook: $tool --xlsx results.xlsx examples/" >&2
echo "Two files side by side: $tool compare examples/shell-and-tube.intout OTHER.intout" >&2
