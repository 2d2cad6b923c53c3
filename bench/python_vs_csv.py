#!/usr/bin/env python3
"""readquib.read_many(errors="collect") + readquib.to_frame of 10,000 INTOUT
files of about 20 KB, one of them missing, against `readquib --csv` followed
by pandas.read_csv of its output, on the same files and the same cores,
timed side by side; then read_many on 1, 2, 4 and 8 threads (readquib.read
from Python threads is bench/python_threads.py's).

    /usr/bin/python3 bench/python_vs_csv.py [--runs 9] [--cpus 4,5] [--build DIR]

Run it with a Python that has numpy and pandas (Debian's /usr/bin/python3
after scripts/setup.sh). It builds the project with the benchmarks in DIR
(default build/bench-python), generates the files with bench/make_intout
(half shell-and-tube, half plate-fin, CR LF, the wanted sections at the end)
once under DIR/files, and prints the medians and their ratio. --cpus holds
the whole run, both sides, to those processors.
"""

import argparse
import io
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
COUNT = 10_000


def build(folder):
    subprocess.run(
        ["cmake", "-S", ROOT, "-B", folder, "-DCMAKE_BUILD_TYPE=Release", "-DREADQUIBUTIL_BUILD_BENCH=ON",
         "-DREADQUIBUTIL_BUILD_TESTS=OFF", f"-DPython3_EXECUTABLE={sys.executable}"],
        check=True, stdout=subprocess.DEVNULL,
    )
    subprocess.run(
        ["cmake", "--build", folder, "-j", str(min(os.cpu_count() or 1, 8)), "--target", "make_intout", "readquib",
         "ReadQUIBUtilC", "readquib_python_library"],
        check=True, stdout=subprocess.DEVNULL,
    )


def generate(folder, files, count=COUNT, kinds=("nold", "pirk"), size=20000):
    done = files / f".complete-{count}"
    generator = folder / "bench" / "make_intout"
    # Made again when the generator has changed since.
    if not done.exists() or done.stat().st_mtime < generator.stat().st_mtime:
        files.mkdir(parents=True, exist_ok=True)
        for kind in kinds:
            subprocess.run(
                [generator, "--program", kind, "--files", str(count // len(kinds)),
                 "--size", str(size), "--seed", "7", files / kind],
                check=True,
            )
        done.touch()
    paths = sorted(str(p) for p in files.glob("*.txt"))
    assert len(paths) == count, f"{len(paths)} files in {files}"
    return paths


def timed(function):
    start = time.perf_counter()
    result = function()
    return time.perf_counter() - start, result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--cpus", help="processors to hold the run to, e.g. 4,5")
    parser.add_argument("--build", type=Path, default=ROOT / "build" / "bench-python")
    options = parser.parse_args()
    if options.cpus:
        os.sched_setaffinity(0, {int(c) for c in options.cpus.split(",")})

    build(options.build)
    paths = generate(options.build, options.build / "files")
    sys.path.insert(0, str(options.build / "python" / "package"))  # the build's copy, with its library
    import pandas

    import readquib

    tool = options.build / "tools" / "readquib" / "readquib"
    # One file among them cannot be read: the Python side collects it as a row.
    paths[COUNT // 2] = str(options.build / "files" / "missing.intout")
    cores = len(os.sched_getaffinity(0))
    size = sum(os.path.getsize(p) for p in paths if os.path.exists(p)) / (len(paths) - 1)
    print(f"files: {len(paths):,}, {size / 1000:.1f} KB each on average; {cores} cores; Python {sys.version.split()[0]}, "
          f"pandas {pandas.__version__}")

    def csv_route():
        done = subprocess.run([tool, "--csv", "--", *paths], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return pandas.read_csv(io.BytesIO(done.stdout))

    def python_route(jobs=None):
        return readquib.to_frame(readquib.read_many(paths, jobs=jobs, errors="collect", progress=False))

    # Warm the page cache and check both sides read every file.
    for path in paths:
        if os.path.exists(path):
            with open(path, "rb") as stream:
                stream.read()
    assert len(csv_route()) >= len(paths) - 1
    frame = python_route()
    assert len(frame) == len(paths) and (frame["status"] == "error").sum() == 1

    csv_times, python_times = [], []
    for _ in range(options.runs):
        csv_times.append(timed(csv_route)[0])
        python_times.append(timed(python_route)[0])
    csv_median = statistics.median(csv_times)
    python_median = statistics.median(python_times)
    print(f"runs of each: {options.runs}")
    print(f"readquib --csv + pandas.read_csv  median {csv_median * 1000:7.1f} ms")
    print(f"read_many + to_frame              median {python_median * 1000:7.1f} ms")
    print(f"ratio Python / CSV route: {python_median / csv_median:.2f} (target: at most 1.5)")

    # Where the Python side's time goes, and how reads scale with threads.
    read_times = [timed(lambda: readquib.read_many(paths, errors="collect", progress=False))[0]
                  for _ in range(options.runs)]
    results = readquib.read_many(paths, errors="collect", progress=False)
    frame_times = [timed(lambda: readquib.to_frame(results))[0] for _ in range(options.runs)]
    print(f"  of which read_many {statistics.median(read_times) * 1000:.1f} ms, "
          f"to_frame {statistics.median(frame_times) * 1000:.1f} ms")
    print("read_many by threads (jobs):")
    one = None
    for jobs in (1, 2, 4, 8):
        if jobs > cores:
            break
        median = statistics.median(
            timed(lambda jobs=jobs: readquib.read_many(paths, jobs=jobs, errors="collect", progress=False))[0]
            for _ in range(max(3, options.runs // 2))
        )
        one = one or median
        print(f"  {jobs} threads: {median * 1000:7.1f} ms  ({one / median:.2f}x of one thread)")


if __name__ == "__main__":
    main()
