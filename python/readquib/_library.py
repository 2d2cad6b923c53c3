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

# Status results of the C interface.
OK = 0
ERROR_ARGUMENT = 1
ERROR_OPEN = 2
ERROR_NAME = 3
ERROR_TYPE = 4
ERROR_BUFFER = 5
ERROR_MEMORY = 6
ERROR_MESSAGES = 7

KIND_NOLD = 1
KIND_PIRK = 2

MESSAGES_PRINT = 0
MESSAGES_SILENT = 1
MESSAGES_CAPTURE = 2

TYPE_INTEGER = 1
TYPE_REAL = 2
TYPE_LETTERS = 3

_c_int_p = ctypes.POINTER(ctypes.c_int)
_c_size_p = ctypes.POINTER(ctypes.c_size_t)
_c_double_p = ctypes.POINTER(ctypes.c_double)

_PROTOTYPES = {
    "readquib_open": (ctypes.c_int, [ctypes.c_char_p, ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_void_p)]),
    "readquib_close": (None, [ctypes.c_void_p]),
    "readquib_kind": (ctypes.c_int, [ctypes.c_void_p, _c_int_p]),
    "readquib_section_found": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p, _c_int_p]),
    "readquib_value_count": (ctypes.c_int, [ctypes.c_int]),
    "readquib_value_name": (ctypes.c_int, [ctypes.c_int, ctypes.c_int, ctypes.c_char_p, ctypes.c_size_t]),
    "readquib_value_type": (ctypes.c_int, [ctypes.c_int, ctypes.c_char_p]),
    "readquib_get_int": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p, _c_int_p]),
    "readquib_get_double": (
        ctypes.c_int,
        [ctypes.c_void_p, ctypes.c_char_p, _c_double_p, ctypes.c_char_p, ctypes.c_size_t],
    ),
    "readquib_get_letters": (
        ctypes.c_int,
        [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_size_t, _c_int_p],
    ),
    "readquib_messages": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t, _c_size_p]),
    "readquib_status_text": (ctypes.c_char_p, [ctypes.c_int]),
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
    found = ctypes.util.find_library("ReadQUIBUtilC")
    yield "the system search path", found or LIBRARY_FILE


def _bind(library):
    for name, (restype, argtypes) in _PROTOTYPES.items():
        function = getattr(library, name)
        function.restype = restype
        function.argtypes = argtypes
    return library


def load():
    """The loaded library and where it came from; loads it on first use."""
    global _loaded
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
                library = ctypes.CDLL(path)
                _loaded = (_bind(library), f"{path} ({where})")
                return _loaded
            except (OSError, AttributeError) as error:
                tried.append(f"{where}: {path}: {error}")
        raise LibraryNotFoundError(
            f"cannot load the ReadQUIBUtilC library ({LIBRARY_FILE}); tried, in this order:\n  "
            + "\n  ".join(tried)
            + f"\nBuild the project, or set {ENVIRONMENT_VARIABLE} to the library's path."
        )
