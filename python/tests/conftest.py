import os
import sys
from pathlib import Path

# The package the tests import: the build folder's copy, which carries the
# library (READQUIB_TEST_BUILD, default build/linux), else the source tree's,
# which finds its library at $READQUIB_LIBRARY or on the system's path.
SOURCE_ROOT = Path(__file__).resolve().parents[1]
BUILT = Path(os.environ.get("READQUIB_TEST_BUILD") or SOURCE_ROOT.parent / "build" / "linux") / "python" / "package"
PACKAGE_ROOT = BUILT if (BUILT / "readquib" / "__init__.py").exists() else SOURCE_ROOT
for folder in (PACKAGE_ROOT, Path(__file__).resolve().parent):
    if str(folder) not in sys.path:
        sys.path.insert(0, str(folder))
