"""Results of NOLD (shell-and-tube) and PIRK (plate-fin) INTOUT files.

    import readquib
    result = readquib.read("run.intout")          # kind told by the file
    result["geox_Tube_length"]                    # Quantity(value=6.096, unit='M', known=None, state='read')
    result.status, result.problems                # 'ok', ()
    results = readquib.read_many(paths, errors="collect")   # on all cores, in order
    frame = readquib.to_frame(results)            # pandas, one row per file

Values are named as in the C interface (ReadQUIBUtilC.h) and in every output
of the project (docs/outputs.md): the C++ getter's name without "Get_", with
"..._letter" and "geox_Shell_type_TEMA" for the letters. A value is given only
when it was read: one whose section was not found, or that the section did
not reach, is None (NA in a frame), with its state saying why.

The package loads the ReadQUIBUtilC library with ctypes: beside the package
(where the build, the wheel and `cmake --install` put it), then at the path in
the environment variable READQUIB_LIBRARY, then on the system's search path.
Names, units, labels, sections and the kind rule all come from the library.
"""

import ctypes
import errno
import os

from . import _library as _c
from ._catalogue import ValueInfo, catalogue, kind_code
from ._errors import CannotOpenError, LibraryNotFoundError, NotIntoutError, ReadQuibError
from ._results import Quantity, Result, ResultList
from ._single import read_one
from ._table import native_path, read_batches, shown_path

__all__ = [
    "read",
    "read_many",
    "to_frame",
    "summary",
    "compare",
    "detect_kind",
    "kinds",
    "value_names",
    "values",
    "sections",
    "library_path",
    "Result",
    "ResultList",
    "Quantity",
    "ValueInfo",
    "ReadQuibError",
    "CannotOpenError",
    "NotIntoutError",
    "LibraryNotFoundError",
]
__version__ = "1.0.0"

ERRORS = ("raise", "skip", "collect")


def library_path():
    """The path of the ReadQUIBUtilC library in use and where it was found."""
    return _c.load()[1]


def kinds():
    """The names of the kinds of file: ("nold", "pirk")."""
    return tuple(catalogue().kind_codes)


def values(kind):
    """The ValueInfo (name, label, unit, section, type) of every value of a
    kind, in the order of every output."""
    return list(catalogue().values[kind_code(_required(kind))])


def value_names(kind):
    """The names of the values of a kind, in order."""
    return [info.name for info in values(kind)]


def sections(kind):
    """The block codes of a kind's sections, in reading order."""
    return list(catalogue().sections[kind_code(_required(kind))])


def _required(kind):
    if kind is None:
        raise ValueError("a kind is needed here: 'nold' or 'pirk'")
    return kind


def detect_kind(path):
    """ "nold" or "pirk", as the library's kind rule tells it from the file's
    first DIAGNOSTICS or GEOM (NOLD), CONT or GEOX (PIRK) start marker. A pipe
    is consumed."""
    library = _c.library()
    code = ctypes.c_int()
    status = library.readquib_tell_kind(native_path(path), ctypes.byref(code))
    shown = shown_path(path)
    if status == _c.ERROR_OPEN:
        raise _cannot_open(shown, library.readquib_error_text().decode("utf-8", "replace"))
    if status == _c.ERROR_KIND:
        reason = library.readquib_error_text().decode("utf-8", "replace")
        raise NotIntoutError(f"{shown}: not a NOLD or PIRK INTOUT file: {reason}")
    if status != _c.OK:
        raise ReadQuibError(f"{shown}: {library.readquib_status_text(status).decode('ascii', 'replace')}")
    return catalogue().kind_names[code.value]


def _jobs(jobs):
    if jobs is None:
        return 0
    if not isinstance(jobs, int) or isinstance(jobs, bool) or jobs < 1:
        raise ValueError(f"jobs must be a number of threads of 1 or more, or None for every core, not {jobs!r}")
    # The library takes a C int, and never runs more threads than files:
    # any larger number means the same as its largest.
    return min(jobs, _c.MOST_JOBS)


