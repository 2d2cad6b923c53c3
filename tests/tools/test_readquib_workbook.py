"""Tests of readquib's workbooks as a study's user opens them: read back with
openpyxl (cells, tables, filters, formats, print setup, the charts among the
package's parts) and rendered to PDF by LibreOffice, headless, whose text
must hold the charts' axis titles; and compare's roll-up per value in every
form.

    python3 test_readquib_workbook.py PATH/TO/readquib [TestClass ...]
"""

import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

import test_readquib as base
from test_readquib import Folder, nold_text, pirk_text


def run(*args, **kwargs):
    return base.run(*args, **kwargs)


def needs_workbooks(test):
    if b"not in this build" in run("--help").stdout:
        test.skipTest("readquib built without libxlsxwriter")


def study(test):
    """A study of three shell-and-tube runs, one cut off mid-write, two
    plate-fin runs and a file that tells no kind, in two folders."""
    folder = Folder(test)
    for n, (tubes, dia) in enumerate((("0.47000E+03", "0.47000E+00"), ("0.47800E+03", "0.48000E+00"),
                                      ("0.48600E+03", "0.50000E+00"))):
        folder.write("study/unit1/run%d.intout" % n, nold_text(tubes=tubes, shell_dia=dia))
    folder.write("study/unit1/crashed.intout", nold_text(geom_cut=True))
    folder.write("study/unit2/p1.intout", pirk_text(best=3))
    folder.write("study/unit2/p2.intout", pirk_text(best=3))
    folder.write("study/unit2/empty.intout", "")
    return folder, os.path.join(folder.path, "study")


def parts(book):
    with zipfile.ZipFile(book) as z:
        return z.namelist()


def sheet_rows(sheet, first=1):
    return [[c.value for c in r] for r in sheet.iter_rows(min_row=first)]


