#!/bin/bash
# The 64-bit Windows DLL, cross-built with MinGW-w64, and its whole test suite
# under Wine: the unit and API suites, the DLL's export table, and the
# differential that holds the Linux library's dump of 1,200 generated files
# and every fixture against the DLL's.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_ROOT=${BUILD_ROOT:-$root/build}
JOBS=${JOBS:-$(nproc)}
build=$BUILD_ROOT/windows
linux_dump_build=$BUILD_ROOT/dump

# The Linux side of the differential: only its dump program, in the folder
# both Windows stages share, so it is built once.
cmake -S "$root" --preset dump -B "$linux_dump_build" >/dev/null
cmake --build "$linux_dump_build" -j "$JOBS" --target readquib_dump
linux_dump=$linux_dump_build/tests/differential/readquib_dump

cmake -S "$root" --preset windows -B "$build" -DREADQUIB_LINUX_DUMP="$linux_dump" >/dev/null
cmake --build "$build" -j "$JOBS"

# The DLL and the programs carry the compiler's runtime inside them.
for module in "$build"/bin/*.dll "$build"/bin/*.exe; do
    if x86_64-w64-mingw32-objdump -p "$module" | grep "DLL Name" |
            grep -Eiq 'libstdc\+\+|libgcc|libwinpthread'; then
        echo "$(basename "$module") needs a runtime DLL beside it:" >&2
        x86_64-w64-mingw32-objdump -p "$module" | grep "DLL Name" >&2
        exit 1
    fi
done

# shellcheck source=../wine-prefix.sh
source "$root/scripts/wine-prefix.sh"

# Parallel Wine starts trip over each other: one test at a time.
ctest --test-dir "$build" -j1 --output-on-failure
