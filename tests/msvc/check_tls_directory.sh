#!/bin/bash
# A module with thread-local variables (a .tls section) must carry the TLS
# directory that makes the loader give each thread its own copy; without it
# every thread-local variable of the module silently shares the block of
# another module.
# Usage: check_tls_directory.sh OBJDUMP MODULE...
set -euo pipefail
objdump=$1
shift
for module in "$@"; do
    if ! "$objdump" -h "$module" | grep -q ' \.tls '; then
        echo "$(basename "$module"): no thread-local variables"
        continue
    fi
    size=$("$objdump" -p "$module" | sed -n 's/^Entry 9 [0-9a-f]* \([0-9a-f]*\) Thread Storage Directory.*/\1/p')
    if [[ -z $size || $((16#$size)) -eq 0 ]]; then
        echo "$(basename "$module") has thread-local variables but no TLS directory" >&2
        exit 1
    fi
    echo "$(basename "$module"): TLS directory of $((16#$size)) bytes"
done
