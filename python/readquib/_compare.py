"""Two files, or two folders file by file, value by value, as `readquib
compare` sets them side by side; and per value, over the pairs, how many
were compared, how many differ and the largest relative change."""

import math
import os
import sys
from typing import NamedTuple

from . import _library as _c
from ._catalogue import catalogue
from ._errors import ReadQuibError

IGNORE_CASE = sys.platform == "win32"


class Comparison(NamedTuple):
    """compare's frames: `lines` the tool's lines (those that differ, or
    all), `by_value` the roll-up per value, `files` one row per file pair or
    file on one side only."""

    lines: object
    by_value: object
    files: object


LINE_COLUMNS = ["name", "label", "unit", "a", "b", "difference", "relative_difference", "differs", "a_state", "b_state"]


def _same_real(a, b):
    if math.isnan(a) or math.isnan(b):
        return math.isnan(a) and math.isnan(b) and math.copysign(1.0, a) == math.copysign(1.0, b)
    return a == b


def _within(a, b, rtol, atol):
    """Whether two read numbers are the same within the tolerance: they
    differ when |a - b| > atol + rtol * |b|; NaN equals a NaN of the same
    sign, an infinity only itself."""
    if _same_real(a, b):
        return True
    if not (math.isfinite(a) and math.isfinite(b)):
        return False
    return abs(a - b) <= atol + rtol * abs(b)


class _Value(NamedTuple):
    state: int
    value: object  # int, float or str when read
    known: bool


def _value(columns, row, kind, index, info):
    state, raw = columns.value_cell(kind, index, row)
    read = state in _c.VALUES_READ
    if not read:
        return _Value(state, None, False)
    if info.type == "integer":
        return _Value(state, int(raw), True)
    if info.type == "real":
        return _Value(state, float(raw), True)
    return _Value(state, raw.decode("ascii", "replace"), True)


def _line(info, a, b, rtol, atol):
    """{differs, difference, relative} of one value of both files."""
    read_a, read_b = a.state in _c.VALUES_READ, b.state in _c.VALUES_READ
    line = {"differs": False, "difference": None, "relative": None}
    if not (read_a and read_b):
        line["differs"] = read_a != read_b or a.state != b.state
        return line
    # A blank read as 0 is no written 0: values read in different states differ.
    same_state = a.state == b.state
    if info.type == "letters":
        line["differs"] = not same_state or a.value != b.value or a.known != b.known
        return line
    x, y = float(a.value), float(b.value)
    if info.type == "integer":
        differs = not _within(x, y, rtol, atol)
        difference = y - x
    else:
        differs = not _within(x, y, rtol, atol)
        difference = 0.0 if _same_real(x, y) else y - x
    line["differs"] = differs or not same_state
    line["difference"] = difference
    if x != 0.0 and math.isfinite(x):
        line["relative"] = difference / abs(x)
    return line


class _Pair:
    def __init__(self, relative, a, b):
        self.relative = relative
        self.a = a  # (columns, row)
        self.b = b
        self.trouble = ""
        self.kind = 0
        self.differs = False
        self.lines = []  # (info index, info, value a, value b, line) of every value


def _reasons(columns, row):
    return "; ".join(columns.problems_at(row).splitlines())


def _compare_pair(pair, rtol, atol):
    (ca, ra), (cb, rb) = pair.a, pair.b
    for columns, row in (pair.a, pair.b):
        if columns.status_at(row) == _c.FILE_ERROR:
            pair.trouble += ("; " if pair.trouble else "") + f"{columns.path_at(row)}: {_reasons(columns, row)}"
    if pair.trouble:
        return
    kind_a, kind_b = ca.kind_at(ra), cb.kind_at(rb)
    if kind_a != kind_b:
        names = catalogue().kind_names
        pair.trouble = (
            f"{ca.path_at(ra)} is a {names.get(kind_a)} file and {cb.path_at(rb)} a {names.get(kind_b)} file: "
            "only files of one kind compare"
        )
        return
    pair.kind = kind_a
    compared = 0
    for index, info in enumerate(catalogue().values[kind_a]):
        a = _value(ca, ra, kind_a, index, info)
        b = _value(cb, rb, kind_a, index, info)
        line = _line(info, a, b, rtol, atol)
        pair.differs = pair.differs or line["differs"]
        compared += a.state in _c.VALUES_READ and b.state in _c.VALUES_READ
        pair.lines.append((index, info, a, b, line))
    if compared == 0:
        pair.trouble = f"no value was read in both {ca.path_at(ra)} and {cb.path_at(rb)}: nothing to compare"


