#!/bin/bash
# The 64-bit Windows DLL, cross-built with MinGW-w64, and its whole test suite
# under Wine: the unit and API suites, the DLL's export table, and the
# differential that holds the Linux library's dump of 1,200 generated files
# and every fixture against the DLL's.
set -euo pipefail
preset=windows
# shellcheck source=../windows-stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/../windows-stage.sh"

# The DLL and the programs carry the compiler's runtime inside them.
for module in "$build"/bin/*.dll "$build"/bin/*.exe; do
    if x86_64-w64-mingw32-objdump -p "$module" | grep "DLL Name" |
            grep -Eiq 'libstdc\+\+|libgcc|libwinpthread'; then
        echo "$(basename "$module") needs a runtime DLL beside it:" >&2
        x86_64-w64-mingw32-objdump -p "$module" | grep "DLL Name" >&2
        exit 1
    fi
done

# Wine resolves imports that Windows does not: every DLL and program built
# must load on Windows itself.
bash "$root/scripts/check-windows-imports.sh" "$build"/bin/*.dll "$build"/bin/*.exe

# shellcheck source=../wine-prefix.sh
source "$root/scripts/wine-prefix.sh"

# Parallel Wine starts trip over each other: one test at a time.
ctest --test-dir "$build" -j1 --output-on-failure
