#!/bin/bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (any finding fails its test), and the tests that run threads (concurrent
# loads, a FIFO's writer, a file cut short while it is read, the C
# interface's tables and captures on many threads) built with
# ThreadSanitizer in a build of its own.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

asan=$BUILD_ROOT/sanitize
cmake -S "$root" --preset sanitize -B "$asan" >/dev/null
cmake --build "$asan" -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$asan" -j "$JOBS" --output-on-failure

tsan=$BUILD_ROOT/tsan
cmake -S "$root" --preset tsan -B "$tsan" >/dev/null
cmake --build "$tsan" --target readquib_api_tests readquib_c_test readquib_c_internal_test -j "$JOBS"
# ThreadSanitizer needs a predictable address layout on some kernels.
run=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  run=(setarch "$(uname -m)" -R)
fi
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  "${run[@]}" "$tsan/tests/readquib_api_tests" --gtest_filter='ConcurrentLoads.*:HostileInputs.Fifo*:HostileInputs.FileTruncated*'
for test in readquib_c_test readquib_c_internal_test; do
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    "${run[@]}" "$tsan/c/$test" "$root/c/tests/fixtures" >/dev/null
done
