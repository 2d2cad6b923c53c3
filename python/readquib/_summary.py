"""The figures of a study as `readquib summary` gives them, bit for bit: per
kind the files by status, per value the files that read it, its minimum and
maximum with the first file holding each, its mean and median; the files
left out per state; the files with warnings or errors."""

import math
import sys
from fractions import Fraction
from typing import NamedTuple

import numpy

from . import _library as _c
from ._catalogue import catalogue

DBL_MAX = sys.float_info.max
DBL_MIN = sys.float_info.min


class Summary(NamedTuple):
    """summary's frames: `values` a row per value of each kind, `files` the
    files by status per kind, `problems` the files with warnings or errors."""

    values: object
    files: object
    problems: object


def fma(a, b, c):
    """a * b + c rounded once, as C's fma (Python 3.11 has no math.fma)."""
    if not (math.isfinite(a) and math.isfinite(b) and math.isfinite(c)):
        return a * b + c
    exact = Fraction(a) * Fraction(b) + Fraction(c)
    try:
        return float(exact)
    except OverflowError:
        return math.copysign(math.inf, exact)


def _ldexp(x, e):
    try:
        return math.ldexp(x, e)
    except OverflowError:
        return math.copysign(math.inf, x)


def mean(numbers, low, high):
    """The tool's mean of the numbers (no NaN), of which `low` and `high` are
    the minimum and maximum: Neumaier's compensated sum in their order, scaled
    by a power of two where the sum could leave the range of doubles; the sum
    as a pair hi + lo divided with hi's exact remainder. Numbers all alike
    are their own mean."""
    if low == high:
        return low
    if math.isinf(low) or math.isinf(high):
        # inf and -inf have no mean; one of them is the mean.
        if math.isinf(low) and math.isinf(high):
            return math.nan
        return low if math.isinf(low) else high
    n = float(len(numbers))
    scale = math.frexp(n)[1] if max(abs(low), abs(high)) > DBL_MAX / n else 0  # ilogb(n) + 1
    values = numbers if scale == 0 else numpy.ldexp(numbers, -scale)
    total = 0.0
    compensation = 0.0
    for x in values.tolist():
        t = total + x
        if abs(total) >= abs(x):
            compensation += (total - t) + x
        else:
            compensation += (x - t) + total
        total = t
    hi = total + compensation
    lo = compensation - (hi - total)
    quotient = hi / n
    remainder = fma(-quotient, n, hi)
    return _ldexp(quotient + (remainder + lo) / n, scale)


def midpoint(a, b):
    """(a + b) / 2 correctly rounded, without overflow, as libstdc++'s
    std::midpoint computes it."""
    low, high = 2.0 * DBL_MIN, DBL_MAX / 2.0
    if abs(a) <= high and abs(b) <= high:
        return (a + b) / 2.0
    if abs(a) < low:
        return a + b / 2.0
    if abs(b) < low:
        return a / 2.0 + b
    return a / 2.0 + b / 2.0


