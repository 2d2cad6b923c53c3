"""Results of NOLD (shell-and-tube) and PIRK (plate-fin) INTOUT files.

    import readquib
    result = readquib.read("run.intout")          # kind found from the file
    result["geox_Tube_length"]                    # Quantity(value=6.096, unit='M', known=None)
    result.value("geox_Shell_type_TEMA")          # 'AES'
    frame = readquib.to_frame(["a.intout", "b.intout"])   # needs pandas

Values are named as in the C interface (ReadQUIBUtilC.h): the C++ getter's
name without "Get_", "diag_numofwarnings", "geox_Tube_length", with
"geox_Shell_type_TEMA" and "..._letter" for the letters. The values are those of the
ReadQUIBUtil library, handed out as the file gives them; a value whose
section was not found reads as 0 (see Result.sections).

The package loads the ReadQUIBUtilC library with ctypes. It looks for it
beside the package, then at the path in the environment variable
READQUIB_LIBRARY, then on the system's search path.
"""

import ctypes
import os
import sys
from collections.abc import Mapping
from dataclasses import dataclass, field
from typing import NamedTuple, Optional, Union

from . import _library as _c
from ._errors import CannotOpenError, LibraryNotFoundError, NotIntoutError, ReadQuibError

__all__ = [
    "read",
    "read_many",
    "to_frame",
    "detect_kind",
    "value_names",
    "library_path",
    "Result",
    "Quantity",
    "ReadQuibError",
    "CannotOpenError",
    "NotIntoutError",
    "LibraryNotFoundError",
]
__version__ = "1.0.0"

KINDS = ("nold", "pirk")
_KIND_CODES = {"nold": _c.KIND_NOLD, "pirk": _c.KIND_PIRK}
_SECTIONS = {"nold": ("DIAGNOSTICS", "GEOM"), "pirk": ("CONT", "GEOX", "ALTD")}
# The sections one of which a file of the kind must open.
_REQUIRED = {"nold": ("DIAGNOSTICS", "GEOM"), "pirk": ("CONT", "GEOX")}
_MESSAGE_MODES = {"print": _c.MESSAGES_PRINT, "silent": _c.MESSAGES_SILENT, "capture": _c.MESSAGES_CAPTURE}

# Start markers that tell the kind, compared over their 7 characters as the
# library's section reader compares them.
_MARKERS = {b" %%DIAG": "nold", b" %%GEOM": "nold", b" %%CONT": "pirk", b" %%GEOX": "pirk"}
# The library reads a line in pieces of at most 255 characters.
_PIECE = 255


class Quantity(NamedTuple):
    """One value: a number, or the letters of a type code."""

    value: Union[int, float, str]
    unit: str = ""  # "M", "M2", "M3", "kg"; "" for counts, codes and letters
    known: Optional[bool] = None  # letters only: False when a default letter stands in


@dataclass(frozen=True)
class Result(Mapping):
    """The values of one file, a mapping from value name to Quantity."""

    path: str
    kind: str  # "nold" or "pirk"
    quantities: dict = field(repr=False)
    sections: dict  # block code -> whether the section was found
    messages: str = field(default="", repr=False)  # the library's progress messages

    def __getitem__(self, name):
        return self.quantities[name]

    def __iter__(self):
        return iter(self.quantities)

    def __len__(self):
        return len(self.quantities)

    def value(self, name):
        """The number or letters alone."""
        return self.quantities[name].value

    def unit(self, name):
        """The unit text, "" for a value without one."""
        return self.quantities[name].unit


def library_path():
    """The path of the ReadQUIBUtilC library in use and where it was found."""
    return _c.load()[1]


def value_names(kind):
    """The names of the values of a kind ("nold" or "pirk"), in order."""
    return [name for name, _ in _value_table(_kind_name(kind))]


_tables = {}


def _value_table(kind):
    """[(name, type)] of a kind, asked of the library once."""
    if kind not in _tables:
        library = _c.load()[0]
        code = _KIND_CODES[kind]
        table = []
        buffer = ctypes.create_string_buffer(128)
        for index in range(library.readquib_value_count(code)):
            _check(library, library.readquib_value_name(code, index, buffer, len(buffer)), "value name")
            table.append((buffer.value.decode("ascii"), library.readquib_value_type(code, buffer.value)))
        _tables[kind] = table
    return _tables[kind]


_NOT_FOUND = 10
_NOT_HELD = 11


def _kind_name(kind):
    name = str(kind).lower()
    if name not in KINDS:
        raise ValueError(f"kind must be 'nold', 'pirk' or None, not {kind!r}")
    return name


def _check(library, status, what):
    # A value not read (its section not found, its position not held) still
    # comes with the number the C++ getter gives.
    if status not in (_c.OK, _NOT_FOUND, _NOT_HELD):
        text = library.readquib_status_text(status).decode("ascii", "replace")
        if status == _c.ERROR_MEMORY:
            raise MemoryError(f"{what}: {text}")
        raise ReadQuibError(f"{what}: {text} (status {status})")


def _native_path(path):
    """The path as the narrow text the library's fopen takes."""
    if sys.platform == "win32":
        return os.fspath(path).encode("mbcs")
    return os.fsencode(path)


def detect_kind(path):
    """ "nold" or "pirk", from the first line that opens a DIAGNOSTICS or GEOM
    section (NOLD) or a CONT or GEOX section (PIRK)."""
    kind = _first_marker(path, KINDS)
    if kind is None:
        raise NotIntoutError(
            f"{os.fspath(path)}: not a NOLD or PIRK INTOUT file: no line opens a DIAGNOSTICS, GEOM, CONT or GEOX"
            " section"
        )
    return kind


