"""The package as users install it: pip into a fresh virtual environment
(from the build folder's copy of the package and from the wheel the build
makes) and
`cmake --install`; each installed package finds its own library with no
environment variable and reads the examples."""

import os
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
EXAMPLES = sorted((ROOT / "examples").glob("*.intout"))
BUILD = os.environ.get("READQUIB_TEST_BUILD")
needs_build = pytest.mark.skipif(not BUILD, reason="READQUIB_TEST_BUILD (the Linux build folder) not set")

# Reads the examples and says where the library came from.
READ_EXAMPLES = (
    "import sys, readquib\n"
    "print(readquib.library_path())\n"
    "for path in sys.argv[1:]:\n"
    "    r = readquib.read(path)\n"
    "    print(r.kind, r.value('geox_Tube_length' if r.kind == 'nold' else 'geox_ExchVolume'))\n"
)
EXPECTED = ["pirk 20.916000000000004", "nold 6.096"]  # plate-fin, then shell-and-tube


def clean_environment():
    drop = ("READQUIB_LIBRARY", "LD_LIBRARY_PATH", "PYTHONPATH", "PYTHONHOME", "VIRTUAL_ENV")
    return {k: v for k, v in os.environ.items() if k not in drop}


def run(command, cwd, env=None):
    done = subprocess.run(
        [str(c) for c in command], cwd=cwd, env=env or clean_environment(), capture_output=True, text=True,
        timeout=240, check=False,
    )
    assert done.returncode == 0, f"{command}:\n{done.stdout}\n{done.stderr}"
    return done.stdout


def read_examples(python, cwd, env=None):
    lines = run([python, "-c", READ_EXAMPLES, *EXAMPLES], cwd, env).splitlines()
    return lines[0], lines[1:]


@pytest.fixture
def venv(tmp_path):
    """A fresh virtual environment that sees Debian's packages, as the README makes one."""
    target = tmp_path / "venv"
    run([sys.executable, "-m", "venv", "--system-site-packages", target], tmp_path)
    return target / ("Scripts" if os.name == "nt" else "bin") / "python"


def pip_install(python, what, cwd):
    run([python, "-m", "pip", "install", "--quiet", "--no-index", "--no-build-isolation", what], cwd)


@needs_build
def test_pip_install_from_the_build_folder(tmp_path, venv):
    package = Path(BUILD) / "python" / "package"
    assert any((package / "readquib").glob("*ReadQUIBUtilC*")), f"no library in {package}: build the project first"
    # A copy, so that pip's own build leaves nothing in the build's package.
    source = tmp_path / "source"
    shutil.copytree(package, source, ignore=shutil.ignore_patterns("build", "*.egg-info", "__pycache__"))
    pip_install(venv, source, tmp_path)
    shutil.rmtree(source)
    where, values = read_examples(venv, tmp_path)
    assert values == EXPECTED
    assert where.startswith(str(tmp_path / "venv")) and "beside the package" in where


@needs_build
def test_pip_install_of_the_built_wheel(tmp_path, venv):
    wheels = sorted((Path(BUILD) / "python" / "dist").glob("readquib-*.whl"))
    assert len(wheels) == 1, "build the wheel first: cmake --build BUILD --target readquib_wheel"
    wheel = wheels[0]
    # A platform wheel for any Python 3: the package has no extension module.
    assert wheel.name.endswith("-py3-none-linux_x86_64.whl") or sys.platform != "linux"
    assert any(name.startswith("readquib/libReadQUIBUtilC") for name in zipfile.ZipFile(wheel).namelist())
    pip_install(venv, wheel, tmp_path)
    where, values = read_examples(venv, tmp_path)
    assert values == EXPECTED
    assert where.startswith(str(tmp_path / "venv"))


@needs_build
def test_cmake_install_puts_the_package_on_a_prefix(tmp_path):
    prefix = tmp_path / "prefix"
    run(["cmake", "--install", BUILD, "--component", "Python", "--prefix", prefix], tmp_path)
    packages = list(prefix.glob("lib/python3*/site-packages/readquib/__init__.py"))
    assert len(packages) == 1
    # The installed tree may be moved: the package finds the library beside itself.
    moved = tmp_path / "moved"
    prefix.rename(moved)
    site = moved / packages[0].parent.parent.relative_to(prefix)
    env = dict(clean_environment(), PYTHONPATH=str(site))
    where, values = read_examples(sys.executable, tmp_path, env)
    assert values == EXPECTED
    assert where.startswith(str(site))
