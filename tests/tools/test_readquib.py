"""Tests of the readquib command-line tool, run as a user runs it.

    python3 test_readquib.py PATH/TO/readquib [TestClass ...]

The example files under examples/ and the golden outputs under
tests/tools/golden/ are compared byte for byte; everything else is built in
a temporary folder per test. The names, columns and states checked here are
those of docs/outputs.md.
"""

import base64
import csv
import io
import json
import math
import os
import pty
import random
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GOLDEN = os.path.join(ROOT, "tests", "tools", "golden")
EXAMPLES = ["examples/shell-and-tube.intout", "examples/plate-fin.intout"]
TOOL = None

LISTING = os.path.join(ROOT, "tests", "catalogue", "values.txt")
REMAKE = "if the change is meant, remake the golden files with tests/remake_golden.sh"


def listed_values(kind):
    """The catalogue's values of a kind, in order, from the checked-in listing
    (tests/catalogue/values.txt, held to the catalogue by the suite): name,
    type and unit ("" for none)."""
    values = []
    with open(LISTING) as f:
        for line in f:
            words = line.split()
            if words and words[0] == "value" and words[1] == kind:
                values.append((words[3], words[4], "" if words[5] == "-" else words[5]))
    return values


NOLD_UNITS = {name: unit for name, _, unit in listed_values("NOLD") if unit}
NOLD_LETTERS = [name for name, kind, _ in listed_values("NOLD") if kind == "LETTERS"]
PIRK_UNITS = {name: unit for name, _, unit in listed_values("PIRK") if unit}
FILE_COLUMNS = ["path", "kind", "status", "problems", "sections"]


def run(*args, stdin=None, cwd=ROOT, tool=None):
    return subprocess.run([tool or TOOL, *args], input=stdin, capture_output=True, cwd=cwd, timeout=120)


def row(*values):
    """A data line: each value right-aligned in a 13-character column."""
    assert all(len(str(v)) <= 13 for v in values), values
    return "".join(str(v).rjust(13) for v in values)


def section(code, lines, end=True):
    return [" %%" + code, *lines] + ([" %%END " + code] if end else [])


def nold_text(warnings=0, fatal=0, codes=(1, 1, 6), shell_dia="0.50000E+00",
              tube_length="0.60000E+01", tubes="0.10000E+03", geom=True, geom_cut=False):
    lines = ["  SHELL-AND-TUBE RESULT", *section("INPT", [row(1, 2, 3)])]
    lines += section("DIAGNOSTICS", [row(0, warnings, fatal)])
    geom_lines = [
        row(1), row(*codes), row(1, 1, shell_dia, "0.0"), row(), row(), row(), row(),
        row(0, "0.019", "0.002", "0.025", 0, "0.019"), row(tube_length, "5.9"),
        row("2.0", tubes),
    ]
    if geom_cut:
        # A run that crashed mid-write: the file ends inside GEOM.
        lines += section("GEOM", geom_lines[:3], end=False)
    elif geom:
        lines += section("GEOM", geom_lines)
    return "\r\n".join(lines) + "\r\n"


def pirk_text(best=3, designs=(1, 2, 3, 4), length="4.0", width="1.25", geox_first=False):
    lines = ["  PLATE-FIN RESULT"]
    geox = section("GEOX", [
        row(1, 0, 0, 0, "100.0"), row(), row(2, width, "1.0", "1.5"),
        row(0, 0, 2, "5.0", "0.25", "0.25"), row(length, "0.5", "0.0", "1.0", "0.0", "0.0"),
        row("9.0", "1.3", "1.6"),
    ])
    if geox_first:
        # GEOX before CONT: the first marker, GEOX, still tells a plate-fin file.
        return "\r\n".join(lines + geox + section("CONT", [row(), row(), row(), row(0, 1, 1, best)])) + "\r\n"
    lines += section("CONT", [row(), row(), row(), row(0, 1, 1, best)])
    lines += geox
    for d in designs:
        lines += section("ALTD", [row(1, d), row(), row(), row(1000.0 * d, 1100.0 * d, 1050.0 * d)])
    return "\r\n".join(lines) + "\r\n"


