"""readquib.read_many: order, batches, threads, files that cannot be read,
progress."""

import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import pytest

import readquib
import readquib._table
from intout import EXAMPLES, study, write


@pytest.fixture(scope="module")
def many(tmp_path_factory):
    """10,000 files of both kinds with one unreadable file among them."""
    folder = tmp_path_factory.mktemp("study")
    return study(folder, 10_000, unreadable={1234})


def test_many_files_with_one_unreadable_come_back_in_order(many):
    results = readquib.read_many(many, errors="collect")
    assert len(results) == len(many)
    assert [r.path for r in results] == [str(p) for p in many]
    statuses = [r.status for r in results]
    assert statuses.count("error") == 1 and statuses[1234] == "error"
    assert set(statuses) == {"ok", "error"}
    bad = results[1234]
    assert bad.kind is None and len(bad) == 0 and bad.problems
    for i in (0, 1, 1232, 1233, 1235, 9999):
        result = results[i]
        if i % 2 == 0:
            assert result.kind == "nold" and result.value("geox_Bundle_numtubes") == i
        else:
            assert result.kind == "pirk" and result.value("geox_tot_ht_trs_SA") == float(i)


def test_errors_skip_and_raise(many):
    skipped = readquib.read_many(many, errors="skip")
    assert len(skipped) == len(many) - 1
    assert [r.path for r in skipped] == [str(p) for i, p in enumerate(many) if i != 1234]
    with pytest.raises(readquib.NotIntoutError, match="run01234.intout"):
        readquib.read_many(many)


@pytest.mark.parametrize("batch", [1, 7, 1000])
def test_batches_are_joined_in_order(many, monkeypatch, batch):
    paths = many[1200:1300]
    whole = readquib.read_many(paths, errors="collect")
    monkeypatch.setattr(readquib._table, "BATCH", batch)
    batched = readquib.read_many(paths, errors="collect")
    assert list(batched) == list(whole)
    assert readquib.to_frame(batched).equals(readquib.to_frame(whole))


def test_a_file_that_cannot_be_read_among_others(tmp_path):
    good = EXAMPLES[1]
    missing = tmp_path / "missing.intout"
    text = write(tmp_path, "no results here\n", "text.intout")
    paths = [good, missing, tmp_path, text, good]
    results = readquib.read_many(paths, errors="collect")
    assert [r.status for r in results] == ["ok", "error", "error", "error", "ok"]
    assert all(r.problems for r in results[1:4])
    assert [r.path for r in readquib.read_many(paths, errors="skip")] == [str(good)] * 2
    # "raise" raises the first one's error.
    with pytest.raises(readquib.CannotOpenError, match="missing.intout"):
        readquib.read_many(paths)
    # A folder among the files is walked, as readquib walks one: its
    # text.intout, taken by its name, is the first error.
    with pytest.raises(readquib.NotIntoutError, match="text.intout"):
        readquib.read_many([good, tmp_path, missing])
    assert [r.path for r in readquib.read_many([good, tmp_path], errors="collect")] == [str(good), str(text)]


def test_forced_kind_and_no_files(tmp_path):
    results = readquib.read_many(EXAMPLES, kind="nold", errors="collect")
    assert [r.status for r in results] == ["error", "ok"]  # the plate-fin example has no NOLD section
    assert len(readquib.read_many([])) == 0


@pytest.mark.parametrize(
    "arguments, error",
    [
        ({"errors": "ignore"}, ValueError),
        ({"jobs": 0}, ValueError),
        ({"jobs": -2}, ValueError),
        ({"jobs": 1.5}, ValueError),
        ({"kind": "tube"}, ValueError),
    ],
)
def test_wrong_arguments(arguments, error):
    with pytest.raises(error):
        readquib.read_many(EXAMPLES, **arguments)


def test_one_path_is_not_a_list():
    with pytest.raises(TypeError, match="list of paths"):
        readquib.read_many(str(EXAMPLES[0]))


def test_threads_give_the_same_results(many):
    paths = many[:600]
    one = readquib.read_many(paths, jobs=1, errors="collect")
    eight = readquib.read_many(paths, jobs=8, errors="collect")
    assert list(one) == list(eight)


def test_python_threads_read_at_once(many):
    paths = many[:300]
    alone = list(readquib.read_many(paths, jobs=2, errors="collect"))
    with ThreadPoolExecutor(max_workers=6) as pool:
        runs = list(pool.map(lambda _: list(readquib.read_many(paths, jobs=2, errors="collect")), range(6)))
    assert all(run == alone for run in runs)


def test_progress_on_standard_error(many, capsys, monkeypatch):
    monkeypatch.setattr(readquib._table, "BATCH", 500)
    readquib.read_many(many[1300:2500], progress=True)
    err = capsys.readouterr().err
    assert "readquib: 1,200 of 1,200 files read" in err and err.endswith("\n")
    readquib.read_many(many[1300:2500], progress=False)
    readquib.read_many(many[:10])  # not a terminal
    assert capsys.readouterr().err == ""


def test_result_lists_slice_and_index(many):
    results = readquib.read_many(many[:10])
    assert results[-1] == results[9] and results[2:4][1] == results[3]
    assert len(results[::2]) == 5
    with pytest.raises(IndexError):
        results[10]


def test_paths_of_every_form(tmp_path):
    name = tmp_path / "r\u00e9sultat.intout"
    name.write_bytes(EXAMPLES[1].read_bytes())
    results = readquib.read_many([str(name), name, os.fsencode(name)])
    assert [r.path for r in results] == [str(name)] * 3
    assert all(r.status == "ok" for r in results)
    with pytest.raises(ValueError, match="zero byte"):
        readquib.read_many([EXAMPLES[0], "bad\0name"])


@pytest.mark.skipif(sys.platform == "win32", reason="pseudo-terminals")
def test_progress_shows_on_a_terminal(many):
    import pty

    code = (
        "import sys, readquib, readquib._table as t\n"
        "t.PROGRESS_AFTER = 0\n"
        "results = readquib.read_many(sys.argv[1:])\n"
        "print(len(results), file=sys.stderr)\n"
    )
    leader, follower = pty.openpty()
    done = subprocess.run(
        [sys.executable, "-c", code, *map(str, many[:300])], stderr=follower, stdout=subprocess.DEVNULL,
        cwd=Path(readquib.__file__).parents[1], timeout=60,
    )
    os.close(follower)
    shown = b""
    while True:
        try:
            chunk = os.read(leader, 4096)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    os.close(leader)
    assert done.returncode == 0
    assert b"readquib: 300 of 300 files read" in shown and shown.rstrip().endswith(b"300")
