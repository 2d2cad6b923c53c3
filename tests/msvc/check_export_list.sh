#!/bin/bash
# The export list kept in the tree against the one derived from the public
# header compiled in MSVC mode. With --write the list is written from the
# header instead (tests/remake_golden.sh).
# Usage: check_export_list.sh [--write] EXPECTED_LIST PYTHON derive_exports.py ARGUMENTS...
set -euo pipefail
write=
if [[ $1 == --write ]]; then
    write=1
    shift
fi
expected=$1 python=$2
shift 2
derived=$(mktemp)
trap 'rm -f "$derived"' EXIT
"$python" "$@" | LC_ALL=C sort > "$derived"
if [[ ! -s $derived ]]; then
    echo "no name derived from the header" >&2
    exit 1
fi
if [[ -n $write ]]; then
    cp "$derived" "$expected"
    exit 0
fi
if ! diff -u <(LC_ALL=C sort "$expected") "$derived"; then
    echo "$expected is not what the public header gives (- kept, + derived);" \
         "if the change is meant, remake it with tests/remake_golden.sh" >&2
    exit 1
fi
echo "$(wc -l < "$derived") names, as the public header gives them"
