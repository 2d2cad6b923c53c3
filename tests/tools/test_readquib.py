"""Tests of the readquib command-line tool, run as a user runs it.

    python3 test_readquib.py PATH/TO/readquib [TestClass ...]

The example files under examples/ and the golden outputs under
tests/tools/golden/ are compared byte for byte; everything else is built in
a temporary folder per test.
"""

import csv
import io
import json
import math
import os
import pty
import random
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GOLDEN = os.path.join(ROOT, "tests", "tools", "golden")
EXAMPLES = ["examples/shell-and-tube.intout", "examples/plate-fin.intout"]
TOOL = None

NOLD_KEYS_WITH_UNIT = {
    "geox_Shell_dia", "geox_Shell_LargeKShelldia", "geox_Tube_outsidedia_lowfinrootdia",
    "geox_Tube_wallthick", "geox_Tube_pitch", "geox_Tube_outsidedia", "geox_Tube_length",
    "geox_Tube_lengtheffect",
}
PIRK_UNITS = {
    "geox_tot_ht_trs_SA": "M2", "geox_ExchWidth": "M", "geox_EffectWidth": "M",
    "geox_ExchDepth": "M", "geox_Exch1EffectLength": "M", "geox_maxLen": "M",
    "geox_maxWidth": "M", "geox_maxDepth": "M", "geox_ExchLength": "M",
    "geox_ExchVolume": "M3", "altd_ExchWt_empty": "kg", "altd_ExchWt_fullwater": "kg",
    "altd_ExchWt_oper": "kg",
}


def run(*args, stdin=None, cwd=ROOT):
    return subprocess.run([TOOL, *args], input=stdin, capture_output=True, cwd=cwd, timeout=120)


def row(*values):
    """A data line: each value right-aligned in a 13-character column."""
    assert all(len(str(v)) <= 13 for v in values), values
    return "".join(str(v).rjust(13) for v in values)


def section(code, lines):
    return [" %%" + code, *lines, " %%END " + code]


def nold_text(warnings=0, fatal=0, codes=(1, 1, 6), shell_dia="0.50000E+00",
              tube_length="0.60000E+01", tubes="0.10000E+03", geom=True):
    lines = ["  SHELL-AND-TUBE RESULT", *section("INPT", [row(1, 2, 3)])]
    lines += section("DIAGNOSTICS", [row(0, warnings, fatal)])
    if geom:
        lines += section("GEOM", [
            row(1), row(*codes), row(1, 1, shell_dia, "0.0"), row(), row(), row(), row(),
            row(0, "0.019", "0.002", "0.025", 0, "0.019"), row(tube_length, "5.9"),
            row("2.0", tubes),
        ])
    return "\r\n".join(lines) + "\r\n"


def pirk_text(best=3, designs=(1, 2, 3, 4)):
    lines = ["  PLATE-FIN RESULT"]
    lines += section("CONT", [row(), row(), row(), row(0, 1, 1, best)])
    lines += section("GEOX", [
        row(1, 0, 0, 0, "100.0"), row(), row(2, "1.25", "1.0", "1.5"),
        row(0, 0, 2, "5.0", "0.25", "0.25"), row("4.0", "0.5", "0.0", "1.0", "0.0", "0.0"),
        row("9.0", "1.3", "1.6"),
    ])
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
        with open(path, "wb") as f:
            f.write(text.encode("latin-1") if isinstance(text, str) else text)
        return path


def csv_rows(stdout):
    return list(csv.reader(io.StringIO(stdout.decode("utf-8"), newline="")))