def _line_row(info, a, b, line):
    names = catalogue().value_states
    return {
        "name": info.name,
        "label": info.label,
        "unit": info.unit,
        "a": a.value,
        "b": b.value,
        "difference": line["difference"],
        "relative_difference": line["relative"],
        "differs": line["differs"],
        "a_state": names[a.state],
        "b_state": names[b.state],
    }


def _lines_frame(rows, leading):
    from ._frame import _pandas

    pandas = _pandas()
    columns = leading + LINE_COLUMNS
    frame = pandas.DataFrame(rows, columns=columns)
    for name in leading + ["name", "label", "unit", "a_state", "b_state"]:
        frame[name] = frame[name].astype("string")
    for name in ("difference", "relative_difference"):
        frame[name] = _floats([row[name] for row in rows], pandas)
    frame["differs"] = frame["differs"].astype(bool)
    import numpy

    for name in ("a", "b"):
        # Numbers, letters, or None for a value not read: as read, no NaN for None.
        values = numpy.empty(len(rows), dtype=object)
        values[:] = [row[name] for row in rows]
        frame[name] = pandas.Series(values, index=frame.index, dtype=object)
    return frame


def _floats(values, pandas):
    import numpy

    raw = numpy.array([numpy.nan if v is None else v for v in values], dtype=numpy.float64)
    return pandas.arrays.FloatingArray(raw, numpy.array([v is None for v in values], dtype=bool))


def _by_value(pairs):
    """Per value of each kind compared: the pairs that read it in both files,
    those whose line differs, and the relative change of largest size, with
    its sign, and the first pair holding it."""
    from ._frame import _pandas

    pandas = _pandas()
    rollup = {}
    for pair in pairs:
        if pair.trouble:
            continue
        # Every pair compared counts for every value of its kind; the largest
        # change is that of a line that differs, NaN left out.
        for index, info, a, b, line in pair.lines:
            entry = rollup.setdefault((pair.kind, index), [info, 0, 0, None, None])
            entry[1] += 1
            entry[2] += bool(line["differs"])
            relative = line["relative"]
            if (line["differs"] and relative is not None and not math.isnan(relative)
                    and (entry[3] is None or abs(relative) > abs(entry[3]))):
                entry[3], entry[4] = relative, pair.relative
    rows = []
    for (kind, _index), (info, compared, differing, largest, where) in sorted(rollup.items()):
        rows.append(
            {
                "kind": catalogue().kind_names[kind],
                "name": info.name,
                "label": info.label,
                "unit": info.unit,
                "files_compared": compared,
                "files_differing": differing,
                "largest_relative_difference": largest,
                "largest_path": where,
            }
        )
    columns = ["kind", "name", "label", "unit", "files_compared", "files_differing", "largest_relative_difference", "largest_path"]
    frame = pandas.DataFrame(rows, columns=columns)
    for name in ("kind", "name", "label", "unit", "largest_path"):
        frame[name] = frame[name].astype("string")
    for name in ("files_compared", "files_differing"):
        frame[name] = frame[name].astype("Int64")
    frame["largest_relative_difference"] = _floats([row["largest_relative_difference"] for row in rows], pandas)
    return frame


