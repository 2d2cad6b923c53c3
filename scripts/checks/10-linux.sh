#!/bin/bash
# The Linux build and its whole test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$BUILD_ROOT/linux
# The benchmarks are built too, so that they keep building; bench/run.sh runs them.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREADQUIBUTIL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$JOBS"
ctest --test-dir "$build" -j "$JOBS" --output-on-failure