class GoldenOutput(unittest.TestCase):
    """The examples in each format, against the stored outputs."""

    def check(self, args, golden):
        result = run(*args, *EXAMPLES)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        with open(os.path.join(GOLDEN, golden), "rb") as f:
            self.assertEqual(result.stdout.decode(), f.read().decode())

    def test_table(self):
        self.check([], "examples.txt")

    def test_json(self):
        self.check(["--json"], "examples.json")

    def test_csv(self):
        self.check(["--csv"], "examples.csv")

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

        self.assertEqual(nold["path"], EXAMPLES[0])
        self.assertEqual(nold["kind"], "nold")
        self.assertEqual(nold["sections"], {"DIAGNOSTICS": True, "GEOM": True})
        values = nold["values"]
        self.assertEqual(len(values), 19)
        for key in NOLD_KEYS_WITH_UNIT:
            self.assertEqual(values[key]["unit"], "M", key)
        for key, value in values.items():
            if key not in NOLD_KEYS_WITH_UNIT:
                self.assertNotIn("unit", value, key)
        self.assertEqual(values["diag_numofwarnings"]["value"], 2)
        self.assertEqual(values["geox_Shell_dia"]["value"], 0.889)
        self.assertEqual(values["geox_Bundle_numtubes"]["value"], 478)
        self.assertEqual(values["geox_Shell_type_rearendhead"],
                         {"value": 6, "letter": "S", "known": True})
        self.assertEqual(values["geox_Shell_type_TEMA"], {"value": "AES", "known": True})

        self.assertEqual(pirk["kind"], "pirk")
        self.assertEqual(pirk["sections"], {"CONT": True, "GEOX": True, "ALTD": True})
        values = pirk["values"]
        self.assertEqual(len(values), 20)
        for key, unit in PIRK_UNITS.items():
            self.assertEqual(values[key]["unit"], unit, key)
        length = (4.5 + 0.15 + 0.15) + (3.2 + 0.15 + 0.15)
        self.assertEqual(values["geox_ExchLength"]["value"], length)
        self.assertEqual(values["geox_ExchVolume"]["value"], ((2 * length) * 1.2) * 1.05)
        self.assertEqual(values["cont_bestdesignnumber"]["value"], 3)
        self.assertEqual(values["altd_designnum"]["value"], 3)
        self.assertEqual(values["altd_ExchWt_fullwater"]["value"], 16875.25)

    def test_unknown_type_codes(self):
        folder = Folder(self)
        path = folder.write("akx.intout", nold_text(codes=(1, 11, 0)))
        result = run("--json", path)
        values = json.loads(result.stdout)[0]["values"]
        self.assertEqual(values["geox_Shell_type_frontendhead"], {"value": 1, "letter": "A", "known": True})
        self.assertEqual(values["geox_Shell_type_shell"], {"value": 11, "letter": "E", "known": False})
        self.assertEqual(values["geox_Shell_type_rearendhead"], {"value": 0, "letter": "L", "known": False})
        self.assertEqual(values["geox_Shell_type_TEMA"], {"value": "AEL", "known": False})

    def test_no_files_read_gives_an_empty_array(self):
        result = run("--json", "missing.intout")
        self.assertEqual(json.loads(result.stdout), [])
        self.assertEqual(result.returncode, 1)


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
                self.assertIsNone(from_json, text)
            else:
                self.assertEqual(from_json, expected, text)
                self.assertEqual(math.copysign(1, from_json), math.copysign(1, expected), text)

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
        self.assertEqual(rows[0][:5], ["path", "kind", "sections_found", "diag_numofwarnings",
                                       "diag_numoffatalerrors"])
        self.assertIn("geox_Tube_length [M]", rows[0])
        self.assertIn("geox_Shell_type_TEMA_known", rows[0])
        self.assertFalse(any(c.startswith(("cont_", "altd_")) for c in rows[0]))
        self.assertEqual([r[0] for r in rows[1:]], nold)
        self.assertEqual([r[3] for r in rows[1:]], ["0", "1", "2"])
        self.assertTrue(all(len(r) == len(rows[0]) for r in rows))

        rows = csv_rows(run("--csv", "--kind", "pirk", *pirk).stdout)
        header = rows[0]
        for key, unit in PIRK_UNITS.items():
            self.assertIn("%s [%s]" % (key, unit), header)
        self.assertFalse(any(c.startswith("diag_") for c in header))
        weights = [r[header.index("altd_ExchWt_empty [kg]")] for r in rows[1:]]
        self.assertEqual(weights, ["1000", "2000", "3000"])
        self.assertEqual(rows[1][2], "CONT GEOX ALTD")

    def test_mixed_kinds_share_one_header(self):
        folder = Folder(self)
        nold = folder.write("n.intout", nold_text())
        pirk = folder.write("p.intout", pirk_text())
        rows = csv_rows(run("--csv", nold, pirk).stdout)
        header = rows[0]
        self.assertEqual(len(header), len(set(header)))
        self.assertIn("diag_numofwarnings", header)
        self.assertIn("cont_numofwarnings", header)
        nold_row, pirk_row = (dict(zip(header, r)) for r in rows[1:])
        self.assertEqual(nold_row["kind"], "nold")
        self.assertEqual(nold_row["cont_numofwarnings"], "")
        self.assertEqual(nold_row["geox_numdatapts"], "1")
        self.assertEqual(pirk_row["kind"], "pirk")
        self.assertEqual(pirk_row["diag_numofwarnings"], "")
        self.assertEqual(pirk_row["geox_numdatapts"], "1")
        self.assertEqual(pirk_row["geox_ExchLength [M]"], "10")

    def test_awkward_paths(self):
        folder = Folder(self)
        names = ['a,b.intout', 'say "hi".intout', 'tab\there.intout', b'latin\xe9.intout']
        paths = []
        for name in names:
            if isinstance(name, bytes):
                path = os.path.join(os.fsencode(folder.path), name)
                with open(path, "wb") as f:
                    f.write(nold_text().encode())
                paths.append(os.fsdecode(path))
            else:
                paths.append(folder.write(name, nold_text()))
        rows = csv_rows(run("--csv", *paths[:3]).stdout)
        self.assertEqual([r[0] for r in rows[1:]], paths[:3])
        records = json.loads(run("--json", *paths).stdout.decode("utf-8"))
        self.assertEqual([r["path"] for r in records[:3]], paths[:3])
        self.assertTrue(records[3]["path"].endswith("latin\ufffd.intout"))


