#!/bin/sh
# Compares the entities a shared library exports with the module surface.
# Constructor and destructor variants collapse into one entity when demangled;
# type information is the platform's and is left out. With --write the list
# is written from the library instead (tests/remake_golden.sh).
# Usage: check_exports.sh [--write] LIBRARY EXPECTED_LIST
set -eu
write=
if [ "$1" = --write ]; then
    write=1
    shift
fi
library=$1
expected=$2
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
nm -D --defined-only "$library" | awk '{print $3}' | c++filt | grep -v '^typeinfo' | LC_ALL=C sort -u > "$actual"
if [ -n "$write" ]; then
    cp "$actual" "$expected"
    exit 0
fi
if ! diff -u "$expected" "$actual"; then
    echo "exported entities differ from the module surface (- expected, + exported);" \
         "if the change is meant, remake the list with tests/remake_golden.sh" >&2
    exit 1
fi
echo "$(wc -l < "$actual") exported entities, as expected"
