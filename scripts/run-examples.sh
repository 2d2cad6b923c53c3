#!/bin/bash
# The main job: builds the library and the readquib tool, then reads the
# example files with it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_ROOT:-$root/build}/linux
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
if [[ -x $build/tools/readquib/readquib ]]; then
  "$build/tools/readquib/readquib" "$root"/examples/*.intout
else
  echo "built $build/libReadQUIBUtil.so"
fi
