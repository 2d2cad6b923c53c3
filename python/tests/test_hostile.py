"""What an unlucky user or an attacker brings: Ctrl+C in a long read,
numbers of threads past the C int, pickles of every protocol, and globs over
FIFOs and links to devices."""

import os
import pickle
import signal
import subprocess
import sys
import time
from pathlib import Path

import pytest

import readquib
from intout import EXAMPLES

# A read that runs for many seconds: one small file, named a million times.
# Ctrl+C raises KeyboardInterrupt as in a program started from a terminal,
# also when this suite was started with SIGINT ignored (a background job of
# a script), which the child would inherit.
CHILD = """
import signal
signal.signal(signal.SIGINT, signal.default_int_handler)
import sys, readquib, readquib._table as t
t.PROGRESS_AFTER = 0
how, count = sys.argv[2], int(sys.argv[3])
paths = [sys.argv[1]] * count
if how == "dask":
    import readquib.dask
print("ready", flush=True)
if how == "dask":
    readquib.dask.read_frame(paths, files_per_partition=4096).compute(scheduler="threads")
elif how == "short":
    # Batches short enough to be read on the calling thread, with their
    # progress callback, where the interrupt lands.
    for start in range(0, count, 100):
        readquib.read_many(paths[start : start + 100], progress=True)
elif how == "to_frame":
    readquib.to_frame(paths)
else:
    readquib.read_many(paths, progress={"default": None, "shown": True, "hidden": False}[how])
print("finished", flush=True)
"""


# Starts the rest of its command line with SIGINT ignored, which a program
# inherits across exec.
IGNORING_SIGINT = "import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_IGN); os.execv(sys.argv[1], sys.argv[1:])"


@pytest.mark.skipif(sys.platform == "win32", reason="SIGINT")
@pytest.mark.parametrize("how, inherited", [("default", "default"), ("shown", "default"), ("hidden", "default"),
                                            ("short", "default"), ("to_frame", "default"), ("dask", "default"),
                                            ("default", "ignored")])
def test_ctrl_c_stops_a_long_read(how, inherited):
    if how == "dask":
        pytest.importorskip("dask.dataframe")
    count = 1_000_000
    command = [sys.executable, "-c", CHILD, str(EXAMPLES[0]), how, str(count)]
    if inherited == "ignored":
        command = [sys.executable, "-c", IGNORING_SIGINT, *command]
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             cwd=Path(readquib.__file__).parents[1])
    try:
        assert child.stdout.readline() == b"ready\n"
        time.sleep(1.0)
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=240)
    finally:
        child.kill()
    assert b"finished" not in out
    assert child.returncode != 0
    assert b"KeyboardInterrupt" in err
    assert b"Exception ignored" not in err
    if how == "shown":
        shown = err.split(b"\r")[-2] if b"\r" in err else b""
        done = int(shown.split(b" of ")[0].rsplit(b" ", 1)[-1].replace(b",", b""))
        assert done < count


def test_any_number_of_threads():
    expected = list(readquib.read_many(EXAMPLES))
    for jobs in (1, 2**31 - 1, 2**31, 2**32 + 1, 10**30):
        assert list(readquib.read_many(EXAMPLES, jobs=jobs)) == expected, jobs
    for jobs in (0, -1, 2.0, True):
        with pytest.raises(ValueError, match="jobs must be"):
            readquib.read_many(EXAMPLES, jobs=jobs)


@pytest.mark.parametrize("protocol", range(pickle.HIGHEST_PROTOCOL + 1))
def test_pickles_of_every_protocol(protocol):
    alone = readquib.read(EXAMPLES[1])
    results = readquib.read_many(EXAMPLES)
    assert pickle.loads(pickle.dumps(alone, protocol)) == alone
    assert pickle.loads(pickle.dumps(results[0], protocol)) == results[0]
    assert list(pickle.loads(pickle.dumps(results, protocol))) == list(results)


@pytest.mark.skipif(sys.platform == "win32", reason="FIFOs and devices")
def test_globs_take_regular_files_only(tmp_path):
    pytest.importorskip("dask.dataframe")
    import readquib.dask

    (tmp_path / "a.intout").write_bytes(EXAMPLES[0].read_bytes())
    os.mkfifo(tmp_path / "b.intout")
    (tmp_path / "c.intout").symlink_to("/dev/zero")
    (tmp_path / "d.intout").symlink_to(tmp_path / "a.intout")
    (tmp_path / "e.intout").mkdir()
    pattern = str(tmp_path / "*.intout")
    assert readquib.dask.paths_of(pattern) == [str(tmp_path / "a.intout"), str(tmp_path / "d.intout")]
    frame = readquib.dask.read_frame(pattern).compute(scheduler="sync")
    assert list(frame["path"]) == [str(tmp_path / "a.intout"), str(tmp_path / "d.intout")]
    only_others = tmp_path / "others"
    only_others.mkdir()
    os.mkfifo(only_others / "x.intout")
    with pytest.raises(FileNotFoundError, match="no regular file matches"):
        readquib.dask.paths_of(str(only_others / "*.intout"))


@pytest.mark.skipif(sys.platform == "win32", reason="a path beyond PATH_MAX")
def test_a_folder_or_pattern_is_walked_as_read_many_walks_it(tmp_path):
    pytest.importorskip("dask.dataframe")
    pandas = pytest.importorskip("pandas")
    import readquib.dask

    (tmp_path / "b.intout").write_bytes(EXAMPLES[0].read_bytes())
    (tmp_path / "a").mkdir()
    (tmp_path / "a" / "c.txt").write_bytes(EXAMPLES[1].read_bytes())
    (tmp_path / "notes.txt").write_bytes(b"no INTOUT\n")
    # A folder whose files lie past the longest path the system takes: a walk
    # cannot list it, and it must show as an error, not be left out.
    fd = os.open(tmp_path, os.O_RDONLY)
    for _ in range(25):
        os.mkdir("d" * 200, dir_fd=fd)
        deeper = os.open("d" * 200, os.O_RDONLY, dir_fd=fd)
        os.close(fd)
        fd = deeper
    written = os.open("deep.intout", os.O_WRONLY | os.O_CREAT, dir_fd=fd)
    os.write(written, EXAMPLES[0].read_bytes())
    os.close(written)
    os.close(fd)
    frames = {}
    for argument in (str(tmp_path), str(tmp_path / "**" / "*.intout")):
        expected = readquib.to_frame(readquib.read_many(argument, errors="collect"))
        frame = readquib.dask.read_frame(argument, files_per_partition=2, errors="collect").compute(scheduler="sync")
        pandas.testing.assert_frame_equal(frame.reset_index(drop=True), expected)
        assert list(frame["status"]).count("error") == 1, argument
        assert frame.index.is_monotonic_increasing and frame.index.is_unique
        frames[argument] = frame
    # The folder's walk leaves out the file that tells no kind (notes.txt)
    # and keeps a file of either kind whatever its name (a/c.txt).
    assert [os.path.basename(p) for p in frames[str(tmp_path)]["path"]][:2] == ["c.txt", "b.intout"]
    # A list's paths are files: a folder among them keeps its place, as an error.
    listed = readquib.dask.read_frame([str(tmp_path / "a"), str(tmp_path / "b.intout")], errors="collect")
    listed = listed.compute(scheduler="sync")
    assert list(listed.index) == [0, 1] and list(listed["status"]) == ["error", "ok"]
    assert listed["problems"][0] == "is a directory"