class Folder:
    """A temporary folder that test files are written into."""

    def __init__(self, test):
        self.path = tempfile.mkdtemp(prefix="readquib-test-")
        test.addCleanup(shutil.rmtree, self.path, True)

    def write(self, name, text):
        path = os.path.join(self.path, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(text.encode("latin-1") if isinstance(text, str) else text)
        return path


def csv_rows(stdout):
    return list(csv.reader(io.StringIO(stdout.decode("utf-8"), newline="")))


def csv_dicts(stdout):
    rows = csv_rows(stdout)
    return [dict(zip(rows[0], r)) for r in rows[1:]]


def json_lines(stdout):
    return [json.loads(line) for line in stdout.decode("utf-8").splitlines()]


class GoldenOutput(unittest.TestCase):
    """The examples in each format, against the stored outputs."""

    def check(self, args, golden):
        result = run(*args, *EXAMPLES)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        with open(os.path.join(GOLDEN, golden), "rb") as f:
            self.assertEqual(result.stdout.decode(), f.read().decode(), "tests/tools/golden/%s; %s" % (golden, REMAKE))

    def test_table(self):
        self.check([], "examples.txt")

    def test_json(self):
        self.check(["--json"], "examples.json")

    def test_json_lines(self):
        self.check(["--jsonl"], "examples.jsonl")

    def test_csv(self):
        self.check(["--csv"], "examples.csv")

    def test_csv_with_labels(self):
        self.check(["--csv", "--labels"], "examples-labels.csv")

    def test_library_messages_never_reach_stdout(self):
        for args in ([], ["--json"], ["--csv"], ["--verbose"], ["--verbose", "--csv"]):
            result = run(*args, *EXAMPLES, "missing.intout")
            self.assertNotIn(b"section found", result.stdout, args)
            self.assertNotIn(b"Unable to open", result.stdout, args)


class JsonOutput(unittest.TestCase):
    def test_every_value_with_its_unit(self):
        result = run("--json", *EXAMPLES)
        self.assertEqual(result.returncode, 0, result.stderr)
        nold, pirk = json.loads(result.stdout)

        self.assertEqual(list(nold)[:6], ["path", "kind", "status", "problems", "sections", "values"])
        self.assertEqual((nold["path"], nold["kind"], nold["status"], nold["problems"]),
                         (EXAMPLES[0], "nold", "ok", []))
        self.assertEqual(nold["sections"], {"DIAGNOSTICS": "ended", "GEOM": "ended"})
        values = nold["values"]
        self.assertEqual(len(values), len(listed_values("NOLD")))
        for key, value in values.items():
            self.assertEqual(value.get("unit"), NOLD_UNITS.get(key), key)
            self.assertNotIn("state", value, key)
        self.assertEqual(values["diag_numofwarnings"], {"value": 2})
        self.assertEqual(values["geox_Shell_dia"], {"value": 0.889, "unit": "M"})
        self.assertEqual(values["geox_Shell_LargeKShelldia"]["value"], 0.0)
        self.assertIsInstance(values["geox_Shell_LargeKShelldia"]["value"], float)
        self.assertEqual(values["geox_Bundle_numtubes"], {"value": 478})
        self.assertEqual(values["geox_Shell_type_rearendhead"], {"value": 6})
        self.assertEqual(values["geox_Shell_type_rearendhead_letter"], {"value": "S", "known": True})
        self.assertEqual(values["geox_Shell_type_TEMA"], {"value": "AES", "known": True})
        self.assertEqual(list(values)[-4:], NOLD_LETTERS)

        self.assertEqual(pirk["kind"], "pirk")
        self.assertEqual(pirk["sections"], {"CONT": "ended", "GEOX": "ended", "ALTD": "ended"})
        values = pirk["values"]
        self.assertEqual(len(values), len(listed_values("PIRK")))
        for key, value in values.items():
            self.assertEqual(value.get("unit"), PIRK_UNITS.get(key), key)
        self.assertEqual(values["geox_ExchVolume"]["value"], 20.916000000000004)
        self.assertEqual(values["altd_designnum"]["value"], 3)
        self.assertEqual(values["altd_ExchWt_fullwater"]["value"], 16875.25)

    def test_values_not_read_are_null_with_their_state(self):
        folder = Folder(self)
        cases = [
            # (file, status, section states, a value not read and its state, a value read)
            (nold_text(geom=False), "warning", {"DIAGNOSTICS": "ended", "GEOM": "not found"},
             ("geox_Tube_length", "section not found"), "diag_numofwarnings"),
            (nold_text(geom_cut=True), "warning", {"DIAGNOSTICS": "ended", "GEOM": "unterminated"},
             ("geox_Tube_length", "position not held"), "geox_Shell_dia"),
            (pirk_text(best=5), "warning", {"CONT": "ended", "GEOX": "ended", "ALTD": "other design"},
             ("altd_ExchWt_oper", "section not found"), "geox_ExchLength"),
        ]
        for i, (text, status, sections, (missing, state), present) in enumerate(cases):
            path = folder.write("w%d.intout" % i, text)
            result = run("--json", path)
            self.assertEqual(result.returncode, 0, result.stderr)
            record = json.loads(result.stdout)[0]
            self.assertEqual(record["status"], status, path)
            self.assertEqual(record["sections"], sections, path)
            self.assertTrue(record["problems"], path)
            for problem in record["problems"]:
                self.assertIn("readquib: %s: warning: %s\n" % (path, problem), result.stderr.decode())
            value = record["values"][missing]
            self.assertIsNone(value["value"], missing)
            self.assertEqual(value["state"], state, missing)
            self.assertEqual(value["unit"], "M" if missing.startswith("geox") else "kg")
            self.assertIsNotNone(record["values"][present]["value"], present)

        # Best design 0: no weights are searched for, none are handed out.
        path = folder.write("best0.intout", pirk_text(best=0))
        record = json.loads(run("--json", path).stdout)[0]
        self.assertEqual((record["status"], record["sections"]["ALTD"]), ("ok", "not read"))
        self.assertEqual(record["values"]["altd_ExchWt_oper"]["value"], None)

    def test_codes_without_a_letter(self):
        folder = Folder(self)
        path = folder.write("akx.intout", nold_text(codes=(1, 11, 0)))
        values = json.loads(run("--json", path).stdout)[0]["values"]
        self.assertEqual(values["geox_Shell_type_shell"], {"value": 11})
        self.assertEqual(values["geox_Shell_type_frontendhead_letter"], {"value": "A", "known": True})
        self.assertEqual(values["geox_Shell_type_shell_letter"],
                         {"value": None, "known": False, "state": "no letter"})
        self.assertEqual(values["geox_Shell_type_TEMA"], {"value": None, "known": False, "state": "no letter"})

    def test_unreadable_files_get_an_object(self):
        result = run("--json", "missing.intout")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(json.loads(result.stdout), [{
            "path": "missing.intout", "kind": None, "status": "error",
            "problems": ["No such file or directory"], "sections": {}, "values": {}}])

    def test_names_are_escaped(self):
        folder = Folder(self)
        names = ['back\\slash.intout', 'quote".intout', 'line\nfeed.intout', 'tab\t\x01.intout', 'Wärme τ.intout']
        paths = [folder.write(name, nold_text()) for name in names]
        for args in (["--json"], ["--jsonl"]):
            result = run(*args, *paths)
            self.assertEqual(result.returncode, 0, result.stderr)
            records = json.loads(result.stdout) if args == ["--json"] else json_lines(result.stdout)
            self.assertEqual([r["path"] for r in records], paths)
        self.assertIn(b'back\\\\slash', run("--json", paths[0]).stdout)

    def test_json_lines_through_jq(self):
        folder = Folder(self)
        paths = [folder.write("n%d.intout" % i, nold_text(warnings=i)) for i in range(5)]
        paths.insert(2, os.path.join(folder.path, "missing.intout"))
        tool = subprocess.Popen([TOOL, "--jsonl", *paths], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        jq = subprocess.run(["jq", "-r", r'[.path, .status, (.values.diag_numofwarnings.value // "-")] | @tsv'],
                            stdin=tool.stdout, capture_output=True, timeout=60)
        tool.stdout.close()
        self.assertEqual(tool.wait(timeout=60), 1)
        self.assertEqual(jq.returncode, 0, jq.stderr)
        expected = ["%s\tok\t%d" % (p, i) for i, p in enumerate(paths[:2] + paths[3:])]
        expected.insert(2, "%s\terror\t-" % paths[2])
        self.assertEqual(jq.stdout.decode().splitlines(), expected)


class TableAndJsonEdges(unittest.TestCase):
    """The table's line for each value not read, the sections found, and
    the outputs of a run that selects no file."""

    def test_values_not_read_in_the_table(self):
        folder = Folder(self)
        paths = [folder.write("cut.intout", nold_text(geom_cut=True)),
                 folder.write("no-geom.intout", nold_text(geom=False)),
                 folder.write("akx.intout", nold_text(codes=(1, 11, 0)))]
        result = run(*paths)
        self.assertEqual(result.returncode, 0, result.stderr)
        files = result.stdout.decode().split("\n\n")
        self.assertEqual(len(files), 3)
        expected = [
            # An unterminated section was found all the same.
            [("Sections found", "DIAGNOSTICS GEOM"), ("Shell diameter", "0.5  M"),
             ("Tube length", "(position not held)"), ("TEMA designation", "AES")],
            [("Sections found", "DIAGNOSTICS"), ("Shell diameter", "(section not found)"),
             ("Tube length", "(section not found)"), ("TEMA designation", "(section not found)")],
            [("Sections found", "DIAGNOSTICS GEOM"), ("Shell (TEMA letter)", "(no letter)"),
             ("Front-end head (TEMA letter)", "A"), ("TEMA designation", "(no letter)")],
        ]
        for path, text, lines in zip(paths, files, expected):
            self.assertTrue(text.startswith(path + ": shell-and-tube (nold), "), text[:80])
            for label, shown in lines:
                self.assertRegex(text + "\n", r"\n  %s +%s\n" % (re.escape(label), re.escape(shown)), (path, label))
        cut = csv_dicts(run("--csv", paths[0]).stdout)[0]
        self.assertEqual(cut["sections"], "DIAGNOSTICS GEOM")
        self.assertEqual(json.loads(run("--json", paths[0]).stdout)[0]["sections"],
                         {"DIAGNOSTICS": "ended", "GEOM": "unterminated"})

    def test_no_file_selected(self):
        folder = Folder(self)
        os.mkdir(os.path.join(folder.path, "empty"))
        empty = os.path.join(folder.path, "empty")
        for args, stdout in ((["--json"], b"[]\n"), (["--jsonl"], b""), ([], b"")):
            result = run(*args, empty)
            self.assertEqual(result.returncode, 1, args)
            self.assertEqual(result.stdout, stdout, args)
            self.assertEqual(result.stderr, b"readquib: no file selected\n", args)


class Numbers(unittest.TestCase):
    """Every number reads back as the double the library converted."""

    # (text in the file, the double it stands for)
    CASES = [
        ("0.10000E+00", 0.1),
        ("0.33333333333", 0.33333333333),
        ("1.797693E+308", 1.797693e308),
        ("4.9E-324", 5e-324),
        ("2.225074E-308", 2.225074e-308),
        ("-0.0", -0.0),
        ("123456789012", 123456789012.0),
        ("0.1E-307", 1e-308),
        ("1.0E+400", math.inf),
        ("-1.0E+400", -math.inf),
    ]

    def test_round_trip_in_json_and_csv(self):
        folder = Folder(self)
        paths = [folder.write("n%d.intout" % i, nold_text(shell_dia=text))
                 for i, (text, _) in enumerate(self.CASES)]
        as_json = json.loads(run("--json", *paths).stdout)
        as_csv = csv_rows(run("--csv", "--kind", "nold", *paths).stdout)
        column = as_csv[0].index("geox_Shell_dia [M]")
        for (text, expected), record, csv_row in zip(self.CASES, as_json, as_csv[1:]):
            from_csv = float(csv_row[column])
            self.assertEqual(from_csv, expected, text)
            self.assertEqual(math.copysign(1, from_csv), math.copysign(1, expected), text)
            from_json = record["values"]["geox_Shell_dia"]["value"]
            if math.isinf(expected):
                self.assertEqual(from_json, "inf" if expected > 0 else "-inf", text)
            else:
                self.assertEqual(from_json, expected, text)
                self.assertEqual(math.copysign(1, from_json), math.copysign(1, expected), text)

    def test_a_nan_keeps_its_sign(self):
        # An infinite length times a zero width: the processor's NaN, whose
        # sign bit is set on x86-64.
        folder = Folder(self)
        path = folder.write("nan.intout", pirk_text(length="1.0E+400", width="0.0"))
        expected = (0.0 * math.inf) * 1.05 * 1.0
        sign = "-" if struct.pack(">d", expected)[0] & 0x80 else ""
        self.assertEqual(csv_dicts(run("--csv", path).stdout)[0]["geox_ExchVolume [M3]"], sign + "nan")
        values = json.loads(run("--json", path).stdout)[0]["values"]
        self.assertEqual(values["geox_ExchVolume"]["value"], sign + "nan")
        self.assertEqual(values["geox_ExchLength"]["value"], "inf")
        self.assertRegex(run(path).stdout.decode(), r"\n  Exchanger volume +%snan +M3\n" % sign)

    def test_shortest_form(self):
        folder = Folder(self)
        path = folder.write("short.intout", nold_text(shell_dia="0.88900E+00", tube_length="6096.0E-03"))
        table = run(path).stdout.decode()
        self.assertRegex(table, r"Shell diameter +0\.889 +M\n")
        self.assertRegex(table, r"Tube length +6\.096 +M\n")


class CsvOutput(unittest.TestCase):
    def test_one_kind_per_csv(self):
        folder = Folder(self)
        nold = [folder.write("n%d.intout" % i, nold_text(warnings=i)) for i in range(3)]
        pirk = [folder.write("p%d.intout" % i, pirk_text(best=i + 1)) for i in range(3)]

        rows = csv_rows(run("--csv", "--kind", "nold", *nold).stdout)
        self.assertEqual(rows[0][:7], FILE_COLUMNS + ["diag_numofwarnings", "diag_numoffatalerrors"])
        self.assertIn("geox_Tube_length [M]", rows[0])
        self.assertEqual(rows[0][-2:], ["geox_Shell_type_TEMA", "geox_Shell_type_TEMA_known"])
        self.assertFalse(any(c.startswith(("cont_", "altd_")) for c in rows[0]))
        self.assertEqual([r[0] for r in rows[1:]], nold)
        self.assertEqual([r[5] for r in rows[1:]], ["0", "1", "2"])
        self.assertTrue(all(len(r) == len(rows[0]) for r in rows))

        rows = csv_rows(run("--csv", "--kind", "pirk", *pirk).stdout)
        header = rows[0]
        for key, unit in PIRK_UNITS.items():
            self.assertIn("%s [%s]" % (key, unit), header)
        self.assertFalse(any(c.startswith("diag_") for c in header))
        weights = [r[header.index("altd_ExchWt_empty [kg]")] for r in rows[1:]]
        self.assertEqual(weights, ["1000", "2000", "3000"])
        self.assertEqual(rows[1][1:5], ["pirk", "ok", "", "CONT GEOX ALTD"])

    def test_mixed_kinds_share_one_header(self):
        folder = Folder(self)
        nold = folder.write("n.intout", nold_text())
        pirk = folder.write("p.intout", pirk_text())
        rows = csv_rows(run("--csv", nold, pirk).stdout)
        header = rows[0]
        self.assertEqual(len(header), len(set(header)))
        self.assertLess(header.index("diag_numofwarnings"), header.index("cont_numofwarnings"))
        nold_row, pirk_row = (dict(zip(header, r)) for r in rows[1:])
        self.assertEqual((nold_row["kind"], nold_row["cont_numofwarnings"], nold_row["geox_numdatapts"]),
                         ("nold", "", "1"))
        self.assertEqual((pirk_row["kind"], pirk_row["diag_numofwarnings"], pirk_row["geox_numdatapts"]),
                         ("pirk", "", "1"))
        self.assertEqual(pirk_row["geox_ExchLength [M]"], "10")

    def test_pandas_reads_numbers_and_empty_cells(self):
        import pandas
        folder = Folder(self)
        paths = [folder.write("a.intout", nold_text(tubes="0.47800E+03")),
                 folder.write("b.intout", nold_text(geom=False, warnings=3)),
                 folder.write("c.intout", nold_text(codes=(1, 11, 0))),
                 os.path.join(folder.path, "missing.intout")]
        result = run("--csv", "--kind", "nold", *paths)
        self.assertEqual(result.returncode, 1)
        frame = pandas.read_csv(io.BytesIO(result.stdout))
        self.assertEqual(list(frame["status"]), ["ok", "warning", "ok", "error"])
        self.assertEqual(frame["geox_Tube_length [M]"].dtype, "float64")
        self.assertEqual(list(frame["geox_Tube_length [M]"].isna()), [False, True, False, True])
        self.assertEqual(frame["diag_numofwarnings"].tolist()[:3], [0, 3, 0])
        self.assertEqual(frame["geox_Bundle_numtubes"][0], 478)
        self.assertTrue(math.isnan(frame["geox_Shell_type_shell_letter"][2]))
        known = frame["geox_Shell_type_shell_letter_known"]
        self.assertEqual((known[0], bool(known.isna()[1]), known[2]), (True, True, False))
        self.assertEqual(frame["problems"][3], "No such file or directory")

    def test_labels_in_the_header(self):
        rows = csv_rows(run("--csv", "--labels", "--kind", "nold", EXAMPLES[0]).stdout)
        names = csv_rows(run("--csv", "--kind", "nold", EXAMPLES[0]).stdout)
        self.assertEqual(rows[1], names[1])
        self.assertEqual(rows[0][:5], FILE_COLUMNS)
        self.assertIn("Tube length [M]", rows[0])
        self.assertIn("TEMA designation known", rows[0])
        self.assertEqual(len(rows[0]), len(names[0]))

    def test_awkward_paths(self):
        folder = Folder(self)
        names = ['a,b.intout', 'say "hi".intout', 'line\nfeed.intout', 'cr\rhere.intout', 'Wärme.intout']
        paths = [folder.write(name, nold_text()) for name in names]
        result = run("--csv", *paths)
        self.assertEqual([r[0] for r in csv_rows(result.stdout)[1:]], paths)
        self.assertIn(b'\n"%s"' % paths[2].encode(), result.stdout)
        # A name that is not UTF-8, its byte that is not as \xhh.
        latin = os.path.join(os.fsencode(folder.path), b"latin\xe9.intout")
        with open(latin, "wb") as f:
            f.write(nold_text().encode())
        result = subprocess.run([os.fsencode(TOOL), b"--csv", latin], capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        written = os.path.join(os.fsencode(folder.path), b"latin\\xe9.intout")
        self.assertTrue(result.stdout.splitlines()[1].startswith(written + b",nold,ok,"))


class Errors(unittest.TestCase):
    def test_unreadable_files_get_a_row(self):
        folder = Folder(self)
        good = folder.write("good.intout", nold_text(warnings=7))
        text = folder.write("notes.txt", "just some text\r\n %%OTHER\r\n %%END OTHER\r\n")
        empty = folder.write("empty.intout", "")
        geom_only = folder.write("geom-only.intout", "\r\n".join(section("GEOM", [row(1)])) + "\r\n")
        missing = os.path.join(folder.path, "missing.intout")
        args = [missing, good, text, empty, good]
        for fmt in ([], ["--json"], ["--csv"], ["--jsonl"]):
            result = run(*fmt, *args)
            self.assertEqual(result.returncode, 1, fmt)
            errors = result.stderr.decode().splitlines()
            self.assertEqual([e.split(": ")[1] for e in errors], [missing, text, empty], fmt)
            self.assertEqual(result.stdout.count(good.encode()), 2, fmt)
            self.assertEqual(result.stdout.count(missing.encode()), 1, fmt)
        rows = csv_dicts(run("--csv", *args, geom_only).stdout)
        self.assertEqual([r["status"] for r in rows], ["error", "ok", "error", "error", "ok", "error"])
        self.assertEqual(rows[0]["problems"], "No such file or directory")
        self.assertEqual((rows[2]["kind"], rows[2]["sections"]), ("", ""))
        self.assertTrue(rows[2]["problems"])
        # GEOM alone: the search for DIAGNOSTICS went past it.
        self.assertEqual((rows[5]["kind"], rows[5]["diag_numofwarnings"]), ("nold", ""))

        ok = run(good)
        self.assertEqual((ok.returncode, ok.stderr), (0, b""))

    def test_kind_told_by_the_first_marker(self):
        folder = Folder(self)
        geox_first = folder.write("geox-first.intout", pirk_text(geox_first=True))
        record = json.loads(run("--json", geox_first).stdout)[0]
        self.assertEqual(record["kind"], "pirk")

    def test_forced_kind(self):
        folder = Folder(self)
        nold = folder.write("n.intout", nold_text())
        pirk = folder.write("p.intout", pirk_text())
        result = run("--kind", "pirk", "--json", nold, pirk)
        self.assertEqual(result.returncode, 1)
        records = json.loads(result.stdout)
        self.assertEqual([(r["kind"], r["status"]) for r in records], [("pirk", "error"), ("pirk", "ok")])
        self.assertEqual(run("--kind=NOLD", "--json", nold).returncode, 0)

    def test_command_line(self):
        cases = [
            (["--bogus", "x"], "unknown option --bogus"),
            (["-vq", "x"], "unknown option -q"),
            (["--kind", "shell", "x"], "unknown kind 'shell': use nold or pirk"),
            (["--jobs", "0", "x"], "--jobs needs a number from 1 to 1024, not '0'"),
            (["-jx", "x"], "--jobs needs a number from 1 to 1024, not 'x'"),
            (["--csv"], "no input files"),
            (["x", "--kind"], "option --kind needs a value"),
            (["--csv", "--json", "x"], "choose one output: --csv, --json, --jsonl or --xlsx"),
            (["--labels", "x"], "--labels goes with --csv"),
            (["-", "-"], "standard input can be read only once"),
            (["--files-from", "-", "-"], "standard input can be read only once"),
            (["compare", "x"], "compare needs two files or two folders"),
            # An option of another form names the forms it goes with.
            (["compare", "--glob", "*.intout", "a", "b"], "--glob goes with readquib FILE|FOLDER and readquib "
             "summary, not with readquib compare: compare takes every file of its two folders, matched by their "
             "paths"),
            (["compare", "--glob=*.intout", "a", "b"], "--glob goes with readquib FILE|FOLDER and readquib "
             "summary, not with readquib compare: compare takes every file of its two folders, matched by their "
             "paths"),
            (["summary", "--jsonl", "x"], "--jsonl goes with readquib FILE|FOLDER, not with readquib "
             "summary: its outputs are a table, --csv, --json and --xlsx"),
            (["compare", "--jsonl", "a", "b"], "--jsonl goes with readquib FILE|FOLDER, not with readquib "
             "compare: its outputs are a table, --csv, --json and --xlsx"),
            (["compare", "-v0", "a", "b"], "-0 goes with readquib FILE|FOLDER and readquib summary, not with "
             "readquib compare: it tells how a --files-from list ends its names"),
            (["--rtol", "1e-3", "x"], "--rtol goes with readquib compare, not with readquib FILE|FOLDER: it "
             "tells compare which numbers differ"),
            (["summary", "--all", "x"], "--all goes with readquib compare, not with readquib summary: the other "
             "forms show every value"),
            (["compare", "--bogus", "a", "b"], "unknown option --bogus"),
        ]
        for args, message in cases:
            result = run(*args)
            self.assertEqual(result.returncode, 2, args)
            self.assertEqual(result.stdout, b"", args)
            self.assertEqual(result.stderr.decode().splitlines()[0], "readquib: " + message, args)

        result = run("--version")
        self.assertEqual(result.returncode, 0)
        self.assertRegex(result.stdout.decode(), r"^readquib \d+\.\d+\.\d+\n$")

    def test_help_lists_every_option(self):
        result = run("--help")
        self.assertEqual(result.returncode, 0)
        text = result.stdout.decode()
        self.assertTrue(text.startswith("Usage: readquib [OPTION]... FILE|FOLDER|-...\n"))
        for option in ("--csv", "--labels", "--json", "--jsonl", "--xlsx FILE", "--kind KIND", "--glob PATTERN",
                       "--files-from LIST", "-0, --null", "-j, --jobs N", "-v, --verbose", "-h, --help",
                       "-V, --version", "--all", "compare", " -- "):
            self.assertIn(option, text)

    def test_short_options_bundle(self):
        folder = Folder(self)
        path = folder.write("n.intout", nold_text())
        bundled = run("-vj2", "--csv", path)
        apart = run("-v", "-j", "2", "--csv", path)
        self.assertEqual((bundled.returncode, bundled.stdout, bundled.stderr),
                         (apart.returncode, apart.stdout, apart.stderr))
        self.assertIn(b"section found", bundled.stderr)

    def test_double_dash(self):
        folder = Folder(self)
        folder.write("--json", nold_text(warnings=5))
        result = run("--jsonl", "--", "--json", cwd=folder.path)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([(r["path"], r["kind"], r["values"]["diag_numofwarnings"]["value"])
                          for r in json_lines(result.stdout)], [("--json", "nold", 5)])

    def test_write_errors_name_their_reason(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        for args in ([], ["--csv"], ["--jsonl"], ["compare", "--all"]):
            with open("/dev/full", "wb") as full:
                result = subprocess.run([TOOL, *args, *EXAMPLES[:1], *EXAMPLES[:1]], stdout=full,
                                        stderr=subprocess.PIPE, cwd=ROOT, timeout=60)
            self.assertEqual(result.stderr.decode().splitlines()[-1],
                             "readquib: write error: No space left on device", args)
            self.assertEqual(result.returncode, 2 if args[:1] == ["compare"] else 1, args)


class Inputs(unittest.TestCase):
    def tree(self):
        folder = Folder(self)
        paths = {
            "b/deep/n1.intout": nold_text(warnings=1),
            "b/p2.out": pirk_text(best=2),
            "a.intout": nold_text(warnings=0),
            "b/notes.txt": "no markers here\n",
            "b/deep/empty": "",
            "c/n3.intout": nold_text(warnings=3),
        }
        for name, text in paths.items():
            folder.write(name, text)
        os.symlink(os.path.join(folder.path, "b"), os.path.join(folder.path, "c", "loop"))
        return folder

    def test_folders_are_walked_in_name_order(self):
        folder = self.tree()
        result = run("--csv", "-v", folder.path)
        self.assertEqual(result.returncode, 0, result.stderr)
        names = [os.path.relpath(r["path"], folder.path) for r in csv_dicts(result.stdout)]
        self.assertEqual(names, ["a.intout", "b/deep/n1.intout", "b/p2.out", "c/n3.intout"])
        lines = result.stderr.decode().splitlines()
        skipped = [l for l in lines if ": skipped: " in l]
        self.assertEqual([l.split(": ")[1] for l in skipped],
                         [os.path.join(folder.path, n) for n in ("b/deep/empty", "b/notes.txt")])
        self.assertIn("4 files read, 2 files in folders skipped", lines[-1])
        self.assertIn("1 entry neither a file nor a folder", lines[-1])
        # Without --verbose nothing is said about them.
        self.assertEqual(run("--csv", folder.path).stderr, b"")

    def test_glob_and_kind_narrow_the_walk(self):
        folder = self.tree()
        cases = [
            (["--glob", "*.intout"], ["a.intout", "b/deep/n1.intout", "c/n3.intout"]),
            (["--glob", "b/**/?[0-9]*"], ["b/deep/n1.intout", "b/p2.out"]),
            (["--glob", "b/p*"], ["b/p2.out"]),
            (["--glob", "*.intout", "--glob", "!n[0-2]*"], ["a.intout", "c/n3.intout"]),
            (["--kind", "pirk"], ["b/p2.out"]),
        ]
        for args, expected in cases:
            result = run("--jsonl", *args, folder.path)
            self.assertEqual(result.returncode, 0, (args, result.stderr))
            self.assertEqual([os.path.relpath(r["path"], folder.path) for r in json_lines(result.stdout)],
                             expected, args)

    def test_names_from_a_list(self):
        folder = Folder(self)
        paths = [folder.write("f%02d.intout" % i, nold_text(warnings=i)) for i in range(6)]
        odd = folder.write("new\nline.intout", nold_text(warnings=9))
        listing = "".join(p + ("\r\n" if i % 2 else "\n") for i, p in enumerate(paths[2:])) + "\n"
        list_file = folder.write("list.txt", listing)
        result = run("--csv", paths[0], "--files-from", list_file, paths[1])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([r[0] for r in csv_rows(result.stdout)[1:]], [paths[0]] + paths[2:] + [paths[1]])

        nul = b"".join(os.fsencode(p) + b"\0" for p in [odd] + paths[:2])
        for args in (["-0", "--files-from", "-"], ["--files-from=-", "--null"]):
            result = run("--jsonl", *args, stdin=nul)
            self.assertEqual(result.returncode, 0, (args, result.stderr))
            self.assertEqual([r["path"] for r in json_lines(result.stdout)], [odd] + paths[:2])

        result = run("--csv", "--files-from", os.path.join(folder.path, "no-list"))
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"cannot read the list of files: No such file or directory", result.stderr)

    def test_a_listed_name_with_blanks_around_it(self):
        # The blanks are part of the name: shown in quotes, with what the
        # name without them is.
        folder = Folder(self)
        there = folder.write("a.intout", nold_text())
        missing = os.path.join(folder.path, "b.intout")
        listing = folder.write("list.txt", "  %s  \n%s\t\n%s \n" % (there, missing, there))
        result = run("--csv", "--files-from", listing)
        self.assertEqual(result.returncode, 1)
        hint = ("No such file or directory (the list names \"%s\", with blanks around it, which are part of the "
                "name; without them it names %s)")
        expected = [
            ("  %s  " % there, hint % ("  %s  " % there, "a file: take them out of the list")),
            (missing + "\t", hint % (missing + "\t", "no file either")),
            (there + " ", hint % (there + " ", "a file: take them out of the list")),
        ]
        self.assertEqual([(r[0], r[3]) for r in csv_rows(result.stdout)[1:]], expected)
        self.assertIn("readquib:   %s  : %s\n" % (there, expected[0][1]), result.stderr.decode())
        # A name without blanks around it that names no file gets no hint.
        result = run("--csv", "--files-from", "-", stdin=(missing + "\n").encode())
        self.assertEqual(csv_rows(result.stdout)[1][3], "No such file or directory")

    def test_lists_as_windows_tools_write_them(self):
        folder = Folder(self)
        names = [folder.write("Wärmetauscher Δτ.intout", nold_text(warnings=1)),
                 folder.write("b.intout", pirk_text())]
        marks = [("UTF-8", "utf-8", b""), ("UTF-8 with its mark", "utf-8", b"\xef\xbb\xbf"),
                 ("UTF-16LE with its mark", "utf-16-le", b"\xff\xfe"),
                 ("UTF-16BE with its mark", "utf-16-be", b"\xfe\xff")]
        for label, encoding, mark in marks:
            for line_end in ("\n", "\r\n"):
                with self.subTest(label, line_end=repr(line_end)):
                    data = mark + line_end.join(names).encode(encoding) + line_end.encode(encoding)
                    result = run("--csv", "--files-from", "-", stdin=data)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual([(r["path"], r["status"]) for r in csv_dicts(result.stdout)],
                                     [(names[0], "ok"), (names[1], "ok")])
                    listing = folder.write("list.txt", "")
                    with open(listing, "wb") as f:
                        f.write(data)
                    self.assertEqual(run("--csv", "--files-from", listing).stdout, result.stdout)

        # Without a mark a name is its bytes; after one it must be of its
        # encoding, or it is an error row that gives its line.
        cases = [
            (b"\xef\xbb\xbf" + os.fsencode(names[1]) + b"\n\nW\xe4rme.intout\n", b"W\\xe4rme.intout",
             "line 3 of the list on standard input: the name is not UTF-8"),
            (b"\xff\xfe" + (names[1] + "\r\n").encode("utf-16-le") + b"\x00\xdcx\x00\r\x00\n\x00",
             "\ufffdx".encode(), "line 2 of the list on standard input: the name is not UTF-16"),
            (b"\xfe\xff" + (names[1] + "\n").encode("utf-16-be") + b"\x00",
             b"", "line 2 of the list on standard input: the name is not UTF-16"),
        ]
        for data, shown, problem in cases:
            with self.subTest(problem, data=data[:3]):
                result = run("--csv", "--files-from", "-", stdin=data)
                self.assertEqual(result.returncode, 1, result.stderr)
                text = result.stdout.decode("utf-8", "surrogateescape")
                rows = list(csv.reader(io.StringIO(text, newline="")))[1:]
                self.assertEqual([r[0].encode("utf-8", "surrogateescape") for r in rows],
                                 [os.fsencode(names[1]), shown])
                self.assertEqual([(r[2], r[3]) for r in rows], [("ok", ""), ("error", problem)])
                self.assertIn(problem.encode(), result.stderr)
        # A UTF-16 list's NUL is a NUL all the same.
        result = run("--csv", "--files-from", "-", stdin=b"\xff\xfe" + "a\x00b\n".encode("utf-16-le"))
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"it holds NUL bytes", result.stderr)

    def test_lists_at_their_edges(self):
        folder = Folder(self)
        astral = folder.write("\U00010000 \U0001d518 run \U0001f600 \U0010fffd.intout", nold_text())
        # Names outside the Basic Multilingual Plane, in surrogate pairs.
        for mark, encoding in ((b"\xff\xfe", "utf-16-le"), (b"\xfe\xff", "utf-16-be")):
            for line_end in ("\n", "\r\n"):
                with self.subTest(encoding, line_end=repr(line_end)):
                    result = run("--csv", "--files-from", "-", stdin=mark + (astral + line_end).encode(encoding))
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual([(r["path"], r["status"]) for r in csv_dicts(result.stdout)], [(astral, "ok")])
        # A list of nothing but its mark names no file.
        for mark in (b"\xef\xbb\xbf", b"\xff\xfe", b"\xfe\xff"):
            with self.subTest(mark=mark):
                result = run("--csv", "--files-from", "-", stdin=mark)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(len(csv_rows(result.stdout)), 1)
                self.assertEqual(result.stderr, b"readquib: no file selected\n")
        # A NUL in a list of two-byte units, big-endian too, needs -0.
        for mark, encoding in ((b"\xff\xfe", "utf-16-le"), (b"\xfe\xff", "utf-16-be")):
            result = run("--csv", "--files-from", "-", stdin=mark + "a\x00b\n".encode(encoding))
            self.assertEqual(result.returncode, 2, encoding)
            self.assertIn(b"it holds NUL bytes", result.stderr)
        # A folder is no list.
        result = run("--csv", "--files-from", folder.path)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"cannot read the list of files: Is a directory", result.stderr)
        # With -0 a CR is part of the name; a list of lines ends a line with CR LF.
        plain = folder.write("a.intout", nold_text(warnings=1))
        with_cr = folder.write("a.intout\r", nold_text(warnings=2))
        result = run("--jsonl", "-0", "--files-from", "-", stdin=os.fsencode(with_cr) + b"\0" + os.fsencode(plain) + b"\0")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([(r["path"], r["values"]["diag_numofwarnings"]["value"]) for r in json_lines(result.stdout)],
                         [(with_cr, 2), (plain, 1)])
        result = run("--jsonl", "--files-from", "-", stdin=os.fsencode(plain) + b"\r\n")
        self.assertEqual([r["path"] for r in json_lines(result.stdout)], [plain])

    def test_each_list_is_closed_once_read(self):
        import resource
        folder = Folder(self)
        listing = folder.write("list", folder.write("a.intout", nold_text()) + "\n")
        limit = 24

        def few_descriptors():
            resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))

        args = [TOOL, "--csv"] + ["--files-from", listing] * (2 * limit)
        result = subprocess.run(args, capture_output=True, timeout=60, preexec_fn=few_descriptors)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(len(csv_rows(result.stdout)), 1 + 2 * limit)

    def test_names_and_patterns_at_their_edges(self):
        folder = Folder(self)
        folder.write("dA/x.intout", nold_text())
        # A name that is the suffix alone is no *.intout: skipped as it tells no kind.
        folder.write("dA/.intout", "")
        folder.write("dA/y.INTOUT", "")
        result = run("--csv", "-v", os.path.join(folder.path, "dA") + "/")
        self.assertEqual(result.returncode, 1, result.stderr)
        rows = csv_dicts(result.stdout)
        # A folder named with its slash: one slash between it and its files.
        self.assertEqual([(r["path"], r["status"]) for r in rows],
                         [(os.path.join(folder.path, "dA", "x.intout"), "ok"),
                          (os.path.join(folder.path, "dA", "y.INTOUT"), "error")])
        self.assertIn("readquib: %s: skipped: no DIAGNOSTICS, GEOM, CONT or GEOX marker"
                      % os.path.join(folder.path, "dA", ".intout"), result.stderr.decode())
        # A bracket that holds nothing is still open: "]" first in it is a character.
        for pattern in ("[]", "[!]", "x[]"):
            result = run("--csv", "--glob", pattern, folder.path)
            self.assertEqual(result.returncode, 2, pattern)
            self.assertIn("readquib: invalid --glob '%s': '[' without its ']'" % pattern, result.stderr.decode())
        result = run("--csv", "--glob", "[]x]*", folder.path)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([r["path"] for r in csv_dicts(result.stdout)], [os.path.join(folder.path, "dA", "x.intout")])

    def test_data_on_standard_input(self):
        with open(os.path.join(ROOT, EXAMPLES[1]), "rb") as f:
            data = f.read()
        result = run("--csv", EXAMPLES[0], "-", stdin=data)
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = csv_dicts(result.stdout)
        self.assertEqual([(r["path"], r["kind"], r["status"]) for r in rows],
                         [(EXAMPLES[0], "nold", "ok"), ("-", "pirk", "ok")])
        self.assertEqual(rows[1]["geox_ExchVolume [M3]"], "20.916000000000004")

    def test_names_that_are_not_utf8(self):
        folder = Folder(self)
        raw = os.path.join(os.fsencode(folder.path), b"W\xe4rme\xff.intout")
        with open(raw, "wb") as f:
            f.write(nold_text().encode())
        good = folder.write("Wärme é.intout", nold_text())
        for args in ([b"--json"], [b"--jsonl"]):
            result = subprocess.run([os.fsencode(TOOL), *args, raw, os.fsencode(good)],
                                    capture_output=True, timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            text = result.stdout.decode("utf-8")
            records = json.loads(text) if args == [b"--json"] else json_lines(result.stdout)
            self.assertEqual(base64.b64decode(records[0]["path"]["bytes"]), raw)
            self.assertEqual(records[1]["path"], good)
        # A walk finds it too, and the list of names takes it back.
        result = subprocess.run([os.fsencode(TOOL), b"--jsonl", os.fsencode(folder.path)], capture_output=True,
                                timeout=60)
        found = [base64.b64decode(r["path"]["bytes"]) if isinstance(r["path"], dict) else os.fsencode(r["path"])
                 for r in json_lines(result.stdout)]
        self.assertIn(raw, found)
        again = run("--jsonl", "-0", "--files-from", "-", stdin=b"\0".join(found))
        self.assertEqual(again.stdout, result.stdout)


def undo_name_escapes(text):
    """The name's bytes from the text CSV, the table and workbooks give:
    each \\xhh is the byte hh."""
    import re
    return re.sub(rb"\\x([0-9a-f]{2})", lambda m: bytes([int(m.group(1), 16)]), text.encode("utf-8"))


class NamesNotUtf8(unittest.TestCase):
    """Linux names of bytes that are not UTF-8 (Windows-1252 copied from a
    share): UTF-8 in every output, in one form that gives the bytes back."""

    NAMES = [b"W\xe4rme.intout", b"a\\b \xff.intout", b"\xc3\x28 \xed\xa0\x80.intout", b"plain \\x41.intout",
             "K\u00fchler \\ \\xAB ok.intout".encode()]

    def setUp(self):
        self.folder = Folder(self)
        for name in self.NAMES:
            with open(os.path.join(os.fsencode(self.folder.path), name), "wb") as f:
                f.write(nold_text().encode())

    def outputs(self, *args):
        result = subprocess.run([os.fsencode(TOOL), *args, *self.NAMES], capture_output=True, timeout=60,
                                cwd=self.folder.path)
        self.assertEqual(result.returncode, 0, result.stderr)
        result.stdout.decode("utf-8")
        result.stderr.decode("utf-8")
        return result.stdout

    def test_csv_table_and_workbook(self):
        written = [b"W\\xe4rme.intout", b"a\\x5cb \\xff.intout", b"\\xc3( \\xed\\xa0\\x80.intout",
                   b"plain \\x5cx41.intout", "K\u00fchler \\ \\xAB ok.intout".encode()]
        rows = csv_rows(self.outputs(b"--csv"))[1:]
        self.assertEqual([r[0].encode() for r in rows], written)
        # Undone, the escapes give the names back; a UTF-8 name holds none.
        self.assertEqual([undo_name_escapes(r[0]) for r in rows], self.NAMES)
        import pandas
        frame = pandas.read_csv(io.BytesIO(self.outputs(b"--csv")), dtype=str)
        self.assertEqual([p.encode() for p in frame["path"]], written)
        table = self.outputs().decode("utf-8")
        for name in written:
            self.assertIn("\n%s: shell-and-tube (nold), ok\n" % name.decode(), "\n" + table)
        if b"not in this build" not in run("--help").stdout:
            import openpyxl
            book = os.path.join(self.folder.path, "names.xlsx")
            self.outputs(b"--xlsx", os.fsencode(book))
            cells = [r[0] for r in openpyxl.load_workbook(book)["nold"].iter_rows(min_row=2, values_only=True)]
            self.assertEqual([c.encode() for c in cells], written)

    def test_summary_and_compare(self):
        # summary's CSV names the first files holding the minimum and maximum,
        # compare's CSV its pairs and the file of the largest change: in the
        # same form.
        for name in self.NAMES[:2]:
            os.makedirs(os.path.join(os.fsencode(self.folder.path), b"b"), exist_ok=True)
            with open(os.path.join(os.fsencode(self.folder.path), b"b", name), "wb") as f:
                f.write(nold_text(tube_length="7.0").encode())
        summary = subprocess.run([os.fsencode(TOOL), b"summary", b"--csv", *self.NAMES], capture_output=True,
                                 timeout=60, cwd=self.folder.path)
        [length] = [r for r in csv.DictReader(io.StringIO(summary.stdout.decode("utf-8")))
                    if r["name"] == "geox_Tube_length"]
        self.assertEqual(length["min_path"], "W\\xe4rme.intout")
        root = os.fsencode(self.folder.path)
        os.makedirs(os.path.join(root, b"a"))
        for name in self.NAMES[:2]:
            os.rename(os.path.join(root, name), os.path.join(root, b"a", name))
        compare = subprocess.run([TOOL, "compare", "--csv", "a", "b"], capture_output=True, timeout=60,
                                 cwd=self.folder.path)
        self.assertEqual(compare.returncode, 1, compare.stderr)
        rows = list(csv.DictReader(io.StringIO(compare.stdout.decode("utf-8"))))
        self.assertEqual(sorted({r["path"] for r in rows if r["present"] == "both"}),
                         ["W\\xe4rme.intout", "a\\x5cb \\xff.intout"])
        largest = next(r["path"] for r in rows if r["present"] == "by value" and r["name"] == "geox_Tube_length")
        self.assertIn(largest, ("W\\xe4rme.intout", "a\\x5cb \\xff.intout"))


class ManyFiles(unittest.TestCase):
    def make(self, count):
        folder = Folder(self)
        paths = [folder.write("f%04d.intout" % i, nold_text(tubes=str(i))) if i % 2 == 0
                 else folder.write("f%04d.intout" % i, pirk_text(best=1 + i % 4)) for i in range(count)]
        return folder, paths

    def test_output_in_argument_order(self):
        folder, paths = self.make(400)
        random.Random(7).shuffle(paths)
        missing = os.path.join(folder.path, "gone.intout")
        args = paths[:150] + [missing] + paths[150:]
        for jobs in ("1", "3", "16"):
            result = run("--csv", "-j", jobs, *args)
            self.assertEqual(result.returncode, 1, jobs)
            self.assertEqual(result.stderr.decode(), "readquib: %s: No such file or directory\n" % missing)
            self.assertEqual([r[0] for r in csv_rows(result.stdout)[1:]], args, jobs)
        records = json.loads(run("--json", *paths).stdout)
        self.assertEqual([r["path"] for r in records], paths)
        for path, record in zip(paths, records):
            number = int(os.path.basename(path)[1:5])
            if number % 2 == 0:
                self.assertEqual(record["values"]["geox_Bundle_numtubes"]["value"], number)
            else:
                self.assertEqual(record["values"]["altd_designnum"]["value"], 1 + number % 4)

    def test_verbose_lines_follow_the_arguments(self):
        folder, paths = self.make(60)
        random.Random(3).shuffle(paths)
        quiet = run("--csv", *paths)
        loud = run("--csv", "--verbose", "-j", "8", *paths)
        self.assertEqual(loud.stdout, quiet.stdout)
        lines = loud.stderr.decode().splitlines()
        self.assertEqual([l.split(": ")[1] for l in lines[:-1]], paths)
        for path, line in zip(paths, lines):
            number = int(os.path.basename(path)[1:5])
            marker = " %%END GEOM section found." if number % 2 == 0 else " %%END GEOX section found."
            self.assertIn(marker, line)
        self.assertEqual(lines[-1], "readquib: 60 files read")

    def slow_run(self):
        """20 files and a named pipe, which keeps the tool waiting until it
        is written to."""
        folder, paths = self.make(20)
        fifo = os.path.join(folder.path, "slow.intout")
        os.mkfifo(fifo)
        return paths, fifo

    def test_progress_on_a_terminal(self):
        paths, fifo = self.slow_run()
        try:
            master, slave = pty.openpty()
        except OSError as e:
            self.skipTest("no terminal to be had: %s" % e)
        process = subprocess.Popen([TOOL, "--csv", *paths, fifo], stdout=subprocess.PIPE, stderr=slave, cwd=ROOT)
        os.close(slave)
        seen = b""
        deadline = time.monotonic() + 20
        while b"20 of 21 files read" not in seen and time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.2)
            if ready:
                seen += os.read(master, 4096)
        with open(fifo, "w") as f:
            f.write(nold_text())
        stdout, _ = process.communicate(timeout=60)
        try:
            while select.select([master], [], [], 0.2)[0]:
                seen += os.read(master, 4096)
        except OSError:
            pass
        os.close(master)
        self.assertEqual(process.returncode, 0)
        self.assertIn(b"\rreadquib: 20 of 21 files read", seen)
        self.assertTrue(seen.endswith(b"\r"), seen)
        self.assertEqual(len(csv_rows(stdout)), 22)

    def test_json_lines_stream_as_they_go(self):
        paths, fifo = self.slow_run()
        process = subprocess.Popen([TOOL, "--jsonl", *paths, fifo], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, cwd=ROOT)
        # The first twenty lines come before the pipe is written to.
        seen = b""
        deadline = time.monotonic() + 20
        while seen.count(b"\n") < len(paths) and time.monotonic() < deadline:
            if select.select([process.stdout], [], [], 0.2)[0]:
                seen += os.read(process.stdout.fileno(), 65536)
        with open(fifo, "w") as f:
            f.write(nold_text())
        rest, stderr = process.communicate(timeout=60)
        self.assertEqual([r["path"] for r in json_lines(seen)], paths)
        rest = seen[len(b"".join(seen.splitlines(True)[:len(paths)])):] + rest
        self.assertEqual(stderr, b"")
        # The piped file is read like the others.
        self.assertEqual((json.loads(rest)["path"], json.loads(rest)["status"]), (fifo, "ok"))


