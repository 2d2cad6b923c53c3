"""Tests of readquib on a study as a whole: walks that leave no file out
silently, tokens not read whole, summary, folder compare, a workbook on
standard output.

    python3 test_readquib_study.py PATH/TO/readquib [TestClass ...]
"""

import json
import os
import sys
import unittest

import test_readquib as base
from test_readquib import Folder, csv_dicts, json_lines, nold_text, pirk_text, row, section


def run(*args, **kwargs):
    return base.run(*args, **kwargs)


class Walks(unittest.TestCase):
    """A file the walk takes by its name is never left out in silence."""

    def test_files_taken_by_name_that_tell_no_kind_are_errors(self):
        folder = Folder(self)
        folder.write("run1.intout", nold_text())
        folder.write("run4.intout", "")
        folder.write("run5.INTOUT", "junk, no markers\n")
        folder.write("notes.txt", "no markers here\n")
        folder.write("other.out", "no markers either\n")
        result = run("--csv", folder.path)
        self.assertEqual(result.returncode, 1, result.stderr)
        rows = {os.path.basename(r["path"]): r for r in csv_dicts(result.stdout)}
        self.assertEqual(sorted(rows), ["run1.intout", "run4.intout", "run5.INTOUT"])
        for name in ("run4.intout", "run5.INTOUT"):
            self.assertEqual((rows[name]["status"], rows[name]["kind"], rows[name]["problems"]),
                             ("error", "", "no DIAGNOSTICS, GEOM, CONT or GEOX marker"))
        self.assertIn("run4.intout: no DIAGNOSTICS, GEOM, CONT or GEOX marker", result.stderr.decode())
        # A --glob match is taken by its name too, whatever the name.
        result = run("--jsonl", "--glob", "*.out", folder.path)
        self.assertEqual(result.returncode, 1)
        objects = json_lines(result.stdout)
        self.assertEqual([(os.path.basename(o["path"]), o["status"]) for o in objects], [("other.out", "error")])

    def test_a_run_that_selects_nothing(self):
        folder = Folder(self)
        folder.write("notes.txt", "no markers here\n")
        folder.write("a/n.intout", nold_text())
        empty = os.path.join(folder.path, "empty")
        os.mkdir(empty)
        cases = [
            ([empty], "no file selected"),
            (["--glob", "*.nothing", folder.path], "no file selected (2 files left out by --glob)"),
            (["--kind", "pirk", os.path.join(folder.path, "a")], "no file selected (1 file in folders skipped)"),
        ]
        for args, message in cases:
            for form in ([], ["--csv"], ["--jsonl"]):
                result = run(*form, *args)
                self.assertEqual(result.returncode, 1, (form, args))
                self.assertEqual(result.stderr.decode(), "readquib: " + message + "\n", (form, args))

    def test_an_invalid_glob_is_a_command_line_error(self):
        for pattern, why in (("[", "'[' without its ']'"), ("a[!", "'[' without its ']'"), ("!", "an empty pattern")):
            result = run("--glob", pattern, "examples")
            self.assertEqual(result.returncode, 2, pattern)
            self.assertEqual(result.stdout, b"")
            self.assertIn("invalid --glob '%s': %s" % (pattern, why), result.stderr.decode())
        # ']' first in a bracket is one of its characters.
        self.assertEqual(run("--csv", "--glob", "[]s]*", "examples").returncode, 0)


if __name__ == "__main__":
    base.TOOL = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
