"""Tests of readquib on a study as a whole: walks that leave no file out
silently, tokens not read whole, summary, folder compare, a workbook on
standard output.

    python3 test_readquib_study.py PATH/TO/readquib [TestClass ...]
"""

import fractions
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

    def test_one_text_however_the_file_comes(self):
        # Walked, named, listed, on standard input, in a summary: an empty
        # result file has one reason, the catalogue's.
        folder = Folder(self)
        empty = folder.write("run4.intout", "")
        listing = folder.write("list", empty + "\n")
        reason = "no DIAGNOSTICS, GEOM, CONT or GEOX marker"
        for args, stdin in (([folder.path], None), ([empty], None), (["--files-from", listing], None),
                            (["-"], b"")):
            result = run("--csv", *args, stdin=stdin)
            self.assertEqual(result.returncode, 1, args)
            self.assertEqual([r["problems"] for r in csv_dicts(result.stdout)], [reason], args)
        result = run("summary", "--json", folder.path, empty)
        problems = json.loads(result.stdout)["problems"]
        self.assertEqual([p["problems"] for p in problems], [[reason], [reason]])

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


class Summary(unittest.TestCase):
    """readquib summary: the study as a whole."""

    def study(self):
        folder = Folder(self)
        folder.write("run1/a.intout", nold_text(warnings=0, tube_length="6.0", tubes="0.10000E+03"))
        folder.write("run2/a.intout", nold_text(warnings=3, tube_length="6.3", tubes="0.30000E+03", codes=(1, 1, 0)))
        folder.write("run3/a.intout", nold_text(warnings=1, tube_length="5.5", tubes="0.20000E+03"))
        folder.write("run4/a.intout", nold_text(warnings=2, geom_cut=True))
        folder.write("run5/a.intout", "")
        folder.write("run6/p.intout", pirk_text(best=2))
        folder.write("notes.txt", "no markers\n")
        return folder

    def test_json(self):
        folder = self.study()
        path = lambda name: os.path.join(folder.path, name)
        result = run("summary", "--json", folder.path)
        self.assertEqual(result.returncode, 1, result.stderr)
        summary = json.loads(result.stdout)
        self.assertEqual(summary["files"], {"ok": 4, "warning": 1, "error": 1})
        nold = summary["kinds"]["nold"]
        self.assertEqual(nold["files"], {"ok": 3, "warning": 1, "error": 0})
        self.assertEqual(nold["values"]["diag_numofwarnings"],
                         {"count": 4, "min": 0, "max": 3, "mean": 1.5, "median": 1.5,
                          "min_path": path("run1/a.intout"), "max_path": path("run2/a.intout")})
        # The cut-off run holds no tube length: three files read it.
        self.assertEqual(nold["values"]["geox_Tube_length"],
                         {"unit": "M", "count": 3, "min": 5.5, "max": 6.3, "mean": (6.0 + 6.3 + 5.5) / 3,
                          "median": 6.0, "min_path": path("run3/a.intout"), "max_path": path("run2/a.intout"),
                          "left_out": {"position not held": 1}})
        self.assertEqual(nold["values"]["geox_Bundle_numtubes"]["median"], 200.0)
        self.assertEqual(nold["values"]["geox_Shell_type_TEMA"],
                         {"count": 3, "letters": {"AES": 3}, "left_out": {"no letter": 1}})
        self.assertEqual(summary["kinds"]["pirk"]["values"]["altd_designnum"]["min"], 2)
        self.assertEqual([(p["path"], p["status"]) for p in summary["problems"]],
                         [(path("run4/a.intout"), "warning"), (path("run5/a.intout"), "error")])
        self.assertEqual(summary["problems"][1]["problems"], ["no DIAGNOSTICS, GEOM, CONT or GEOX marker"])
        self.assertIsNone(summary["problems"][1]["kind"])

    def test_a_value_no_file_read(self):
        folder = Folder(self)
        folder.write("a.intout", nold_text(geom=False))
        result = run("summary", "--json", folder.path)
        self.assertEqual(result.returncode, 0, result.stderr)
        length = json.loads(result.stdout)["kinds"]["nold"]["values"]["geox_Tube_length"]
        self.assertEqual(length, {"unit": "M", "count": 0, "min": None, "max": None, "mean": None, "median": None,
                                  "min_path": None, "max_path": None, "left_out": {"section not found": 1}})

    def test_csv_and_table(self):
        folder = self.study()
        result = run("summary", "--csv", os.path.join(folder.path, "run1"), os.path.join(folder.path, "run2"))
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = csv_dicts(result.stdout)
        self.assertEqual(list(rows[0]), ["kind", "name", "label", "unit", "count", "min", "max", "mean", "median",
                                         "min_path", "max_path", "nan_count", "left_out_section_not_found",
                                         "left_out_position_not_held", "left_out_no_letter", "left_out_no_row",
                                         "left_out_token_not_read_whole"])
        length = next(r for r in rows if r["name"] == "geox_Tube_length")
        self.assertEqual((length["count"], length["min"], length["max"], length["mean"], length["unit"]),
                         ("2", "6", "6.3", "6.15", "M"))
        tema = next(r for r in rows if r["name"] == "geox_Shell_type_TEMA")
        self.assertEqual((tema["count"], tema["min"], tema["left_out_no_letter"]), ("1", "", "1"))  # code 0 has no letter

        table = run("summary", folder.path).stdout.decode().splitlines()
        self.assertEqual(table[0], "shell-and-tube (nold): 4 files, 3 ok, 1 warning, 0 errors")
        self.assertRegex(table[1], r"^  Value +Files +Min +Max +Mean +Median +Unit +Min in +Max in$")
        self.assertIn("Files with warnings or errors:", table)
        self.assertIn("  %s: error: no DIAGNOSTICS, GEOM, CONT or GEOX marker" % os.path.join(folder.path, "run5/a.intout"),
                      table)

    def test_command_line(self):
        for args in (["--jsonl"], ["--labels", "--csv"], ["--xlsx", "x.xlsx", "--csv"]):
            self.assertEqual(run("summary", *args, "examples").returncode, 2, args)
        self.assertEqual(run("summary").returncode, 2)
        self.assertEqual(run("summary", "--glob", "*.none", "examples").returncode, 1)


