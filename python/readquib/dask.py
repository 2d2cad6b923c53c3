"""INTOUT files by the thousand as a Dask DataFrame: one partition per batch
of files, each read on a worker by the C library, with the columns, types and
statuses of readquib.to_frame.

    import readquib.dask
    frame = readquib.dask.read_frame("results/**/*.intout", files_per_partition=2000)
    frame.groupby("kind").geox_Tube_length.mean().compute()

Needs Dask's DataFrame (the Python packages dask and pandas; on Debian
python3-dask, with python3-distributed for a cluster); `import readquib`
works without them.
"""

import os

try:
    import dask.dataframe as _dd
except ImportError as _error:
    raise ImportError(
        "readquib.dask needs Dask's DataFrame: the Python packages dask and pandas "
        f"(Debian: python3-dask python3-pandas), which cannot be imported here ({_error})"
    ) from _error

import numpy as _numpy
import pandas as _pandas

import readquib as _readquib

__all__ = ["read_frame", "paths_of"]


def _inputs_of(paths_or_glob):
    """The Inputs of a list (each path a file, read as given), or of one
    folder or pattern, walked as the readquib tool walks it; a name that
    stands for no regular file raises FileNotFoundError."""
    from readquib._walk import Input, holds_walk, walk_inputs

    if isinstance(paths_or_glob, (str, bytes, os.PathLike)):
        path = os.fsdecode(os.fspath(paths_or_glob))
        if holds_walk(path):
            inputs = walk_inputs([path])
        else:
            # One name alone is a pattern of one file, taken when it is a regular one.
            inputs = [Input(path, False)] if os.path.isfile(path) else []
        if not inputs or (len(inputs) == 1 and inputs[0].error == "no file matches"):
            raise FileNotFoundError(f"no regular file matches {path!r}")
        return inputs
    return [Input(path, False) for path in paths_or_glob]


def paths_of(paths_or_glob):
    """The paths of a list, or of a folder or pattern ("**" reaching into
    folders) in the order and by the rules of the readquib tool's walk:
    regular files only (and links to them), since a FIFO or a device would
    hold a worker forever; a folder that cannot be listed is among them, to
    be an error row, not left out. A pattern that matches no regular file
    raises FileNotFoundError. A walked file that tells no kind is still
    here; read_frame leaves it out, as the tool does."""
    if isinstance(paths_or_glob, (str, bytes, os.PathLike)):
        return [item.path for item in _inputs_of(paths_or_glob)]
    return list(paths_or_glob)


def _partition(inputs, start, kind, errors, jobs):
    """One partition: to_frame of its files, indexed by their place in the
    whole list."""
    columns, kept = _readquib._read_walk(
        inputs, _readquib.kind_code(kind), _readquib._jobs(jobs), "collect" if errors == "skip" else errors, False
    )
    places = _numpy.arange(start, start + len(inputs))[kept]
    if errors == "skip":
        taken = _numpy.flatnonzero(columns.statuses != _readquib._c.FILE_ERROR)
        columns = columns.take(taken)
        places = places[taken]
    frame = _readquib.to_frame(_readquib.ResultList(columns), kind=kind)
    frame.index = _pandas.Index(places, dtype="int64")
    return frame


def read_frame(paths_or_glob, files_per_partition=1000, kind=None, errors="raise", jobs=1):
    """A Dask DataFrame of INTOUT files: a list of paths, or one folder or
    pattern, walked as readquib.read_many walks it. A list's paths are
    files, read as given, with no look at each here: a folder among them is
    an error ("is a directory"), so that every path keeps its place.

    files_per_partition: files read by one task, into one partition.
    kind, errors: as for readquib.read_many ("raise" fails the computation at
      the first file that cannot be read; "collect" gives it a row).
    jobs: the library's threads per task (1: Dask's workers and threads are
      the parallelism).

    The frame's index is each file's place in the list (in paths_of for a
    folder or pattern), so that computed it equals readquib.to_frame of the
    same paths (with errors="skip", or a walked file that tells no kind, the
    index keeps the places of the files kept). Units and labels are in
    frame.attrs, as in to_frame's frames.
    """
    if not isinstance(files_per_partition, int) or isinstance(files_per_partition, bool) or files_per_partition < 1:
        raise ValueError(f"files_per_partition must be 1 or more, not {files_per_partition!r}")
    if errors not in _readquib.ERRORS:
        raise ValueError(f"errors must be 'raise', 'skip' or 'collect', not {errors!r}")
    # Refused here, not when the first task runs.
    _readquib._jobs(jobs)
    inputs = _inputs_of(paths_or_glob)
    if not inputs:
        raise ValueError("read_frame needs at least one path")
    meta = _readquib.to_frame([], kind=kind)
    starts = list(range(0, len(inputs), files_per_partition))
    parts = [inputs[start : start + files_per_partition] for start in starts]
    divisions = tuple(starts) + (len(inputs) - 1,)
    return _dd.from_map(
        _partition,
        parts,
        starts,
        args=(kind, errors, jobs),
        meta=meta,
        divisions=divisions,
        label="readquib-read",
        enforce_metadata=False,
    )