# The error numbers of the system's texts, for the library's reasons that are
# one of them ("No such file or directory"; not "is a directory").
_ERROR_NUMBERS = {os.strerror(number): number for number in errno.errorcode}


def _cannot_open(shown, reason):
    """CannotOpenError with the library's reason, and its error number when
    the reason is the system's text for one."""
    number = _ERROR_NUMBERS.get(reason)
    message = f"cannot open {shown}: {reason or 'cannot be opened'}"
    return CannotOpenError(message) if number is None else CannotOpenError(number, message)


def _error_of(result):
    """The exception for a file that could not be read, by the status the
    library's read gave: CannotOpenError when the file cannot be opened,
    NotIntoutError when it is not an INTOUT file of the kind."""
    reason = "; ".join(result.problems) or "cannot be read"
    if result._columns.read_status_at(result._row) == _c.ERROR_OPEN:
        return _cannot_open(result.path, reason)
    return NotIntoutError(f"{result.path}: {reason}")


def read_many(paths, kind=None, jobs=None, errors="raise", progress=None, glob=None):
    """Reads every file of `paths` on the library's threads; the results come
    in the order of `paths`.

    paths: files, folders and patterns, or one folder or pattern alone. A
      folder is walked as the readquib tool walks one: recursively, in the
      order of the names' bytes, links to folders not followed; a walked
      file is read when it tells its kind (a DIAGNOSTICS, GEOM, CONT or GEOX
      marker), and when it does not, only a file taken by its name
      (`*.intout` in any case, or a glob's match) is kept, as an error. A
      pattern ("study/**/*.intout": `*` and `?` within a folder, `**`
      across folders, `[a-z]`) walks the folder before its first wildcard
      and takes what matches below it.
    glob: a pattern or a list of them narrowing the folders walked, as the
      tool's --glob does; one starting with "!" leaves out what it matches.
    kind: "nold", "pirk" (any case), or None: each file as it tells. A named
      file is read as that kind; a walked file of another kind is left out.
    jobs: threads; None for one per processor the process may use.
    errors: what becomes of a file that cannot be read (cannot be opened, or
      no section of its kind): "raise" its CannotOpenError or NotIntoutError,
      "skip" it, or "collect" it as a Result with status "error" and the
      reason in its problems (a row in to_frame). Warnings (a missing or
      unterminated section, the best design's weights not there) never raise:
      the Result's status says "warning".
    progress: None shows the files done on standard error when it is a
      terminal and the run takes more than a second; True or False force it.
    """
    return ResultList(_read_inputs(paths, kind, jobs, errors, progress, glob)[0])


def _inputs_of(paths, glob, walk_folders=True):
    """The Inputs `paths` stand for: one folder or pattern alone, or a list.
    Without `walk_folders`, a list's folders are left as files: telling them
    costs a look at every path, which is taken only for the paths whose read
    fails."""
    from ._walk import WILDCARDS, Input, holds_walk, walk_inputs

    globs = [glob] if isinstance(glob, (str, bytes, os.PathLike)) else list(glob or ())
    globs = [os.fsdecode(os.fspath(g)) for g in globs]
    if isinstance(paths, (str, bytes, os.PathLike)):
        if not holds_walk(paths):
            raise TypeError("read_many takes a list of paths, a folder or a pattern; read takes one file")
        return walk_inputs([paths], globs)
    paths = list(paths)

    def pattern(path):
        text = os.fsdecode(os.fspath(path)) if isinstance(path, (str, bytes, os.PathLike)) else ""
        return any(c in text for c in WILDCARDS) and holds_walk(path)

    if not globs and not walk_folders and not _any_pattern(paths, pattern):
        return None  # files alone: read as they are given
    return walk_inputs(paths, globs)


def _any_pattern(paths, pattern):
    """Whether a path of the list is a pattern; quick for a list of texts."""
    from ._walk import WILDCARDS

    try:
        joined = "\0".join(paths)
    except TypeError:
        return any(pattern(p) for p in paths)
    return any(c in joined for c in WILDCARDS) and any(pattern(p) for p in paths)


