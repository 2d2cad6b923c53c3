"""Finding and loading the ReadQUIBUtilC library, and its C prototypes."""

import ctypes
import ctypes.util
import os
import sys
import threading
from pathlib import Path

from ._errors import LibraryNotFoundError

if sys.platform == "win32":
    LIBRARY_FILE = "ReadQUIBUtilC.dll"
elif sys.platform == "darwin":
    LIBRARY_FILE = "libReadQUIBUtilC.dylib"
else:
    LIBRARY_FILE = "libReadQUIBUtilC.so"

ENVIRONMENT_VARIABLE = "READQUIB_LIBRARY"

# Codes of the C interface (ReadQUIBUtilC.h); everything else, names,
# units, labels, sections and the kind rule, is asked of the library.
OK = 0
ERROR_ARGUMENT = 1
ERROR_OPEN = 2
ERROR_MEMORY = 6
ERROR_KIND = 9

KIND_AUTO = 0

TYPE_INTEGER = 1
TYPE_REAL = 2
TYPE_LETTERS = 3

FILE_OK = 0
FILE_WARNING = 1
FILE_ERROR = 2

SECTION_ENDED = 1
SECTION_UNTERMINATED = 2
SECTION_NOT_READ = 3

VALUE_READ = 0
VALUE_NO_LETTER = 3
VALUE_NO_ROW = 4
VALUE_NOT_WHOLE = 5  # read: its token was not taken whole, the value is the library's
VALUES_READ = (VALUE_READ, VALUE_NOT_WHOLE)


class ValueInfo(ctypes.Structure):
    """readquib_value_info."""

    _fields_ = [
        ("name", ctypes.c_char_p),
        ("label", ctypes.c_char_p),
        ("unit", ctypes.c_char_p),
        ("section", ctypes.c_char_p),
        ("type", ctypes.c_int),
    ]


# The largest number of threads readquib_read_table takes (its jobs is a C int).
MOST_JOBS = 2**31 - 1

PROGRESS = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_size_t)

_int = ctypes.c_int
_size = ctypes.c_size_t
_text = ctypes.c_char_p
_handle = ctypes.c_void_p
_address = ctypes.c_void_p  # const arrays, read with numpy
_int_p = ctypes.POINTER(ctypes.c_int)
_size_p = ctypes.POINTER(ctypes.c_size_t)

_PROTOTYPES = {
    "readquib_value_count": (_int, [_int]),
    "readquib_value_info_at": (_int, [_int, _int, ctypes.POINTER(ValueInfo)]),
    "readquib_section_count": (_int, [_int]),
    "readquib_section_code": (_text, [_int, _int]),
    "readquib_kind_name": (_text, [_int]),
    "readquib_file_status_name": (_text, [_int]),
    "readquib_section_state_name": (_text, [_int]),
    "readquib_value_state_name": (_text, [_int]),
    "readquib_kind_from_name": (_int, [_text, _int_p]),
    "readquib_tell_kind": (_int, [_text, _int_p]),
    "readquib_error_text": (_text, []),
    "readquib_read_table": (
        _int,
        [ctypes.POINTER(_text), _size, _int, _int, PROGRESS, ctypes.c_void_p, ctypes.POINTER(_handle)],
    ),
    "readquib_table_free": (None, [_handle]),
    "readquib_table_rows": (_size, [_handle]),
    "readquib_table_kinds": (_address, [_handle]),
    "readquib_table_statuses": (_address, [_handle]),
    "readquib_table_read_statuses": (_address, [_handle]),
    "readquib_table_problems": (_text, [_handle, _size]),
    "readquib_table_section_states": (_address, [_handle, _int, _int]),
    "readquib_table_value_states": (_address, [_handle, _int, _int]),
    "readquib_table_integers": (_address, [_handle, _int, _int]),
    "readquib_table_reals": (_address, [_handle, _int, _int]),
    "readquib_table_letters": (_address, [_handle, _int, _int, _size_p]),
    "readquib_status_text": (_text, [_int]),
}

_lock = threading.Lock()
_loaded = None  # (CDLL, where it came from)


def _candidates():
    """Where the library is looked for, in order, as (description, path)."""
    yield "beside the package", str(Path(__file__).resolve().parent / LIBRARY_FILE)
    value = os.environ.get(ENVIRONMENT_VARIABLE)
    if value:
        yield f"${ENVIRONMENT_VARIABLE}", value
    else:
        yield f"${ENVIRONMENT_VARIABLE}", None
    # find_library gives the library's SONAME (libReadQUIBUtilC.so.1), which
    # a folder holding only a copy of libReadQUIBUtilC.so lacks: the plain
    # name is tried after it.
    found = ctypes.util.find_library("ReadQUIBUtilC")
    if found and found != LIBRARY_FILE:
        yield "the system search path", found
    yield "the system search path", LIBRARY_FILE


# The functions that read files release the GIL while they work, so that
# Python threads and the library's own threads read at once. Every other
# function is a quick look-up, called from a PyDLL, which keeps the GIL:
# releasing and taking it back would cost more than the call, and with
# several Python threads every such call would queue for it.
_READING = {"readquib_read_table", "readquib_tell_kind"}


class Library:
    """The C functions, bound to their prototypes."""

    def __init__(self, path):
        releasing = ctypes.CDLL(path)
        keeping = ctypes.PyDLL(path)
        self._name = releasing._name
        for name, (restype, argtypes) in _PROTOTYPES.items():
            function = getattr(releasing if name in _READING else keeping, name)
            function.restype = restype
            function.argtypes = argtypes
            setattr(self, name, function)


def library():
    """The loaded Library; loads it on first use."""
    return (_loaded or load())[0]


def load():
    """The loaded library and where it came from; loads it on first use."""
    global _loaded
    if _loaded is not None:
        return _loaded
    with _lock:
        if _loaded is not None:
            return _loaded
        tried = []
        for where, path in _candidates():
            if path is None:
                tried.append(f"{where}: not set")
                continue
            if where != "the system search path" and not os.path.exists(path):
                tried.append(f"{where}: {path}: no such file")
                continue
            try:
                _loaded = (Library(path), f"{path} ({where})")
                return _loaded
            except (OSError, AttributeError) as error:
                tried.append(f"{where}: {path}: {error}")
        raise LibraryNotFoundError(
            f"cannot load the ReadQUIBUtilC library ({LIBRARY_FILE}); tried, in this order:\n  "
            + "\n  ".join(tried)
            + f"\nBuild the project, or set {ENVIRONMENT_VARIABLE} to the library's path."
        )
