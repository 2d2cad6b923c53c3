#!/usr/bin/env python3
"""readquib.read from a pool of Python threads: a ThreadPoolExecutor of 1, 2,
4 and 8 threads running `readquib.read(path)["geox_Tube_length"]` over small
files (4,000 reads of the 3 KB examples/shell-and-tube.intout, and of 4,000
generated shell-and-tube files of 20 KB) and large ones (400 reads of 200
generated files of 1 MB), in microseconds a read.

    /usr/bin/python3 bench/python_threads.py [--runs 5] [--build DIR] [--package DIR]

Beside read, two rows for the small file show what no package can go below:
the pool running a task that does nothing, and the pool running the bare
library call (readquib_read_table of the one file, and readquib_table_free)
through ctypes. --package DIR imports readquib from DIR instead of the
build's copy of the package (another version, to compare); DIR's package finds its
library as it always does. The build and the generated files are
bench/python_vs_csv.py's (DIR default build/bench-python).
"""

import argparse
import ctypes
import os
import statistics
import sys
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from python_vs_csv import ROOT, build, generate  # noqa: E402

THREADS = (1, 2, 4, 8)
SMALL = ROOT / "examples" / "shell-and-tube.intout"


def per_read(task, paths, threads, runs):
    """Median microseconds a read of `task` over `paths` on a pool of `threads`."""
    times = []
    for _ in range(runs):
        with ThreadPoolExecutor(threads) as pool:
            start = time.perf_counter()
            for _ in pool.map(task, paths):
                pass
            times.append(time.perf_counter() - start)
    return statistics.median(times) / len(paths) * 1e6


def row(name, task, paths, runs, cores):
    figures = {threads: per_read(task, paths, threads, runs) for threads in THREADS if threads <= cores}
    one = figures[1]
    cells = "  ".join(f"{threads}: {us:7.1f} us ({one / us:4.2f}x)" for threads, us in figures.items())
    print(f"  {name:<24} {cells}")


def bare_library_call(readquib, path):
    """The library's read of one file and its free, through ctypes alone."""
    library = readquib._library.load()[0]
    paths = (ctypes.c_char_p * 1)(os.fsencode(path))
    none = readquib._library.PROGRESS()

    def call(_):
        table = ctypes.c_void_p()
        library.readquib_read_table(paths, 1, 0, 1, none, None, ctypes.byref(table))
        library.readquib_table_free(table)

    return call


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--build", type=Path, default=ROOT / "build" / "bench-python")
    parser.add_argument("--package", type=Path, help="folder holding the readquib package (default the build's copy)")
    options = parser.parse_args()

    build(options.build)
    generated = generate(options.build, options.build / "files")[:4000]  # the shell-and-tube ones
    large = generate(options.build, options.build / "files-1mb", count=200, kinds=("nold",), size=1_000_000)
    sys.path.insert(0, str(options.package or options.build / "python" / "package"))
    import readquib

    cores = len(os.sched_getaffinity(0))
    print(f"readquib from {Path(readquib.__file__).parent}; library {readquib.library_path()}")
    print(f"{cores} cores; Python {sys.version.split()[0]}; {options.runs} runs of each, medians, a read")

    def value(path):
        return readquib.read(path)["geox_Tube_length"]

    small = [str(SMALL)] * 4000
    print(f"4,000 reads of {SMALL.name} ({SMALL.stat().st_size / 1000:.0f} KB):")
    row("the pool alone", lambda _: None, small, options.runs, cores)
    row("the bare library call", bare_library_call(readquib, SMALL), small, options.runs, cores)
    row("read()[name]", value, small, options.runs, cores)
    for path in generated + large:  # into the page cache
        Path(path).read_bytes()
    print("4,000 reads of 4,000 generated files of 20 KB:")
    row("read()[name]", value, generated, options.runs, cores)
    print(f"400 reads of {len(large)} files of 1 MB:")
    row("read()[name]", value, large * 2, options.runs, cores)


if __name__ == "__main__":
    main()