def _read_files(paths, code, threads, errors, progress):
    """Columns of a list of files, read as they are given; None when a
    folder is among them, which the list's walk reads."""
    def stop_at_the_first_error(columns, _start):
        if errors == "raise":
            for row in (columns.statuses == _c.FILE_ERROR).nonzero()[0]:
                if columns.read_statuses[row] == _c.ERROR_OPEN and _a_folder(columns.paths[row]):
                    raise _Walk
                raise _error_of(Result(columns, int(row)))

    try:
        columns = read_batches(paths, code, threads, progress, stop_at_the_first_error)
    except _Walk:
        return None
    failed = (columns.statuses == _c.FILE_ERROR) & (columns.read_statuses == _c.ERROR_OPEN)
    if any(_a_folder(columns.paths[row]) for row in failed.nonzero()[0]):
        return None
    if errors == "skip":
        columns = columns.take((columns.statuses != _c.FILE_ERROR).nonzero()[0])
    return columns


def _a_folder(path):
    return isinstance(path, (str, bytes, os.PathLike)) and os.path.isdir(os.fsdecode(os.fspath(path)))


class _Walk(Exception):
    """A folder among a list of files: the list is walked."""


def _read_inputs(paths, kind, jobs, errors, progress, glob):
    """(Columns of the files kept, their Inputs, or None for a list of files
    read as given), in order. A list of files is read as it is, without a
    look at each; one that turns out to hold a folder is read again,
    walked."""
    if errors not in ERRORS:
        raise ValueError(f"errors must be 'raise', 'skip' or 'collect', not {errors!r}")
    code = kind_code(kind)
    threads = _jobs(jobs)
    if not isinstance(paths, (str, bytes, os.PathLike)):
        paths = list(paths)
    inputs = _inputs_of(paths, glob, walk_folders=False)
    if inputs is None:
        columns = _read_files(paths, code, threads, errors, progress)
        if columns is not None:
            return columns, None
        inputs = _inputs_of(paths, glob, walk_folders=True)
    columns, places = _read_walk(inputs, code, threads, errors, progress)
    return columns, [inputs[place] for place in places]


def _read_walk(inputs, code, threads, errors, progress):
    """(Columns of the Inputs kept, their places in `inputs`), in order: a
    walked file is kept as the walk's rules say, an unreadable one is an
    error."""
    import numpy

    from ._table import Columns, error_columns

    readable = [i for i, item in enumerate(inputs) if not item.error]
    unreadable = [i for i, item in enumerate(inputs) if item.error]
    # A walked file is read as it tells, and kept only when it is of the kind
    # asked for; a file named is read as the kind asked for.
    groups = [(readable, code)]
    if code != _c.KIND_AUTO:
        groups = [
            ([i for i in readable if not inputs[i].walked], code),
            ([i for i in readable if inputs[i].walked], _c.KIND_AUTO),
        ]
    groups = [group for group in groups if group[0]]

    def kept(columns, places):
        walked = numpy.array([inputs[place].walked for place in places], dtype=bool)
        if not walked.any():
            return numpy.ones(len(places), dtype=bool)
        by_name = numpy.array([inputs[place].by_name for place in places], dtype=bool)
        untold = (columns.read_statuses == _c.ERROR_KIND) & ~by_name
        other = (columns.read_statuses == _c.OK) & (columns.kinds != code) if code != _c.KIND_AUTO else False
        return ~(walked & (untold | other))

    # One read in the order of the files: the first file that cannot be read
    # raises as soon as its batch is in.
    early = errors == "raise" and len(groups) <= 1 and not unreadable
    parts, order = [], []
    for places, read_as in groups:

        def stop_at_the_first_error(columns, start, places=places):
            if early:
                keep = kept(columns, places[start : start + len(columns)])
                failed = ((columns.statuses == _c.FILE_ERROR) & keep).nonzero()[0]
                if len(failed):
                    raise _error_of(Result(columns, int(failed[0])))

        paths_read = [inputs[i].path for i in places]
        parts.append(read_batches(paths_read, read_as, threads, progress, stop_at_the_first_error))
        order.extend(places)
    if unreadable:
        parts.append(error_columns([inputs[i].path for i in unreadable], [inputs[i].error for i in unreadable]))
        order.extend(unreadable)
    if not parts:
        return read_batches([], code, threads, progress), []
    columns = Columns.join(parts)
    if len(parts) > 1:
        columns = columns.take(numpy.argsort(numpy.array(order), kind="stable"))
    order = sorted(order)
    keep = kept(columns, order)
    if errors == "raise":
        failed = ((columns.statuses == _c.FILE_ERROR) & keep).nonzero()[0]
        if len(failed):
            raise _error_of(Result(columns, int(failed[0])))
    if errors == "skip":
        keep &= columns.statuses != _c.FILE_ERROR
    if not keep.all():
        columns = columns.take(keep.nonzero()[0])
    return columns, [place for place, k in zip(order, keep) if k]


