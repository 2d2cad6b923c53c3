#!/bin/bash
# The readquib Python package and its pytest suite, on the C interface
# library of the Linux build (built here if the Linux stage has not).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_ROOT=${BUILD_ROOT:-$root/build}
JOBS=${JOBS:-$(nproc)}
build=$BUILD_ROOT/linux

if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
# Also brings the copy beside the package up to date with this build.
cmake --build "$build" -j "$JOBS" --target ReadQUIBUtilC >/dev/null
targets=$(cmake --build "$build" --target help)
if [[ $targets == *readquib_python_library* ]]; then
  cmake --build "$build" --target readquib_python_library >/dev/null
fi

# Debian's Python, which has Debian's pytest and pandas.
export READQUIB_LIBRARY=$build/libReadQUIBUtilC.so
cd "$root/python"
exec /usr/bin/python3 -m pytest -p no:cacheprovider -q tests
