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

import glob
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


def paths_of(paths_or_glob):
    """The paths of a list, or of a glob pattern ("**" reaching into
    folders), sorted. A pattern takes regular files only (and links to
    them): a FIFO or a device would hold a worker forever, and a folder is
    no file. A pattern that matches no regular file raises FileNotFoundError."""
    if isinstance(paths_or_glob, (str, bytes, os.PathLike)):
        pattern = os.fspath(paths_or_glob)
        found = sorted(p for p in glob.glob(pattern, recursive=True) if os.path.isfile(p))
        if not found:
            raise FileNotFoundError(f"no regular file matches {pattern!r}")
        return found
    return list(paths_or_glob)


def _partition(paths, start, kind, errors, jobs):
    """One partition: to_frame of its files, indexed by their place in the
    whole list."""
    results = _readquib.read_many(
        paths, kind=kind, jobs=jobs, errors="collect" if errors == "skip" else errors, progress=False
    )
    places = _numpy.arange(start, start + len(results))
    if errors == "skip":
        kept = _numpy.flatnonzero(results._columns.statuses != _readquib._c.FILE_ERROR)
        results = _readquib.ResultList(results._columns.take(kept))
        places = places[kept]
    frame = _readquib.to_frame(results, kind=kind)
    frame.index = _pandas.Index(places, dtype="int64")
    return frame


def read_frame(paths_or_glob, files_per_partition=1000, kind=None, errors="raise", jobs=1):
    """A Dask DataFrame of INTOUT files: a list of paths, or a glob pattern.

    files_per_partition: files read by one task, into one partition.
    kind, errors: as for readquib.read_many ("raise" fails the computation at
      the first file that cannot be read; "collect" gives it a row).
    jobs: the library's threads per task (1: Dask's workers and threads are
      the parallelism).

    The frame's index is each file's place in the list, so that computed it
    equals readquib.to_frame of the same paths (with errors="skip" the index
    keeps the places of the files kept). Units and labels are in
    frame.attrs, as in to_frame's frames.
    """
    if not isinstance(files_per_partition, int) or isinstance(files_per_partition, bool) or files_per_partition < 1:
        raise ValueError(f"files_per_partition must be 1 or more, not {files_per_partition!r}")
    if errors not in _readquib.ERRORS:
        raise ValueError(f"errors must be 'raise', 'skip' or 'collect', not {errors!r}")
    # Refused here, not when the first task runs.
    _readquib._jobs(jobs)
    paths = paths_of(paths_or_glob)
    if not paths:
        raise ValueError("read_frame needs at least one path")
    meta = _readquib.to_frame([], kind=kind)
    starts = list(range(0, len(paths), files_per_partition))
    parts = [paths[start : start + files_per_partition] for start in starts]
    divisions = tuple(starts) + (len(paths) - 1,)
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
