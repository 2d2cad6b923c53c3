#!/bin/bash
# A DLL built in MSVC mode has what a Windows developer debugs and inspects
# it with: its PDB beside it, named in its debug directory without a folder
# and matching it (GUID and age), holding public symbols and line
# information for the sources under SOURCE_FOLDER (relative to the source
# root, as the PDB names every source and object: no file name in it lies
# under the absolute ROOT or BUILD folder); and a version resource with its
# own file name and the project's version.
# Usage: check_debug_information.sh DLL VERSION SOURCE_FOLDER PUBLIC_SYMBOL ROOT BUILD
set -euo pipefail
dll=$1 version=$2 sources=$3 symbol=$4 root=$5 build=$6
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
sources=${sources//\//\\}
prefix="$sources\\" awk 'index($0, ENVIRON["prefix"]) == 1 { found = 1 } END { exit !found }' <<< "$lines" ||
    fail "$name.pdb has no line information for $sources (relative to the source root)"
# No source or object is named by its path on the build machine. (The
# compilers' and the linker's command lines, which clang 14 records and
# cannot leave out, still hold it, and so does the linker's note of where
# it wrote the PDB.)
names=$(llvm-pdbutil dump -l -modules -files "$pdb" | grep -v -e '^ *[0-9]\+ [0-9A-F]\{8\} ' -e 'pdb file ni: ' || true)
for folder in "$root" "$build" "${root//\//\\}" "${build//\//\\}"; do
    if grep -F "$folder" <<< "$names" | head -3 | grep .; then
        fail "$name.pdb names files by their absolute path on the build machine ($folder)"
    fi
done

resources=$(x86_64-w64-mingw32-windres -J coff -O rc -i "$dll")
IFS=. read -r major minor patch <<< "$version"
for line in "FILEVERSION $major, $minor, $patch, 0" "VALUE \"FileVersion\", \"$version\"" \
            "VALUE \"ProductName\", \"ReadQUIBUtil\"" "VALUE \"OriginalFilename\", \"$name.dll\""; do
    grep -qF "$line" <<< "$resources" || fail "its version resource lacks: $line"
done
echo "$name.dll: $name.pdb beside it and matching, version resource $version"
