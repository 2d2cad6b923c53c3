"""Reading many files through readquib_read_table, in batches, into numpy
columns: the values, their states, and each file's kind, status, problems and
section states. A batch's C table is copied out and freed at once, so the
columns are plain numpy arrays (cheap to slice, join and send to another
process). One file read alone is _single's."""

import ctypes
import os
import sys
import threading
import time

import numpy

from . import _library as _c
from ._catalogue import catalogue

# Seconds a run takes before it shows its progress on a terminal.
PROGRESS_AFTER = 1.0

# Files per call of readquib_read_table: large enough that the library's
# threads stay busy, small enough that a long run shows progress, stops
# promptly on Ctrl+C and holds one batch of C memory at a time.
BATCH = 4096

# Batches of fewer files are read on the calling thread: they end within
# milliseconds, and a Ctrl+C then takes effect.
SHORT_BATCH = 256


def native_path(path):
    """The path as the library takes it: the bytes of the name on POSIX, UTF-8
    on Windows."""
    if isinstance(path, bytes):
        native = path
    elif sys.platform == "win32":
        native = os.fspath(path).encode("utf-8", "surrogatepass")
    else:
        native = os.fsencode(path)
    if b"\0" in native:
        raise ValueError(f"a path holds a zero byte: {path!r}")
    return native


def native_paths(paths):
    """native_path of each path; str paths, the usual case, in one quick step."""
    if sys.platform == "win32":
        encoding, errors = "utf-8", "surrogatepass"
    else:
        encoding, errors = sys.getfilesystemencoding(), sys.getfilesystemencodeerrors()
    native = [p.encode(encoding, errors) if type(p) is str else native_path(p) for p in paths]
    if b"\0" in b"".join(native):
        for path in paths:
            native_path(path)  # raises for the one with a zero byte
    return native


def shown_path(path):
    """The path as text, as given."""
    path = os.fspath(path)
    return os.fsdecode(path) if isinstance(path, bytes) else path


class Columns:
    """The rows of a read: per file, and per value of each kind."""

    def __init__(self, paths, kinds, statuses, read_statuses, problems, sections, states, data):
        self.paths = paths  # numpy object array of str, as given
        self.kinds = kinds  # int32: kind code, 0 when not told
        self.statuses = statuses  # int32: READQUIB_FILE_
        self.read_statuses = read_statuses  # int32: readquib_open's READQUIB_ status for the file
        self.problems = problems  # numpy object array of str: one per line, "" when none
        self.sections = sections  # {kind code: [int32 states per section]}
        self.states = states  # {kind code: [int32 value states per value]}
        self.data = data  # {kind code: [int32, float64 or bytes (S) values per value]}

    def __len__(self):
        return len(self.statuses)

    def path_at(self, row):
        """The path of one row, as given."""
        return self.paths[row]

    def kind_at(self, row):
        """The kind code of one row, 0 when not told."""
        return int(self.kinds[row])

    def status_at(self, row):
        """The READQUIB_FILE_ status of one row."""
        return int(self.statuses[row])

    def read_status_at(self, row):
        """The READQUIB_ status readquib_open gives for one row's file."""
        return int(self.read_statuses[row])

    def problems_at(self, row):
        """The problems of one row, one per line, "" when none."""
        return self.problems[row]

    def section_cell(self, kind, index, row):
        """The state of section `index` of `kind` in one row."""
        return int(self.sections[kind][index][row])

    def value_cell(self, kind, index, row):
        """(state, value) of value `index` of `kind` in one row."""
        return int(self.states[kind][index][row]), self.data[kind][index][row]

    def take(self, rows):
        """The rows at `rows` (an index array or slice), in that order."""
        pick = lambda arrays: {k: [a[rows] for a in v] for k, v in arrays.items()}  # noqa: E731
        return Columns(
            self.paths[rows],
            self.kinds[rows],
            self.statuses[rows],
            self.read_statuses[rows],
            self.problems[rows],
            pick(self.sections),
            pick(self.states),
            pick(self.data),
        )

    @staticmethod
    def join(parts):
        """One Columns of several, one after another."""
        if len(parts) == 1:
            return parts[0]
        first = parts[0]
        join = lambda get: numpy.concatenate([get(p) for p in parts])  # noqa: E731
        joined = lambda name: {  # noqa: E731
            kind: [join(lambda p, kind=kind, i=i: getattr(p, name)[kind][i]) for i in range(len(arrays))]
            for kind, arrays in getattr(first, name).items()
        }
        return Columns(
            join(lambda p: p.paths),
            join(lambda p: p.kinds),
            join(lambda p: p.statuses),
            join(lambda p: p.read_statuses),
            join(lambda p: p.problems),
            joined("sections"),
            joined("states"),
            joined("data"),
        )


