"""Arguments that are refused before anything is read, and reads that leave
nothing behind: 10,000 reads, and the heap and the open descriptors are
what they were before."""

import ctypes
import gc
import os
import sys

import pytest

import readquib
from intout import EXAMPLES, row, section, write


WRONG_JOBS = [0, -1, -2, True, False, 1.5, "2", b"2"]


@pytest.mark.parametrize("jobs", WRONG_JOBS)
def test_job_counts_that_are_refused(jobs):
    with pytest.raises(ValueError, match="jobs must be a number of threads of 1 or more"):
        readquib.read_many(EXAMPLES, jobs=jobs)
    with pytest.raises(ValueError, match="jobs must be"):
        readquib.to_frame(EXAMPLES, jobs=jobs)


@pytest.mark.parametrize("jobs", [None, 1, 3, 64])
def test_job_counts_that_are_taken(jobs):
    assert [r.status for r in readquib.read_many(EXAMPLES, jobs=jobs)] == ["ok", "ok"]


@pytest.mark.parametrize("errors", [None, "", "Raise", "collect ", True])
def test_error_modes_that_are_refused(errors):
    with pytest.raises(ValueError, match="errors must be 'raise', 'skip' or 'collect'"):
        readquib.read_many(EXAMPLES, errors=errors)


@pytest.mark.parametrize("kind", [True, 1, b"pirk", "pirk\0", "p"])
def test_kinds_that_are_refused_everywhere(kind):
    for call in (lambda: readquib.read(EXAMPLES[0], kind=kind),
                 lambda: readquib.read_many(EXAMPLES, kind=kind),
                 lambda: readquib.to_frame(EXAMPLES, kind=kind),
                 lambda: readquib.values(kind)):
        with pytest.raises(ValueError, match="kind must be"):
            call()


def test_a_kind_is_needed_for_the_catalogue():
    for call in (readquib.values, readquib.value_names, readquib.sections):
        with pytest.raises(ValueError, match="a kind is needed"):
            call(None)


@pytest.mark.parametrize("path", [None, 3, ["a.intout"]])
def test_paths_that_are_no_paths(path):
    with pytest.raises(TypeError):
        readquib.read(path)


def test_read_frame_refuses_its_arguments_at_once():
    dask = pytest.importorskip("readquib.dask")
    for size in (0, -1, True, 1.5, "10"):
        with pytest.raises(ValueError, match="files_per_partition must be 1 or more"):
            dask.read_frame(EXAMPLES, files_per_partition=size)
    for jobs in (0, -1, True, "2"):
        with pytest.raises(ValueError, match="jobs must be"):
            dask.read_frame(EXAMPLES, jobs=jobs)
    with pytest.raises(ValueError, match="errors must be"):
        dask.read_frame(EXAMPLES, errors="ignore")
    with pytest.raises(ValueError, match="kind must be"):
        dask.read_frame(EXAMPLES, kind="tube")


def _open_descriptors():
    return len(os.listdir("/proc/self/fd"))


class _MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in
                ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks",
                 "keepcost")]


def _heap_in_use():
    """The C heap's bytes in use (glibc), where Python's own objects are
    counted too; None where the C library cannot tell."""
    try:
        mallinfo2 = ctypes.CDLL(None).mallinfo2
    except (AttributeError, OSError):
        return None
    mallinfo2.restype = _MallInfo2
    info = mallinfo2()
    return info.uordblks + info.hblkhd


def _resident_kb():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGESIZE") // 1024


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="counts /proc/self")
def test_ten_thousand_reads_leave_nothing_behind(tmp_path):
    cut = write(tmp_path, section("DIAGNOSTICS", row(0, 1, 0)) + " %%GEOM\n" + row(1), "cut.intout")
    text = write(tmp_path, "no markers\n", "notes.txt")
    missing = tmp_path / "missing.intout"
    paths = [*EXAMPLES, cut, text, missing, tmp_path]

    def read_them(count):
        for i in range(count):
            path = paths[i % len(paths)]
            try:
                result = readquib.read(path)
                result["diag_numofwarnings" if result.kind == "nold" else "cont_numofwarnings"]
                result.problems
            except readquib.ReadQuibError:
                pass
            if i % 100 == 0:
                results = readquib.read_many(paths * 10, jobs=2, errors="collect")
                readquib.to_frame(results)
                del results
            if i % 500 == 0:
                try:
                    readquib.detect_kind(path)
                except readquib.ReadQuibError:
                    pass

    read_them(500)  # the first reads' allocations (threads, catalogue, pandas) are no leak
    gc.collect()
    descriptors, heap, resident = _open_descriptors(), _heap_in_use(), _resident_kb()
    read_them(10_000)
    gc.collect()
    after = _open_descriptors(), _heap_in_use(), _resident_kb()
    print(f"descriptors {descriptors} -> {after[0]}, heap {heap} -> {after[1]}, resident {resident} -> {after[2]} kB")
    assert after[0] == descriptors
    if heap is not None:
        assert after[1] < heap + 512 * 1024
    assert after[2] < resident + 16 * 1024


def _two_problems(folder):
    """A plate-fin file whose GEOX runs to the file's end, so ALTD is never
    found: two warnings."""
    text = section("CONT", row(), row(), row(), row(0, 1, 1, 3))
    text += section("ALTD", row(1, 1), row(), row(), row(1000.0, 1100.0, 1050.0))
    text += section("GEOX", row(1, 0, 0, 0, "100.0"), end=False)
    return write(folder, text, "two.intout")


TWO_PROBLEMS = ("GEOX section ends without its end marker", "no ALTD section of the best design 3")


def test_several_problems_in_a_result_and_a_frame(tmp_path):
    result = readquib.read(_two_problems(tmp_path))
    assert (result.status, result.problems) == ("warning", TWO_PROBLEMS)
    frame = readquib.to_frame([result])
    assert frame["problems"][0] == "; ".join(TWO_PROBLEMS)
    assert frame["sections"][0] == "CONT GEOX"


def test_skip_leaves_out_errors_only(tmp_path):
    warning = _two_problems(tmp_path)
    text = write(tmp_path, "no markers\n", "notes.txt")
    results = readquib.read_many([EXAMPLES[0], warning, text, tmp_path / "missing.intout"], errors="skip")
    assert [(r.status, r.path) for r in results] == [("ok", str(EXAMPLES[0])), ("warning", str(warning))]
    frame = readquib.to_frame([EXAMPLES[0], warning, text], errors="skip")
    assert list(frame["status"]) == ["ok", "warning"]


@pytest.mark.parametrize("one", [str(EXAMPLES[0]), bytes(EXAMPLES[0]), EXAMPLES[0]])
def test_one_path_of_any_form_is_not_a_list(one):
    with pytest.raises(TypeError, match="read_many takes a list of paths"):
        readquib.read_many(one)