class Workbook(unittest.TestCase):
    def setUp(self):
        if b"not in this build" in run("--help").stdout:
            self.skipTest("readquib built without libxlsxwriter")

    def test_read_back_by_openpyxl(self):
        import openpyxl
        folder = Folder(self)
        paths = [os.path.join(ROOT, EXAMPLES[0]), folder.write("cut.intout", nold_text(geom_cut=True)),
                 os.path.join(ROOT, EXAMPLES[1]), os.path.join(folder.path, "missing.intout"),
                 folder.write("akx.intout", nold_text(codes=(1, 11, 0))),
                 folder.write("geom-only.intout", "\r\n".join(section("GEOM", [row(1)])) + "\r\n")]
        book_path = os.path.join(folder.path, "results.xlsx")
        result = run("--xlsx", book_path, *paths)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"")
        book = openpyxl.load_workbook(book_path)
        self.assertEqual(book.sheetnames, ["Summary", "nold", "pirk", "unreadable", "Columns"])

        # One header row, labels with units; the names on the Columns sheet.
        nold = book["nold"]
        labels = [c.value for c in nold[1]]
        columns = [[c.value for c in r] for r in book["Columns"].iter_rows(min_row=2)]
        self.assertEqual(book["Columns"].cell(1, 1).value, "Sheet")
        names = [r[3] for r in columns if r[0] == "nold"]
        self.assertEqual([r[2] for r in columns if r[0] == "nold"], labels)
        self.assertEqual([r[1] for r in columns if r[0] == "nold"][:3], ["A", "B", "C"])
        self.assertEqual(names[:5], ["path", "folder", "status", "problems", "sections"])
        self.assertEqual(labels[:5], ["Path", "Folder", "Status", "Problems", "Sections found"])
        self.assertEqual(labels[names.index("geox_Tube_length")], "Tube length [M]")
        self.assertEqual(names[-2:], ["geox_Shell_type_TEMA", "geox_Shell_type_TEMA_known"])
        self.assertEqual(nold.freeze_panes, "B2")
        self.assertGreater(nold.column_dimensions["A"].width, len(os.path.basename(paths[0])))
        rows = [{n: c.value for n, c in zip(names, r)} for r in nold.iter_rows(min_row=2)]
        self.assertEqual([os.path.join(r["folder"], r["path"]) for r in rows], [paths[0], paths[1], paths[4]])
        full, cut, akx = rows
        self.assertEqual((full["geox_Tube_length"], full["geox_Bundle_numtubes"], full["geox_Shell_type_TEMA"]),
                         (6.096, 478, "AES"))
        self.assertIs(full["geox_Shell_type_TEMA_known"], True)
        for row_cells in nold.iter_rows(min_row=2):
            for name, cell in zip(names, row_cells):
                if name.startswith(("diag_", "geox_")) and not name.endswith(("_letter", "_TEMA", "_known")):
                    self.assertIn(cell.data_type, ("n",), name)
        self.assertEqual(cut["status"], "warning")
        self.assertIsNone(cut["geox_Tube_length"])
        self.assertEqual(cut["geox_Shell_dia"], 0.5)
        self.assertIsNone(akx["geox_Shell_type_shell_letter"])
        self.assertIs(akx["geox_Shell_type_shell_letter_known"], False)

        pirk = book["pirk"]
        names = [r[3] for r in columns if r[0] == "pirk"]
        values = dict(zip(names, (c.value for c in pirk[2])))
        # libxlsxwriter writes 16 significant digits: the computed volume
        # loses its last bit.
        self.assertEqual(values["geox_ExchVolume"], float("%.16g" % 20.916000000000004))
        self.assertEqual(values["altd_designnum"], 3)

        unreadable = book["unreadable"]
        self.assertEqual([c.value for c in unreadable[1]], ["Path", "Folder", "Kind", "Reason"])
        self.assertEqual([c.value for c in unreadable[2]],
                         [os.path.basename(paths[3]), folder.path, None, "No such file or directory"])
        self.assertEqual([c.value for c in unreadable[3]][:3], [os.path.basename(paths[5]), folder.path, "nold"])
        self.assertTrue(unreadable.cell(3, 4).value)
        self.assertEqual(unreadable.max_row, 3)

    def test_a_cell_holds_32767_characters(self):
        import openpyxl
        folder = Folder(self)
        book = os.path.join(folder.path, "long.xlsx")
        cut = "1 text was cut to the 32,767 characters a cell holds"
        # (name, the cell): counted in characters, not in UTF-8's bytes.
        cases = [
            ("x" * 32767, "x" * 32767),
            ("x" * 32768, "x" * 32766 + "\u2026"),
            ("\u00e9" * 32767, "\u00e9" * 32767),
            ("\u00e9" * 40000, "\u00e9" * 32766 + "\u2026"),
            ("a" * 32765 + "\u00e9" * 3, "a" * 32765 + "\u00e9\u2026"),
        ]
        for name, cell in cases:
            with self.subTest(length=len(name), first=name[0], last=name[-1]):
                result = run("--xlsx", book, "--files-from", "-", stdin=name.encode() + b"\n")
                self.assertEqual(result.returncode, 1)
                self.assertEqual(cut in result.stderr.decode(), cell != name)
                self.assertEqual(openpyxl.load_workbook(book)["unreadable"].cell(2, 1).value, cell)

    def test_numbers_a_cell_cannot_hold_are_text(self):
        import openpyxl
        folder = Folder(self)
        paths = [folder.write("inf.intout", nold_text(shell_dia="1.0E+400", tube_length="-1.0E+400")),
                 folder.write("nan.intout", pirk_text(length="1.0E+400", width="0.0"))]
        book = os.path.join(folder.path, "infinite.xlsx")
        result = run("--xlsx", book, *paths)
        self.assertEqual(result.returncode, 0, result.stderr)
        workbook = openpyxl.load_workbook(book)
        expected = (0.0 * math.inf) * 1.05 * 1.0
        nan = ("-" if struct.pack(">d", expected)[0] & 0x80 else "") + "nan"
        for sheet, values in (("nold", {"geox_Shell_dia": "inf", "geox_Tube_length": "-inf"}),
                              ("pirk", {"geox_ExchLength": "inf", "geox_ExchVolume": nan})):
            # The Columns sheet names each column of each sheet.
            names = {letter: name for kind, letter, _, name, *_ in workbook["Columns"].iter_rows(min_row=2,
                                                                                                values_only=True)
                     if kind == sheet}
            cells = {names[c.column_letter]: c for c in workbook[sheet][2]}
            for name, text in values.items():
                self.assertEqual((cells[name].value, cells[name].data_type), (text, "s"), name)
            self.assertEqual(cells["geox_numdatapts"].data_type, "n")

    def test_a_workbook_that_cannot_be_written(self):
        result = run("--xlsx", "/nonexistent-folder/x.xlsx", EXAMPLES[0])
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(), "readquib: /nonexistent-folder/x.xlsx: No such file or directory\n")


