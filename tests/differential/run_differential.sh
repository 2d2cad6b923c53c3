#!/bin/bash
# The Linux/Windows differential: the dump program of each build over the same
# files, generated and given; the two dumps must be byte-identical.
#
# Usage: run_differential.sh --linux DUMP --windows DUMP.exe --work DIR
#            [--python PYTHON] [--files N] [--seed S] [--inputs DIR]...
#            -- EMULATOR...
# Exit code 77 (skipped) when no Linux dump program is given.
#
# Both programs write their dumps in binary mode, so line ends need no
# translation (Wine never gets to write CR LF); the list of paths is read as
# LF or CR LF alike. Each dump is made a second time with every load under a
# comma-decimal locale, and must not change.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

linux= windows= work= python=/usr/bin/python3 files=1200 seed=20261222
inputs=()
while (($#)); do
    case $1 in
        --linux) linux=$2; shift 2 ;;
        --windows) windows=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --python) python=${2:-/usr/bin/python3}; shift 2 ;;
        --files) files=$2; shift 2 ;;
        --seed) seed=$2; shift 2 ;;
        --inputs) inputs+=("$2"); shift 2 ;;
        --) shift; break ;;
        *) echo "run_differential: unknown argument $1" >&2; exit 2 ;;
    esac
done
emulator=("$@")

if [[ -z $linux || ! -x $linux ]]; then
    echo "differential skipped: no Linux dump program (configure with -DREADQUIB_LINUX_DUMP=...)"
    exit 77
fi
[[ -n $windows && -n $work ]] || { echo "run_differential: --windows and --work are needed" >&2; exit 2; }

rm -rf "$work"
mkdir -p "$work/generated"
"$python" "$here/generate_files.py" --out "$work/generated" --count "$files" --seed "$seed"

list=$work/files.txt
find "$work/generated" -type f | LC_ALL=C sort > "$list"
for dir in "${inputs[@]}"; do
    [[ -d $dir ]] && find "$dir" -type f | LC_ALL=C sort >> "$list"
done
# A path that does not exist and a folder: neither opens, and the message on
# standard output must agree too.
echo "$work/no-such-file.intout" >> "$list"
echo "$work/generated" >> "$list"
count=$(wc -l < "$list")

"$linux" "$list" "$work/linux.dump"

# Names the files whose dumps differ and shows the first differences.
explain() {
    "$python" - "$1" "$2" <<'EOF'
import sys

def sections(path):
    result, name = {}, None
    with open(path, "rb") as f:
        for line in f:
            if line.startswith(b"== "):
                name = line[3:].rstrip(b"\n").decode("latin-1")
                result[name] = []
            elif name is not None:
                result[name].append(line)
    return result

linux, other = sections(sys.argv[1]), sections(sys.argv[2])
differ = [n for n in linux if linux.get(n) != other.get(n)]
differ += [n for n in other if n not in linux]
print("differential: %d of %d files differ" % (len(differ), len(linux)))
for name in differ[:10]:
    print("--- %s" % name)
    a, b = linux.get(name, []), other.get(name, [])
    shown = 0
    for i in range(max(len(a), len(b))):
        la = a[i] if i < len(a) else b"<none>\n"
        lb = b[i] if i < len(b) else b"<none>\n"
        if la != lb:
            print("  linux: " + la.decode("latin-1").rstrip("\n"))
            print("  other: " + lb.decode("latin-1").rstrip("\n"))
            shown += 1
            if shown == 6:
                break
EOF
}

failed=0
# Compares a dump with the Linux one made in the "C" locale.
compare() {
    local what=$1 dump=$2
    if cmp -s "$work/linux.dump" "$dump"; then
        echo "differential: $what: $count files compared, dump identical to Linux's ($(wc -c < "$dump") bytes)"
    else
        echo "differential: $what differs (linux: Linux in the C locale; other: $what)"
        explain "$work/linux.dump" "$dump"
        failed=1
    fi
}

"${emulator[@]}" "$windows" "$list" "$work/windows.dump"
compare "Windows DLL under Wine" "$work/windows.dump"

# Again with every load under a comma-decimal locale: the conversions must not
# notice. A platform without such a locale skips its run.
run_in_locale() {
    local what=$1 dump=$2 rc=0
    shift 2
    "$@" "$list" "$dump" || rc=$?
    case $rc in
        0) compare "$what" "$dump" ;;
        3) echo "differential: $what skipped, no such locale here" ;;
        *) echo "differential: $what: the dump program failed ($rc)"; failed=1 ;;
    esac
}
run_in_locale "Linux under de_DE.UTF-8" "$work/linux-de.dump" "$linux" --locale de_DE.UTF-8
run_in_locale "Windows DLL under German_Germany.1252" "$work/windows-de.dump" \
    "${emulator[@]}" "$windows" --locale German_Germany.1252
exit $failed
