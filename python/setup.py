"""The wheel carries the C library, so it is a platform wheel: tagged for
the platform, for any Python 3 (the package loads the library with ctypes
and has no extension module)."""

import sys
from pathlib import Path

from setuptools import setup
from setuptools.dist import Distribution

try:
    from wheel.bdist_wheel import bdist_wheel
except ImportError:  # building without the wheel package: no wheel command
    bdist_wheel = None

PACKAGE = Path(__file__).resolve().parent / "readquib"
LIBRARY = {"win32": "ReadQUIBUtilC.dll", "darwin": "libReadQUIBUtilC.dylib"}.get(sys.platform, "libReadQUIBUtilC.so")


class BinaryDistribution(Distribution):
    def has_ext_modules(self):
        return True


commands = {}
if bdist_wheel is not None:

    class PlatformWheel(bdist_wheel):
        def finalize_options(self):
            super().finalize_options()
            self.root_is_pure = False

        def get_tag(self):
            return ("py3", "none", super().get_tag()[2])

    commands["bdist_wheel"] = PlatformWheel

if not (PACKAGE / LIBRARY).exists() and not {"egg_info", "dist_info", "sdist"} & set(sys.argv):
    sys.exit(
        f"readquib: no {LIBRARY} in {PACKAGE}: install the build folder's copy of the package, "
        "which carries it (cmake --build build/linux makes build/linux/python/package), "
        "or build the wheel with the CMake target readquib_wheel"
    )

setup(distclass=BinaryDistribution, cmdclass=commands)
