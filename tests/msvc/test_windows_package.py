"""The Windows package as its user gets it: the unpacked ZIP's contents, and
its readquib.exe run from there under the emulator, next to nothing but the
ZIP's own DLLs. Its workbooks hold exactly the cells of the Linux tool's for
the same files (the examples and a hostile sample); it reads lists of names
as Windows tools write them; every path it prints has backslashes; a copy
of standard input goes to the user's temporary folder.

    python3 test_windows_package.py KIT LINUX_READQUIB EMULATOR...
"""

import csv
import io
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "tools"))
from test_readquib import nold_text, pirk_text, row, section  # noqa: E402
from test_readquib_windows import check_standard_input_copy  # noqa: E402
from test_readquib_windows import check_manifest_and_version  # noqa: E402

KIT = None
LINUX_TOOL = None
EMULATOR = []
UNICODE_NAME = "Wärmetauscher Δτ 换热器.intout"

# What the ZIP holds beside its CMake package and pkg-config file.
KIT_FILES = [
    "bin/ReadQUIBUtil.dll", "bin/ReadQUIBUtilC.dll", "bin/readquib.exe",
    "bin/ReadQUIBUtil.pdb", "bin/ReadQUIBUtilC.pdb",
    "lib/ReadQUIBUtil.lib", "lib/ReadQUIBUtilC.lib",
    "include/ReadQUIBUtil.h", "include/ReadQUIBUtilC.h",
    "lib/cmake/ReadQUIBUtil/ReadQUIBUtilConfig.cmake",
    "lib/cmake/ReadQUIBUtil/ReadQUIBUtilConfigVersion.cmake",
    "lib/cmake/ReadQUIBUtil/ReadQUIBUtilTargets.cmake",
    "README.md", "LICENSE", "docs/outputs.md",
    "examples/README.md", "examples/shell-and-tube.intout", "examples/plate-fin.intout",
]


def windows(*args, cwd, stdin=None):
    """readquib.exe of the unpacked ZIP, as a user runs it from a console."""
    env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
    return subprocess.run([*EMULATOR, os.path.join(KIT, "bin", "readquib.exe"), *args], input=stdin,
                          capture_output=True, cwd=cwd, env=env, timeout=300)


def linux(*args, cwd):
    return subprocess.run([LINUX_TOOL, *args], capture_output=True, cwd=cwd, timeout=300)


def hostile_sample(folder):
    """Files a study folder may hold, each named as Windows allows: cut off,
    unknown codes, a lone section, no section at all, empty, values without
    digits or beyond a double, Fortran exponents, bare CR and 0x1A, and
    names with letters of several scripts, spaces, '&', quotes and a leading
    '=' (text in a cell, never a formula). Returns the names, sorted."""
    texts = {
        "cut.intout": nold_text(geom_cut=True),
        "akx.intout": nold_text(codes=(1, 11, 0)),
        "geom-only.intout": "\r\n".join(section("GEOM", [row(1)])) + "\r\n",
        "notes.intout": "no section markers in here\r\n",
        "empty.intout": "",
        "nonfinite.intout": nold_text(shell_dia="NAN", tube_length="-INF", tubes="0.1E+999"),
        "fortran.intout": nold_text(shell_dia="0.5D+00", tube_length="-0.0", tubes="0.10000D+03"),
        "bare-cr.intout": nold_text(warnings=3).replace("\r\n", "\r") + "\x1a trailing text",
        "other-design.intout": pirk_text(best=2, designs=(1, 3)),
        "no-best.intout": pirk_text(best=7),
        "geox-first.intout": pirk_text(geox_first=True),
        UNICODE_NAME: nold_text(warnings=1),
        "a&b 'quoted' (1).intout": pirk_text(length="4.5"),
        "=1+1.intout": nold_text(fatal=1),
    }
    for name, text in texts.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8", newline="") as f:
            f.write(text)
    for source in ("shell-and-tube.intout", "plate-fin.intout"):
        shutil.copy(os.path.join(ROOT, "examples", source), os.path.join(folder, source))
    for kind in ("nold", "pirk"):
        fixtures = os.path.join(ROOT, "tests", "fixtures", kind)
        for name in os.listdir(fixtures):
            if name.endswith(".intout"):
                shutil.copy(os.path.join(fixtures, name), os.path.join(folder, "fixture-%s-%s" % (kind, name)))
    return sorted(os.listdir(folder))