class CompareFolders(unittest.TestCase):
    """readquib compare of two folders, and the tolerances."""

    def studies(self):
        folder = Folder(self)
        a = os.path.join(folder.path, "v1")
        b = os.path.join(folder.path, "v2")
        folder.write("v1/run1/n.intout", nold_text(tube_length="6.0"))
        folder.write("v2/run1/n.intout", nold_text(tube_length="6.06"))
        folder.write("v1/run2/p.intout", pirk_text(best=3))
        folder.write("v2/run2/p.intout", pirk_text(best=3))
        folder.write("v1/run3/n.intout", nold_text())
        folder.write("v2/run4/n.intout", nold_text())
        return a, b

    def test_matched_by_path_below_each_folder(self):
        a, b = self.studies()
        result = run("compare", "--csv", a, b)
        self.assertEqual(result.returncode, 1, result.stderr)
        rows = [(r["path"], r["present"], r["name"]) for r in csv_dicts(result.stdout) if r["present"] != "by value"]
        self.assertEqual(rows, [("run1/n.intout", "both", "geox_Tube_length"), ("run3/n.intout", "a only", ""),
                                ("run4/n.intout", "b only", "")])
        report = json.loads(run("compare", "--json", a, b).stdout)
        self.assertEqual((report["only_in_a"], report["only_in_b"]), (["run3/n.intout"], ["run4/n.intout"]))
        self.assertEqual([f["path"] for f in report["files"]], ["run1/n.intout"])
        table = run("compare", a, b).stdout.decode().splitlines()
        self.assertIn("Only in A: run3/n.intout", table)
        self.assertIn("2 pairs compared, 1 differing, 0 not compared, 1 only in A, 1 only in B", table)

    def test_tolerances(self):
        a, b = self.studies()
        os.remove(os.path.join(a, "run3/n.intout"))
        os.remove(os.path.join(b, "run4/n.intout"))
        # |6.0 - 6.06| = 0.06 against atol + rtol * 6.06.
        cases = [([], 1), (["--rtol", "0.01"], 0), (["--rtol", "0.009"], 1), (["--atol", "0.06"], 0),
                 (["--atol", "0.05"], 1), (["--atol", "0.03", "--rtol=0.005"], 0)]
        for args, status in cases:
            self.assertEqual(run("compare", *args, a, b).returncode, status, args)
            files = [os.path.join(a, "run1/n.intout"), os.path.join(b, "run1/n.intout")]
            self.assertEqual(run("compare", *args, *files).returncode, status, args)
        for bad in ("-1", "x", "nan", "inf", ""):
            self.assertEqual(run("compare", "--rtol", bad, a, b).returncode, 2, bad)

    def test_nothing_compared(self):
        folder = Folder(self)
        a = os.path.join(folder.path, "a")
        b = os.path.join(folder.path, "b")
        folder.write("a/x.intout", nold_text())
        folder.write("b/y.intout", nold_text())
        folder.write("a/z.intout", nold_text())
        folder.write("b/z.intout", pirk_text())
        result = run("compare", a, b)
        self.assertEqual(result.returncode, 2)
        self.assertIn("only files of one kind compare", result.stderr.decode())
        self.assertIn("no pair of files could be compared", result.stderr.decode())
        self.assertEqual(run("compare", a, os.path.join(b, "y.intout")).returncode, 2)
        # Unreadable on both sides: not the same.
        folder.write("c/u.intout", "")
        folder.write("d/u.intout", "")
        folder.write("c/n.intout", nold_text())
        folder.write("d/n.intout", nold_text())
        result = run("compare", "--csv", os.path.join(folder.path, "c"), os.path.join(folder.path, "d"))
        self.assertEqual(result.returncode, 1)
        self.assertEqual([(r["path"], r["present"]) for r in csv_dicts(result.stdout) if r["present"] != "by value"],
                         [("u.intout", "not compared")])


