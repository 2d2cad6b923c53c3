#!/bin/sh
# Compares the entities a shared library exports with the module surface.
# Constructor and destructor variants collapse into one entity when demangled;
# type information is the platform's and is left out.
# Usage: check_exports.sh LIBRARY EXPECTED_LIST
set -eu
library=$1
expected=$2
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
nm -D --defined-only "$library" | awk '{print $3}' | c++filt | grep -v '^typeinfo' | LC_ALL=C sort -u > "$actual"
if ! diff -u "$expected" "$actual"; then
    echo "exported entities differ from the module surface (- expected, + exported)" >&2
    exit 1
fi
echo "$(wc -l < "$actual") exported entities, as expected"
