#!/bin/bash
# The Linux build and its whole test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$BUILD_ROOT/linux
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$JOBS"
ctest --test-dir "$build" -j "$JOBS" --output-on-failure
