#!/bin/bash
# The C# binding, csharp/ReadQUIBUtil.cs, with Debian's mono (mcs and the
# runtime, which scripts/setup.sh installs): compiled alone as a library,
# warnings as errors and C# 7.2 at most (the newest mcs takes), then its
# tests (csharp/tests/BindingTest.cs) and the README's C# program, each
# against the Linux build's libReadQUIBUtilC.so, which the runtime finds
# beside the program as "ReadQUIBUtilC".
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_ROOT=${BUILD_ROOT:-$root/build}
JOBS=${JOBS:-$(nproc)}
build=$BUILD_ROOT/linux
work=$BUILD_ROOT/csharp

for tool in mcs mono; do
    command -v "$tool" >/dev/null || { echo "$tool not found (scripts/setup.sh installs mono-mcs and mono-runtime)" >&2; exit 1; }
done

cmake -S "$root" --preset linux-bench -B "$build" >/dev/null
cmake --build "$build" -j "$JOBS" --target ReadQUIBUtilC

rm -rf "$work"
mkdir -p "$work/files" "$work/readme/examples" "$work/readme/results"
cp "$build/libReadQUIBUtilC.so" "$work/"
compile=(mcs -nologo -langversion:7.2 -warnaserror+ -warn:4)

# The binding needs nothing beside the core library.
"${compile[@]}" -target:library -out:"$work/ReadQUIBUtil.dll" "$root/csharp/ReadQUIBUtil.cs"

"${compile[@]}" -r:System.Core.dll -out:"$work/BindingTest.exe" \
    "$root/csharp/ReadQUIBUtil.cs" "$root/csharp/tests/BindingTest.cs"
mono --debug "$work/BindingTest.exe" "$root" "$work/files"

# The README's program, as it stands there, and the output it shows.
readme_block() {  # the first fenced block of language $1 after the line $2
    awk -v lang="$1" -v after="$2" '
        index($0, after) == 1 { seen = 1; next }
        seen && !inside && $0 == "```" lang { inside = 1; next }
        inside && $0 == "```" { exit }
        inside { print }' "$root/README.md"
}
readme_block csharp "### From C# (.NET)" > "$work/readme/ReadTubes.cs"
readme_block text "### From C# (.NET)" > "$work/readme/expected.txt"
[[ -s $work/readme/ReadTubes.cs && -s $work/readme/expected.txt ]] ||
    { echo "the README shows no C# program and its output" >&2; exit 1; }
"${compile[@]}" -out:"$work/readme/ReadTubes.exe" "$work/readme/ReadTubes.cs" "$root/csharp/ReadQUIBUtil.cs"
cp "$build/libReadQUIBUtilC.so" "$work/readme/"
cp "$root/examples/shell-and-tube.intout" "$root/examples/plate-fin.intout" "$work/readme/examples/"
cp "$root/c/tests/fixtures/nold_cut_off.intout" "$work/readme/results/crashed.intout"
# The command is the block's first line, after the prompt.
command_line=$(head -n 1 "$work/readme/expected.txt")
[[ $command_line == '> ReadTubes.exe '* ]] || { echo "the README's output does not start with its command" >&2; exit 1; }
read -r -a arguments <<< "${command_line#> ReadTubes.exe }"
(cd "$work/readme" && { echo "$command_line"; mono ReadTubes.exe "${arguments[@]}" 2>&1; }) > "$work/readme/actual.txt"
if ! diff -u "$work/readme/expected.txt" "$work/readme/actual.txt"; then
    echo "the README's C# program prints otherwise than the README shows (- README, + printed)" >&2
    exit 1
fi
echo "the README's C# program prints what the README shows"
