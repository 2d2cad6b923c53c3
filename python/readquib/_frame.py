"""pandas frames built from the columns of a read: whole numpy arrays into
pandas' nullable arrays, without a Python step per value."""

import re
import sys

import numpy

from . import _library as _c
from ._catalogue import catalogue


def _pandas():
    try:
        import pandas
    except ImportError as error:
        raise ImportError("readquib.to_frame needs pandas, which is not installed") from error
    return pandas


_LOOKS_ESCAPED = re.compile(r"\\x[0-9a-f]{2}")


def written_path(path):
    """A path as the frame's path column holds it, in the form readquib's CSV
    writes names in: as it is when it is text (no surrogate that stands for
    a byte of a POSIX name, as os.fsdecode keeps one); otherwise, and for a
    POSIX name that holds \\x and two lower-case hexadecimal digits, each
    byte that is not part of a UTF-8 character as \\xhh and each \\ as
    \\x5c, so that to_csv and to_excel can write it and reading each \\xhh
    as the byte hh gives the name back."""
    windows = sys.platform == "win32"
    if path.isascii() and (windows or "\\x" not in path):
        return path
    try:
        path.encode("utf-8")
        if windows or not _LOOKS_ESCAPED.search(path):
            return path
    except UnicodeEncodeError:
        pass
    try:
        raw = path.encode("utf-8", "surrogatepass" if windows else "surrogateescape")
    except UnicodeEncodeError:
        raw = path.encode("utf-8", "surrogatepass")
    return raw.replace(b"\\", b"\\x5c").decode("utf-8", "backslashreplace")


def frame_columns(kind_code):
    """[(column name, [(kind code, value index)], ValueInfo)] of the value
    columns of a frame: a kind's values, or for no kind every kind's, one
    after another, a name both kinds have sharing the first one's column."""
    values = catalogue().values
    kinds = [kind_code] if kind_code else list(values)
    columns = {}
    for kind in kinds:
        for index, info in enumerate(values[kind]):
            if info.name in columns:
                columns[info.name][1].append((kind, index))
            else:
                columns[info.name] = (info.name, [(kind, index)], info)
    return list(columns.values())


def _lookup(names, codes, pandas):
    """A string column of `names[code]` per row (NA where the name is None)."""
    table = numpy.array(names, dtype=object)
    return pandas.array(table[codes], dtype="string")


def _sections_column(columns, pandas):
    """The found sections' block codes per row, separated by spaces: one text
    per pattern of found sections, picked by a bit mask per row."""
    text = numpy.full(len(columns), "", dtype=object)
    for kind, codes in catalogue().sections.items():
        rows = columns.kinds == kind
        if not rows.any():
            continue
        mask = numpy.zeros(len(columns), dtype=numpy.int64)
        for bit, states in enumerate(columns.sections[kind]):
            found = (states == _c.SECTION_ENDED) | (states == _c.SECTION_UNTERMINATED)
            mask |= found.astype(numpy.int64) << bit
        patterns = numpy.array(
            [" ".join(code for bit, code in enumerate(codes) if m >> bit & 1) for m in range(1 << len(codes))],
            dtype=object,
        )
        text[rows] = patterns[mask[rows]]
    return pandas.array(text, dtype="string")


def _value_arrays(columns, sources, info, pandas):
    """The pandas array of one value column (and of its _known flag for
    letters), merged over the kinds that have the name."""
    rows = len(columns)
    read = numpy.zeros(rows, dtype=bool)
    no_letter = numpy.zeros(rows, dtype=bool)
    data = None
    for kind, index in sources:
        states = columns.states[kind][index]
        values = columns.data[kind][index]
        here = (states == _c.VALUE_READ) | (states == _c.VALUE_NOT_WHOLE)
        data = values.copy() if data is None else numpy.where(here, values, data)
        read |= here
        no_letter |= states == _c.VALUE_NO_LETTER
    arrays = pandas.arrays
    if info.type == "integer":
        return arrays.IntegerArray(data.astype(numpy.int32, copy=False), ~read), None
    if info.type == "real":
        return arrays.FloatingArray(data.astype(numpy.float64, copy=False), ~read), None
    letters = data.astype("U").astype(object)
    letters[~read] = None
    known = arrays.BooleanArray(read.copy(), ~(read | no_letter))
    return pandas.array(letters, dtype="string"), known


def _state_array(columns, sources, pandas):
    """The state of one value column per row, by name: a row's own kind's
    state where the kinds share the name."""
    names = numpy.array([catalogue().value_states[code] for code in sorted(catalogue().value_states)], dtype=object)
    kind, index = sources[0]
    codes = columns.states[kind][index]
    for kind, index in sources[1:]:
        codes = numpy.where(columns.kinds == kind, columns.states[kind][index], codes)
    return pandas.array(names[codes], dtype="string")


def frame_of(columns, kind_code, states=False):
    """The frame of Columns: the file columns, then the value columns (each
    followed by its state with `states`)."""
    pandas = _pandas()
    names = catalogue()
    data = {
        "path": pandas.array([written_path(p) for p in columns.paths], dtype="string"),
        "kind": _lookup([names.kind_names.get(code) for code in range(max(names.kind_names) + 1)], columns.kinds, pandas),
        "status": _lookup([names.file_statuses[code] for code in sorted(names.file_statuses)], columns.statuses, pandas),
        "problems": pandas.array(_joined(columns.problems), dtype="string"),
        "sections": _sections_column(columns, pandas),
    }
    units = {}
    labels = {}
    for name, sources, info in frame_columns(kind_code):
        values, known = _value_arrays(columns, sources, info, pandas)
        data[name] = values
        if known is not None:
            data[name + "_known"] = known
        if states:
            data[name + "_state"] = _state_array(columns, sources, pandas)
        units[name] = info.unit
        labels[name] = info.label
    frame = pandas.DataFrame(data, copy=False)
    frame.attrs["units"] = units
    frame.attrs["labels"] = labels
    return frame


def _joined(problems):
    """Problems one per line become one text joined by "; "."""
    joined = problems.copy()
    for row in numpy.flatnonzero(problems != ""):
        joined[row] = "; ".join(problems[row].splitlines())
    return joined
