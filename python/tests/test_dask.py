"""readquib.dask.read_frame: partitions read on the workers of a local
cluster of processes equal to_frame of the same files."""

import subprocess
import sys
from pathlib import Path

import pytest

import readquib
from intout import ROOT, study

pandas = pytest.importorskip("pandas")
dask = pytest.importorskip("dask")
distributed = pytest.importorskip("distributed")
import readquib.dask  # noqa: E402


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    return study(tmp_path_factory.mktemp("study"), 230, unreadable={101})


@pytest.fixture(scope="module")
def cluster():
    with distributed.LocalCluster(
        n_workers=3, threads_per_worker=1, processes=True, dashboard_address=None, silence_logs=40
    ) as local, distributed.Client(local) as client:
        yield client


def test_a_cluster_of_processes_reads_what_to_frame_reads(files, cluster):
    frame = readquib.dask.read_frame(files, files_per_partition=40, errors="collect")
    assert frame.npartitions == 6 and frame.known_divisions
    computed = frame.compute()
    expected = readquib.to_frame(files, errors="collect")
    pandas.testing.assert_frame_equal(computed, expected, check_index_type=False)
    assert computed.loc[101, "status"] == "error"
    # The meta is to_frame's: the same columns and types, with the units.
    assert (frame.dtypes == expected.dtypes).all()
    assert frame.attrs == computed.attrs == expected.attrs
    # Every partition was read by a worker process, not here.
    workers = cluster.run(lambda: "readquib" in sys.modules)
    assert len(workers) == 3 and all(workers.values())


def test_a_glob_and_skipped_files(files, cluster):
    pattern = str(files[0].parent / "run*.intout")
    frame = readquib.dask.read_frame(pattern, files_per_partition=100, errors="skip").compute()
    expected = readquib.to_frame(files, errors="skip")
    assert 101 not in frame.index and len(frame) == len(files) - 1
    pandas.testing.assert_frame_equal(frame.reset_index(drop=True), expected)


def test_the_first_unreadable_file_fails_the_computation(files, cluster):
    frame = readquib.dask.read_frame(files, files_per_partition=50)
    with pytest.raises(readquib.NotIntoutError, match="run00101"):
        frame.compute()


def test_what_read_frame_refuses(tmp_path):
    for named in ("*.intout", "missing.intout"):
        with pytest.raises(FileNotFoundError, match="no regular file matches"):
            readquib.dask.read_frame(str(tmp_path / named))
    with pytest.raises(ValueError):
        readquib.dask.read_frame([], files_per_partition=10)
    with pytest.raises(ValueError):
        readquib.dask.read_frame(["a"], files_per_partition=0)
    with pytest.raises(ValueError):
        readquib.dask.read_frame(["a"], errors="ignore")


def test_readquib_works_without_dask_and_readquib_dask_says_what_is_missing():
    code = (
        "import sys\n"
        "sys.modules['dask'] = None\n"
        "import readquib\n"
        "print(readquib.read(sys.argv[1]).kind)\n"
        "try:\n"
        "    import readquib.dask\n"
        "except ImportError as error:\n"
        "    print(error)\n"
    )
    example = str(ROOT / "examples" / "shell-and-tube.intout")
    done = subprocess.run(
        [sys.executable, "-c", code, example], capture_output=True, text=True, cwd=Path(readquib.__file__).resolve().parents[1], timeout=60
    )
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "nold"
    assert "readquib.dask needs Dask's DataFrame" in lines[1] and "python3-dask" in lines[1]
