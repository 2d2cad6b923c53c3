#!/bin/bash
# The export table of a DLL built in MSVC mode against the list kept in the
# tree: the same decorated names, no other and none bare; each reads back as
# a declaration. With --c-names the names are a C interface's, bare.
# Usage: check_exports.sh DLL EXPECTED_LIST OBJDUMP (UNDNAME | --c-names)
set -euo pipefail
dll=$1 expected=$2 objdump=$3 undname=$4
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
# The export name table: lines "[ordinal] name" after its heading, up to the
# first empty line.
"$objdump" -p "$dll" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | LC_ALL=C sort > "$actual"
if [[ ! -s $actual ]]; then
    echo "no export table found in $dll" >&2
    exit 1
fi
if ! diff -u <(LC_ALL=C sort "$expected") "$actual"; then
    echo "the export table differs from $expected (- expected, + exported)" >&2
    exit 1
fi
if [[ $undname == --c-names ]]; then
    echo "$(wc -l < "$actual") exported names, as the list has them"
    exit 0
fi
if bare=$(grep -v '^?' "$actual"); then
    echo "exported under a bare name: $bare" >&2
    exit 1
fi
# llvm-undname prints each name and its declaration, and fails on a name it
# cannot read.
if ! readback=$("$undname" < "$actual" 2>&1) || grep -q 'Invalid mangled name' <<< "$readback"; then
    grep -B2 'Invalid mangled name' <<< "$readback" >&2
    echo "exported names that do not read back" >&2
    exit 1
fi
echo "$(wc -l < "$actual") exported names, as the list has them; every one reads back"
