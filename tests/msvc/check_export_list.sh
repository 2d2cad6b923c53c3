#!/bin/bash
# The export list kept in the tree against the one derived from the public
# header compiled in MSVC mode.
# Usage: check_export_list.sh EXPECTED_LIST PYTHON derive_exports.py ARGUMENTS...
set -euo pipefail
expected=$1 python=$2
shift 2
derived=$(mktemp)
trap 'rm -f "$derived"' EXIT
"$python" "$@" | LC_ALL=C sort > "$derived"
if ! diff -u <(LC_ALL=C sort "$expected") "$derived"; then
    echo "$expected is not what the public header gives (- kept, + derived);" \
         "regenerate it with derive_exports.py" >&2
    exit 1
fi
echo "$(wc -l < "$derived") names, as the public header gives them"
