#!/bin/bash
# Remakes what the tests compare byte for byte, after a change meant to alter
# it: the listing of the catalogue (tests/catalogue/values.txt), the
# readquib outputs of the examples (tests/tools/golden/) and the export lists
# (tests/expected_exports.txt, tests/msvc/expected_exports.txt,
# c/tests/expected_exports.txt). Review the differences (git diff) before
# committing them.
#   tests/remake_golden.sh [BUILD-FOLDER]     (default build/linux)
# The MSVC-mode list comes from the public header compiled in MSVC mode, in
# the folder READQUIB_MSVC_BUILD (default build/msvc), configured if need be
# and not built.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/linux}
msvc=${READQUIB_MSVC_BUILD:-$root/build/msvc}
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" --preset linux -B "$build" >/dev/null
fi
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target readquib readquib_list_catalogue ReadQUIBUtil ReadQUIBUtilC >/dev/null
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

# Each export list by the command of the test that holds it, told to write
# the list instead of comparing (--write after the check script).
remake_lists() {  # BUILD-FOLDER TEST...
  local folder=$1
  shift
  ctest --test-dir "$folder" --show-only=json-v1 | python3 -c '
import json, subprocess, sys
wanted = sys.argv[1:]
tests = {t["name"]: t["command"] for t in json.load(sys.stdin)["tests"] if "command" in t}
for name in wanted:
    if name not in tests:
        sys.exit("remake: no test %s in this build folder" % name)
    command = list(tests[name])
    script = next(i for i, word in enumerate(command) if word.endswith(".sh"))
    subprocess.run(command[:script + 1] + ["--write"] + command[script + 1:], check=True)
' "$@"
}
remake_lists "$build" exported_symbols c_interface_exported_symbols
if [[ ! -f $msvc/CMakeCache.txt ]]; then
  cmake -S "$root" --preset msvc -B "$msvc" >/dev/null
fi
remake_lists "$msvc" msvc_export_list_from_header msvc_c_export_list_from_header
git -C "$root" status --short -- tests/catalogue/values.txt tests/tools/golden \
  tests/expected_exports.txt tests/msvc/expected_exports.txt c/tests/expected_exports.txt
