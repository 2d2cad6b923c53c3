"""Exits 1 unless the test classes unittest loads from FILE are exactly the
CLASS arguments (the ones the build registered as ctest entries).

    python3 unittest_classes.py FILE CLASS...
"""

import importlib
import os
import sys
import unittest


def loaded_classes(path):
    sys.path.insert(0, os.path.dirname(os.path.abspath(path)))
    module = importlib.import_module(os.path.splitext(os.path.basename(path))[0])
    classes = set()
    pending = [unittest.defaultTestLoader.loadTestsFromModule(module)]
    while pending:
        suite = pending.pop()
        for test in suite:
            if isinstance(test, unittest.TestSuite):
                pending.append(test)
            else:
                classes.add(type(test).__name__)
    return classes


def main():
    path, listed = sys.argv[1], set(sys.argv[2:])
    loaded = loaded_classes(path)
    for name in sorted(loaded - listed):
        print(f"{path}: class {name} holds tests that no ctest entry runs")
    for name in sorted(listed - loaded):
        print(f"{path}: ctest entry {name} is no test class of the file")
    return 0 if loaded == listed else 1


if __name__ == "__main__":
    sys.exit(main())