class Compare(unittest.TestCase):
    def pair(self, a, b):
        folder = Folder(self)
        return folder.write("a.intout", a), folder.write("b.intout", b)

    def test_exit_status_and_forms(self):
        same = self.pair(nold_text(), nold_text())
        self.assertEqual((run("compare", *same).returncode, run("compare", *same).stdout), (0, b""))

        a, b = self.pair(nold_text(tube_length="6.0"), nold_text(tube_length="6.3", codes=(1, 1, 0)))
        result = run("compare", "--csv", a, b)
        self.assertEqual(result.returncode, 1, result.stderr)
        rows = csv_dicts(result.stdout)
        self.assertEqual([r["name"] for r in rows], ["geox_Shell_type_rearendhead", "geox_Tube_length",
                                                     "geox_Shell_type_rearendhead_letter", "geox_Shell_type_TEMA"])
        length = rows[1]
        self.assertEqual((length["a"], length["b"], length["unit"], length["differs"]), ("6", "6.3", "M", "true"))
        self.assertEqual(float(length["difference"]), 6.3 - 6.0)
        self.assertEqual(float(length["relative_difference"]), (6.3 - 6.0) / 6.0)
        self.assertEqual(rows[0]["difference"], "-6")
        self.assertEqual((rows[3]["a"], rows[3]["b"], rows[3]["difference"]), ("AES", "", ""))

        everything = json.loads(run("compare", "--json", "--all", a, b).stdout)
        self.assertEqual(everything["kind"], "nold")
        self.assertEqual(len(everything["values"]), len(listed_values("NOLD")))
        self.assertEqual(sum(v["differs"] for v in everything["values"]), 4)
        tubes = next(v for v in everything["values"] if v["name"] == "geox_Bundle_numtubes")
        self.assertEqual(tubes, {"name": "geox_Bundle_numtubes", "a": 100, "b": 100, "difference": 0.0,
                                 "relative_difference": 0.0, "differs": False, "a_state": "read",
                                 "b_state": "read"})

        table = run("compare", a, b).stdout.decode().splitlines()
        self.assertEqual(table[:2], ["A: " + a, "B: " + b])
        self.assertRegex(table[4], r"^  Tube length +6 +6\.3 +\+0\.3 +\+5% +M$")

    def test_values_read_in_one_file_only(self):
        a, b = self.pair(nold_text(), nold_text(geom=False))
        result = run("compare", "--json", a, b)
        self.assertEqual(result.returncode, 1)
        length = next(v for v in json.loads(result.stdout)["values"] if v["name"] == "geox_Tube_length")
        self.assertEqual((length["a"], length["b"], length["difference"]), (6.0, None, None))

    def test_trouble(self):
        folder = Folder(self)
        nold = folder.write("n.intout", nold_text())
        pirk = folder.write("p.intout", pirk_text())
        cases = [
            ([nold, pirk], "only files of one kind compare"),
            ([nold, os.path.join(folder.path, "missing")], "No such file or directory"),
        ]
        for args, message in cases:
            result = run("compare", *args)
            self.assertEqual(result.returncode, 2, args)
            self.assertIn(message, result.stderr.decode())
        with open(os.path.join(ROOT, EXAMPLES[1]), "rb") as f:
            self.assertEqual(run("compare", EXAMPLES[1], "-", stdin=f.read()).returncode, 0)

