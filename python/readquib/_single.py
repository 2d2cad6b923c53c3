"""One file read alone, as readquib.read does: one call of the library, which
releases the GIL while it reads, and a C table kept for the file's life, out
of which a value is read only when it is asked for. A read holds the GIL
for a few microseconds of its own, so Python threads reading large files
read them in parallel (bench/python_threads.py)."""

import ctypes
import threading

from . import _library as _c
from ._catalogue import catalogue
from ._table import NO_PROGRESS, Columns, columns_of, failed, native_path, shown_path

_ONE_PATH = ctypes.c_char_p * 1
_INT = ctypes.c_int
_DOUBLE = ctypes.c_double


def read_one(path, kind):
    """OneFile of `path` read as the kind code `kind`."""
    library = _c.library()
    paths = _ONE_PATH(native_path(path))
    table = ctypes.c_void_p()
    status = library.readquib_read_table(paths, 1, kind, 1, NO_PROGRESS, None, ctypes.byref(table))
    if not table:
        failed(library, status, 1)
    return OneFile(library, table.value, path)


def _cell(address):
    """The address of a C table's column, which the table must have."""
    if not address:
        raise RuntimeError("the C table lacks a column it should have")
    return address


class OneFile:
    """The one row of a C table, as Result reads a row of Columns: the file's
    kind and status at once, its problems when it has any, a value when asked.
    Whole columns (for frames, joins, pickling) are copied out of the table
    once, when first wanted."""

    _WHOLE = ("paths", "kinds", "statuses", "read_statuses", "problems", "sections", "states", "data")
    _copying = threading.Lock()  # one copy of the whole columns, however many threads want it

    def __init__(self, library, table, path):
        self._library = library
        self._table = table  # freed with the object: a value may be asked for at any time
        self._path = path
        self._kind = _INT.from_address(_cell(library.readquib_table_kinds(table))).value
        self._status = _INT.from_address(_cell(library.readquib_table_statuses(table))).value
        self._read_status = _INT.from_address(_cell(library.readquib_table_read_statuses(table))).value
        self._problems = ""
        if self._status != _c.FILE_OK:
            text = library.readquib_table_problems(table, 0)
            self._problems = text.decode("utf-8", "replace") if text else ""

    def __del__(self):
        table, self._table = self._table, None
        if table:
            self._library.readquib_table_free(table)

    def __len__(self):
        return 1

    def path_at(self, _row):
        return shown_path(self._path)

    def kind_at(self, _row):
        return self._kind

    def status_at(self, _row):
        return self._status

    def read_status_at(self, _row):
        return self._read_status

    def problems_at(self, _row):
        return self._problems

    def section_cell(self, kind, index, _row):
        return _INT.from_address(_cell(self._library.readquib_table_section_states(self._table, kind, index))).value

    def value_cell(self, kind, index, _row):
        library, table = self._library, self._table
        state = _INT.from_address(_cell(library.readquib_table_value_states(table, kind, index))).value
        kind_type = catalogue().values[kind][index].type
        if kind_type == "integer":
            raw = _INT.from_address(_cell(library.readquib_table_integers(table, kind, index))).value
        elif kind_type == "real":
            raw = _DOUBLE.from_address(_cell(library.readquib_table_reals(table, kind, index))).value
        else:
            # Row 0's letters, up to their zero.
            raw = ctypes.string_at(_cell(library.readquib_table_letters(table, kind, index, None)))
        return state, raw

    def whole(self):
        """The row as plain Columns, copied out of the table once."""
        with self._copying:
            whole = self.__dict__.get("_whole")
            if whole is None:
                whole = self._whole = columns_of(self._library, self._table, [self._path])
        return whole

    def __getattr__(self, name):
        if name in self._WHOLE:
            return getattr(self.whole(), name)
        raise AttributeError(name)

    def take(self, rows):
        return self.whole().take(rows)

    def __reduce__(self):
        """Pickled as the plain Columns of its row."""
        w = self.whole()
        return Columns, (w.paths, w.kinds, w.statuses, w.read_statuses, w.problems, w.sections, w.states, w.data)

