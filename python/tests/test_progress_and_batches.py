"""read_many when something goes wrong inside a batch: the progress
callback raising (a broken standard error, a SystemExit or Ctrl+C from a
handler that runs there), and files that cannot be read, or a failure of the
read itself, in batches of 256 files or more, which are read on a thread of
their own."""

import errno
import sys

import pytest

import readquib
import readquib._library
import readquib._table
from intout import study


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    """700 files, none unreadable."""
    return study(tmp_path_factory.mktemp("study"), 700)


@pytest.fixture
def native_calls(monkeypatch):
    """Each readquib_read_table call, noted once it has returned, with the
    number of files it was given."""
    library = readquib._library.library()
    original = library.readquib_read_table
    calls = []

    def noted(paths, count, *arguments):
        status = original(paths, count, *arguments)
        calls.append(count)
        return status

    monkeypatch.setattr(library, "readquib_read_table", noted)
    return calls


@pytest.fixture
def unraisable(monkeypatch):
    """What Python prints and drops as "Exception ignored" (an exception
    that left a ctypes callback)."""
    dropped = []
    monkeypatch.setattr(sys, "unraisablehook", lambda info: dropped.append(info.exc_value))
    return dropped


class FailingStream:
    """A standard error whose first write raises `error`; later ones are kept."""

    def __init__(self, error):
        self.error = error
        self.writes = []

    def write(self, text):
        if self.error is not None:
            error, self.error = self.error, None
            raise error
        self.writes.append(text)
        return len(text)

    def flush(self):
        pass

    def isatty(self):
        return True


@pytest.mark.parametrize("error", [BrokenPipeError(32, "Broken pipe"), SystemExit(3), KeyboardInterrupt()],
                         ids=["BrokenPipeError", "SystemExit", "KeyboardInterrupt"])
@pytest.mark.parametrize("count", [100, 300, 700], ids=["short batch", "long batch", "two batches"])
def test_an_exception_in_the_progress_callback_reaches_the_caller(files, monkeypatch, native_calls, unraisable,
                                                                  error, count):
    monkeypatch.setattr(readquib._table, "BATCH", 512)
    stream = FailingStream(error)
    monkeypatch.setattr(sys, "stderr", stream)
    with pytest.raises(type(error)) as raised:
        readquib.read_many(files[:count], progress=True)
    # The callback's own exception, raised once the library had returned
    # from the batch under way; no later batch was started.
    assert raised.value is error
    assert native_calls == [min(count, 512)]
    assert unraisable == []
    # The next read works, and shows its progress.
    results = readquib.read_many(files[:count], progress=True, errors="collect")
    assert [r.status for r in results] == ["ok"] * count
    assert results[count - 1].value("geox_tot_ht_trs_SA") == float(count - 1)
    assert f"{count:,} of {count:,} files read" in "".join(stream.writes)
    assert unraisable == []


@pytest.fixture(scope="module")
def broken(tmp_path_factory):
    """600 files: at 300 a text that is no INTOUT file, at 520 a file that
    is not there, at 570 a name below a file, not a folder."""
    folder = tmp_path_factory.mktemp("broken")
    paths = study(folder, 600, unreadable={300})
    paths[520] = folder / "missing.intout"
    paths[570] = paths[0] / "x.intout"
    return paths


@pytest.mark.parametrize("batch", [256, 300, 4096], ids=["batches of 256", "the errors in the second batch",
                                                        "one batch"])
def test_files_that_cannot_be_read_in_batches_of_256_or_more(broken, monkeypatch, native_calls, batch):
    monkeypatch.setattr(readquib._table, "BATCH", batch)
    unreadable = {300, 520, 570}
    collected = readquib.read_many(broken, errors="collect")
    assert len(collected) == 600
    assert [i for i, r in enumerate(collected) if r.status == "error"] == sorted(unreadable)
    assert [r.path for r in collected] == [str(p) for p in broken]
    assert all(collected[i].problems and collected[i].kind is None for i in unreadable)
    assert collected[299].value("geox_tot_ht_trs_SA") == 299.0 and collected[301].value("geox_tot_ht_trs_SA") == 301.0
    assert collected[599].value("geox_tot_ht_trs_SA") == 599.0

    skipped = readquib.read_many(broken, errors="skip")
    assert [r.path for r in skipped] == [str(p) for i, p in enumerate(broken) if i not in unreadable]
    assert [r.status for r in skipped] == ["ok"] * 597

    # "raise": the first one's error, and no batch after the one that holds it.
    native_calls.clear()
    with pytest.raises(readquib.NotIntoutError, match="run00300.intout"):
        readquib.read_many(broken)
    assert sum(native_calls) == min(600, (300 // batch + 1) * batch)
    with pytest.raises(readquib.CannotOpenError, match="missing.intout") as raised:
        readquib.read_many(broken[301:])
    assert raised.value.errno == errno.ENOENT
    with pytest.raises(readquib.CannotOpenError, match="Not a directory") as raised:
        readquib.read_many(broken[521:])
    assert raised.value.errno == errno.ENOTDIR


def test_a_failure_of_a_long_batch_on_its_thread_reaches_the_caller(files, monkeypatch):
    # A batch of 256 files or more is read on a thread of its own: what
    # fails there is raised here, the same exception, and the next read works.
    failure = MemoryError("no room for the table")
    original = readquib._table.columns_of
    taken = []

    def failing(library, table, paths):
        columns = original(library, table, paths)
        if not taken:
            taken.append(len(paths))
            raise failure
        return columns

    monkeypatch.setattr(readquib._table, "columns_of", failing)
    with pytest.raises(MemoryError) as raised:
        readquib.read_many(files[:300])
    assert raised.value is failure and taken == [300]
    assert len(readquib.read_many(files[:300])) == 300
