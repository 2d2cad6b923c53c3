import sys
from pathlib import Path

PACKAGE_ROOT = Path(__file__).resolve().parents[1]
for folder in (PACKAGE_ROOT, Path(__file__).resolve().parent):
    if str(folder) not in sys.path:
        sys.path.insert(0, str(folder))