def _files_frame(pairs, only_a, only_b):
    from ._frame import _pandas

    pandas = _pandas()
    statuses = catalogue().file_statuses
    rows = []
    for pair in pairs:
        (ca, ra), (cb, rb) = pair.a, pair.b
        rows.append(
            {
                "path": pair.relative,
                "present": "not compared" if pair.trouble else "both",
                "kind": catalogue().kind_names.get(pair.kind) if not pair.trouble else None,
                "a_path": ca.path_at(ra),
                "b_path": cb.path_at(rb),
                "a_status": statuses[ca.status_at(ra)],
                "b_status": statuses[cb.status_at(rb)],
                "compared": not pair.trouble,
                "differs": pair.differs or bool(pair.trouble),
                "reason": pair.trouble or None,
            }
        )
    for present, side, (columns, relatives) in (("a only", "a", only_a), ("b only", "b", only_b)):
        for row, relative in relatives:
            entry = {"path": relative, "present": present, "kind": None, "a_path": None, "b_path": None}
            entry.update({"a_status": None, "b_status": None, "compared": False, "differs": True, "reason": None})
            entry[side + "_path"] = columns.path_at(row)
            entry[side + "_status"] = statuses[columns.status_at(row)]
            rows.append(entry)
    columns = ["path", "present", "kind", "a_path", "b_path", "a_status", "b_status", "compared", "differs", "reason"]
    frame = pandas.DataFrame(rows, columns=columns)
    for name in ("path", "present", "kind", "a_path", "b_path", "a_status", "b_status", "reason"):
        frame[name] = frame[name].astype("string")
    for name in ("compared", "differs"):
        frame[name] = frame[name].astype(bool)
    return frame


def compare_files(a, b, rtol, atol, show_all):
    """Two files read (Columns, row) each; raises when they cannot be
    compared, as the tool ends with status 2."""
    pair = _Pair(None, a, b)
    _compare_pair(pair, rtol, atol)
    if pair.trouble:
        raise ReadQuibError(pair.trouble)
    rows = [_line_row(info, va, vb, line) for _i, info, va, vb, line in pair.lines if line["differs"] or show_all]
    return Comparison(_lines_frame(rows, []), _by_value([pair]), _files_frame([pair], (None, []), (None, [])))


def _relative(path, folder):
    """The path below the folder, as the tool matches the files of two."""
    if path.startswith(folder):
        path = path[len(folder) :]
        while path and (path[0] == "/" or (IGNORE_CASE and path[0] == "\\")):
            path = path[1:]
    return path


def compare_folders(side_a, side_b, rtol, atol, show_all):
    """Two folders' files, each side (folder, Columns), matched by their
    path below the folder."""
    (folder_a, ca), (folder_b, cb) = side_a, side_b
    relative_a = [_relative(ca.path_at(row), folder_a) for row in range(len(ca))]
    relative_b = [_relative(cb.path_at(row), folder_b) for row in range(len(cb))]
    fold = (lambda text: text.upper()) if IGNORE_CASE else (lambda text: text)
    in_b = {}
    for row, relative in enumerate(relative_b):
        in_b.setdefault(fold(relative), row)
    pairs, only_a, matched = [], [], set()
    for row, relative in enumerate(relative_a):
        found = in_b.get(fold(relative))
        if found is None:
            only_a.append((row, relative))
            continue
        matched.add(found)
        pair = _Pair(relative, (ca, row), (cb, found))
        _compare_pair(pair, rtol, atol)
        pairs.append(pair)
    only_b = [(row, relative) for row, relative in enumerate(relative_b) if row not in matched]
    rows = []
    blank = {name: None for name in LINE_COLUMNS}
    for pair in pairs:
        if pair.trouble:
            rows.append({**blank, "path": pair.relative, "present": "not compared", "differs": True})
            continue
        for _i, info, va, vb, line in pair.lines:
            if line["differs"] or show_all:
                rows.append({"path": pair.relative, "present": "both", **_line_row(info, va, vb, line)})
    for present, relatives in (("a only", only_a), ("b only", only_b)):
        for _row, relative in relatives:
            rows.append({**blank, "path": relative, "present": present, "differs": True})
    return Comparison(
        _lines_frame(rows, ["path", "present"]), _by_value(pairs), _files_frame(pairs, (ca, only_a), (cb, only_b))
    )


def is_folder(path):
    return os.path.isdir(os.fsdecode(os.fspath(path)))
