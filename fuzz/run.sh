#!/bin/bash
# Runs one fuzz harness for a given time: fuzz/run.sh HARNESS SECONDS [WORKERS]
# HARNESS is one of section_reader, stream_position, nold_load, pirk_load.
# Builds the clang libFuzzer programs in $BUILD_ROOT/fuzz (default build/fuzz),
# starts from a copy of the committed seed corpus (new inputs go to
# $BUILD_ROOT/fuzz/corpus-HARNESS, never into fuzz/corpus) and fails on a crash;
# the crashing input is left in $BUILD_ROOT/fuzz/artifacts-HARNESS/.
# With WORKERS > 1 that many fuzzing processes share the corpus.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
harness=${1:?usage: fuzz/run.sh HARNESS SECONDS [WORKERS]}
seconds=${2:?usage: fuzz/run.sh HARNESS SECONDS [WORKERS]}
workers=${3:-1}
build=${BUILD_ROOT:-$root/build}/fuzz
mkdir -p "$build"
build=$(cd "$build" && pwd)

if [[ ! -d $here/corpus/$harness ]]; then
  echo "run.sh: no harness named $harness" >&2
  exit 2
fi
if [[ ${READQUIB_FUZZ_NO_BUILD:-} != 1 ]]; then
  cmake -S "$root" --preset fuzz -B "$build" >/dev/null
  cmake --build "$build" --target "fuzz_$harness" -j "${JOBS:-$(nproc)}" >/dev/null
fi

corpus=$build/corpus-$harness
artifacts=$build/artifacts-$harness
mkdir -p "$corpus" "$artifacts"
cp -n "$here/corpus/$harness"/* "$corpus"/ 2>/dev/null || true

options=(-max_total_time="$seconds" -dict="$here/intout.dict" -max_len=4096
         -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix="$artifacts/")
if ((workers > 1)); then
  options+=(-fork="$workers" -ignore_crashes=0)
fi
cd "$build"
"$build/fuzz/fuzz_$harness" "${options[@]}" "$corpus"