def ooxml_unescaped(text):
    """A workbook cell's text as Excel reads it: _xHHHH_ is the character."""
    import re
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text)


def shared_string(cell):
    """A cell's text as written (with its _xHHHH_ escapes) as openpyxl reads
    it back from a workbook's shared strings, as a workbook with tables holds
    its texts: openpyxl takes out each "x005F_", undoing only that escape."""
    return cell.replace("x005F_", "")


def cell_written(text):
    """A text as the workbook writes it in a cell: the control characters
    XML does not allow, U+FFFE and U+FFFF as _xHHHH_, and the '_' of a text
    that reads as such an escape as _x005F_."""
    import re
    text = re.sub(r"_(x[0-9A-Fa-f]{4}_)", r"_x005F_\1", text)
    return re.sub("[\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff]", lambda m: "_x%04X_" % ord(m.group()), text)


def contents(path):
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def limited(resource, value):
    import resource as r
    def set_limit():
        r.setrlimit(resource, (value, value))
    return set_limit


class Hostile(unittest.TestCase):
    """Inputs and surroundings an attacker or an unlucky user brings: the
    output is whole, or the run says what failed and exits non-zero."""

    def workbook_test(self):
        if b"not in this build" in run("--help").stdout:
            self.skipTest("readquib built without libxlsxwriter")

    def leftovers(self, folder, book):
        return [n for n in os.listdir(folder) if n.startswith(os.path.basename(book) + ".")]

    def test_a_workbook_is_complete_or_absent(self):
        import resource
        self.workbook_test()
        folder = Folder(self)
        names = [folder.write("f%03d.intout" % i, nold_text(warnings=i)) for i in range(300)]
        book = os.path.join(folder.path, "results.xlsx")
        old = os.path.join(folder.path, "old.xlsx")
        self.assertEqual(run("--xlsx", old, names[0]).returncode, 0)
        # The parts' temporary files (which libxlsxwriter writes unchecked:
        # the workbook is read back), then the workbook itself, run into the
        # file size limit, as into a full disk.
        for target, limit in ((book, 16 * 1024), (old, 16 * 1024), (book, 200 * 1024)):
            before = contents(target)
            result = subprocess.run([TOOL, "--xlsx", target, *names], capture_output=True, timeout=120,
                                    preexec_fn=limited(resource.RLIMIT_FSIZE, limit))
            self.assertEqual(result.returncode, 1, (limit, result.stderr))
            self.assertRegex(result.stderr.decode(), r"^readquib: %s: .*(File too large|ends short \(a full disk or "
                             r"the file size limit\))\n$" % target)
            self.assertEqual(contents(target), before, "the file is left as it was")
            self.assertEqual(self.leftovers(folder.path, target), [])
        result = run("--xlsx", book, *names)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        import openpyxl
        self.assertEqual(openpyxl.load_workbook(book, read_only=True)["nold"].max_row, 301)
        self.assertEqual(self.leftovers(folder.path, book), [])

    def test_a_workbook_never_replaces_an_input(self):
        self.workbook_test()
        folder = Folder(self)
        first = folder.write("a.intout", nold_text())
        second = folder.write("b.intout", nold_text())
        os.symlink(first, os.path.join(folder.path, "link.intout"))
        listing = folder.write("list", first + "\n")
        cases = [
            ([first, second], first),
            ([first, second], "./" + os.path.relpath(first)),
            ([os.path.join(folder.path, "link.intout")], first),
            (["--files-from", listing], first),
        ]
        for inputs, book in cases:
            result = run("--xlsx", book, *inputs)
            self.assertEqual(result.returncode, 2, (inputs, book))
            self.assertIn(b"is also an input file", result.stderr)
            with open(first) as f:
                self.assertEqual(f.read(), nold_text().replace("\r\n", "\n"))
        # A walked folder's own old workbook is only skipped, and replaced.
        book = os.path.join(folder.path, "results.xlsx")
        for _ in range(2):
            result = run("--xlsx", book, folder.path)
            self.assertEqual(result.returncode, 0, result.stderr)

    def test_only_a_workbook_is_replaced(self):
        # `readquib --xlsx *.intout`: the first result file is the option's
        # argument, and is no input; whatever is not a workbook is kept.
        import zipfile
        self.workbook_test()
        folder = Folder(self)
        first = folder.write("a.intout", nold_text())
        second = folder.write("b.intout", nold_text())
        zipped = os.path.join(folder.path, "other.zip")
        with zipfile.ZipFile(zipped, "w") as z:
            z.writestr("notes.txt", "a zip, but no workbook")
        os.mkdir(os.path.join(folder.path, "folder.xlsx"))
        cases = [
            first,
            folder.write("empty.xlsx", b""),
            folder.write("notes.xlsx", b"PK\x03\x04 not a zip at all"),
            zipped,
            os.path.join(folder.path, "folder.xlsx"),
        ]
        for target in cases:
            with self.subTest(target=os.path.basename(target)):
                before = contents(target) if os.path.isfile(target) else None
                result = run("--xlsx", target, second)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr.decode(), "readquib: --xlsx %s: exists and is not a workbook, and is "
                                 "left as it is; remove it, or name another file\n" % target)
                self.assertEqual(contents(target) if os.path.isfile(target) else None, before)
                self.assertEqual(sorted(os.listdir(folder.path)),
                                 ["a.intout", "b.intout", "empty.xlsx", "folder.xlsx", "notes.xlsx", "other.zip"])
        # A workbook, readquib's own or one a spreadsheet program saved, is replaced.
        book = os.path.join(folder.path, "results.xlsx")
        import openpyxl
        saved = openpyxl.Workbook()
        saved.save(book)
        for inputs in ([first], [first, second]):
            result = run("--xlsx", book, *inputs)
            self.assertEqual((result.returncode, result.stderr), (0, b""))
            self.assertEqual(openpyxl.load_workbook(book)["nold"].max_row, 1 + len(inputs))

    def test_names_a_workbook_cell_cannot_hold_as_they_are(self):
        self.workbook_test()
        import openpyxl
        folder = Folder(self)
        names = ["esc\x1b]0;title\x07.intout", "clear\x1b[2J.intout", "non\ufffe\uffffchar.intout",
                 "_x0041_.intout", "tab\there.intout"]
        paths = [folder.write(n, nold_text()) for n in names]
        book = os.path.join(folder.path, "names.xlsx")
        result = run("--xlsx", book, *paths)
        self.assertEqual(result.returncode, 0, result.stderr)
        # A workbook with tables holds its texts as shared strings, whose
        # escapes openpyxl undoes, as Excel does.
        cells = [r[:2] for r in openpyxl.load_workbook(book)["nold"].iter_rows(min_row=2, values_only=True)]
        self.assertEqual([os.path.join(folder, c) for c, folder in cells],
                         [os.path.join(os.path.dirname(p), shared_string(cell_written(os.path.basename(p))))
                          for p in paths])

        # A name longer than a cell holds is cut, with a mark, and said.
        long_name = "x" * 40000
        result = run("--xlsx", book, "--files-from", "-", stdin=long_name.encode() + b"\n")
        self.assertEqual(result.returncode, 1)
        self.assertIn("1 text was cut to the 32,767 characters a cell holds", result.stderr.decode())
        cell = openpyxl.load_workbook(book)["unreadable"].cell(2, 1).value
        self.assertEqual(cell, "x" * 32766 + "\u2026")

    def test_closed_standard_streams(self):
        self.workbook_test()
        import openpyxl
        folder = Folder(self)
        cut = folder.write("cut.intout", nold_text(geom_cut=True))
        book = os.path.join(folder.path, "r.xlsx")
        # With no standard error, the warnings go nowhere, not into the workbook.
        result = subprocess.run([TOOL, "--xlsx", book, cut, cut], stdout=subprocess.PIPE, timeout=60,
                                preexec_fn=lambda: os.close(2))
        self.assertEqual(result.returncode, 0)
        self.assertEqual(openpyxl.load_workbook(book)["nold"].max_row, 3)
        # With no standard output, the output is lost, and said to be.
        result = subprocess.run([TOOL, "--csv", cut], stderr=subprocess.PIPE, timeout=60,
                                preexec_fn=lambda: os.close(1))
        self.assertEqual((result.returncode, result.stderr.decode().splitlines()[-1]),
                         (1, "readquib: write error: Bad file descriptor"))
        # With no standard input, "-" is an empty file, never another file's data.
        files = [folder.write("f%02d.intout" % i, nold_text(warnings=i)) for i in range(20)]
        for _ in range(5):
            result = subprocess.run([TOOL, "--csv", *files[:10], "-", *files[10:]], capture_output=True,
                                    timeout=60, preexec_fn=lambda: os.close(0))
            rows = csv_dicts(result.stdout)
            self.assertEqual(result.returncode, 1)
            self.assertEqual([r["path"] for r in rows], files[:10] + ["-"] + files[10:])
            self.assertEqual((rows[10]["status"], rows[10]["kind"]), ("error", ""))

    def test_a_list_with_nul_bytes_needs_dash_0(self):
        folder = Folder(self)
        paths = [folder.write("f%d.intout" % i, nold_text(warnings=i)) for i in range(2)]
        nul = b"".join(os.fsencode(p) + b"\0" for p in paths)
        listing = folder.write("list0", nul)
        for args, stdin in ((["--files-from", "-"], nul), (["--files-from", listing], None),
                            (["--files-from", "/dev/zero"], None)):
            result = run("--csv", *args, stdin=stdin)
            self.assertEqual((result.returncode, result.stdout), (2, b""), args)
            self.assertIn("it holds NUL bytes: names ending with NUL (find -print0) are read with -0",
                          result.stderr.decode())
        self.assertEqual(len(csv_dicts(run("--csv", "-0", "--files-from", listing).stdout)), 2)

    def test_walk_entries_that_cannot_be_examined_are_errors(self):
        folder = Folder(self)
        folder.write("a.intout", nold_text())
        # Entries whose path is longer than the system takes.
        fd = os.open(folder.path, os.O_RDONLY)
        for _ in range(25):
            os.mkdir("d" * 200, dir_fd=fd)
            deeper = os.open("d" * 200, os.O_RDONLY, dir_fd=fd)
            os.close(fd)
            fd = deeper
        written = os.open("deep.intout", os.O_WRONLY | os.O_CREAT, dir_fd=fd)
        os.write(written, nold_text().encode())
        os.close(written)
        os.close(fd)
        result = run("--jsonl", folder.path)
        self.assertEqual(result.returncode, 1)
        records = json_lines(result.stdout)
        self.assertEqual(records[0]["status"], "ok")
        self.assertEqual(len(records), 2)
        self.assertEqual(records[1]["status"], "error")
        self.assertRegex(records[1]["problems"][0], r"^cannot (examine the entry|read the folder): File name too long")

        # A folder that may be listed but not entered: mode 744 for a user
        # who is not its owner (root enters every folder: then the tool runs
        # as nobody), 644 for its owner.
        root = os.geteuid() == 0
        shared = tempfile.mkdtemp(prefix="readquib-shared-")
        self.addCleanup(shutil.rmtree, shared, True)
        os.chmod(shared, 0o755)
        closed = os.path.join(shared, "closed")
        os.mkdir(closed)
        with open(os.path.join(closed, "x.intout"), "w") as f:
            f.write(nold_text())
        os.chmod(closed, 0o744 if root else 0o644)
        self.addCleanup(os.chmod, closed, 0o755)
        as_user = (lambda: (os.setgid(65534), os.setuid(65534))) if root else None
        try:
            runs = subprocess.run([TOOL, "--version"], capture_output=True, timeout=60, preexec_fn=as_user)
        except (OSError, subprocess.SubprocessError):
            runs = None
        if runs is None or runs.returncode != 0:
            self.skipTest("the user nobody cannot run the tool where it was built")
        result = subprocess.run([TOOL, "--jsonl", shared], capture_output=True, timeout=60, preexec_fn=as_user)
        self.assertEqual(result.returncode, 1, result.stderr)
        [record] = json_lines(result.stdout)
        self.assertEqual((record["path"], record["status"]), (os.path.join(closed, "x.intout"), "error"))
        self.assertEqual(record["problems"], ["cannot examine the entry: Permission denied"])

    def test_control_characters_reach_no_terminal(self):
        folder = Folder(self)
        names = ["title\x1b]0;owned\x07.intout", "clear\x1b[2J.intout", "c1\u009b31m.intout", "del\x7f.intout",
                 "last c1\u009f.intout"]
        paths = [folder.write(n, nold_text(geom_cut=True).encode()) for n in names]

        def escaped(text):
            for raw, shown in (("\x1b", "\\x1b"), ("\x07", "\\x07"), ("\x7f", "\\x7f"), ("\u009b", "\\u009b"),
                               ("\u009f", "\\u009f")):
                text = text.replace(raw, shown)
            return text

        shown = [escaped(p) for p in paths]
        missing = os.path.join(folder.path, "gone\x1b[2J")
        table = run(*paths, missing)
        self.assertEqual(table.returncode, 1)
        text = table.stdout.decode() + table.stderr.decode()
        for raw in ("\x1b", "\x07", "\x7f", "\u009b", "\u009f"):
            self.assertNotIn(raw, text)
        for name in shown:
            self.assertIn(name + ": shell-and-tube (nold), warning", table.stdout.decode())
        self.assertIn(missing.replace("\x1b", "\\x1b") + ": No such file or directory", table.stderr.decode())
        warned = run("--csv", *paths).stderr.decode()
        self.assertEqual([l.split(": warning")[0] for l in warned.splitlines()], ["readquib: " + n for n in shown])
        # The outputs for programs keep the exact names.
        self.assertEqual([r["path"] for r in csv_dicts(run("--csv", *paths).stdout)], paths)
        self.assertEqual([r["path"] for r in json_lines(run("--jsonl", *paths).stdout)], paths)
        compare = run("compare", paths[0], missing)
        self.assertNotIn("\x1b", compare.stderr.decode())
        self.assertNotIn("\x1b", run("--kind", "x\x1b[2J", paths[0]).stderr.decode())
        # A problem quotes a token as the file has it: escaped in the table and
        # in the warning alike.
        token = folder.write("token.intout", nold_text(shell_dia="0.5\x1b[2J\x7f"))
        problem = 'GEOM position 14: "0.5\\x1b[2J\\x7f" read as 0.5'
        self.assertRegex(run(token).stdout.decode(), r"\n  Problem +%s\n" % re.escape(problem))
        self.assertEqual(run("--csv", token).stderr.decode(), "readquib: %s: warning: %s\n" % (token, problem))

    def test_csv_fields_a_spreadsheet_would_run(self):
        folder = Folder(self)
        cases = [
            # name as given, as CSV writes it
            ('=HYPERLINK("http://x","y").intout', "'=HYPERLINK(\"http://x\",\"y\").intout"),
            ("+1.intout", "'+1.intout"),
            ("-x.intout", "'-x.intout"),
            ("@SUM(A1).intout", "'@SUM(A1).intout"),
            ("\tTAB.intout", "'\tTAB.intout"),
            ("\rCR.intout", "'\rCR.intout"),
            ("'=quoted.intout", "''=quoted.intout"),
            ("'plain.intout", "'plain.intout"),
            ("plain=.intout", "plain=.intout"),
            ("run 1, case -2.intout", "run 1, case -2.intout"),
        ]
        for name, written in cases:
            path = folder.write(name, nold_text())
            result = run("--csv", "--kind", "nold", "--", name, cwd=folder.path)
            [row] = csv_dicts(result.stdout)
            self.assertEqual(row["path"], written, name)
            undone = row["path"][1:] if row["path"].startswith("'") and row["path"].lstrip("'")[:1] in "=+-@\t\r" \
                and row["path"].lstrip("'") else row["path"]
            self.assertEqual(undone, name)
            self.assertEqual(json_lines(run("--jsonl", "--", name, cwd=folder.path).stdout)[0]["path"], name)
            os.remove(path)
        # Numbers keep their sign, and "-" is standard input.
        with open(os.path.join(ROOT, EXAMPLES[0]), "rb") as f:
            result = run("--csv", "-", stdin=f.read().replace(b" 0.60960E+01", b"-0.60960E+01"))
        [row] = csv_dicts(result.stdout)
        self.assertEqual((row["path"], row["geox_Tube_length [M]"]), ("-", "-6.096"))

    def test_compare_says_what_was_not_read(self):
        folder = Folder(self)
        # DIAGNOSTICS ends before its values, and there is no GEOM.
        empty = "\r\n".join(section("DIAGNOSTICS", [])) + "\r\n"
        cases = [
            # A, B, exit status, lines on standard error
            (empty, empty, 2,
             ["A: {a}: not read (position not held): diag_numofwarnings, diag_numoffatalerrors",
              "A: {a}: not read (section not found): geox_numdatapts, ",
              "B: {b}: not read (position not held): diag_numofwarnings, diag_numoffatalerrors",
              "B: {b}: not read (section not found): geox_numdatapts, ",
              "no value was read in both {a} and {b}: nothing to compare"]),
            (nold_text(geom=False, tubes="0.10000E+03"), nold_text(geom=False, tubes="0.20000E+03"), 0,
             ["A: {a}: not read (section not found): geox_numdatapts, ",
              "B: {b}: not read (section not found): geox_numdatapts, "]),
            (nold_text(), nold_text(geom=False), 1, ["B: {b}: not read (section not found): geox_numdatapts, "]),
            (nold_text(geom_cut=True), nold_text(geom_cut=True), 0,
             ["A: {a}: not read (position not held): ", "B: {b}: not read (position not held): "]),
            (nold_text(), nold_text(), 0, []),
        ]
        for a_text, b_text, status, lines in cases:
            a = folder.write("a.intout", a_text)
            b = folder.write("b.intout", b_text)
            for form in ([], ["--csv"], ["--json"]):
                result = run("compare", *form, a, b)
                self.assertEqual(result.returncode, status, (lines, form))
                got = result.stderr.decode().splitlines()
                self.assertEqual(len(got), len(lines), got)
                for line, expected in zip(got, lines):
                    self.assertTrue(line.startswith("readquib: " + expected.format(a=a, b=b)), (line, expected))

    def test_streams_that_end_badly_or_never(self):
        # A device without end, not seekable: refused at the stated bound.
        result = run("--csv", "/dev/zero")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(csv_dicts(result.stdout)[0]["problems"],
                         "longer than 256 MiB, the most that is read of a stream that cannot be read twice")
        # Standard input that fails is told as it failed, not as a file
        # without markers.
        folder = Folder(self)
        fd = os.open(folder.path, os.O_RDONLY)
        try:
            result = subprocess.run([TOOL, "--csv", "-"], stdin=fd, capture_output=True, timeout=60)
        finally:
            os.close(fd)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(csv_dicts(result.stdout)[0]["problems"], "is a directory")

    def test_help_and_version_that_cannot_be_written(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        for option in ("--help", "-h", "--version", "-V"):
            with open("/dev/full", "wb") as full:
                result = subprocess.run([TOOL, option], stdout=full, stderr=subprocess.PIPE, timeout=60)
            self.assertEqual((result.returncode, result.stderr),
                             (1, b"readquib: write error: No space left on device\n"), option)


class FullSheets(unittest.TestCase):  # slow: a workbook of a million rows
    """A workbook sheet holds 1,048,576 rows; the rest go on in the next."""

    workbook_test = Hostile.workbook_test

    def test_a_sheet_full_goes_on_in_the_next(self):
        self.workbook_test()
        import openpyxl
        folder = Folder(self)
        count = 1048575 + 6
        listing = folder.write("list", "".join("missing-%d\n" % i for i in range(count)))
        book = os.path.join(folder.path, "many.xlsx")
        result = subprocess.run([TOOL, "--xlsx", book, "--files-from", listing], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, timeout=280)
        self.assertEqual(result.returncode, 1)
        wb = openpyxl.load_workbook(book, read_only=True)
        self.assertEqual(wb.sheetnames, ["Summary", "unreadable", "unreadable (2)", "Columns"])
        second = [[c.value for c in r] for r in wb["unreadable (2)"].iter_rows()]
        self.assertEqual(second[:1], [["Path", "Folder", "Kind", "Reason"]])
        self.assertEqual([r[0] for r in second[1:]], ["missing-%d" % i for i in range(count - 6, count)])
        self.assertEqual(wb["unreadable"].max_row, 1048576)
        self.assertIn("a sheet holds 1,048,576 rows; the rest go on in a next sheet, nold (2)",
                      " ".join(run("--help").stdout.decode().split()))


class CompareArithmetic(unittest.TestCase):
    """compare's rule for every pair: difference b - a (0 when they are the
    same), relative difference (b - a) / |a| only where a is finite and not
    0, and whether they differ (NaN equals a NaN of its own sign; -0 equals
    0)."""

    NAN = (0.0 * math.inf) * 1.05 * 1.0  # the processor's NaN, as the library computes it
    NAN_TEXT = ("-" if struct.pack(">d", (0.0 * math.inf) * 1.05 * 1.0)[0] & 0x80 else "") + "nan"

    # (a in the file, b in the file, a, b, difference, relative difference, differs), as JSON gives them
    REALS = [
        ("0.10000E+01", "0.15000E+01", 1.0, 1.5, 0.5, 0.5, True),
        ("-0.20000E+01", "-0.10000E+01", -2.0, -1.0, 1.0, 0.5, True),
        ("0.20000E+01", "-0.10000E+01", 2.0, -1.0, -3.0, -1.5, True),
        ("0.0", "0.5", 0.0, 0.5, 0.5, None, True),
        ("-0.0", "0.0", -0.0, 0.0, 0.0, None, False),
        ("0.5", "0.5", 0.5, 0.5, 0.0, 0.0, False),
        ("1.0E+400", "1.0E+400", "inf", "inf", 0.0, None, False),
        ("1.0E+400", "-1.0E+400", "inf", "-inf", "-inf", None, True),
        ("0.5", "1.0E+400", 0.5, "inf", "inf", "inf", True),
        ("-1.0E+400", "0.5", "-inf", 0.5, "inf", None, True),
        ("0.0", "1.0E+400", 0.0, "inf", "inf", None, True),
    ]

    def pair(self, a, b):
        folder = Folder(self)
        return folder.write("a.intout", a), folder.write("b.intout", b)

    def line(self, a, b, name):
        result = run("compare", "--json", "--all", a, b)
        self.assertIn(result.returncode, (0, 1), result.stderr)
        values = json.loads(result.stdout)["values"]
        return result.returncode, next(v for v in values if v["name"] == name)

    def check(self, got, expected, what):
        if isinstance(expected, float) and not isinstance(got, str):
            self.assertEqual(got, expected, what)
            self.assertEqual(math.copysign(1, got), math.copysign(1, expected), what)
        else:
            self.assertEqual(got, expected, what)

    def test_reals(self):
        for a_text, b_text, a, b, difference, relative, differs in self.REALS:
            case = (a_text, b_text)
            status, line = self.line(*self.pair(nold_text(shell_dia=a_text), nold_text(shell_dia=b_text)),
                                     "geox_Shell_dia")
            self.check(line["a"], a, case)
            self.check(line["b"], b, case)
            self.check(line["difference"], difference, case)
            self.check(line["relative_difference"], relative, case)
            self.assertIs(line["differs"], differs, case)
            self.assertEqual(line["unit"], "M", case)
            self.assertEqual(status, 1 if differs else 0, case)
            # CSV says the same, in its own form.
            rows = csv_dicts(run("compare", "--csv", "--all", *self.pair(nold_text(shell_dia=a_text),
                                                                          nold_text(shell_dia=b_text))).stdout)
            row_ = next(r for r in rows if r["name"] == "geox_Shell_dia")
            self.assertEqual(row_["differs"], "true" if differs else "false", case)
            self.assertEqual(row_["relative_difference"] == "", relative is None, case)

    def test_integers(self):
        status, line = self.line(*self.pair(nold_text(tubes="0.10000E+03"), nold_text(tubes="0.12000E+03")),
                                 "geox_Bundle_numtubes")
        self.assertEqual((status, line["a"], line["b"], line["difference"], line["relative_difference"],
                          line["differs"]), (1, 100, 120, 20.0, 0.2, True))
        self.assertIsInstance(line["difference"], float)
        self.assertNotIn("unit", line)
        # A zero base has no relative difference.
        status, line = self.line(*self.pair(nold_text(tubes="0.0"), nold_text(tubes="0.30000E+01")),
                                 "geox_Bundle_numtubes")
        self.assertEqual((line["a"], line["b"], line["difference"], line["relative_difference"]), (0, 3, 3.0, None))

    def test_letters(self):
        # Both read: they differ when the letters do; no difference is given.
        for codes, tema, differs in (((2, 1, 6), "BES", True), ((1, 1, 6), "AES", False)):
            status, line = self.line(*self.pair(nold_text(codes=(1, 1, 6)), nold_text(codes=codes)),
                                     "geox_Shell_type_TEMA")
            self.assertEqual((line["a"], line["b"], line["differs"]), ("AES", tema, differs), codes)
            self.assertIsNone(line["difference"])
            self.assertIsNone(line["relative_difference"])
            self.assertNotIn("unit", line)
            self.assertEqual(status, 1 if differs else 0, codes)

    def test_nan_against_nan_and_a_number(self):
        nan = pirk_text(length="1.0E+400", width="0.0")
        status, line = self.line(*self.pair(nan, nan), "geox_ExchVolume")
        self.assertEqual((status, line["a"], line["b"], line["difference"], line["relative_difference"],
                          line["differs"]), (0, self.NAN_TEXT, self.NAN_TEXT, 0.0, None, False))
        status, line = self.line(*self.pair(pirk_text(), nan), "geox_ExchVolume")
        self.assertEqual((status, line["b"], line["relative_difference"], line["differs"]),
                         (1, self.NAN_TEXT, self.NAN_TEXT, True))
        self.assertIn(line["difference"], ("nan", "-nan"))
        self.assertEqual(line["a"], 37.5)

    def test_values_not_read(self):
        # (a, b, value, a's and b's JSON values, differs)
        cases = [
            (nold_text(), nold_text(geom=False), "geox_Tube_length", (6.0, None), True),
            (nold_text(geom=False), nold_text(geom=False), "geox_Tube_length", (None, None), False),
            # Not read for two reasons: the section not found, the position not held.
            (nold_text(geom=False), nold_text(geom_cut=True), "geox_Tube_length", (None, None), True),
            (nold_text(codes=(1, 11, 0)), nold_text(codes=(1, 11, 0)), "geox_Shell_type_TEMA", (None, None), False),
            (nold_text(codes=(1, 11, 0)), nold_text(), "geox_Shell_type_TEMA", (None, "AES"), True),
        ]
        for a_text, b_text, name, (a, b), differs in cases:
            status, line = self.line(*self.pair(a_text, b_text), name)
            self.assertEqual((line["a"], line["b"], line["differs"]), (a, b, differs), (name, a, b))
            self.assertIsNone(line["difference"], name)
            self.assertIsNone(line["relative_difference"], name)
        # The table gives each value not read as its state.
        a, b = self.pair(nold_text(geom=False), nold_text(geom_cut=True))
        table = run("compare", a, b).stdout.decode()
        self.assertRegex(table, r"\n  Tube length +\(section not found\) +\(position not held\) +M\n")
        self.assertRegex(table, r"\n  Shell diameter +\(section not found\) +0\.5 +M\n")

    def test_tolerances_at_their_edge(self):
        # |a - b| > atol + rtol * |b| differs; equal to it does not.
        a, b = self.pair(nold_text(shell_dia="0.10000E+01"), nold_text(shell_dia="0.15000E+01"))
        cases = [
            (["--atol", "0.5"], False),
            (["--atol", "0.49"], True),
            (["--rtol", "0.33333333333333337"], False),  # 0.5 / 1.5, rounded up
            (["--rtol", "0.3"], True),
        ]
        for args, differs in cases:
            result = run("compare", "--json", "--all", *args, a, b)
            line = next(v for v in json.loads(result.stdout)["values"] if v["name"] == "geox_Shell_dia")
            self.assertIs(line["differs"], differs, args)
            self.assertEqual(result.returncode, 1 if differs else 0, args)

    def test_values_not_read_are_named(self):
        a, b = self.pair(nold_text(codes=(1, 11, 0)), nold_text())
        result = run("compare", "--csv", a, b)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(), "readquib: A: %s: not read (no letter): geox_Shell_type_shell_letter, "
                         "geox_Shell_type_rearendhead_letter, geox_Shell_type_TEMA\n" % a)
        # Nothing read on one side that the other read: nothing to compare.
        cut = "\r\n".join(["  SHELL-AND-TUBE RESULT", " %%DIAGNOSTICS"]) + "\r\n"
        for a_text, b_text in ((cut, nold_text()), (nold_text(), cut), (cut, cut)):
            a, b = self.pair(a_text, b_text)
            result = run("compare", "--csv", a, b)
            self.assertEqual(result.returncode, 2, result.stderr)
            self.assertEqual(result.stdout, b"")
            lines = result.stderr.decode().splitlines()
            self.assertEqual(lines[-1], "readquib: no value was read in both %s and %s: nothing to compare" % (a, b))
            side = "A" if a_text is cut else "B"
            self.assertIn("readquib: %s: %s: not read (position not held): diag_numofwarnings, diag_numoffatalerrors"
                          % (side, a if side == "A" else b), lines)

    def test_all_with_nothing_differing_in_full(self):
        a, b = self.pair(nold_text(), nold_text())
        result = run("compare", "--all", "--csv", a, b)
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = csv_rows(result.stdout)
        self.assertEqual(rows[0], ["name", "label", "unit", "a", "b", "difference", "relative_difference", "differs",
                                   "a_state", "b_state"])
        names = [name for name, _, _ in listed_values("NOLD")]
        self.assertEqual([r[0] for r in rows[1:]], names)
        read = ["read", "read"]
        self.assertEqual(rows[1], ["diag_numofwarnings", "Warnings", "", "0", "0", "0", "", "false", *read])
        shell_dia = names.index("geox_Shell_dia")
        self.assertEqual(rows[1 + shell_dia],
                         ["geox_Shell_dia", "Shell diameter", "M", "0.5", "0.5", "0", "0", "false", *read])
        self.assertEqual(rows[-1], ["geox_Shell_type_TEMA", "TEMA designation", "", "AES", "AES", "", "", "false", *read])
        self.assertTrue(all(r[7] == "false" for r in rows[1:]))
        table = run("compare", "--all", a, b).stdout.decode().splitlines()
        self.assertEqual(table[:2], ["A: " + a, "B: " + b])
        self.assertEqual(len(table), 3 + len(names))
        self.assertRegex(table[2], r"^  Value +A +B +Difference +Relative +Unit$")
        self.assertRegex(table[3 + shell_dia], r"^  Shell diameter +0\.5 +0\.5 +M$")
        self.assertRegex(table[-1], r"^  TEMA designation +AES +AES$")
        # Without --all nothing is written at all.
        self.assertEqual(run("compare", a, b).stdout, b"")
        self.assertEqual(run("compare", "--csv", a, b).stdout,
                         b"name,label,unit,a,b,difference,relative_difference,differs,a_state,b_state\n")
        self.assertEqual(json.loads(run("compare", "--json", a, b).stdout)["values"], [])