class StudyWorkbook(unittest.TestCase):
    """readquib --xlsx: the sheets a study's user works with."""

    def setUp(self):
        needs_workbooks(self)

    def test_sheets_tables_and_print_setup(self):
        import openpyxl
        folder, top = study(self)
        book = os.path.join(folder.path, "study.xlsx")
        result = run("--xlsx", book, top)
        self.assertEqual(result.returncode, 1, result.stderr)  # the empty file cannot be read
        wb = openpyxl.load_workbook(book)
        self.assertEqual(wb.sheetnames, ["Summary", "nold", "unreadable", "pirk", "Columns"])
        nold = wb["nold"]
        rows = sheet_rows(nold)
        # One header row, then a row per file: its path below the folder
        # given, and that folder.
        self.assertEqual(rows[0][:5], ["Path", "Folder", "Status", "Problems", "Sections found"])
        self.assertEqual([r[:3] for r in rows[1:]],
                         [["unit1/crashed.intout", top, "warning"], ["unit1/run0.intout", top, "ok"],
                          ["unit1/run1.intout", top, "ok"], ["unit1/run2.intout", top, "ok"]])
        # Filter buttons: an Excel table over the header and the rows.
        self.assertEqual([t.ref for t in nold.tables.values()], ["A1:%s5" % openpyxl.utils.get_column_letter(
            len(rows[0]))])
        self.assertEqual([c.name for c in list(nold.tables.values())[0].tableColumns], rows[0])
        # Rows with warnings stand out: a formula on the status column.
        rules = [(str(r.sqref), rule.formula) for r in nold.conditional_formatting for rule in r.rules]
        self.assertEqual(rules, [("A2:%s5" % openpyxl.utils.get_column_letter(len(rows[0])), ['$C2="warning"'])])
        self.assertEqual(nold.freeze_panes, "B2")
        self.assertLessEqual(nold.column_dimensions["A"].width, 42)
        for name in ("nold", "pirk", "unreadable", "Columns", "Summary"):
            sheet = wb[name]
            self.assertEqual(sheet.page_setup.orientation, "landscape", name)
            self.assertTrue(sheet.sheet_properties.pageSetUpPr.fitToPage, name)
            self.assertEqual((sheet.page_setup.fitToWidth, sheet.page_setup.fitToHeight), (None, 0), name)
            if name != "Summary":
                self.assertEqual(sheet.print_title_rows, "$1:$1", name)
        self.assertEqual(sheet_rows(wb["unreadable"]),
                         [["Path", "Folder", "Kind", "Reason"],
                          ["unit2/empty.intout", top, None, "no DIAGNOSTICS, GEOM, CONT or GEOX marker"]])
        # The Columns sheet maps each header to its name.
        columns = sheet_rows(wb["Columns"])
        self.assertEqual(columns[0], ["Sheet", "Column", "Header", "Name", "Unit", "What it is"])
        by_header = {(r[0], r[2]): r for r in columns[1:]}
        self.assertEqual(by_header[("nold", "Tube length [M]")][1:5], ["T", "Tube length [M]", "geox_Tube_length", "M"])
        self.assertEqual(rows[0][ord("T") - ord("A")], "Tube length [M]")
        self.assertIn("a real number in M, from the GEOM section", by_header[("nold", "Tube length [M]")][5])
        self.assertEqual([r[2] for r in columns[1:] if r[0] == "pirk"], [c.value for c in wb["pirk"][1]])
        # pandas takes the header row as the columns and the numbers as numbers.
        try:
            import pandas
        except ImportError:
            return
        frame = pandas.read_excel(book, sheet_name="nold")
        self.assertEqual(frame["Tubes"].tolist()[1:], [470, 478, 486])  # the crashed run's is empty
        self.assertTrue(pandas.api.types.is_numeric_dtype(frame["Tubes"]))
        self.assertEqual(list(frame.columns[:3]), ["Path", "Folder", "Status"])

    def test_charts_and_summary_figures(self):
        import openpyxl
        folder, top = study(self)
        book = os.path.join(folder.path, "study.xlsx")
        run("--xlsx", book, top)
        names = parts(book)
        self.assertEqual(sorted(n for n in names if n.startswith("xl/charts/")),
                         ["xl/charts/chart1.xml", "xl/charts/chart2.xml"])
        with zipfile.ZipFile(book) as z:
            chart = z.read("xl/charts/chart1.xml").decode()
            second = z.read("xl/charts/chart2.xml").decode()
        self.assertIn("<c:scatterChart>", chart)
        # One point per row of the kind's sheet: the columns of the two values.
        wb = openpyxl.load_workbook(book)
        headers = [c.value for c in wb["nold"][1]]
        x, y = (openpyxl.utils.get_column_letter(headers.index(h) + 1) for h in ("Shell diameter [M]", "Tubes"))
        for text in ("Shell diameter [M]", "Tubes", "shell-and-tube (nold)", "'nold'!$%s$2:$%s$5" % (x, x),
                     "'nold'!$%s$2:$%s$5" % (y, y)):
            self.assertIn(text, chart)
        headers = [c.value for c in wb["pirk"][1]]
        x = openpyxl.utils.get_column_letter(headers.index("Total heat-transfer surface area [M2]") + 1)
        for text in ("Total heat-transfer surface area [M2]", "Weight, empty [kg]", "'pirk'!$%s$2:$%s$3" % (x, x)):
            self.assertIn(text, second)
        # summary --xlsx has no kind sheets: one point per file that read
        # both values whole on a hidden sheet (the crashed run has no tubes).
        alone = os.path.join(folder.path, "summary.xlsx")
        run("summary", "--xlsx", alone, top)
        points = openpyxl.load_workbook(alone)["nold points"]
        self.assertEqual(sheet_rows(points),
                         [["Path", "Shell diameter [M]", "Tubes"]] +
                         [[os.path.join(top, "unit1/run%d.intout" % n), d, t]
                          for n, (d, t) in enumerate(((0.47, 470), (0.48, 478), (0.5, 486)))])
        with zipfile.ZipFile(alone) as z:
            self.assertIn("'nold points'!$B$2:$B$4", z.read("xl/charts/chart1.xml").decode())
        # The Summary sheet's figures are summary's, value for value.
        figures = json.loads(run("summary", "--json", top).stdout)
        summary = sheet_rows(wb["Summary"])
        self.assertEqual(summary[0][0], "7 files: 5 ok, 1 warning, 1 error")
        blocks = {}
        for i, r in enumerate(summary):
            if r[0] == "Value":
                kind = summary[i - 1][0].split("(")[1].split(")")[0]
                blocks[kind] = {}
                for value in summary[i + 1:]:
                    if value[0] is None:
                        break
                    blocks[kind][value[1]] = value
        self.assertEqual(sorted(blocks), ["nold", "pirk"])
        for kind, values in blocks.items():
            expected = figures["kinds"][kind]["values"]
            self.assertEqual(list(values), list(expected))
            for name, row in values.items():
                e = expected[name]
                self.assertEqual(row[3], e["count"], name)
                if "min" in e and e["min"] is not None:
                    self.assertEqual(row[4:10], [e["min"], e["max"], float("%.16g" % e["mean"]),
                                                 float("%.16g" % e["median"]), e["min_path"], e["max_path"]], name)
        self.assertEqual(summary[[r[0] for r in summary].index("shell-and-tube (nold): 4 files, 3 ok, 1 warning, "
                                                                "0 errors")][0][:14], "shell-and-tube")

    def test_autofilters_in_constant_memory(self):
        # More files than a workbook with tables takes: rows go to temporary
        # files as they come, and the filter buttons are autofilters.
        import openpyxl
        folder = Folder(self)
        real = folder.write("n.intout", nold_text())
        count = 20001
        listing = folder.write("list", real + "\n" + "".join("missing-%d\n" % i for i in range(count)))
        book = os.path.join(folder.path, "big.xlsx")
        result = run("--xlsx", book, "--files-from", listing)
        self.assertEqual(result.returncode, 1)
        wb = openpyxl.load_workbook(book, read_only=False)
        for name, rows in (("nold", 2), ("unreadable", count + 1)):
            sheet = wb[name]
            self.assertEqual(dict(sheet.tables), {}, name)
            last = openpyxl.utils.get_column_letter(sheet.max_column)
            self.assertEqual(sheet.auto_filter.ref, "A1:%s%d" % (last, rows), name)
        self.assertEqual(wb["nold"].cell(2, 1).value, "n.intout")
        self.assertIn("xl/charts/chart1.xml", parts(book))