def _array(address, dtype, rows):
    """A copy of `rows` items of a C array."""
    if not address:
        raise RuntimeError("the C table lacks a column it should have")
    size = dtype.itemsize * rows
    return numpy.frombuffer((ctypes.c_char * size).from_address(address), dtype, rows).copy()


_INT32 = numpy.dtype(numpy.int32)
_FLOAT64 = numpy.dtype(numpy.float64)


def columns_of(library, table, paths):
    """Copies the C table out into Columns (empty ones for no table). The
    columns of a kind no row has are made here, as the library gives them:
    sections not read, values of no row."""
    rows = library.readquib_table_rows(table) if table else 0
    if rows != len(paths):
        raise RuntimeError(f"the C table has {rows} rows for {len(paths)} paths")
    if rows:
        kinds = _array(library.readquib_table_kinds(table), _INT32, rows)
        statuses = _array(library.readquib_table_statuses(table), _INT32, rows)
        read_statuses = _array(library.readquib_table_read_statuses(table), _INT32, rows)
    else:
        kinds = numpy.empty(0, _INT32)
        statuses = numpy.empty(0, _INT32)
        read_statuses = numpy.empty(0, _INT32)
    # Only rows that are not ok have problems to ask for.
    problems = numpy.full(rows, "", dtype=object)
    for row in numpy.flatnonzero(statuses != _c.FILE_OK):
        text = library.readquib_table_problems(table, int(row))
        problems[row] = text.decode("utf-8", "replace") if text else ""
    shown = numpy.empty(rows, dtype=object)
    shown[:] = [p if type(p) is str else shown_path(p) for p in paths]
    sections, states, data = {}, {}, {}
    present = set(numpy.unique(kinds).tolist())
    width = ctypes.c_size_t(4)
    for kind, entries in catalogue().values.items():
        count = len(catalogue().sections[kind])
        if kind not in present:
            sections[kind] = [numpy.full(rows, _c.SECTION_NOT_READ, _INT32)] * count
            states[kind] = [numpy.full(rows, _c.VALUE_NO_ROW, _INT32)] * len(entries)
            data[kind] = [numpy.zeros(rows, _EMPTY[info.type]) for info in entries]
            continue
        section_states = library.readquib_table_section_states
        value_states = library.readquib_table_value_states
        sections[kind] = [_array(section_states(table, kind, index), _INT32, rows) for index in range(count)]
        states[kind] = [_array(value_states(table, kind, index), _INT32, rows) for index in range(len(entries))]
        values = []
        for index, info in enumerate(entries):
            if info.type == "integer":
                values.append(_array(library.readquib_table_integers(table, kind, index), _INT32, rows))
            elif info.type == "real":
                values.append(_array(library.readquib_table_reals(table, kind, index), _FLOAT64, rows))
            else:
                address = library.readquib_table_letters(table, kind, index, ctypes.byref(width))
                values.append(_array(address, numpy.dtype(f"S{width.value}"), rows))
        data[kind] = values
    return Columns(shown, kinds, statuses, read_statuses, problems, sections, states, data)


# The value arrays of a kind no row has (letters: 4 bytes, as the library's).
_EMPTY = {"integer": _INT32, "real": _FLOAT64, "letters": numpy.dtype("S4")}


def error_columns(paths, reasons):
    """Rows of files that could not be read at all, with their reasons (a
    folder that cannot be listed, a pattern that matches nothing), as the
    library gives a file it cannot open."""
    rows = len(paths)
    shown = numpy.empty(rows, dtype=object)
    shown[:] = [shown_path(p) for p in paths]
    problems = numpy.empty(rows, dtype=object)
    problems[:] = list(reasons)
    sections, states, data = {}, {}, {}
    for kind, entries in catalogue().values.items():
        sections[kind] = [numpy.full(rows, _c.SECTION_NOT_READ, _INT32)] * len(catalogue().sections[kind])
        states[kind] = [numpy.full(rows, _c.VALUE_NO_ROW, _INT32)] * len(entries)
        data[kind] = [numpy.zeros(rows, _EMPTY[info.type]) for info in entries]
    return Columns(
        shown,
        numpy.zeros(rows, _INT32),
        numpy.full(rows, _c.FILE_ERROR, _INT32),
        numpy.full(rows, _c.ERROR_OPEN, _INT32),
        problems,
        sections,
        states,
        data,
    )


