#!/bin/bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (any finding fails its test), and the tests that run threads (concurrent
# loads, a FIFO's writer, a file cut short while it is read) built with
# ThreadSanitizer in a build of its own.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

asan=$BUILD_ROOT/sanitize
cmake -S "$root" -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREADQUIBUTIL_SANITIZE=ON >/dev/null
cmake --build "$asan" -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$asan" -j "$JOBS" --output-on-failure

tsan=$BUILD_ROOT/tsan
cmake -S "$root" -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="-fsanitize=thread -g" -DCMAKE_CXX_FLAGS="-fsanitize=thread -g" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
  -DREADQUIBUTIL_BUILD_TOOLS=OFF >/dev/null
cmake --build "$tsan" --target readquib_api_tests -j "$JOBS"
# ThreadSanitizer needs a predictable address layout on some kernels.
run=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  run=(setarch "$(uname -m)" -R)
fi
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  "${run[@]}" "$tsan/tests/readquib_api_tests" --gtest_filter='ConcurrentLoads.*:HostileInputs.Fifo*:HostileInputs.FileTruncated*'