class SummaryWorkbook(unittest.TestCase):
    """readquib summary --xlsx: the Summary sheet with its charts alone."""

    def setUp(self):
        needs_workbooks(self)

    def test_summary_sheet(self):
        import openpyxl
        folder, top = study(self)
        book = os.path.join(folder.path, "summary.xlsx")
        result = run("summary", "--xlsx", book, top)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"")
        wb = openpyxl.load_workbook(book)
        self.assertEqual(wb.sheetnames, ["Summary", "nold points", "pirk points"])
        self.assertEqual([wb[n].sheet_state for n in wb.sheetnames], ["visible", "hidden", "hidden"])
        rows = sheet_rows(wb["Summary"])
        full = os.path.join(folder.path, "full.xlsx")
        run("--xlsx", full, top)
        # The same figures as the study's workbook, then the files with
        # warnings or errors, as the text summary ends.
        head = sheet_rows(openpyxl.load_workbook(full)["Summary"])
        self.assertEqual(rows[:len(head)], head)
        self.assertEqual(rows[len(head)], [None] * len(rows[0]))
        self.assertEqual(rows[len(head) + 1][0], "Files with warnings or errors")
        self.assertEqual([r[:2] for r in rows[len(head) + 2:]],
                         [[os.path.join(top, "unit1/crashed.intout"), "warning"],
                          [os.path.join(top, "unit2/empty.intout"), "error"]])
        self.assertEqual(sorted(n for n in parts(book) if n.startswith("xl/charts/")),
                         ["xl/charts/chart1.xml", "xl/charts/chart2.xml"])
        # A FILE that is not a workbook is left as it is.
        notes = folder.write("notes.xlsx", "notes")
        self.assertEqual(run("summary", "--xlsx", notes, top).returncode, 2)
        with open(notes) as f:
            self.assertEqual(f.read(), "notes")


def soffice():
    return shutil.which("soffice") or shutil.which("libreoffice")


