#!/bin/sh
# Compares the entities a Windows DLL exports with the module surface, the
# list that also serves the Linux library: MinGW-w64 decorates names the same
# way, only FILE is the runtime's struct _iobuf there instead of _IO_FILE.
# Constructor and destructor variants collapse into one entity when demangled;
# type information is the platform's and is left out.
# Usage: check_exports_dll.sh DLL EXPECTED_LIST [OBJDUMP]
set -eu
dll=$1
expected=$2
objdump=${3:-x86_64-w64-mingw32-objdump}
wanted=$(mktemp)
actual=$(mktemp)
trap 'rm -f "$wanted" "$actual"' EXIT
sed 's/_IO_FILE\*/_iobuf*/g' "$expected" | LC_ALL=C sort -u > "$wanted"
# The export name table: lines "[ordinal] name" after its heading, up to the
# first empty line.
"$objdump" -p "$dll" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' |
    c++filt | grep -v '^typeinfo' | LC_ALL=C sort -u > "$actual"
if [ ! -s "$actual" ]; then
    echo "no export table found in $dll" >&2
    exit 1
fi
if ! diff -u "$wanted" "$actual"; then
    echo "exported entities differ from the module surface (- expected, + exported)" >&2
    exit 1
fi
echo "$(wc -l < "$actual") exported entities, as expected"
