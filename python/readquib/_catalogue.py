"""The catalogue of values, the sections and the names of kinds, statuses and
states, all asked of the C library once: the package keeps no list of its own."""

import ctypes
import threading
from typing import NamedTuple

from . import _library as _c


class ValueInfo(NamedTuple):
    """One value of the catalogue."""

    name: str  # "geox_Tube_length"
    label: str  # "Tube length"
    unit: str  # "M", "M2", "M3", "kg", or ""
    section: str  # block code of its section: "GEOM"
    type: str  # "integer", "real" or "letters"


_TYPES = {_c.TYPE_INTEGER: "integer", _c.TYPE_REAL: "real", _c.TYPE_LETTERS: "letters"}


class Catalogue:
    """Everything the library names, read out of it once."""

    def __init__(self, library):
        text = lambda raw: raw.decode("utf-8") if raw is not None else None  # noqa: E731
        self.kind_codes = {}  # "nold" -> 1
        for code in range(1, 64):
            name = text(library.readquib_kind_name(code))
            if name is None:
                break
            self.kind_codes[name] = code
        self.kind_names = {code: name for name, code in self.kind_codes.items()}
        self.values = {}  # kind code -> [ValueInfo]
        self.indexes = {}  # kind code -> {value name: index in values}
        self.sections = {}  # kind code -> [block code]
        info = _c.ValueInfo()
        for code in self.kind_codes.values():
            entries = []
            for index in range(library.readquib_value_count(code)):
                status = library.readquib_value_info_at(code, index, ctypes.byref(info))
                if status != _c.OK:
                    raise RuntimeError(f"readquib_value_info_at({code}, {index}) gave status {status}")
                entries.append(
                    ValueInfo(text(info.name), text(info.label), text(info.unit), text(info.section), _TYPES[info.type])
                )
            self.values[code] = entries
            self.indexes[code] = {entry.name: index for index, entry in enumerate(entries)}
            self.sections[code] = [
                text(library.readquib_section_code(code, index)) for index in range(library.readquib_section_count(code))
            ]
        self.file_statuses = _names(library.readquib_file_status_name)
        self.section_states = _names(library.readquib_section_state_name)
        self.value_states = _names(library.readquib_value_state_name)


def _names(function):
    """{code: name} of a naming function, from 0 to the first code without a name."""
    names = {}
    for code in range(64):
        name = function(code)
        if name is None:
            break
        names[code] = name.decode("utf-8")
    return names


_lock = threading.Lock()
_catalogue = None


def catalogue():
    """The catalogue, read on first use."""
    global _catalogue
    if _catalogue is not None:
        return _catalogue
    with _lock:
        if _catalogue is None:
            _catalogue = Catalogue(_c.library())
        return _catalogue


def kind_code(kind):
    """The C code of a kind given by name ("nold", "PIRK": the library decides
    which names it takes), or READQUIB_KIND_AUTO for None."""
    if kind is None:
        return _c.KIND_AUTO
    library = _c.library()
    code = ctypes.c_int()
    # A zero byte would end the name the library sees: "pirk\0x" is no kind.
    if isinstance(kind, str) and "\0" not in kind and library.readquib_kind_from_name(kind.encode("utf-8"), ctypes.byref(code)) == _c.OK:
        return code.value
    names = ", ".join(repr(name) for name in catalogue().kind_codes)
    raise ValueError(f"kind must be {names} (in any case) or None, not {kind!r}")
