#!/bin/bash
# The Linux build and its whole test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$BUILD_ROOT/linux
# The benchmarks are built too, so that they keep building; bench/run.sh runs them.
cmake -S "$root" --preset linux-bench -B "$build" >/dev/null
cmake --build "$build" -j "$JOBS"
ctest --test-dir "$build" -j "$JOBS" --output-on-failure
