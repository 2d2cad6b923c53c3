#!/bin/bash
# Runs every test of the project: each stage under scripts/checks, in order,
# and a summary line at the end. Build folders go under build/ (or $BUILD_ROOT).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
export BUILD_ROOT=${BUILD_ROOT:-$root/build}
export JOBS=${JOBS:-$(nproc)}

bash "$here/setup.sh" || exit 1

passed=0
failed=0
failures=()
for stage in "$here"/checks/*.sh; do
  name=$(basename "$stage" .sh)
  echo "=== $name" >&2
  start=$SECONDS
  if bash "$stage"; then
    passed=$((passed + 1))
    echo "=== $name passed ($((SECONDS - start)) s)" >&2
  else
    failed=$((failed + 1))
    failures+=("$name")
    echo "=== $name FAILED ($((SECONDS - start)) s)" >&2
  fi
done

((failed)) && echo "failed stages: ${failures[*]}"
echo "stages: $passed passed, $failed failed"
((failed == 0))
