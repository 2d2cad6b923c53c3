#!/bin/bash
# A DLL built in MSVC mode has what a Windows developer debugs and inspects
# it with: its PDB beside it, named in its debug directory without a folder
# and matching it (GUID and age), holding public symbols and line
# information for the sources under SOURCE_FOLDER; and a version resource
# with its own file name and the project's version.
# Usage: check_debug_information.sh DLL VERSION SOURCE_FOLDER PUBLIC_SYMBOL
set -euo pipefail
dll=$1 version=$2 sources=$3 symbol=$4
name=$(basename "$dll" .dll)
pdb=$(dirname "$dll")/$name.pdb
fail() { echo "$name.dll: $*" >&2; exit 1; }

[[ -f $pdb ]] || fail "no $name.pdb beside it"
directory=$(llvm-readobj --coff-debug-directory "$dll")
grep -q "PDBFileName: $name.pdb\$" <<< "$directory" ||
    fail "its debug directory does not name $name.pdb without a folder"
# The directory gives the GUID as its 16 bytes; the PDB as a GUID, whose
# first three fields are little-endian.
read -r -a bytes <<< "$(sed -n 's/^ *PDBGUID: (\(.*\))$/\1/p' <<< "$directory")"
((${#bytes[@]} == 16)) || fail "no PDB GUID in its debug directory"
guid="{${bytes[3]}${bytes[2]}${bytes[1]}${bytes[0]}-${bytes[5]}${bytes[4]}-${bytes[7]}${bytes[6]}-${bytes[8]}${bytes[9]}-$(printf %s "${bytes[@]:10}")}"
age=$(sed -n 's/^ *PDBAge: //p' <<< "$directory")
summary=$(llvm-pdbutil dump -summary "$pdb")
grep -qi "GUID: $guid" <<< "$summary" || fail "$name.pdb is not its PDB (GUID $guid)"
grep -q "Age: $age\$" <<< "$summary" || fail "$name.pdb has another age than $age"
publics=$(llvm-pdbutil dump -publics "$pdb")
grep -qF "\`$symbol\`" <<< "$publics" || fail "$name.pdb lacks the public symbol $symbol"
lines=$(llvm-pdbutil dump -l "$pdb")
grep -q "^$sources/" <<< "$lines" || fail "$name.pdb has no line information for $sources"

resources=$(x86_64-w64-mingw32-windres -J coff -O rc -i "$dll")
IFS=. read -r major minor patch <<< "$version"
for line in "FILEVERSION $major, $minor, $patch, 0" "VALUE \"FileVersion\", \"$version\"" \
            "VALUE \"ProductName\", \"ReadQUIBUtil\"" "VALUE \"OriginalFilename\", \"$name.dll\""; do
    grep -qF "$line" <<< "$resources" || fail "its version resource lacks: $line"
done
echo "$name.dll: $name.pdb beside it and matching, version resource $version"
