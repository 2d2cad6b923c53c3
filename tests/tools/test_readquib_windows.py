"""The Windows readquib under the emulator, as a Windows user runs it:
wildcards the shell leaves to the program, Unicode names in arguments, in
folders and on standard input, backslashes in every path, UTF-8 out, and the
copy of standard input in the user's temporary folder.

    python3 test_readquib_windows.py PATH/TO/readquib.exe EMULATOR...
"""

import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = None
EMULATOR = []
# Greek, German and Chinese letters, a space: a name the ANSI code page cannot hold.
UNICODE_NAME = "Wärmetauscher Δτ 换热器.intout"


def pe_resources(path):
    """The resources of a PE file: {(type, id): bytes}, from its resource
    directory (type, name and language levels; the first language)."""
    import struct
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
    table = optional + optional_size
    spans = [struct.unpack_from("<8xIIII", data, table + 40 * i) for i in range(sections)]

    def offset(rva):
        for _, address, raw_size, raw in ((v, a, s, r) for v, a, s, r in spans):
            if address <= rva < address + max(raw_size, 1):
                return raw + rva - address
        raise ValueError("RVA %#x in no section" % rva)

    if resource_rva == 0:
        return {}
    base = offset(resource_rva)

    def entries(at):
        names, ids = struct.unpack_from("<12xHH", data, base + at)
        for i in range(names + ids):
            key, value = struct.unpack_from("<II", data, base + at + 16 + 8 * i)
            yield key, value

    found = {}
    for kind, names in entries(0):
        for name, languages in entries(names & 0x7FFFFFFF):
            _, leaf = next(entries(languages & 0x7FFFFFFF))
            rva, size = struct.unpack_from("<II", data, base + leaf)
            found[(kind, name)] = data[offset(rva):offset(rva) + size]
    return found


