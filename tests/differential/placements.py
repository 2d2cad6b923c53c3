#!/usr/bin/python3
"""The line-end differential: every small fixture and example file with a
0x1A, a CR or an LF put in at each of its byte offsets, read by the Linux
readquib and by a Windows readquib.exe; each file's status, problems, kind,
sections, values and states must agree.

Usage: placements.py --linux READQUIB --windows READQUIB.EXE --work DIR
                     --inputs FILE_OR_DIR... -- EMULATOR...
"""
import argparse
import hashlib
import json
import os
import shutil
import subprocess
import sys

PLACED = [b"\x1a", b"\r", b"\n"]


def inputs_of(paths):
    files = []
    for path in paths:
        if os.path.isdir(path):
            for folder, _, names in os.walk(path):
                files += [os.path.join(folder, n) for n in names if n.endswith(".intout")]
        else:
            files.append(path)
    return sorted(files)


def write_variants(sources, work):
    """Writes the variants below work/placed; returns their names, relative to work."""
    names = []
    for index, source in enumerate(sources):
        with open(source, "rb") as f:
            data = f.read()
        folder = os.path.join(work, "placed", "%02d" % index)
        os.makedirs(folder)
        for offset in range(len(data) + 1):
            for code, byte in enumerate(PLACED):
                name = "placed/%02d/%05d-%d.intout" % (index, offset, code)
                with open(os.path.join(work, name), "wb") as f:
                    f.write(data[:offset] + byte + data[offset:])
                names.append(name)
    return names


def digests(command, work, count):
    """One digest per file read, of everything but its path, in list order."""
    process = subprocess.Popen(command + ["--jsonl", "--files-from", "files.txt"], cwd=work,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    result = []
    for line in process.stdout:
        record = json.loads(line)
        record.pop("path")
        result.append((hashlib.sha1(json.dumps(record, sort_keys=True).encode()).hexdigest(), record))
    process.wait()
    if len(result) != count:
        sys.exit("placements: %s gave %d records for %d files" % (command[-1], len(result), count))
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--linux", required=True)
    parser.add_argument("--windows", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--inputs", nargs="+", required=True)
    parser.add_argument("emulator", nargs="*")
    args = parser.parse_args()

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    sources = inputs_of(args.inputs)
    names = write_variants(sources, args.work)
    with open(os.path.join(args.work, "files.txt"), "w", newline="\n") as f:
        f.write("".join(n + "\n" for n in names))

    linux = digests([args.linux], args.work, len(names))
    windows = digests(args.emulator + [args.windows], args.work, len(names))
    differ = [i for i in range(len(names)) if linux[i][0] != windows[i][0]]
    print("placements: %d variants of %d files, %d differ" % (len(names), len(sources), len(differ)))
    for i in differ[:5]:
        print("--- %s (from %s)" % (names[i], sources[int(names[i].split("/")[1])]))
        a, b = linux[i][1], windows[i][1]
        for key in sorted(set(a) | set(b)):
            if a.get(key) != b.get(key):
                if isinstance(a.get(key), dict) and isinstance(b.get(key), dict):
                    for k in sorted(set(a[key]) | set(b[key])):
                        if a[key].get(k) != b[key].get(k):
                            print("  %s.%s: linux %r, windows %r" % (key, k, a[key].get(k), b[key].get(k)))
                else:
                    print("  %s: linux %r, windows %r" % (key, a.get(key), b.get(key)))
    # The variants have served: they are many.
    shutil.rmtree(os.path.join(args.work, "placed"), ignore_errors=True)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