class WorkbookOnStdout(unittest.TestCase):
    """--xlsx - writes the workbook to standard output, never to a terminal."""

    def test_to_a_pipe(self):
        import io
        import openpyxl
        folder = Folder(self)
        examples = [os.path.join(base.ROOT, e) for e in base.EXAMPLES]
        result = run("--xlsx", "-", *examples, cwd=folder.path)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout[:4], b"PK\x03\x04")
        book = openpyxl.load_workbook(io.BytesIO(result.stdout))
        self.assertEqual(book.sheetnames, ["Summary", "nold", "pirk", "Columns"])
        self.assertEqual(os.listdir(folder.path), [])  # no file named "-", no temporary file left
        # Standard input read as a file, the workbook written to standard output.
        with open(examples[1], "rb") as f:
            piped = run("--xlsx", "-", "-", stdin=f.read())
        self.assertEqual(piped.returncode, 0, piped.stderr)
        self.assertEqual(openpyxl.load_workbook(io.BytesIO(piped.stdout)).sheetnames,
                         ["Summary", "pirk", "Columns"])

    def test_refused_on_a_terminal(self):
        import pty
        import subprocess
        try:
            master, slave = pty.openpty()
        except OSError as e:
            self.skipTest("no terminal to be had: %s" % e)
        process = subprocess.run([base.TOOL, "--xlsx", "-", "examples"], stdout=slave, stderr=subprocess.PIPE,
                                 cwd=base.ROOT, timeout=60)
        os.close(slave)
        os.close(master)
        self.assertEqual(process.returncode, 2)
        self.assertIn(b"--xlsx -: standard output is a terminal", process.stderr)

    def test_a_failed_write(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        import subprocess
        with open("/dev/full", "wb") as full:
            process = subprocess.run([base.TOOL, "--xlsx", "-", "examples"], stdout=full, stderr=subprocess.PIPE,
                                     cwd=base.ROOT, timeout=60)
        self.assertEqual(process.returncode, 1)
        self.assertIn(b"write error", process.stderr)


class Tokens(unittest.TestCase):
    """A token the conversion did not take whole: the library's value, a warning."""

    def test_in_every_output(self):
        folder = Folder(self)
        path = folder.write("d.intout", nold_text(tube_length="0.60960D+01", shell_dia="9,4387E+0",
                                                  tubes="*************"))
        problems = ['GEOM position 14: "9,4387E+0" read as 9', 'GEOM position 48: "0.60960D+01" read as 0.6096',
                    'GEOM position 55: "*************" read as 0']
        result = run("--csv", path)
        self.assertEqual(result.returncode, 0, result.stderr)
        [r] = csv_dicts(result.stdout)
        self.assertEqual((r["status"], r["problems"]), ("warning", "; ".join(problems)))
        self.assertEqual((r["geox_Tube_length [M]"], r["geox_Shell_dia [M]"], r["geox_Bundle_numtubes"]),
                         ("0.6096", "9", "0"))
        self.assertIn("warning: " + problems[1], result.stderr.decode())
        [o] = json.loads(run("--json", path).stdout)
        self.assertEqual(o["problems"], problems)
        self.assertEqual(o["values"]["geox_Tube_length"],
                         {"value": 0.6096, "unit": "M", "state": "token not read whole"})
        self.assertEqual(o["values"]["geox_Tube_lengtheffect"], {"value": 5.9, "unit": "M"})
        table = run(path).stdout.decode()
        self.assertRegex(table, r"\n  Tube length +0\.6096 +M  \(token not read whole\)\n")
        self.assertIn("  Problem", table)
        # Not a figure of the study: left out, and counted.
        summary = json.loads(run("summary", "--json", path).stdout)
        self.assertEqual(summary["kinds"]["nold"]["files"], {"ok": 0, "warning": 1, "error": 0})
        self.assertEqual(summary["kinds"]["nold"]["values"]["geox_Tube_length"],
                         {"unit": "M", "count": 0, "min": None, "max": None, "mean": None, "median": None,
                          "min_path": None, "max_path": None, "left_out": {"token not read whole": 1}})


class HonestReads(unittest.TestCase):
    """No number passed off as read: a failing disk, a run that stopped
    mid-write, figures of a study, values that differ in how they were read."""

    def failing_run(self, *args, fail_after):
        """readquib with fread failing with EIO in files named *.failing.intout."""
        shim = os.path.join(os.path.dirname(base.TOOL), "failing_fread.so")
        self.assertTrue(os.path.exists(shim), shim)
        env = dict(os.environ, LD_PRELOAD=shim, READQUIB_FAIL_AFTER=str(fail_after))
        # A sanitized build's runtime would refuse a library loaded before it.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
        return base.subprocess.run([base.TOOL, *args], capture_output=True, cwd=base.ROOT, timeout=120, env=env)

    def test_a_read_that_fails_is_an_error(self):
        folder = Folder(self)
        text = nold_text()
        good = folder.write("good.intout", text)
        for fail_after in (0, text.index("%%GEOM") + 30, len(text) - 3):
            failing = folder.write("run.failing.intout", text)
            result = self.failing_run("--csv", good, failing, fail_after=fail_after)
            self.assertEqual(result.returncode, 1, (fail_after, result.stderr))
            rows = csv_dicts(result.stdout)
            self.assertEqual([(r["status"], r["problems"]) for r in rows],
                             [("ok", ""), ("error", "Input/output error")], fail_after)
            self.assertIn("run.failing.intout: Input/output error", result.stderr.decode())
        # The same bytes, read whole, are fine.
        self.assertEqual(self.failing_run("--csv", failing, fail_after=len(text) + 1).returncode, 0)

    def test_a_run_cut_off_inside_a_token(self):
        folder = Folder(self)
        whole = nold_text(tube_length="0.60960E+01")
        cut = folder.write("run2.intout", whole[:whole.index("0.60960E+01") + len("0.609")])
        whole_path = folder.write("run1.intout", whole)
        [o] = json.loads(run("--json", cut).stdout)
        self.assertEqual(o["values"]["geox_Tube_length"],
                         {"value": 0.609, "unit": "M", "state": "token not read whole"})
        self.assertEqual(o["values"]["geox_Tube_lengtheffect"], {"value": None, "unit": "M",
                                                                  "state": "position not held"})
        self.assertIn('GEOM position 48: "0.609" is cut off by the end of the file, read as 0.609', o["problems"])
        summary = json.loads(run("summary", "--json", folder.path).stdout)
        length = summary["kinds"]["nold"]["values"]["geox_Tube_length"]
        self.assertEqual((length["count"], length["min"], length["min_path"], length["left_out"]),
                         (1, 6.096, whole_path, {"token not read whole": 1}))
        table = run("summary", folder.path).stdout.decode()
        self.assertRegex(table, r"\n  Tube length +1 +6\.096 .*\(left out: 1 token not read whole\)\n")
        [length] = [r for r in csv_dicts(run("summary", "--csv", folder.path).stdout)
                    if r["name"] == "geox_Tube_length"]
        self.assertEqual((length["count"], length["left_out_token_not_read_whole"], length["nan_count"]),
                         ("1", "1", "0"))

    def test_summary_mean_and_median_at_the_edges(self):
        big, small = 1.7e308, 5e-324
        cases = [
            # tube lengths as written, mean, median
            (["INF", "INF"], "inf", "inf"),
            (["INF", "-INF"], "nan", "nan"),
            (["-INF", "1.0", "-INF"], "-inf", "-inf"),
            (["INF", "1.0"], "inf", "inf"),
            (["-0.17E+309", "0.17E+309"], 0.0, 0.0),
            (["0.17E+309"] * 3, big, big),
            (["0.17E+309", "0.17E+309", "0.16E+309"], 1.6666666666666666e308, big),
            (["0.1", "0.2", "0.3"], 0.2, 0.2),
            (["0.1", "0.1", "0.1", "0.2"], 0.125, 0.1),
            (["1.7976931E308", "1.7976931E308", "1.7976930E308"], 1.7976930666666667e308, 1.7976931e308),
            (["1.7976931E308", "1.7976930E308"], 1.79769305e308, 1.79769305e308),
            (["4.9E-324", "4.9E-324"], small, small),
            (["4.9E-324", "0.0"], 0.0, 0.0),  # half the smallest subnormal: ties to even
            (["4.9E-324", "1.0E-323"], 1e-323, 1e-323),
            (["1.0", "2.0", "2.0", "10.0"], 3.75, 2.0),
            (["3.0", "1.0"], 2.0, 2.0),
        ]
        for lengths, mean, median in cases:
            folder = Folder(self)
            for i, length in enumerate(lengths):
                folder.write("run%d.intout" % i, nold_text(tube_length=length))
            result = run("summary", "--json", folder.path)
            self.assertEqual(result.returncode, 0, result.stderr)
            figures = json.loads(result.stdout)["kinds"]["nold"]["values"]["geox_Tube_length"]
            self.assertEqual((figures["mean"], figures["median"]), (mean, median), lengths)
            if isinstance(mean, float):
                # The finite means are the exact ones, correctly rounded.
                exact = sum(fractions.Fraction(float(x)) for x in lengths) / len(lengths)
                self.assertEqual(mean, float(exact), lengths)

    def test_compare_values_read_in_different_states(self):
        folder = Folder(self)
        text = nold_text()
        wall = "        0.002"  # Tube wall thickness, GEOM position 44
        a = folder.write("a.intout", text.replace(wall, "  0.00000E+00"))
        b = folder.write("b.intout", text.replace(wall, " " * 13))
        result = run("compare", "--json", a, b)
        self.assertEqual(result.returncode, 1, result.stderr)
        [line] = json.loads(result.stdout)["values"]
        self.assertEqual(line, {"name": "geox_Tube_wallthick", "unit": "M", "a": 0.0, "b": 0.0, "difference": 0.0,
                                "relative_difference": None, "differs": True, "a_state": "read",
                                "b_state": "token not read whole"})
        table = run("compare", a, b).stdout.decode()
        self.assertRegex(table, r"\n  Tube wall thickness +0 +0 \(token not read whole\) .*M\n")
        self.assertTrue(run("compare", "--csv", a, b).stdout.decode().rstrip().endswith(",true,read,token not read whole"))
        self.assertEqual(run("compare", a, a).returncode, 0)
        # Folders: the pair differs.
        for name, source in (("A", a), ("B", b)):
            os.makedirs(os.path.join(folder.path, name))
            os.rename(source, os.path.join(folder.path, name, "x.intout"))
        result = run("compare", os.path.join(folder.path, "A"), os.path.join(folder.path, "B"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("1 pair compared, 1 differing", result.stdout.decode())


class SummaryRules(unittest.TestCase):
    """summary's figures where files tie, hold NaNs, or are one alone."""

    def test_ties_and_nans(self):
        folder = Folder(self)
        path = lambda name: os.path.join(folder.path, name)
        for name, tubes, length in (("run1", "0.10000E+03", "6.0"), ("run2", "0.10000E+03", "NAN"),
                                    ("run3", "0.30000E+03", "3.0"), ("run4", "0.30000E+03", "3.0")):
            folder.write(name + ".intout", nold_text(tubes=tubes, tube_length=length))
        values = json.loads(run("summary", "--json", folder.path).stdout)["kinds"]["nold"]["values"]
        # The first file holding the minimum and the maximum is named.
        tubes = values["geox_Bundle_numtubes"]
        self.assertEqual((tubes["min_path"], tubes["max_path"]), (path("run1.intout"), path("run3.intout")))
        # A NaN counts as read, and is left out of the figures.
        self.assertEqual(values["geox_Tube_length"],
                         {"unit": "M", "count": 4, "min": 3.0, "max": 6.0, "mean": 4.0, "median": 3.0,
                          "min_path": path("run3.intout"), "max_path": path("run1.intout"), "nan_count": 1})
        table = run("summary", folder.path).stdout.decode()
        self.assertRegex(table, r"\n  Tube length +4 +3 +6 +4 +3 +M .*\(left out: 1 NaN\)\n")

    def test_integers_print_as_integers(self):
        folder = Folder(self)
        folder.write("a.intout", nold_text(tubes="0.10000E+06"))
        folder.write("b.intout", nold_text(tubes="0.30000E+06"))
        [tubes] = [r for r in csv_dicts(run("summary", "--csv", folder.path).stdout)
                   if r["name"] == "geox_Bundle_numtubes"]
        # min and max are the integers read; mean and median reals.
        self.assertEqual((tubes["min"], tubes["max"], float(tubes["mean"]), float(tubes["median"])),
                         ("100000", "300000", 200000.0, 200000.0))
        figures = json.loads(run("summary", "--json", folder.path).stdout)["kinds"]["nold"]["values"]
        self.assertEqual((figures["geox_Bundle_numtubes"]["min"], figures["geox_Bundle_numtubes"]["max"]),
                         (100000, 300000))
        self.assertIsInstance(figures["geox_Bundle_numtubes"]["min"], int)
        self.assertRegex(run("summary", folder.path).stdout.decode(), r"\n  Tubes +2 +100000 +300000 +200000 +200000 +")

    def test_one_file(self):
        folder = Folder(self)
        nan = folder.write("nan.intout", nold_text(tube_length="NAN"))
        length = json.loads(run("summary", "--json", nan).stdout)["kinds"]["nold"]["values"]["geox_Tube_length"]
        self.assertEqual((length["count"], length["nan_count"], length["mean"], length["min_path"]), (1, 1, None, None))
        empty = folder.write("empty.intout", "")
        result = run("summary", empty)
        self.assertEqual(result.returncode, 1)
        self.assertIn("no kind told: 1 file, status error\n", result.stdout.decode())
        # Each troubled file with its kind, or null when it told none.
        cut = folder.write("cut.intout", nold_text(geom_cut=True))
        problems = json.loads(run("summary", "--json", cut, empty).stdout)["problems"]
        self.assertEqual([(p["path"], p["kind"], p["status"]) for p in problems],
                         [(cut, "nold", "warning"), (empty, None, "error")])

    def test_csv_rows_match_the_header(self):
        folder = Folder(self)
        folder.write("n.intout", nold_text(geom=False))
        folder.write("p.intout", pirk_text())
        rows = base.csv_rows(run("summary", "--csv", folder.path).stdout)
        self.assertGreater(len(rows), 2)
        self.assertEqual({len(r) for r in rows}, {len(rows[0])})


class CompareRules(unittest.TestCase):
    """compare's rules that the arithmetic tests leave out."""

    def pair(self, a, b):
        folder = Folder(self)
        return folder.write("a.intout", a), folder.write("b.intout", b)

    def test_nan_against_a_nan_of_the_other_sign(self):
        for a, b, status in (("NAN", "-NAN", 1), ("-NAN", "-NAN", 0), ("NAN", "NAN", 0)):
            self.assertEqual(run("compare", *self.pair(nold_text(tube_length=a), nold_text(tube_length=b))).returncode,
                             status, (a, b))

    def test_integers_under_a_tolerance(self):
        a, b = self.pair(nold_text(tubes="0.10000E+03"), nold_text(tubes="0.10100E+03"))
        for args, status in ((["--atol", "1"], 0), (["--atol", "0.5"], 1), (["--rtol", "0.01"], 0),
                             (["--rtol", "0.0099"], 1)):
            self.assertEqual(run("compare", *args, a, b).returncode, status, args)

    def test_pairs_not_compared_and_operands(self):
        folder = Folder(self)
        folder.write("a/x.intout", "")
        folder.write("b/x.intout", nold_text())
        folder.write("a/y.intout", nold_text())
        folder.write("b/y.intout", nold_text())
        a, b = os.path.join(folder.path, "a"), os.path.join(folder.path, "b")
        result = run("compare", "--json", a, b)
        self.assertEqual(result.returncode, 1, result.stderr)
        files = json.loads(result.stdout)["files"]
        self.assertEqual([(f["path"], f["compared"], f["differs"]) for f in files], [("x.intout", False, True)])
        self.assertEqual(run("compare", a, b, a).returncode, 2)
        self.assertEqual(run("compare", a).returncode, 2)


if __name__ == "__main__":
    base.TOOL = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