def read(path, kind=None):
    """Reads one INTOUT file (a pipe or FIFO is read once) into a Result.

    kind: "nold", "pirk" (any case), or None to tell it from the file's first
    section marker. Raises CannotOpenError when the file cannot be opened,
    NotIntoutError when it has no section of its kind.
    """
    # One call of the library, with the GIL released; the values stay in
    # its table until they are asked for.
    result = Result(read_one(path, kind_code(kind)), 0)
    if result._columns.status_at(0) == _c.FILE_ERROR:
        raise _error_of(result)
    return result


def to_frame(items, kind=None, jobs=None, errors="raise", states=False, glob=None):
    """A pandas DataFrame with one row per file.

    Columns: path, kind, status, problems (joined by "; "), sections (the
    block codes found), then every value of `kind` (None: the NOLD values,
    then the PIRK values; the name both have shares a column), each letters
    value followed by its "<name>_known". Integers are Int32, reals Float64,
    letters string, the flags boolean, all nullable: NA for a value not read.
    frame.attrs["units"] and frame.attrs["labels"] give each value's unit and
    label. states: each value (after its _known flag) is followed by
    "<name>_state", what became of it ("read", "section not found",
    "position not held", "no letter", "no row", "token not read whole"), so
    that a 0 read from a blank field is told from a written 0. `items`: the
    ResultList of read_many, Results, or paths, folders and patterns, which
    are read here (with `jobs`, `errors` and `glob` as for read_many).
    """
    from ._frame import frame_of

    if isinstance(items, (str, bytes, os.PathLike, Result)):
        items = [items]
    code = kind_code(kind)
    if isinstance(items, ResultList):
        columns = items._columns
    else:
        items = list(items)
        if items and all(isinstance(item, Result) for item in items):
            columns = _columns_of_results(items)
        elif any(isinstance(item, Result) for item in items):
            raise TypeError("to_frame takes Results or paths, not both")
        else:
            columns = read_many(items, kind=kind, jobs=jobs, errors=errors, glob=glob)._columns
    return frame_of(columns, code, states)