def check_manifest_and_version(test, tool, version):
    """readquib.exe's manifest (asInvoker, longPathAware, UTF-8 as its ANSI
    code page) and version resource (the version --version prints)."""
    import struct
    import xml.etree.ElementTree as ET
    resources = pe_resources(tool)
    test.assertIn((24, 1), resources, "no manifest (RT_MANIFEST 1)")
    manifest = ET.fromstring(resources[(24, 1)])
    level = manifest.find(".//{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")
    test.assertEqual(level.get("level"), "asInvoker")
    settings = {element.tag.split("}")[1]: element.text for element in manifest.iter()
                if element.tag.split("}")[1] in ("longPathAware", "activeCodePage")}
    test.assertEqual(settings, {"longPathAware": "true", "activeCodePage": "UTF-8"})
    test.assertIn((16, 1), resources, "no version resource (RT_VERSION 1)")
    info = resources[(16, 1)]
    fixed = info.index(struct.pack("<I", 0xFEEF04BD))
    ms, ls = struct.unpack_from("<8xII", info, fixed)
    test.assertEqual("%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16), version)
    test.assertIn("readquib.exe".encode("utf-16-le"), info)


def run(*args, cwd, stdin=None):
    # The emulator hands the arguments to the program as the system's
    # UTF-16 from a UTF-8 locale.
    env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
    return subprocess.run([*EMULATOR, TOOL, *args], input=stdin, capture_output=True, cwd=cwd, env=env,
                          timeout=300)


class WindowsNames(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="readquib-windows-")
        examples = os.path.join(ROOT, "examples")
        shutil.copy(os.path.join(examples, "shell-and-tube.intout"), os.path.join(cls.folder, "b.intout"))
        shutil.copy(os.path.join(examples, "plate-fin.intout"), os.path.join(cls.folder, "a.intout"))
        os.mkdir(os.path.join(cls.folder, "sub"))
        shutil.copy(os.path.join(examples, "shell-and-tube.intout"), os.path.join(cls.folder, "sub", UNICODE_NAME))
        with open(os.path.join(cls.folder, "notes.txt"), "w") as f:
            f.write("not a result file\n")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)

    def test_wildcards_are_expanded(self):
        result = run("--csv", "*.intout", cwd=self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = list(csv.reader(io.StringIO(result.stdout.decode("utf-8"), newline="")))
        self.assertEqual([(r[0], r[1], r[2]) for r in rows[1:]], [("a.intout", "pirk", "ok"), ("b.intout", "nold", "ok")])
        result = run("--csv", "*.nothing", cwd=self.folder)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"*.nothing: no file matches", result.stderr)

    def test_unicode_name_as_an_argument(self):
        result = run("--json", "sub/" + UNICODE_NAME, cwd=self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        record = json.loads(result.stdout.decode("utf-8"))[0]
        self.assertEqual(record["path"], "sub\\" + UNICODE_NAME)
        self.assertEqual((record["kind"], record["status"]), ("nold", "ok"))
        self.assertEqual(record["values"]["geox_Tube_length"]["value"], 6.096)

    def test_unicode_name_in_a_folder(self):
        result = run("--jsonl", "-v", ".", cwd=self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        paths = [json.loads(line)["path"] for line in result.stdout.decode("utf-8").splitlines()]
        self.assertEqual(paths, [".\\a.intout", ".\\b.intout", ".\\sub\\" + UNICODE_NAME])
        self.assertIn(".\\notes.txt: skipped", result.stderr.decode("utf-8"))

    def test_utf8_name_on_standard_input(self):
        listing = ("sub/" + UNICODE_NAME + "\r\n" + "a.intout\r\n").encode("utf-8")
        result = run("--csv", "--files-from", "-", cwd=self.folder, stdin=listing)
        self.assertEqual(result.returncode, 0, result.stderr)
        text = result.stdout.decode("utf-8")
        rows = list(csv.reader(io.StringIO(text, newline="")))
        self.assertEqual([r[0] for r in rows[1:]], ["sub\\" + UNICODE_NAME, "a.intout"])
        self.assertNotIn("\r\n", text)


def wine_drive_c(emulator):
    """The folder that is drive C: of the emulator's prefix."""
    prefix = next((a.split("=", 1)[1] for a in emulator if a.startswith("WINEPREFIX=")),
                  os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine")))
    return os.path.join(prefix, "drive_c")


def dos_path(path):
    # Wine's drive Z: is the root of the file system.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_with_temporary_folder(emulator, tool, folder, *args, cwd):
    """Starts tool with TMP and TEMP set to folder, through the emulator's cmd:
    Wine hands a program its prefix's TMP and TEMP, never the caller's. The
    folder's name must have no space (cmd takes `set` to the `&&`)."""
    assert " " not in folder, folder
    where = dos_path(folder)
    return subprocess.Popen([*emulator, "cmd", "/c", "set", "TMP=%s&&set" % where, "TEMP=%s&&" % where,
                             dos_path(tool), *args],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd)


def check_standard_input_copy(test, emulator, tool):
    """readquib.exe - copies standard input, which cannot be read twice, into
    the user's temporary folder: there while the tool waits for the input's
    end, none in the root of the drive (where the runtime's tmpfile() puts it
    on Windows, and an ordinary user may not write), gone once it is read. A
    temporary folder that does not exist is an error row, exit status 1."""
    root = wine_drive_c(emulator)
    test.assertTrue(os.path.isdir(root), root)
    folder = tempfile.mkdtemp(prefix="readquib-temp-")
    try:
        with open(os.path.join(ROOT, "examples", "plate-fin.intout"), "rb") as f:
            data = f.read()
        before = sorted(os.listdir(root))
        process = run_with_temporary_folder(emulator, tool, folder, "--csv", "-", cwd=root)
        try:
            process.stdin.write(data)
            process.stdin.flush()
            copies = []
            deadline = time.monotonic() + 120
            while not copies and time.monotonic() < deadline and process.poll() is None:
                time.sleep(0.05)
                copies = os.listdir(folder)
            test.assertEqual(len(copies), 1, "the copy is not in the temporary folder: %r" % copies)
            test.assertRegex(copies[0], r"^readquib-[0-9a-f]+-[0-9a-f]+\.tmp$")
            test.assertEqual(sorted(os.listdir(root)), before, "a file in the root of drive C:")
            out, err = process.communicate(timeout=300)
        finally:
            if process.poll() is None:
                process.kill()
                process.communicate()
        test.assertEqual(process.returncode, 0, err)
        rows = list(csv.DictReader(io.StringIO(out.decode("utf-8"), newline="")))
        test.assertEqual([(r["path"], r["kind"], r["status"]) for r in rows], [("-", "pirk", "ok")])
        test.assertEqual(rows[0]["geox_tot_ht_trs_SA [M2]"], "4826.5")
        test.assertEqual(os.listdir(folder), [], "the copy outlived the run")

        missing = os.path.join(folder, "missing")
        process = run_with_temporary_folder(emulator, tool, missing, "--csv", "-", cwd=root)
        out, err = process.communicate(data, timeout=300)
        test.assertEqual(process.returncode, 1, err)
        rows = list(csv.DictReader(io.StringIO(out.decode("utf-8"), newline="")))
        test.assertEqual([(r["path"], r["status"], r["problems"]) for r in rows],
                         [("-", "error", "No such file or directory")])
        test.assertEqual(sorted(os.listdir(root)), before)
    finally:
        shutil.rmtree(folder, True)


class TemporaryFiles(unittest.TestCase):
    def test_standard_input_is_copied_into_the_temporary_folder(self):
        check_standard_input_copy(self, EMULATOR, TOOL)


class Resources(unittest.TestCase):
    def test_manifest_and_version(self):
        result = run("--version", cwd=ROOT)
        self.assertEqual(result.returncode, 0, result.stderr)
        check_manifest_and_version(self, TOOL, result.stdout.decode().split()[1])


class WindowsWildcards(unittest.TestCase):
    """The program's own expansion of * and ?: in a subfolder too, each name
    with the folder as it was typed, in the order of the names' UTF-8
    bytes; names that only differ in case from the pattern match."""

    NAMES = ["c.intout", "B.intout", "a.intout", "ab.intout", "\u00c4.intout", "a.txt"]

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="readquib-wildcards-")
        with open(os.path.join(ROOT, "examples", "shell-and-tube.intout"), "rb") as f:
            data = f.read()
        os.mkdir(os.path.join(cls.folder, "sub"))
        for name in cls.NAMES:
            for where in (cls.folder, os.path.join(cls.folder, "sub")):
                with open(os.path.join(where, name), "wb") as f:
                    f.write(data)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)

    def paths(self, *args):
        result = run("--csv", *args, cwd=self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = list(csv.reader(io.StringIO(result.stdout.decode("utf-8"), newline="")))
        self.assertTrue(all(r[2] == "ok" for r in rows[1:]), rows)
        return [r[0] for r in rows[1:]]

    def test_a_wildcard_in_a_subfolder(self):
        for separator in ("\\", "/"):
            paths = self.paths("sub" + separator + "*.intout")
            self.assertEqual(len(paths), 5, paths)
            for path in paths:
                self.assertTrue(path.startswith("sub") and path[3] in "\\/", path)
            self.assertEqual([p[4:] for p in paths], ["B.intout", "a.intout", "ab.intout", "c.intout", "\u00c4.intout"])

    def test_order_and_question_marks(self):
        self.assertEqual(self.paths("*.intout"), ["B.intout", "a.intout", "ab.intout", "c.intout", "\u00c4.intout"])
        self.assertEqual(self.paths("?.intout"), ["B.intout", "a.intout", "c.intout", "\u00c4.intout"])
        self.assertEqual(self.paths("a?.intout"), ["ab.intout"])
        # Several patterns keep the order of the arguments, each expanded in order.
        self.assertEqual(self.paths("c*", "a*.intout"), ["c.intout", "a.intout", "ab.intout"])
        # Windows names ignore case.
        self.assertEqual(self.paths("A*.INTOUT"), ["a.intout", "ab.intout"])

    def test_a_star_alone_lists_no_folder_entries(self):
        # "." and ".." are no names of the folder's files.
        result = run("--csv", "sub\\*", cwd=self.folder)
        rows = list(csv.reader(io.StringIO(result.stdout.decode("utf-8"), newline="")))
        self.assertEqual([r[0][4:] for r in rows[1:]],
                         ["B.intout", "a.intout", "a.txt", "ab.intout", "c.intout", "\u00c4.intout"])
        self.assertEqual([r[2] for r in rows[1:]], ["ok"] * 6)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_a_name_without_a_wildcard_is_taken_as_it_is(self):
        self.assertEqual(self.paths("sub\\B.intout", "c.intout"), ["sub\\B.intout", "c.intout"])


class WindowsHabits(unittest.TestCase):
    """Patterns typed with backslashes, ** in an argument, the quote cmd
    leaves after a folder typed with its closing backslash."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="readquib-habits-")
        examples = os.path.join(ROOT, "examples")
        for name in ("unit-01/a.intout", "unit-01/deep/b.intout", "unit-02/c.intout"):
            os.makedirs(os.path.join(cls.folder, os.path.dirname(name)), exist_ok=True)
            shutil.copy(os.path.join(examples, "shell-and-tube.intout"), os.path.join(cls.folder, name))
        with open(os.path.join(cls.folder, "unit-01", "notes.txt"), "w") as f:
            f.write("not a result file\n")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)

    def rows(self, *args, status=0):
        result = run("--csv", *args, cwd=self.folder)
        self.assertEqual(result.returncode, status, (args, result.stderr))
        return [(r[0], r[2]) for r in csv.reader(io.StringIO(result.stdout.decode("utf-8"), newline=""))][1:]

    def test_a_glob_with_backslashes(self):
        for pattern in ("unit-01\\*.intout", "unit-01/*.intout"):
            self.assertEqual(self.rows("--glob", pattern, "."), [(".\\unit-01\\a.intout", "ok")], pattern)
        self.assertEqual(self.rows("--glob", "**\\deep\\*.intout", "unit-01"),
                         [("unit-01\\deep\\b.intout", "ok")])

    def test_two_stars_in_an_argument_walk_as_glob_does(self):
        self.assertEqual(self.rows("unit-01\\**\\*.intout"),
                         [("unit-01\\a.intout", "ok"), ("unit-01\\deep\\b.intout", "ok")])
        self.assertEqual(self.rows("**\\*.INTOUT"), [("unit-01\\a.intout", "ok"),
                                                    ("unit-01\\deep\\b.intout", "ok"),
                                                    ("unit-02\\c.intout", "ok")])
        absolute = "Z:" + self.folder.replace("/", "\\")
        self.assertEqual(self.rows(absolute + "\\**\\c.intout"), [(absolute + "\\unit-02\\c.intout", "ok")])
        # --glob narrows it; a file the pattern names is read whatever it is.
        self.assertEqual(self.rows("**\\*.intout", "--glob", "!b.*"),
                         [("unit-01\\a.intout", "ok"), ("unit-02\\c.intout", "ok")])
        self.assertEqual(self.rows("unit-01/**/*.txt", status=1), [("unit-01\\notes.txt", "error")])
        result = run("--csv", "nothing\\**\\*.intout", cwd=self.folder)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"nothing\\**\\*.intout: no file matches", result.stderr)

    def test_the_quote_cmd_leaves_after_a_folder(self):
        # cmd: readquib "unit-02\" hands over unit-02" (its \" is a quote).
        result = run("--csv", 'unit-02"', cwd=self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([r[0] for r in csv.reader(io.StringIO(result.stdout.decode("utf-8")))][1:],
                         ["unit-02\\c.intout"])
        self.assertTrue(result.stderr.decode("utf-8").startswith('readquib: note: unit-02" read as unit-02 ('),
                        result.stderr)


class Study(unittest.TestCase):
    """summary, folder compare and a workbook on standard output, on Windows."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="readquib-windows-study-")
        examples = os.path.join(ROOT, "examples")
        for version in ("v1", "v2"):
            os.makedirs(os.path.join(cls.folder, version, "sub"))
            shutil.copy(os.path.join(examples, "plate-fin.intout"), os.path.join(cls.folder, version, "p.intout"))
        shutil.copy(os.path.join(examples, "shell-and-tube.intout"), os.path.join(cls.folder, "v1", "sub", UNICODE_NAME))
        with open(os.path.join(examples, "shell-and-tube.intout")) as f:
            longer = f.read().replace("0.60960E+01", "0.62000E+01")
        # The same name in other letter case: Windows names ignore it.
        with open(os.path.join(cls.folder, "v2", "sub", UNICODE_NAME.upper()), "w") as f:
            f.write(longer)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)

    def test_folders_compare_by_their_paths(self):
        result = run("compare", "--csv", "v1\\", "v2", cwd=self.folder)
        self.assertEqual(result.returncode, 1, result.stderr)
        rows = list(csv.DictReader(io.StringIO(result.stdout.decode("utf-8"), newline="")))
        rolled = {r["name"]: r for r in rows if r["present"] == "by value"}
        rows = [r for r in rows if r["present"] != "by value"]
        self.assertEqual([(r["present"], r["name"]) for r in rows], [("both", "geox_Tube_length")])
        self.assertEqual(rows[0]["path"].replace("\\", "/"), "sub/" + UNICODE_NAME)
        # The roll-up names the file of the largest change as the lines do.
        length = rolled["geox_Tube_length"]
        self.assertEqual((length["path"], length["files_compared"], length["files_differing"]),
                         (rows[0]["path"], "1", "1"))
        self.assertEqual(run("compare", "--atol", "0.2", "v1", "v2", cwd=self.folder).returncode, 0)

    def test_summary_names_its_files(self):
        result = run("summary", "--json", "v1", cwd=self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        length = json.loads(result.stdout.decode("utf-8"))["kinds"]["nold"]["values"]["geox_Tube_length"]
        self.assertEqual((length["count"], length["max"]), (1, 6.096))
        self.assertEqual(length["max_path"].replace("\\", "/"), "v1/sub/" + UNICODE_NAME)

    def test_a_workbook_on_standard_output(self):
        result = run("--help", cwd=self.folder)
        if b"not in this build" in result.stdout:
            self.skipTest("readquib.exe without libxlsxwriter")
        result = run("--xlsx", "-", "v1", cwd=self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout[:4], b"PK\x03\x04")
        import zipfile
        self.assertIn("xl/workbook.xml", zipfile.ZipFile(io.BytesIO(result.stdout)).namelist())


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv[1])
    EMULATOR = sys.argv[2:]
    unittest.main(argv=[sys.argv[0]], verbosity=2)