def median(numbers):
    """The tool's median of the numbers (no NaN): the middle one, or the
    midpoint of the two middle ones, in the order where -0 comes before 0."""
    n = len(numbers)
    ordered = numbers[numpy.lexsort((numpy.logical_not(numpy.signbit(numbers)), numbers))]
    upper = float(ordered[n // 2])
    lower = float(ordered[n // 2 - 1]) if n % 2 == 0 else upper
    if n % 2 == 1:
        return upper
    if lower == upper:
        return upper
    if math.isinf(lower) and math.isinf(upper):
        return math.nan
    return midpoint(lower, upper)


def _pandas():
    from ._frame import _pandas

    return _pandas()


def summary_of(columns):
    """The Summary of the rows of Columns, in their order."""
    pandas = _pandas()
    names = catalogue()
    state_names = names.value_states
    left_out_states = [code for code in sorted(state_names) if code != _c.VALUE_READ]
    # A file whose read failed tells no kind, whatever the table holds.
    kinds = numpy.where(columns.read_statuses == _c.OK, columns.kinds, 0)
    statuses = numpy.where((columns.statuses >= 0) & (columns.statuses <= _c.FILE_ERROR), columns.statuses, _c.FILE_ERROR)
    rows = []
    files = []
    for kind, entries in names.values.items():
        mine = kinds == kind
        if not mine.any():
            continue
        kind_name = names.kind_names[kind]
        here = statuses[mine]
        files.append(_counts(kind_name, here))
        paths = columns.paths[mine]
        for index, info in enumerate(entries):
            states = columns.states[kind][index][mine]
            data = columns.data[kind][index][mine]
            rows.append(_figures(kind_name, info, states, data, paths, state_names, left_out_states))
    untold = statuses[kinds == 0]
    if len(untold):
        files.append(_counts(None, untold))
    columns_of_values = ["kind", "name", "label", "unit", "count", "min", "max", "mean", "median", "min_path", "max_path", "nan_count"]
    columns_of_values += ["left_out_" + state_names[code].replace(" ", "_") for code in left_out_states]
    columns_of_values += ["letters"]
    values = pandas.DataFrame(rows, columns=columns_of_values)
    for name in ("kind", "name", "label", "unit", "min_path", "max_path"):
        values[name] = values[name].astype("string")
    for name in ("count", "nan_count") + tuple(c for c in columns_of_values if c.startswith("left_out_")):
        values[name] = values[name].astype("Int64")
    for name in ("min", "max", "mean", "median"):
        # NA for no number; a NaN figure (the mean of -inf and inf) stays NaN.
        raw = numpy.array([numpy.nan if row[name] is None else row[name] for row in rows], dtype=numpy.float64)
        mask = numpy.array([row[name] is None for row in rows], dtype=bool)
        values[name] = pandas.arrays.FloatingArray(raw, mask)
    file_frame = pandas.DataFrame(files, columns=["kind", "files", "ok", "warning", "error"])
    file_frame["kind"] = file_frame["kind"].astype("string")
    troubled = numpy.flatnonzero(statuses != _c.FILE_OK)
    problems = pandas.DataFrame(
        {
            "path": pandas.array(columns.paths[troubled].tolist(), dtype="string"),
            "kind": pandas.array([names.kind_names.get(int(k)) for k in kinds[troubled]], dtype="string"),
            "status": pandas.array([names.file_statuses[int(s)] for s in statuses[troubled]], dtype="string"),
            "problems": pandas.array(["; ".join(columns.problems[r].splitlines()) for r in troubled], dtype="string"),
        }
    )
    return Summary(values, file_frame, problems)


def _counts(kind_name, statuses):
    ok, warning, error = (int((statuses == s).sum()) for s in (_c.FILE_OK, _c.FILE_WARNING, _c.FILE_ERROR))
    return {"kind": kind_name, "files": len(statuses), "ok": ok, "warning": warning, "error": error}


def _figures(kind_name, info, states, data, paths, state_names, left_out_states):
    row = {"kind": kind_name, "name": info.name, "label": info.label, "unit": info.unit}
    read = states == _c.VALUE_READ
    row["count"] = int(read.sum())
    for code in left_out_states:
        row["left_out_" + state_names[code].replace(" ", "_")] = int((states == code).sum())
    row.update({"min": None, "max": None, "mean": None, "median": None, "min_path": None, "max_path": None})
    if info.type == "letters":
        texts = data[read]
        row["letters"] = {t.decode("ascii", "replace"): int(c) for t, c in zip(*numpy.unique(texts, return_counts=True))}
        row["nan_count"] = 0
        return row
    numbers = data[read].astype(numpy.float64)
    number_paths = paths[read]
    nan = numpy.isnan(numbers)
    row["nan_count"] = int(nan.sum())
    row["letters"] = None
    numbers = numbers[~nan]
    number_paths = number_paths[~nan]
    if len(numbers) == 0:
        return row
    # The first file holding each: a later equal number (0 after -0 too)
    # does not take its place.
    low, high = int(numpy.argmin(numbers)), int(numpy.argmax(numbers))
    row["min"], row["max"] = float(numbers[low]), float(numbers[high])
    row["min_path"], row["max_path"] = number_paths[low], number_paths[high]
    row["mean"] = mean(numbers, row["min"], row["max"])
    row["median"] = median(numbers)
    return row