def workbook_cells(path, normalise_paths=False):
    """Every sheet's cells: value and type, row by row; and the frozen panes."""
    import openpyxl
    book = openpyxl.load_workbook(path)
    sheets = {}
    for sheet in book:
        rows = []
        for cells in sheet.iter_rows():
            values = []
            for cell in cells:
                value = cell.value
                # The paths: column 1 of a sheet of files, a file's path on the Summary sheet.
                if normalise_paths and (cell.column == 1 or sheet.title == "Summary") and isinstance(value, str):
                    value = value.replace("\\", "/")
                if isinstance(value, float) and math.isnan(value):
                    value = "float nan"
                values.append((value, cell.data_type))
            rows.append(values)
        sheets[sheet.title] = (sheet.freeze_panes, rows)
    return book.sheetnames, sheets


class Contents(unittest.TestCase):
    def test_the_zip_holds_everything_a_user_and_a_host_need(self):
        missing = [name for name in KIT_FILES if not os.path.isfile(os.path.join(KIT, name))]
        self.assertEqual(missing, [])
        for name in ("README.md", "LICENSE", "docs/outputs.md", "examples/shell-and-tube.intout"):
            with open(os.path.join(ROOT, name), "rb") as a, open(os.path.join(KIT, name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
        # A host links with the .lib files only: no MinGW import library.
        found = [os.path.join(d, f) for d, _, files in os.walk(KIT) for f in files]
        self.assertEqual([f for f in found if f.endswith(".dll.a")], [])

    def test_readquib_exe_has_its_manifest_and_version(self):
        version = os.path.basename(KIT).split("-")[1]
        check_manifest_and_version(self, os.path.join(KIT, "bin", "readquib.exe"), version)

    def test_the_readme_runs_readquib_from_the_folder_the_zip_holds(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        shown = sorted(set(re.findall(r"C:\\([^\\\s`]+)\\bin\\readquib\.exe", readme)))
        self.assertEqual(shown, [os.path.basename(KIT)])
        self.assertIn("`%s`" % os.path.basename(KIT), readme)

    def test_readquib_exe_runs_from_the_zip_with_xlsx(self):
        result = windows("--help", cwd=KIT)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"--xlsx", result.stdout)
        self.assertNotIn(b"not in this build", result.stdout)
        self.assertNotIn(b"without libxlsxwriter", result.stdout)


class TemporaryFiles(unittest.TestCase):
    def test_standard_input_is_copied_into_the_temporary_folder(self):
        # The copy is the MSVC-mode ReadQUIBUtilC.dll's, on the UCRT.
        check_standard_input_copy(self, EMULATOR, os.path.join(KIT, "bin", "readquib.exe"))


class Workbooks(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="readquib-package-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def compare(self, args, cwd, normalise_paths=False):
        linux_book = os.path.join(self.folder, "linux.xlsx")
        windows_book = os.path.join(self.folder, "windows.xlsx")
        on_linux = linux("--xlsx", linux_book, *args, cwd=cwd)
        on_windows = windows("--xlsx", windows_book, *args, cwd=cwd)
        self.assertEqual(on_windows.returncode, on_linux.returncode, on_windows.stderr)
        self.assertEqual(on_windows.stdout, b"")
        names, sheets = workbook_cells(linux_book, normalise_paths)
        windows_names, windows_sheets = workbook_cells(windows_book, normalise_paths)
        self.assertEqual(windows_names, names)
        for name in names:
            self.assertEqual(windows_sheets[name][0], sheets[name][0], name)
            linux_rows, windows_rows = sheets[name][1], windows_sheets[name][1]
            self.assertEqual(len(windows_rows), len(linux_rows), name)
            for number, (a, b) in enumerate(zip(linux_rows, windows_rows), 1):
                self.assertEqual(b, a, "sheet %s, row %d" % (name, number))
        return sheets

    def test_the_examples_give_the_linux_cells(self):
        sheets = self.compare(["shell-and-tube.intout", "plate-fin.intout"], cwd=os.path.join(ROOT, "examples"))
        self.assertEqual(sorted(sheets), ["Columns", "Summary", "nold", "pirk"])

    def test_a_hostile_sample_gives_the_linux_cells(self):
        sample = os.path.join(self.folder, "sample")
        os.mkdir(sample)
        names = hostile_sample(sample)
        sheets = self.compare(names, cwd=sample)
        self.assertEqual(sorted(sheets), ["Columns", "Summary", "nold", "pirk", "unreadable"])
        # The sample reaches what it is meant to: text cells for values
        # without digits, a row per unreadable file, the Unicode name.
        nold = sheets["nold"][1]
        self.assertIn(("-inf", "s"), [cell for r in nold for cell in r])
        self.assertIn((UNICODE_NAME, "s"), [r[0] for r in nold])
        unreadable = [r[0][0] for r in sheets["unreadable"][1][1:]]
        self.assertLessEqual({"empty.intout", "geom-only.intout", "notes.intout"}, set(unreadable))

    def test_a_folder_walked_gives_the_linux_cells_with_backslashes(self):
        sample = os.path.join(self.folder, "study")
        os.makedirs(os.path.join(sample, "run1"))
        hostile_sample(os.path.join(sample, "run1"))
        shutil.copy(os.path.join(ROOT, "examples", "plate-fin.intout"), os.path.join(sample, "top.intout"))
        self.compare(["study"], cwd=self.folder, normalise_paths=True)
        book = os.path.join(self.folder, "walked.xlsx")
        windows("--xlsx", book, "study", cwd=self.folder)
        _, sheets = workbook_cells(book)
        # The path below the folder given, with the system's separator, and the folder.
        paths = [(r[0][0], r[1][0]) for r in sheets["pirk"][1][1:]]
        self.assertIn(("top.intout", "study"), paths)
        self.assertIn(("run1\\plate-fin.intout", "study"), paths)


class WorkbookNames(unittest.TestCase):
    """A workbook named and placed as European users name their folders:
    written under its exact name, read back whole, nothing left beside it."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="readquib-workbook-names-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        shutil.copy(os.path.join(ROOT, "examples", "shell-and-tube.intout"), os.path.join(self.folder, "a.intout"))

    def test_non_ascii_folders_and_names(self):
        cases = [
            ("Wärmetauscher Δτ", "study.xlsx"),
            ("", "Wärme Δτ 换热器.xlsx"),
            ("Wärmetauscher Δτ", "Übersicht Δτ.xlsx"),
        ]
        for folder, name in cases:
            with self.subTest(folder=folder, name=name):
                where = os.path.join(self.folder, folder)
                os.makedirs(where, exist_ok=True)
                before = set(os.listdir(where))
                typed = folder + "\\" + name if folder else name
                result = windows("--xlsx", typed, "a.intout", cwd=self.folder)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(sorted(set(os.listdir(where)) - before), [name] if name not in before else [])
                _, sheets = workbook_cells(os.path.join(where, name))
                self.assertEqual(sheets["nold"][1][1][0], ("a.intout", "s"))
                # Replaced as a workbook, the second time too.
                result = windows("--xlsx", typed, "a.intout", cwd=self.folder)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(sorted(os.listdir(where)), sorted(before | {name}))


    def test_a_result_file_is_no_workbook_to_replace(self):
        name = "Wärme Δτ.intout"
        shutil.copy(os.path.join(self.folder, "a.intout"), os.path.join(self.folder, name))
        with open(os.path.join(self.folder, name), "rb") as f:
            before = f.read()
        result = windows("--xlsx", name, "a.intout", cwd=self.folder)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn("exists and is not a workbook", result.stderr.decode("utf-8"))
        with open(os.path.join(self.folder, name), "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertEqual(sorted(os.listdir(self.folder)), sorted(["a.intout", name]))


class Lists(unittest.TestCase):
    """--files-from as Notepad, PowerShell and cmd write lists."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="readquib-lists-")
        os.mkdir(os.path.join(cls.folder, "sub"))
        shutil.copy(os.path.join(ROOT, "examples", "plate-fin.intout"), os.path.join(cls.folder, "a.intout"))
        shutil.copy(os.path.join(ROOT, "examples", "shell-and-tube.intout"),
                    os.path.join(cls.folder, "sub", UNICODE_NAME))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)

    NAMES = ["a.intout", "sub/" + UNICODE_NAME]
    EXPECTED = [("a.intout", "pirk", "ok"), ("sub\\" + UNICODE_NAME, "nold", "ok")]
    ENCODINGS = [
        ("UTF-8", "utf-8", b""),
        ("UTF-8 with its mark (Notepad)", "utf-8", b"\xef\xbb\xbf"),
        ("UTF-16LE with its mark (PowerShell 5 >, Out-File)", "utf-16-le", b"\xff\xfe"),
        ("UTF-16BE with its mark", "utf-16-be", b"\xfe\xff"),
    ]

    def read_list(self, data, from_file):
        if from_file:
            with open(os.path.join(self.folder, "list.txt"), "wb") as f:
                f.write(data)
            return windows("--csv", "--files-from", "list.txt", cwd=self.folder)
        return windows("--csv", "--files-from", "-", cwd=self.folder, stdin=data)

    def test_every_encoding_and_line_end(self):
        for label, encoding, mark in self.ENCODINGS:
            for line_end in ("\n", "\r\n"):
                for from_file in (False, True):
                    with self.subTest(label, line_end=repr(line_end), from_file=from_file):
                        data = mark + line_end.join(self.NAMES + [""]).encode(encoding)
                        result = self.read_list(data, from_file)
                        self.assertEqual(result.returncode, 0, result.stderr)
                        rows = list(csv.reader(io.StringIO(result.stdout.decode("utf-8"), newline="")))
                        self.assertEqual([tuple(r[:3]) for r in rows[1:]], self.EXPECTED)

    def test_a_name_that_cannot_be_decoded_is_an_error_row_with_its_line(self):
        cases = [
            # An ANSI list (Latin-1 "ä"): not UTF-8, on line 2.
            ("UTF-8", b"a.intout\r\nW\xe4rme.intout\r\n", "line 2 of list.txt: the name is not UTF-8"),
            ("UTF-8 with its mark", b"\xef\xbb\xbfa.intout\n\xff\xfe.intout\n",
             "line 2 of list.txt: the name is not UTF-8"),
            ("UTF-16LE, a lone surrogate", b"\xff\xfe" + "a.intout\r\n\r\n".encode("utf-16-le") + b"\x00\xd8x\x00",
             "line 3 of list.txt: the name is not UTF-16"),
            ("UTF-16BE, cut inside a character", b"\xfe\xff" + "a.intout\nb".encode("utf-16-be") + b"\x00",
             "line 2 of list.txt: the name is not UTF-16"),
        ]
        for label, data, problem in cases:
            with self.subTest(label):
                result = self.read_list(data, True)
                self.assertEqual(result.returncode, 1, result.stderr)
                rows = list(csv.reader(io.StringIO(result.stdout.decode("utf-8"), newline="")))
                self.assertEqual([tuple(r[1:4]) for r in rows[1:]], [("pirk", "ok", ""), ("", "error", problem)])
                self.assertEqual(rows[1][0], "a.intout")
                self.assertIn(problem, result.stderr.decode("utf-8"))


class Separators(unittest.TestCase):
    """One path style on Windows: a backslash, however the path came."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="readquib-separators-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        os.makedirs(os.path.join(self.folder, "wdata", "deep"))
        for name in ("wdata/x.intout", "wdata/deep/y.intout"):
            shutil.copy(os.path.join(ROOT, "examples", "shell-and-tube.intout"), os.path.join(self.folder, name))

    def paths(self, *args, stdin=None):
        result = windows("--jsonl", *args, cwd=self.folder, stdin=stdin)
        self.assertEqual(result.returncode, 0, result.stderr)
        return [json.loads(line)["path"] for line in result.stdout.decode("utf-8").splitlines()]

    def test_wildcards_walks_lists_and_arguments(self):
        self.assertEqual(self.paths("wdata/*.intout"), ["wdata\\x.intout"])
        self.assertEqual(self.paths("wdata\\*.intout"), ["wdata\\x.intout"])
        self.assertEqual(self.paths("wdata"), ["wdata\\deep\\y.intout", "wdata\\x.intout"])
        self.assertEqual(self.paths("wdata/"), ["wdata\\deep\\y.intout", "wdata\\x.intout"])
        self.assertEqual(self.paths("wdata/deep/y.intout"), ["wdata\\deep\\y.intout"])
        self.assertEqual(self.paths("--files-from", "-", stdin=b"wdata/deep/y.intout\r\nwdata\\x.intout\r\n"),
                         ["wdata\\deep\\y.intout", "wdata\\x.intout"])


    def test_compare_of_folders_typed_with_slashes(self):
        os.makedirs(os.path.join(self.folder, "other", "deep"))
        with open(os.path.join(ROOT, "examples", "shell-and-tube.intout")) as f:
            longer = f.read().replace("0.60960E+01", "0.62000E+01")
        with open(os.path.join(self.folder, "other", "deep", "y.intout"), "w", newline="") as f:
            f.write(longer)
        result = windows("compare", "--csv", "wdata/", "other", cwd=self.folder)
        self.assertEqual(result.returncode, 1, result.stderr)
        rows = list(csv.reader(io.StringIO(result.stdout.decode("utf-8"), newline="")))
        self.assertEqual([(r[0], r[1], r[2]) for r in rows[1:] if r[1] != "by value"],
                         [("deep\\y.intout", "both", "geox_Tube_length"), ("x.intout", "a only", "")])
        result = windows("compare", "wdata/x.intout", "other/deep/y.intout", cwd=self.folder)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertTrue(result.stdout.startswith(b"A: wdata\\x.intout\nB: other\\deep\\y.intout\n"), result.stdout)


if __name__ == "__main__":
    KIT = os.path.abspath(sys.argv[1])
    LINUX_TOOL = os.path.abspath(sys.argv[2])
    EMULATOR = sys.argv[3:]
    unittest.main(argv=[sys.argv[0]], verbosity=2)