class Progress:
    """Files done, on standard error, for a terminal: shown once a run has
    taken a second (or at once when asked for), at most five times a second."""

    def __init__(self, total, show):
        self.total = total
        self.show = show  # True, False, or None: on a terminal, for a long run
        self.start = time.monotonic()
        self.shown_at = None
        self.offset = 0  # files of the earlier batches
        self.failure = None  # what the callback raised (Ctrl+C), for the caller

    def _wanted(self, now):
        if self.show is None:
            return sys.stderr is not None and sys.stderr.isatty() and now - self.start >= PROGRESS_AFTER
        return self.show

    def __call__(self, _context, done, _count):
        # An exception cannot leave a callback from C (it would be printed
        # and dropped): it is kept, and raised when the batch has returned.
        try:
            now = time.monotonic()
            if self.shown_at is not None and now - self.shown_at < 0.2 and self.offset + done < self.total:
                return
            if self._wanted(now):
                self.shown_at = now
                sys.stderr.write(f"\rreadquib: {self.offset + done:,} of {self.total:,} files read")
                sys.stderr.flush()
        except BaseException as error:
            if self.failure is None:
                self.failure = error

    def end(self):
        if self.shown_at is not None:
            sys.stderr.write("\n")
            sys.stderr.flush()


NO_PROGRESS = _c.PROGRESS()


def failed(library, status, count):
    """Raises for a readquib_read_table that gave no table."""
    text = library.readquib_status_text(status).decode("ascii", "replace")
    if status == _c.ERROR_MEMORY:
        raise MemoryError(f"reading {count} files: {text}")
    raise RuntimeError(f"readquib_read_table: {text} (status {status})")


def interruptible(call, long=True):
    """call(), run on a thread of its own while the main thread waits for it:
    Python acts on Ctrl+C only between its own steps, never inside a C call
    nor in a callback from one (where the KeyboardInterrupt would be printed
    and dropped), so the main thread waits where it can be interrupted. The
    KeyboardInterrupt is raised at once; the batch under way ends on its
    thread and frees its table, and no further batch starts. A short call
    (`long` false) is made on this thread, where it runs no Python code (the
    caller gives it no progress callback): Python's handler acts on Ctrl+C
    once it has returned, and a handler set outside Python has the signal to
    itself, as it has during a long call. A thread would cost more than the
    wait."""
    if not long or threading.current_thread() is not threading.main_thread():
        return call()
    outcome = []

    def work():
        try:
            outcome.append((True, call()))
        except BaseException as error:  # handed to the waiting thread
            outcome.append((False, error))

    worker = threading.Thread(target=work, name="readquib-batch", daemon=True)
    worker.start()
    while worker.is_alive():
        worker.join(0.05)
    done, value = outcome[0]
    if not done:
        raise value
    return value


def read_batches(paths, kind, jobs, progress, each_batch=None):
    """Columns of every path, read in batches; `each_batch(columns, start)`
    may look at each batch as it comes (and raise to stop)."""
    library = _c.library()
    catalogue()  # before the first batch: a library without it fails here
    paths = list(paths)
    if not paths:
        return columns_of(library, None, [])
    parts = []
    meter = Progress(len(paths), progress)
    callback = NO_PROGRESS if progress is False else _c.PROGRESS(meter)
    try:
        for start in range(0, len(paths), BATCH):
            batch = paths[start : start + BATCH]
            native = (ctypes.c_char_p * len(batch))(*native_paths(batch))
            meter.offset = start
            # A short batch, read on this thread, takes no callback: Python
            # code run inside the call could meet a KeyboardInterrupt where it
            # would be printed and dropped. Its progress is told when it ends.
            long = len(batch) >= SHORT_BATCH

            def read_batch(native=native, batch=batch, told=callback if long else NO_PROGRESS):
                table = ctypes.c_void_p()
                status = library.readquib_read_table(native, len(batch), kind, jobs, told, None, ctypes.byref(table))
                try:
                    if not table:
                        failed(library, status, len(batch))
                    return columns_of(library, table, batch)
                finally:
                    if table:
                        library.readquib_table_free(table)

            columns = interruptible(read_batch, long=long)
            if not long and progress is not False:
                meter(None, len(batch), len(batch))
            if meter.failure is not None:
                raise meter.failure
            if each_batch is not None:
                each_batch(columns, start)
            parts.append(columns)
    finally:
        meter.end()
    return Columns.join(parts)