class Rendered(unittest.TestCase):
    """The workbooks as LibreOffice prints them, headless, to PDF."""

    def setUp(self):
        needs_workbooks(self)
        for tool in ("pdftotext", "pdfinfo"):
            self.assertTrue(shutil.which(tool), "%s missing: scripts/setup.sh installs poppler-utils" % tool)
        self.assertTrue(soffice(), "LibreOffice missing: scripts/setup.sh installs libreoffice-calc-nogui")

    def pdf(self, folder, book):
        profile = tempfile.mkdtemp(prefix="readquib-lo-")
        self.addCleanup(shutil.rmtree, profile, True)
        out = os.path.join(folder.path, "pdf")
        result = subprocess.run([soffice(), "-env:UserInstallation=file://" + profile, "--headless",
                                 "--convert-to", "pdf", "--outdir", out, book], capture_output=True, timeout=240)
        pdf = os.path.join(out, os.path.splitext(os.path.basename(book))[0] + ".pdf")
        self.assertTrue(os.path.exists(pdf), result)
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, check=True).stdout.decode()
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, check=True).stdout.decode()
        return text, info

    def test_summary_charts_in_the_pdf(self):
        folder, top = study(self)
        book = os.path.join(folder.path, "summary.xlsx")
        run("summary", "--xlsx", book, top)
        text, info = self.pdf(folder, book)
        for title in ("Shell diameter [M]", "Tubes", "Total heat-transfer surface area [M2]", "Weight, empty [kg]",
                      "shell-and-tube (nold)", "plate-fin (pirk)"):
            self.assertIn(title, text)
        self.assertIn("7 files: 5 ok, 1 warning, 1 error", text)
        # The hidden sheets of points are not printed: one landscape page.
        self.assertRegex(info, r"Pages: +1\n")
        width, height = [float(v) for v in info.split("Page size:")[1].split("pts")[0].split(" x ")]
        self.assertGreater(width, height)

    def test_kind_sheets_print_one_page_wide(self):
        folder, top = study(self)
        book = os.path.join(folder.path, "study.xlsx")
        run("--xlsx", book, top)
        text, info = self.pdf(folder, book)
        lines = text.splitlines()
        # Every column of a kind's sheet on one page: the first and the last
        # header on one line.
        self.assertTrue(any("Path" in line and "TEMA designation known" in line for line in lines), text)
        self.assertTrue(any("unit1/run0.intout" in line for line in lines))


