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
# translation; the list of paths is read as LF or CR LF alike.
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
# A path that does not exist: the message on standard output must agree too.
echo "$work/no-such-file.intout" >> "$list"
count=$(wc -l < "$list")

"$linux" "$list" "$work/linux.dump"
"${emulator[@]}" "$windows" "$list" "$work/windows.dump"

if cmp -s "$work/linux.dump" "$work/windows.dump"; then
    echo "differential: $count files compared, dumps identical ($(wc -c < "$work/linux.dump") bytes)"
    exit 0
fi

# Name the files whose dumps differ, and show the first differences.
"$python" - "$work/linux.dump" "$work/windows.dump" <<'EOF'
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

linux, windows = sections(sys.argv[1]), sections(sys.argv[2])
differ = [n for n in linux if linux.get(n) != windows.get(n)]
differ += [n for n in windows if n not in linux]
print("differential: %d of %d files differ" % (len(differ), len(linux)))
for name in differ[:10]:
    print("--- %s" % name)
    a, b = linux.get(name, []), windows.get(name, [])
    shown = 0
    for i in range(max(len(a), len(b))):
        la = a[i] if i < len(a) else b"<none>\n"
        lb = b[i] if i < len(b) else b"<none>\n"
        if la != lb:
            print("  linux:   " + la.decode("latin-1").rstrip("\n"))
            print("  windows: " + lb.decode("latin-1").rstrip("\n"))
            shown += 1
            if shown == 6:
                break
EOF
exit 1
