#!/bin/bash
# The import check refuses a module that imports what only Wine exports,
# and names each such import.
# Usage: check_import_refusal.sh CHECK_SCRIPT MODULE NAME...
set -euo pipefail
check=$1 module=$2
shift 2
if said=$(bash "$check" "$module" 2>&1); then
    echo "the import check let $(basename "$module") through: $said" >&2
    exit 1
fi
for name in "$@"; do
    grep -qw -- "$name" <<< "$said" || { echo "the import check did not name $name: $said" >&2; exit 1; }
done
echo "refused, naming $*: $said"
