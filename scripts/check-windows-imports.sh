#!/bin/bash
# Every import of every Windows module given, held against what Windows'
# own DLLs export: mingw-w64's import libraries (Debian's
# mingw-w64-x86-64-dev), which are made from the export lists of the real
# DLLs. Wine's DLLs, and the import libraries of libwine-dev, export more
# than Windows does (kernel32's __chkstk, ucrtbase's __std_terminate), and
# the Windows loader refuses a module with an import it cannot resolve. An
# import from a module of the list itself (ReadQUIBUtil.dll) is held
# against that module's own export table.
# Usage: check-windows-imports.sh MODULE...
# MINGW_IMPORT_LIBRARIES names the folder of the lib<dll>.a files.
set -euo pipefail
libraries=${MINGW_IMPORT_LIBRARIES:-/usr/x86_64-w64-mingw32/lib}
objdump=x86_64-w64-mingw32-objdump
nm=x86_64-w64-mingw32-nm
if [[ ! -f $libraries/libkernel32.a ]]; then
    echo "mingw-w64's import libraries are missing from $libraries (Debian's mingw-w64-x86-64-dev; scripts/setup.sh installs it)" >&2
    exit 1
fi
(($#)) || { echo "usage: $0 MODULE..." >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "dll<TAB>name" for every import by name; "dll<TAB>#ordinal" for one by
# ordinal. The import tables are the lines after each "DLL Name:" up to an
# empty line.
imports_of() {
    "$objdump" -p "$1" | awk '
        /^[[:space:]]*DLL Name: / { dll = tolower($3); getline; listing = 1; next }
        /^[[:space:]]*$/ { listing = 0; next }
        listing && NF >= 3 { print dll "\t" $3; next }
        listing && NF == 2 { print dll "\t#" $2 }'
}

# The names a module exports, one a line.
exports_of() {
    "$objdump" -p "$1" |
        sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
        sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p'
}

# The names Windows' DLL exports, from mingw-w64's import library for it.
# vcruntime140.dll has none of its own there; vcruntime140_app.dll, the same
# runtime for packaged apps, exports the same functions.
windows_exports_of() {
    local dll=$1 base
    base=${dll%.dll}
    [[ $base == vcruntime140 ]] && base=vcruntime140_app
    local library=$libraries/lib$base.a
    [[ -f $library ]] || return 1
    # Import entries only ("I"): the library's data symbols are mingw-w64's
    # own wrappers (printf over __stdio_common_vfprintf), not the DLL's.
    "$nm" "$library" 2>/dev/null | sed -n 's/^.* I __imp_//p' | LC_ALL=C sort -u
}

declare -A own=()
for module in "$@"; do
    own[$(basename "$module" | tr '[:upper:]' '[:lower:]')]=$module
done

failed=0
checked=0
for module in "$@"; do
    imports_of "$module" > "$work/imports"
    [[ -s $work/imports ]] || continue
    for dll in $(cut -f1 "$work/imports" | LC_ALL=C sort -u); do
        exports=$work/exports.$dll
        if [[ ! -f $exports ]]; then
            if [[ -n ${own[$dll]:-} ]]; then
                exports_of "${own[$dll]}" | LC_ALL=C sort -u > "$exports"
            elif ! windows_exports_of "$dll" > "$exports"; then
                echo "$(basename "$module") imports $dll, which mingw-w64 has no import library of" >&2
                failed=1
                continue
            fi
        fi
        missing=$(awk -F'\t' -v dll="$dll" '$1 == dll { print $2 }' "$work/imports" |
                  LC_ALL=C sort -u | LC_ALL=C comm -23 - "$exports")
        if [[ -n $missing ]]; then
            echo "$(basename "$module") imports from $dll what Windows' $dll does not export:" $missing >&2
            failed=1
        fi
        checked=$((checked + $(awk -F'\t' -v dll="$dll" '$1 == dll' "$work/imports" | wc -l)))
    done
done
((failed == 0)) || exit 1
echo "$# modules, $checked imports: every one exported by Windows' DLLs or the modules' own"