def escape_cases():
    """(name's bytes, the JSON text of the path, the CSV field, the workbook
    cell as openpyxl reads it back) for every control character and for
    malformed UTF-8."""
    cases = []
    short = {0x09: "\\t", 0x0A: "\\n", 0x0D: "\\r"}
    for c in list(range(0x01, 0x20)) + [0x7F]:
        name = b"a" + bytes([c]) + b".intout"
        json_text = '"a%s.intout"' % short.get(c, "\\u%04x" % c)
        csv_field = ('"%s"' if c in (0x0A, 0x0D) else "%s") % name.decode()
        # A cell holds tab and line feed as they are; every other control
        # character below 0x20 (CR too) is stored as the workbook's escape
        # _xHHHH_, which Excel reads back as the character and openpyxl
        # gives as written.
        cell = {0x09: "a\t.intout", 0x0A: "a\n.intout", 0x7F: "a\x7f.intout"}.get(c, "a_x%04X_.intout" % c)
        cases.append((name, json_text, csv_field, cell))
    cases += [
        (b'q"uote.intout', '"q\\"uote.intout"', '"q""uote.intout"', 'q"uote.intout'),
        (b"back\\slash.intout", '"back\\\\slash.intout"', "back\\slash.intout", "back\\slash.intout"),
        (b"comma,.intout", '"comma,.intout"', '"comma,.intout"', "comma,.intout"),
        ("Δτ 换热器 \U0001F600.intout".encode(), '"Δτ 换热器 \U0001F600.intout"', "Δτ 换热器 \U0001F600.intout",
         "Δτ 换热器 \U0001F600.intout"),
        ("\u00e9.intout".encode(), '"\u00e9.intout"', "\u00e9.intout", "\u00e9.intout"),
        # A name that reads as an escape keeps its '_' as _x005F_ in a cell;
        # U+FFFE and U+FFFF, which XML does not allow, are escaped.
        (b"_x0041_.intout", '"_x0041_.intout"', "_x0041_.intout", "_x005F_x0041_.intout"),
        (b"_xabcd_.intout", '"_xabcd_.intout"', "_xabcd_.intout", "_x005F_xabcd_.intout"),
        (b"_x00E9_.intout", '"_x00E9_.intout"', "_x00E9_.intout", "_x005F_x00E9_.intout"),
        (b"__x0041__.intout", '"__x0041__.intout"', "__x0041__.intout", "__x005F_x0041__.intout"),
        # Only _x, four hexadecimal digits and _ read as an escape.
        (b"_x12_.intout", '"_x12_.intout"', "_x12_.intout", "_x12_.intout"),
        (b"_x004G_.intout", '"_x004G_.intout"', "_x004G_.intout", "_x004G_.intout"),
        (b"_X0041_.intout", '"_X0041_.intout"', "_X0041_.intout", "_X0041_.intout"),
        ("\ufffe\uffff.intout".encode(), '"\ufffe\uffff.intout"', "\ufffe\uffff.intout", "_xFFFE__xFFFF_.intout"),
        # C1 control characters, U+0080 to U+009F; U+00A0 is none.
        ("a\u0080.intout".encode(), '"a\u0080.intout"', "a\u0080.intout", "a\u0080.intout"),
        ("a\u009f.intout".encode(), '"a\u009f.intout"', "a\u009f.intout", "a\u009f.intout"),
        ("a\u00a0.intout".encode(), '"a\u00a0.intout"', "a\u00a0.intout", "a\u00a0.intout"),
    ]
    # Names that are not UTF-8: JSON gives their bytes in base64 with its
    # padding, CSV and cells each byte that is part of no valid sequence as
    # \xhh (these names hold no '\\', which would be \x5c).
    for name in [
        b"W\xe4rme.intout",  # Latin-1
        # Three lengths in a row: the whole path's base64 ends in each of
        # its paddings once.
        b"\xff.intout",
        b"\xff.intou",
        b"\xff.intou1",
        b"\xc0\x80.intout",  # an overlong NUL
        b"\xe0\x80\xaf.intout",  # an overlong '/' in three bytes
        b"\xf0\x80\x80\xaf.intout",  # and in four
        b"\xed\xa0\x80.intout",  # a surrogate
        b"\xf4\x90\x80\x80.intout",  # past U+10FFFF
        b"\xe2\x82.intout",  # cut short
        b"\x80.intout",  # a lone continuation byte
        b"\xf5\x80.intout",  # no such lead byte
        b"\xf5\x80\x80\x80.intout",  # nor with continuation bytes after it
        b"\xf8\x88\x80\x80\x80.intout",
    ]:
        escaped = name.decode("utf-8", "backslashreplace")
        cases.append((name, '{"bytes": "%s"}' % base64.b64encode(name).decode(), escaped, escaped))
    return cases