NOT_INTOUT = ("none of the sections DIAGNOSTICS, GEOM, CONT or GEOX found: "
              "not an INTOUT file of the shell-and-tube or plate-fin program")


class Errors(unittest.TestCase):
    def test_bad_files_are_named_and_the_rest_is_read(self):
        folder = Folder(self)
        good = folder.write("good.intout", nold_text(warnings=7))
        text = folder.write("notes.txt", "just some text\r\n %%OTHER\r\n %%END OTHER\r\n")
        empty = folder.write("empty.intout", "")
        geom_only = folder.write("geom-only.intout", "\r\n".join(section("GEOM", [row(1)])) + "\r\n")
        missing = os.path.join(folder.path, "missing.intout")
        cases = [
            (missing, "cannot open: No such file or directory"),
            (folder.path, "is a directory"),
            (text, NOT_INTOUT),
            (empty, NOT_INTOUT),
            (geom_only, "no DIAGNOSTICS section, nor a GEOM section after it"),
        ]
        for fmt in ([], ["--json"], ["--csv"]):
            result = run(*fmt, missing, good, folder.path, text, empty, geom_only, good)
            self.assertEqual(result.returncode, 1, fmt)
            errors = result.stderr.decode().splitlines()
            self.assertEqual(errors, ["readquib: %s: %s" % (path, message) for path, message in cases], fmt)
            self.assertEqual(result.stdout.count(good.encode()), 2, fmt)

        ok = run(good)
        self.assertEqual((ok.returncode, ok.stderr), (0, b""))

    def test_forced_kind(self):
        folder = Folder(self)
        nold = folder.write("n.intout", nold_text())
        pirk = folder.write("p.intout", pirk_text())
        result = run("--kind", "pirk", "--json", nold, pirk)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(),
                         "readquib: %s: no CONT section, nor a GEOX section after it\n" % nold)
        self.assertEqual([r["path"] for r in json.loads(result.stdout)], [pirk])
        result = run("--kind=nold", "--json", nold)
        self.assertEqual(result.returncode, 0)

    def test_missing_sections_warn(self):
        folder = Folder(self)
        cases = [
            (nold_text(geom=False), "no GEOM section after the DIAGNOSTICS section; its values read as 0",
             {"DIAGNOSTICS": True, "GEOM": False}),
            (pirk_text(best=5), "no ALTD section of the best design 5 after the GEOX section; "
                                "the weights are those of design 4",
             {"CONT": True, "GEOX": True, "ALTD": False}),
            (pirk_text(best=2, designs=()), "no ALTD section of the best design 2 after the GEOX section; "
                                            "the weights read as 0",
             {"CONT": True, "GEOX": True, "ALTD": False}),
        ]
        for i, (text, warning, sections) in enumerate(cases):
            path = folder.write("w%d.intout" % i, text)
            result = run("--json", path)
            self.assertEqual(result.returncode, 0, warning)
            self.assertEqual(result.stderr.decode(), "readquib: %s: warning: %s\n" % (path, warning))
            self.assertEqual(json.loads(result.stdout)[0]["sections"], sections)

        # Best design 0: no weights are searched for, and nothing is missing.
        path = folder.write("best0.intout", pirk_text(best=0))
        result = run("--json", path)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        values = json.loads(result.stdout)[0]["values"]
        self.assertEqual(values["altd_designnum"]["value"], 0)
        self.assertEqual(values["altd_ExchWt_oper"]["value"], 0.0)
        self.assertIsInstance(values["altd_ExchWt_oper"]["value"], float)

    def test_command_line(self):
        cases = [
            (["--bogus", "x"], "unknown option --bogus"),
            (["--kind", "shell", "x"], "unknown kind 'shell': use nold or pirk"),
            (["--jobs", "0", "x"], "--jobs needs a number from 1 to 1024, not '0'"),
            (["-jx", "x"], "--jobs needs a number from 1 to 1024, not 'x'"),
            (["--csv"], "no input files"),
            (["x", "--kind"], "option --kind needs a value"),
        ]
        for args, message in cases:
            result = run(*args)
            self.assertEqual(result.returncode, 2, args)
            self.assertEqual(result.stdout, b"", args)
            self.assertEqual(result.stderr.decode().splitlines()[0], "readquib: " + message, args)

        result = run("--help")
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.startswith(b"Usage: readquib [OPTION]... FILE...\n"))
        for option in (b"--json", b"--csv", b"--kind", b"--jobs", b"--verbose", b"--version"):
            self.assertIn(option, result.stdout)
        result = run("--version")
        self.assertEqual(result.returncode, 0)
        self.assertRegex(result.stdout.decode(), r"^readquib \d+\.\d+\.\d+\n$")

    def test_double_dash_and_a_file_named_dash(self):
        folder = Folder(self)
        folder.write("-", nold_text(warnings=4))
        folder.write("--json", nold_text(warnings=5))
        result = run("--csv", "--", "-", "--json", cwd=folder.path)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([r[:4] for r in csv_rows(result.stdout)[1:]],
                         [["-", "nold", "DIAGNOSTICS GEOM", "4"], ["--json", "nold", "DIAGNOSTICS GEOM", "5"]])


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
            self.assertEqual(result.stderr.decode(), "readquib: %s: cannot open: No such file or directory\n" % missing)
            self.assertEqual([r[0] for r in csv_rows(result.stdout)[1:]], paths, jobs)
        records = json.loads(run("--json", *paths).stdout)
        self.assertEqual([r["path"] for r in records], paths)
        for path, record in zip(paths, records):
            number = int(os.path.basename(path)[1:5])
            if number % 2 == 0:
                self.assertEqual(record["values"]["geox_Bundle_numtubes"]["value"], number)
            else:
                self.assertEqual(record["values"]["altd_designnum"]["value"], 1 + number % 4)

    def test_names_from_standard_input(self):
        folder, paths = self.make(50)
        listing = "".join(p + ("\r\n" if i % 3 == 0 else "\n") for i, p in enumerate(paths[10:])) + "\n"
        result = run("--csv", paths[0], "-", paths[1], stdin=listing.encode())
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([r[0] for r in csv_rows(result.stdout)[1:]], [paths[0]] + paths[10:] + [paths[1]])

    def test_verbose_shows_the_library_messages_on_stderr(self):
        quiet = run("--csv", *EXAMPLES)
        loud = run("--csv", "--verbose", *EXAMPLES)
        self.assertEqual(loud.stdout, quiet.stdout)
        lines = loud.stderr.decode().splitlines()
        self.assertEqual(len(lines), 2)
        self.assertTrue(lines[0].startswith("readquib: examples/shell-and-tube.intout:  %%DIAGNOSTICS section found"))
        self.assertTrue(lines[0].endswith(" %%END GEOM section found.  Stop loading of data into array"))
        self.assertEqual(lines[1].count("%%ALTD section found"), 3)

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

    def test_no_progress_off_a_terminal(self):
        paths, fifo = self.slow_run()
        process = subprocess.Popen([TOOL, "--csv", *paths, fifo], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, cwd=ROOT)
        time.sleep(1.5)
        with open(fifo, "w") as f:
            f.write(nold_text())
        stdout, stderr = process.communicate(timeout=60)
        self.assertEqual(stderr, b"")
        # The piped file is read like the others.
        self.assertEqual(csv_rows(stdout)[-1][:4], [fifo, "nold", "DIAGNOSTICS GEOM", "0"])


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