def summary(items, kind=None, jobs=None, glob=None):
    """The figures of `readquib summary` over a study, exactly: a Summary of
    three pandas frames.

    values: a row per value of each kind that has files: kind, name, label,
      unit, count (the files that read it whole: state "read"), min, max,
      mean, median (Float64, NA when no number was read), min_path and
      max_path (the first file holding each), nan_count (NaNs count in
      `count` but in no figure), left_out_<state> (the files of the kind
      whose value was in that state), and letters ({"AES": 3} for a letters
      value, None for numbers). The mean is the exact mean, correctly
      rounded, with no overflow; infinities of one sign are the mean, of
      both NaN; the median of an even count is the midpoint of the middle
      two.
    files: per kind (NA: the files whose kind was not told) the files, ok,
      warning and error.
    problems: path, kind, status and problems (joined by "; ") of each file
      with warnings or errors, in order.

    items: a ResultList, Results, or files, folders and patterns, read here
    as read_many reads them (with kind, jobs and glob), every file that
    cannot be read kept as an error.
    """
    from ._summary import summary_of

    if isinstance(items, ResultList):
        columns = items._columns
    elif isinstance(items, Result):
        columns = _columns_of_results([items])
    else:
        if not isinstance(items, (str, bytes, os.PathLike)):
            items = list(items)
        if isinstance(items, list) and items and all(isinstance(item, Result) for item in items):
            columns = _columns_of_results(items)
        else:
            if isinstance(items, (str, bytes, os.PathLike)) and not _holds_walk(items):
                items = [items]
            columns = read_many(items, kind=kind, jobs=jobs, errors="collect", glob=glob)._columns
    return summary_of(columns)


def compare(a, b, rtol=0.0, atol=0.0, kind=None, all=False, jobs=None, glob=None):
    """Two files, or two folders file by file, value by value, as `readquib
    compare` gives them: a Comparison of three pandas frames.

    Numbers a and b read in both files are the same while |a - b| <= atol +
    rtol * |b|; a NaN equals only a NaN of its sign, an infinity only
    itself; values read in different states (a blank read as 0 against a
    written 0) differ whatever their numbers; a value read in one file only
    differs, as does one not read in both for different reasons.

    lines: the tool's lines, those that differ (every value with `all`):
      name, label, unit, a, b, difference (b - a), relative_difference
      (difference / |a|; NA when a is 0, infinite or NaN), differs, a_state,
      b_state; for folders first path (below the folders) and present
      ("both", "not compared", "a only", "b only").
    by_value: the tool's roll-up (docs/outputs.md, "The roll-up per
      value"): per value of each kind compared, files_compared (the pairs
      compared of its kind), files_differing (its line differs),
      largest_relative_difference (of the differing lines, the relative
      difference of largest size, with its sign, NaN left out) and
      largest_path (the first pair holding it).
    files: per pair, and per file on one side only: path, present, kind,
      a_path, b_path, a_status, b_status, compared, differs, reason (why a
      pair could not be compared).

    Two files that cannot be compared (one cannot be read, two kinds, no
    value read in both) raise, as the tool ends with status 2; a folder's
    pair that cannot be compared is a row. Folders are walked as read_many
    walks them (with kind and glob).
    """
    from ._compare import compare_files, compare_folders, is_folder

    for name, number in (("rtol", rtol), ("atol", atol)):
        if isinstance(number, bool) or not isinstance(number, (int, float)) or not number >= 0:
            raise ValueError(f"{name} must be a number of 0 or more, not {number!r}")
    folder_a, folder_b = is_folder(a), is_folder(b)
    if folder_a != folder_b:
        raise ValueError("compare takes two files or two folders, not a file and a folder")
    if not folder_a:
        sides = [read_many([path], kind=kind, jobs=jobs, errors="collect")._columns for path in (a, b)]
        return compare_files((sides[0], 0), (sides[1], 0), float(rtol), float(atol), all)
    sides = []
    for folder in (a, b):
        folder = os.fsdecode(os.fspath(folder))
        columns, _inputs = _read_inputs(folder, kind, jobs, "collect", None, glob)
        sides.append((folder, columns))
    return compare_folders(sides[0], sides[1], float(rtol), float(atol), all)


def _holds_walk(item):
    from ._walk import holds_walk

    return holds_walk(item)


def _columns_of_results(results):
    """The rows of Results, taken from the columns they view, in order."""
    import numpy

    from ._table import Columns

    parts = []
    run = []
    for result in results:
        if run and result._columns is not run[0]._columns:
            parts.append(run[0]._columns.take(numpy.array([r._row for r in run])))
            run = []
        run.append(result)
    parts.append(run[0]._columns.take(numpy.array([r._row for r in run])))
    return Columns.join(parts)