class Escaping(unittest.TestCase):
    """Every name, in each output, as docs/outputs.md's rules give it."""

    def make(self):
        folder = Folder(self)
        cases = escape_cases()
        root = os.fsencode(folder.path)
        paths = []
        for i, (name, *_) in enumerate(cases):
            sub = os.path.join(root, b"%02d" % i)
            os.mkdir(sub)
            path = os.path.join(sub, name)
            with open(path, "wb") as f:
                f.write(nold_text().encode())
            paths.append(path)
        return folder, cases, paths

    def test_json_and_csv(self):
        folder, cases, paths = self.make()
        prefix = os.fsencode(folder.path)
        json_out = subprocess.run([os.fsencode(TOOL), b"--jsonl", *paths], capture_output=True, timeout=120)
        self.assertEqual(json_out.returncode, 0, json_out.stderr)
        lines = json_out.stdout.split(b"\n")
        csv_out = subprocess.run([os.fsencode(TOOL), b"--csv", *paths], capture_output=True, timeout=120)
        self.assertEqual(csv_out.returncode, 0, csv_out.stderr)
        # A row starts with the path's field and ",nold,ok,".
        csv_text = csv_out.stdout
        for i, ((name, json_text, csv_field, _), path) in enumerate(zip(cases, paths)):
            folder_part = prefix + b"/%02d/" % i
            if json_text.startswith('"'):
                self.assertTrue(lines[i].startswith(b'{"path": "' + folder_part + json_text[1:].encode() + b", "),
                                (name, lines[i][:80]))
                self.assertEqual(os.fsencode(json.loads(lines[i])["path"]), path, name)
            else:
                # The whole path's bytes, folder and all, in base64.
                got = json.loads(lines[i])["path"]
                self.assertEqual(list(got), ["bytes"], name)
                self.assertEqual(base64.b64decode(got["bytes"], validate=True), path, name)
                self.assertEqual(got["bytes"], base64.b64encode(path).decode(), name)
            field = csv_field if isinstance(csv_field, bytes) else csv_field.encode()
            quoted = field.startswith(b'"')
            row_start = (b'"' + folder_part + field[1:]) if quoted else folder_part + field
            self.assertIn(b"\n" + row_start + b",nold,ok,", csv_text, name)
        self.assertEqual(len(csv_rows_bytes(csv_text)), len(cases) + 1)

    @staticmethod
    def valid(sequence):
        try:
            return len(sequence.decode("utf-8")) == 1
        except UnicodeDecodeError:
            return False

    @staticmethod
    def valid_text(name):
        try:
            name.decode("utf-8")
            return True
        except UnicodeDecodeError:
            return False

    @staticmethod
    def shown(name):
        """A name as tables and messages show it: C0 controls and DEL as
        \\xHH, C1 controls as \\u00HH, a lone byte 0x80 to 0x9F as \\xHH,
        everything else as it is."""
        out = b""
        i = 0
        while i < len(name):
            # The length of the valid UTF-8 sequence here, 0 for none.
            length = next((n for n in (1, 2, 3, 4) if Escaping.valid(name[i:i + n])), 0)
            c = name[i]
            if length == 1 and (c < 0x20 or c == 0x7F):
                out += b"\\x%02x" % c
            elif length == 2 and c == 0xC2 and name[i + 1] <= 0x9F:
                out += b"\\u00%02x" % name[i + 1]
            elif length == 0 and 0x80 <= c <= 0x9F:
                out += b"\\x%02x" % c
            else:
                out += name[i:i + max(length, 1)]
            i += max(length, 1)
        return out

    def test_table(self):
        folder, cases, paths = self.make()
        prefix = os.fsencode(folder.path)
        result = subprocess.run([os.fsencode(TOOL), *paths], capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        heads = [line for line in result.stdout.split(b"\n") if line.endswith(b": shell-and-tube (nold), ok")]
        self.assertEqual(len(heads), len(cases))
        for i, ((name, _, csv_field, _), head) in enumerate(zip(cases, heads)):
            # A name that is not UTF-8 comes as CSV gives it, \xhh for its bytes.
            text = name if self.valid_text(name) else csv_field.encode()
            self.assertEqual(head, prefix + b"/%02d/" % i + self.shown(text) + b": shell-and-tube (nold), ok", name)

    def test_short_names_that_are_not_utf8(self):
        # Names as given, without a folder: one, two and three bytes.
        folder = Folder(self)
        names = [b"\xff", b"\xff\xfe", b"a\xffb"]
        for name in names:
            with open(os.path.join(os.fsencode(folder.path), name), "wb") as f:
                f.write(nold_text().encode())
        result = subprocess.run([os.fsencode(TOOL), b"--jsonl", *names], capture_output=True, timeout=60,
                                cwd=folder.path)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([json.loads(line)["path"] for line in result.stdout.splitlines()],
                         [{"bytes": "/w=="}, {"bytes": "//4="}, {"bytes": "Yf9i"}])

    def test_workbook(self):
        if b"not in this build" in run("--help").stdout:
            self.skipTest("readquib built without libxlsxwriter")
        import openpyxl
        folder, cases, paths = self.make()
        book_path = os.path.join(folder.path, "names.xlsx")
        result = subprocess.run([os.fsencode(TOOL), b"--xlsx", os.fsencode(book_path), *paths], capture_output=True,
                                timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        # Named files: the folder part of each name, then the file's name.
        cells = [r for r in openpyxl.load_workbook(book_path)["nold"].iter_rows(min_row=2, max_col=2,
                                                                               values_only=True)]
        self.assertEqual(len(cells), len(cases))
        for i, ((name, _, _, cell), got) in enumerate(zip(cases, cells)):
            self.assertEqual(got, (shared_string(cell), "%s/%02d" % (folder.path, i)), name)


def csv_rows_bytes(stdout):
    """CSV rows of output that may hold bytes that are not UTF-8."""
    return list(csv.reader(io.StringIO(stdout.decode("utf-8", "surrogateescape"), newline="")))


class SeveralProblems(unittest.TestCase):
    """A file with two problems: each output gives both, in the order met."""

    def test_every_output(self):
        folder = Folder(self)
        lines = ["  PLATE-FIN RESULT"] + section("CONT", [row(), row(), row(), row(0, 1, 1, 3)])
        for design in (1, 2):
            lines += section("ALTD", [row(1, design), row(), row(), row(1000.0, 1100.0, 1050.0)])
        lines += section("GEOX", [row(1, 0, 0, 0, "100.0")], end=False)
        path = folder.write("two.intout", "\r\n".join(lines) + "\r\n")
        problems = ["GEOX section ends without its end marker", "no ALTD section of the best design 3"]

        result = run("--json", path)
        self.assertEqual(result.returncode, 0, result.stderr)
        record = json.loads(result.stdout)[0]
        self.assertEqual((record["status"], record["problems"]), ("warning", problems))
        self.assertEqual(record["sections"], {"CONT": "ended", "GEOX": "unterminated", "ALTD": "not found"})
        self.assertEqual(result.stderr.decode(), "".join("readquib: %s: warning: %s\n" % (path, p) for p in problems))
        self.assertEqual(record["values"]["geox_tot_ht_trs_SA"], {"value": 100.0, "unit": "M2"})
        self.assertEqual(record["values"]["geox_ExchWidth"],
                         {"value": None, "unit": "M", "state": "position not held"})
        self.assertEqual(record["values"]["altd_ExchWt_oper"],
                         {"value": None, "unit": "kg", "state": "section not found"})

        rows = csv_dicts(run("--csv", "--kind", "pirk", path).stdout)
        self.assertEqual((rows[0]["status"], rows[0]["problems"], rows[0]["sections"]),
                         ("warning", "; ".join(problems), "CONT GEOX"))
        self.assertEqual((rows[0]["geox_tot_ht_trs_SA [M2]"], rows[0]["geox_ExchWidth [M]"]), ("100", ""))

        table = run(path).stdout.decode().splitlines()
        self.assertEqual(table[:4], ["%s: plate-fin (pirk), warning" % path,
                                     "  Problem                           " + problems[0],
                                     "  Problem                           " + problems[1],
                                     "  Sections found                    CONT GEOX"])

        if b"not in this build" not in run("--help").stdout:
            import openpyxl
            book = os.path.join(folder.path, "two.xlsx")
            self.assertEqual(run("--xlsx", book, path).returncode, 0)
            sheet = openpyxl.load_workbook(book)["pirk"]
            self.assertEqual([c.value for c in sheet[2]][:5], [os.path.basename(path), folder.path, "warning",
                                                               "; ".join(problems), "CONT GEOX"])


class VerboseSummary(unittest.TestCase):
    """--verbose's last line: each count with its noun in the singular for
    one and the plural otherwise, the parts with nothing to count left out."""

    def tree(self, files, texts, left_out, links):
        folder = Folder(self)
        for i in range(files):
            folder.write("f%d.intout" % i, nold_text())
        for i in range(texts):
            folder.write("notes%d.txt" % i, "no markers here\n")
        for i in range(left_out):
            folder.write("g%d.out" % i, nold_text())
        os.makedirs(os.path.join(folder.path, "sub"))
        for i in range(links):
            os.symlink(os.path.join(folder.path, "sub"), os.path.join(folder.path, "link%d" % i))
        return folder

    def test_counts_and_plurals(self):
        cases = [
            ((1, 0, 0, 0), "1 file read"),
            ((2, 0, 0, 0), "2 files read"),
            ((0, 1, 0, 0), "0 files read, 1 file in folders skipped (no kind told, or another kind)"),
            ((0, 2, 0, 0), "0 files read, 2 files in folders skipped (no kind told, or another kind)"),
            ((0, 0, 2, 0), "0 files read, 2 files left out by --glob"),
            ((1, 1, 1, 1), "1 file read, 1 file in folders skipped (no kind told, or another kind), "
                           "1 file left out by --glob, 1 entry neither a file nor a folder"),
            ((3, 2, 2, 2), "3 files read, 2 files in folders skipped (no kind told, or another kind), "
                           "2 files left out by --glob, 2 entries neither a file nor a folder"),
        ]
        for counts, summary in cases:
            folder = self.tree(*counts)
            result = run("--csv", "-v", "--glob", "!*.out", folder.path)
            # A run that selects no file fails.
            self.assertEqual(result.returncode, 0 if counts[0] else 1, (counts, result.stderr))
            lines = result.stderr.decode().splitlines()
            self.assertEqual(lines[-1], "readquib: " + summary, counts)
            if not counts[0]:
                self.assertIn("readquib: no file selected (%s)" % summary.split(", ", 1)[1].split(" (no kind")[0],
                              lines, counts)
            skipped = sorted(l for l in lines if ": skipped: " in l)
            self.assertEqual(len(skipped), counts[1], counts)
            self.assertEqual(len(csv_rows(result.stdout)), 1 + counts[0], counts)


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