class CompareRollup(unittest.TestCase):
    """compare of two folders ends, in every form, with the same roll-up per
    value: pairs compared, those that differ, the largest |relative
    difference| with its sign, in the first file holding it."""

    def studies(self):
        folder = Folder(self)
        # Tubes: +10 % in a, -10 % in b (a tie: a comes first); tube length:
        # +10 % in a, -20 % in b (the largest is negative).
        for side, (ta, tb, la, lb) in (("v1", ("0.10000E+03", "0.10000E+03", "0.60000E+01", "0.60000E+01")),
                                        ("v2", ("0.11000E+03", "0.90000E+02", "0.66000E+01", "0.48000E+01"))):
            folder.write(side + "/a.intout", nold_text(tubes=ta, tube_length=la))
            folder.write(side + "/b.intout", nold_text(tubes=tb, tube_length=lb))
            folder.write(side + "/c.intout", nold_text())
            folder.write(side + "/p.intout", pirk_text(best=3))
        folder.write("v1/only-a.intout", nold_text())
        return folder, os.path.join(folder.path, "v1"), os.path.join(folder.path, "v2")

    def expected(self):
        return {("nold", "geox_Bundle_numtubes"): (3, 2, 0.1, "a.intout"),
                ("nold", "geox_Tube_length"): (3, 2, (4.8 - 6.0) / 6.0, "b.intout"),
                ("nold", "geox_Shell_dia"): (3, 0, None, None),
                ("pirk", "altd_designnum"): (1, 0, None, None)}

    def test_every_form(self):
        folder, a, b = self.studies()
        expected = self.expected()
        report = json.loads(run("compare", "--json", a, b).stdout)
        rolled = {(v["kind"], v["name"]): (v["files_compared"], v["files_differing"],
                                           v["largest_relative_difference"], v["largest_path"])
                  for v in report["by_value"]}
        for key, value in expected.items():
            self.assertEqual(rolled[key], value, key)
        self.assertEqual(sum(1 for v in rolled.values() if v[1] > 0), 2)

        result = run("compare", "--csv", a, b)
        self.assertEqual(result.returncode, 1)
        rows = list(csv.DictReader(io.StringIO(result.stdout.decode(), newline="")))
        by_value = [r for r in rows if r["present"] == "by value"]
        self.assertEqual(rows[-len(by_value):], by_value, "the roll-up ends the CSV")
        kinds = {r["name"]: r for r in by_value}
        self.assertEqual(len(by_value), len(rolled))
        for (kind, name), (compared, differing, largest, path) in expected.items():
            r = [r for r in by_value if r["name"] == name][-1 if kind == "pirk" else 0]
            self.assertEqual((int(r["files_compared"]), int(r["files_differing"]),
                              float(r["relative_difference"]) if r["relative_difference"] else None,
                              r["path"] or None), (compared, differing, largest, path), name)
        self.assertTrue(kinds)
        self.assertEqual([r["present"] for r in rows if r["present"] != "by value"],
                         ["both", "both", "both", "both", "a only"])

        table = run("compare", a, b).stdout.decode().splitlines()
        start = table.index("By value: the pairs compared, those that differ, the largest relative difference "
                            "and its file")
        self.assertEqual(table[start - 2], "4 pairs compared, 2 differing, 0 not compared, 1 only in A, 0 only in B")
        self.assertEqual([line.split() for line in table[start + 1:]],
                         [["Kind", "Value", "Compared", "Differing", "Largest", "In", "Unit"],
                          ["nold", "Tube", "length", "3", "2", "-20%", "b.intout", "M"],
                          ["nold", "Tubes", "3", "2", "+10%", "a.intout"]])

    def test_workbook(self):
        needs_workbooks(self)
        import openpyxl
        folder, a, b = self.studies()
        book = os.path.join(folder.path, "changes.xlsx")
        result = run("compare", "--xlsx", book, a, b)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stdout, b"")
        wb = openpyxl.load_workbook(book)
        self.assertEqual(wb.sheetnames, ["Changes", "By value"])
        changes = sheet_rows(wb["Changes"])
        self.assertEqual(changes[0], ["Path", "Present", "Value", "Name", "Unit", "A", "B", "Difference",
                                      "Relative difference", "Differs", "A state", "B state"])
        self.assertEqual(changes[1], ["a.intout", "both", "Tube length", "geox_Tube_length", "M", 6.0, 6.6,
                                      float("%.16g" % (6.6 - 6.0)), float("%.16g" % ((6.6 - 6.0) / 6.0)), "true",
                                      "read", "read"])
        self.assertEqual(changes[2][:7], ["a.intout", "both", "Tubes", "geox_Bundle_numtubes", None, 100, 110])
        self.assertEqual(changes[-1][:2], ["only-a.intout", "a only"])
        self.assertEqual(len(changes), 1 + 4 + 1)
        by_value = sheet_rows(wb["By value"])
        self.assertEqual(by_value[0], ["Kind", "Value", "Name", "Unit", "Files compared", "Files differing",
                                       "Largest relative difference", "In file"])
        rows = {(r[0], r[2]): (r[4], r[5], r[6], r[7]) for r in by_value[1:]}
        for key, (compared, differing, largest, path) in self.expected().items():
            self.assertEqual(rows[key], (compared, differing, None if largest is None else float("%.16g" % largest),
                                         path), key)
        for sheet in wb:
            self.assertEqual(len(sheet.tables), 1, sheet.title)
        # Two files: one pair, its path A's.
        result = run("compare", "--xlsx", book, os.path.join(a, "a.intout"), os.path.join(b, "a.intout"))
        self.assertEqual(result.returncode, 1)
        changes = sheet_rows(openpyxl.load_workbook(book)["Changes"])
        self.assertEqual([r[0] for r in changes[1:]], [os.path.join(a, "a.intout")] * 2)
        # compare --xlsx never replaces an input.
        target = os.path.join(a, "a.intout")
        self.assertEqual(run("compare", "--xlsx", target, target, os.path.join(b, "a.intout")).returncode, 2)


if __name__ == "__main__":
    base.TOOL = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