def _first_marker(path, kinds):
    """The kind of the first start marker of one of `kinds`, or None."""
    try:
        with open(path, "rb") as stream:
            for line in stream:
                # Text mode on Windows ends the file at a 0x1A byte.
                end = line.find(b"\x1a") if sys.platform == "win32" else -1
                kind = _kind_of_line(line if end < 0 else line[:end], kinds)
                if kind or end >= 0:
                    return kind
    except OSError as error:
        raise CannotOpenError(error.errno, f"cannot open {os.fspath(path)!s}: {error.strerror}") from error
    return None


def _kind_of_line(line, kinds):
    for start in range(0, max(len(line), 1), _PIECE):
        piece = line[start : start + _PIECE].split(b"\0", 1)[0]
        kind = _MARKERS.get(piece[:7])
        if kind in kinds:
            return kind
    return None


def read(path, kind=None, messages="capture"):
    """Reads one INTOUT file.

    kind: "nold", "pirk", or None to tell it from the file's section markers.
    messages: what becomes of the library's progress messages: "capture"
    (kept in Result.messages), "silent" (dropped) or "print" (left on the
    process's standard output).

    Raises CannotOpenError when the file cannot be opened, NotIntoutError
    when no line of it opens a section of its kind (DIAGNOSTICS or GEOM for
    NOLD, CONT or GEOX for PIRK). Sections that the library's forward reading
    passes over, such as a GEOM section before the DIAGNOSTICS section, read
    as 0 and show as not found in Result.sections.
    """
    if messages not in _MESSAGE_MODES:
        raise ValueError(f"messages must be 'capture', 'silent' or 'print', not {messages!r}")
    if kind is None:
        kind = detect_kind(path)
    else:
        kind = _kind_name(kind)
        if _first_marker(path, (kind,)) is None:
            names = " or ".join(_REQUIRED[kind])
            raise NotIntoutError(f"{os.fspath(path)}: not a {kind.upper()} INTOUT file: no line opens a {names} section")
    library = _c.load()[0]
    shown = os.fspath(path)
    try:
        native = _native_path(path)
    except UnicodeError as error:
        raise CannotOpenError(f"cannot open {shown}: the path has characters the library cannot take") from error

    handle = ctypes.c_void_p()
    status = library.readquib_open(native, _KIND_CODES[kind], _MESSAGE_MODES[messages], ctypes.byref(handle))
    if status == _c.ERROR_OPEN:
        raise CannotOpenError(f"cannot open {shown}")
    _check(library, status, shown)
    try:
        return _collect(library, handle, shown, kind)
    finally:
        library.readquib_close(handle)


def _collect(library, handle, path, kind):
    found = ctypes.c_int()
    sections = {}
    for code in _SECTIONS[kind]:
        _check(library, library.readquib_section_found(handle, code.encode(), ctypes.byref(found)), path)
        sections[code] = bool(found.value)
    quantities = {}
    integer = ctypes.c_int()
    real = ctypes.c_double()
    text = ctypes.create_string_buffer(8)
    for name, value_type in _value_table(kind):
        key = name.encode("ascii")
        if value_type == _c.TYPE_INTEGER:
            _check(library, library.readquib_get_int(handle, key, ctypes.byref(integer)), name)
            quantities[name] = Quantity(integer.value)
        elif value_type == _c.TYPE_REAL:
            _check(library, library.readquib_get_double(handle, key, ctypes.byref(real), text, len(text)), name)
            quantities[name] = Quantity(real.value, text.value.decode("ascii"))
        else:
            known = ctypes.c_int()
            _check(
                library,
                library.readquib_get_letters(handle, key, text, len(text), ctypes.byref(known)),
                name,
            )
            quantities[name] = Quantity(text.value.decode("ascii"), "", bool(known.value))

    length = ctypes.c_size_t()
    _check(library, library.readquib_messages(handle, None, 0, ctypes.byref(length)), path)
    buffer = ctypes.create_string_buffer(length.value + 1)
    _check(library, library.readquib_messages(handle, buffer, len(buffer), None), path)
    return Result(path, kind, quantities, sections, buffer.value.decode("latin-1"))


def read_many(paths, kind=None, messages="capture"):
    """Reads every file of `paths`, in order, into a list of Results; the first
    file that cannot be read raises its error."""
    return [read(path, kind=kind, messages=messages) for path in paths]


def to_frame(items, kind=None):
    """A pandas DataFrame with one row per file: columns "path" and "kind",
    then one column per value (and "<name>_known" for the letters); the
    units, by column, in frame.attrs["units"]. `items` are Results, or paths
    that are read first. Needs pandas."""
    try:
        import pandas
    except ImportError as error:
        raise ImportError("readquib.to_frame needs pandas, which is not installed") from error
    if isinstance(items, (str, bytes, os.PathLike, Result)):
        items = [items]
    results = [item if isinstance(item, Result) else read(item, kind=kind) for item in items]
    rows = []
    units = {}
    integers = set()
    columns = ["path", "kind"]
    for result in results:
        row = {"path": result.path, "kind": result.kind}
        for name, quantity in result.items():
            if name not in units:
                units[name] = quantity.unit
                if isinstance(quantity.value, int):
                    integers.add(name)
                columns.append(name)
                if quantity.known is not None:
                    columns.append(name + "_known")
            row[name] = quantity.value
            if quantity.known is not None:
                row[name + "_known"] = quantity.known
        rows.append(row)
    frame = pandas.DataFrame(rows, columns=columns)
    # Counts and codes stay integers where a file of the other kind has none.
    for name in integers:
        frame[name] = frame[name].astype("Int64")
    frame.attrs["units"] = units
    return frame
