"""readquib.dask.read_frame's partitions: one per files_per_partition
files, each indexed by its files' places in the list, and divisions that say
so, so that Dask's selections by index read the right partitions."""

import pytest

import readquib
from intout import study

pandas = pytest.importorskip("pandas")
pytest.importorskip("dask.dataframe")
import readquib.dask  # noqa: E402


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    return study(tmp_path_factory.mktemp("study"), 90, unreadable={40, 41})


@pytest.mark.parametrize(
    "count, per_partition, divisions",
    [
        (90, 20, (0, 20, 40, 60, 80, 89)),
        (80, 20, (0, 20, 40, 60, 79)),
        (90, 90, (0, 89)),
        (90, 1000, (0, 89)),
        (3, 1, (0, 1, 2, 2)),
        (1, 5, (0, 0)),
    ],
)
def test_partitions_and_divisions(files, count, per_partition, divisions):
    paths = files[:count]
    frame = readquib.dask.read_frame(paths, files_per_partition=per_partition, errors="collect")
    assert frame.npartitions == len(divisions) - 1
    assert frame.divisions == divisions
    for number in range(frame.npartitions):
        part = frame.get_partition(number).compute(scheduler="sync")
        first = number * per_partition
        assert list(part.index) == list(range(first, min(first + per_partition, count)))
        assert list(part["path"]) == [str(p) for p in paths[first : first + per_partition]]


def test_selections_by_index_use_the_divisions(files):
    frame = readquib.dask.read_frame(files, files_per_partition=20, errors="collect")
    whole = readquib.to_frame(files, errors="collect")
    for rows in (slice(0, 0), slice(19, 20), slice(35, 65), slice(80, 89), slice(89, 200)):
        got = frame.loc[rows].compute(scheduler="sync")
        pandas.testing.assert_frame_equal(got, whole.loc[rows], check_index_type=False)
    assert frame.loc[45].compute(scheduler="sync")["path"].tolist() == [str(files[45])]


def test_skipped_files_keep_their_places_and_the_divisions(files):
    # 40 and 41 are the first two files of the third partition.
    frame = readquib.dask.read_frame(files, files_per_partition=20, errors="skip")
    assert frame.divisions == (0, 20, 40, 60, 80, 89)
    third = frame.get_partition(2).compute(scheduler="sync")
    assert list(third.index) == list(range(42, 60))
    got = frame.loc[38:45].compute(scheduler="sync")
    assert list(got.index) == [38, 39, 42, 43, 44, 45]
    # A partition whose every file is skipped is empty, not missing.
    emptied = readquib.dask.read_frame(files[40:42] + files[:3], files_per_partition=2, errors="skip")
    assert emptied.npartitions == 3
    assert len(emptied.get_partition(0).compute(scheduler="sync")) == 0
    assert list(emptied.compute(scheduler="sync").index) == [2, 3, 4]
