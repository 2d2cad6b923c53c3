#!/bin/bash
# A short bounded run of every fuzz harness, all at once, from the committed
# seed corpus (FUZZ_SECONDS each, 60 by default). Fails on any crash, leak,
# sanitizer finding or failed check; the input that caused it is left in
# $BUILD_ROOT/fuzz/artifacts-HARNESS/.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
seconds=${FUZZ_SECONDS:-60}
# Every harness of fuzz/ (its sources but the replay's main), as the build finds them.
harnesses=()
for source in "$root"/fuzz/*.cpp; do
  [[ $(basename "$source") == ReplayMain.cpp ]] || harnesses+=("$(basename "$source" .cpp)")
done
build=$BUILD_ROOT/fuzz

cmake -S "$root" --preset fuzz -B "$build" >/dev/null || exit 1
targets=()
for harness in "${harnesses[@]}"; do
  targets+=(--target "fuzz_$harness")
done
cmake --build "$build" -j "$JOBS" "${targets[@]}" >/dev/null || exit 1

pids=()
for harness in "${harnesses[@]}"; do
  READQUIB_FUZZ_NO_BUILD=1 bash "$root/fuzz/run.sh" "$harness" "$seconds" >"$build/$harness.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!harnesses[@]}"; do
  harness=${harnesses[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$harness.log" | tail -1)
    echo "fuzz $harness: ${runs:-?} executions, no crash"
  else
    failed=1
    echo "fuzz $harness: FAILED" >&2
    tail -n 40 "$build/$harness.log" >&2
  fi
done
exit "$failed"
