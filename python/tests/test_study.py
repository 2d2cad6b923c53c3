"""readquib.summary, readquib.compare, read_many's folders and patterns and
to_frame's states, held against the readquib tool's own output on the same
files: the same files in the same order, the same figures to the last bit."""

import csv
import io
import json
import math
import os
import random
import struct
import subprocess
from pathlib import Path

import pandas
import pytest

import readquib
from intout import PLATE_FIN, SHELL_AND_TUBE

BUILD = Path(os.environ.get("READQUIB_TEST_BUILD") or Path(__file__).resolve().parents[2] / "build" / "linux")
TOOL = BUILD / "tools" / "readquib" / "readquib"

# Tokens of the shell-and-tube example, 13 characters each with their spaces.
LENGTH, DIAMETER, TUBES = b"  0.60960E+01", b"  0.88900E+00", b"  0.47800E+03"


@pytest.fixture(scope="module")
def tool():
    # The stage script builds the tool with the library; without it these
    # tests would hold nothing, so they fail rather than skip.
    assert TOOL.exists(), f"the readquib tool is not built at {TOOL}"
    return str(TOOL)


def run(tool, *args, expect=(0, 1)):
    result = subprocess.run([tool, *map(str, args)], capture_output=True)
    assert result.returncode in expect, result.stderr.decode()
    return result.stdout.decode()


def token(text):
    # A column of 13 characters, which a token may fill.
    assert len(text) <= 13, text
    return text.encode("ascii").rjust(13)


def nold_file(length="0.60960E+01", diameter="0.88900E+00", tubes="0.47800E+03"):
    return SHELL_AND_TUBE.replace(LENGTH, token(length)).replace(DIAMETER, token(diameter)).replace(TUBES, token(tubes))


def make_study(folder, rows):
    """A file per row of (tube length, shell diameter, tubes) tokens; a row
    of bytes is the file's whole text."""
    folder.mkdir(parents=True, exist_ok=True)
    for i, row in enumerate(rows):
        (folder / f"run{i:03d}.intout").write_bytes(row if isinstance(row, bytes) else nold_file(*row))
    return folder


def bits(number):
    """A figure as its 64 bits: JSON's "nan", "-nan", "inf" strings and numbers alike."""
    if number is None:
        return None
    return struct.pack("<d", float(number))


def na(value):
    return None if value is None or value is readquib_na() else value


def readquib_na():
    import pandas

    return pandas.NA


def summary_matches_the_tool(tool, *inputs):
    """Every figure of readquib.summary against `readquib summary --json`."""
    told = json.loads(run(tool, "summary", "--json", *inputs))
    mine = readquib.summary(list(inputs) if len(inputs) > 1 else inputs[0])
    files = {na(row.kind): row for row in mine.files.itertuples()}
    for kind, counts in told["kinds"].items():
        assert {k: getattr(files[kind], k) for k in ("ok", "warning", "error")} == counts["files"]
    assert {k: int(mine.files[k].sum()) for k in ("ok", "warning", "error")} == told["files"]
    assert sorted(k for k in files if k) == sorted(told["kinds"])
    checked = 0
    for row in mine.values.to_dict("records"):
        figures = told["kinds"][row["kind"]]["values"][row["name"]]
        where = (row["kind"], row["name"])
        assert row["count"] == figures["count"], where
        left_out = {name[len("left_out_") :].replace("_", " "): n for name, n in row.items() if name.startswith("left_out_") and n}
        assert left_out == figures.get("left_out", {}), where
        if "letters" in figures:
            assert row["letters"] == figures["letters"], where
            continue
        assert row["nan_count"] == figures.get("nan_count", 0), where
        for key in ("min", "max", "mean", "median"):
            assert bits(na(row[key])) == bits(figures[key]), (where, key, row[key], figures[key])
        for key in ("min_path", "max_path"):
            assert na(row[key]) == figures[key], (where, key)
        checked += figures["min"] is not None
    problems = [(p["path"], p["kind"], p["status"], "; ".join(p["problems"])) for p in told["problems"]]
    assert [tuple(na(v) for v in row) for row in mine.problems.itertuples(index=False)] == problems
    return checked


# Studies whose figures are hard to get right: (tube length, shell diameter,
# tubes) per file.
HARD_STUDIES = {
    "three 1.7e308s: a mean that overflows a plain sum": [("1.7E+308", "1.7E+308", "0.47000E+03")] * 3,
    "the largest doubles of both signs": [("1.79769E+308", "-1.7977E+308", "2147483647")] * 2
    + [("-1.79769E+308", "1.7977E+308", "-2147483647")] * 3,
    "a midpoint whose sum overflows": [("1.7E+308", "-1.7E+308", "1"), ("1.6E+308", "-1.6E+308", "2")],
    "infinities of one sign, and of both": [("INF", "-INF", "1"), ("1.0", "INF", "2"), ("2.5", "1.0", "3")],
    "NaNs of both signs, counted but no figure": [("NAN", "-NAN", "4"), ("1.5", "NAN", "5"), ("-NAN", "NAN", "6")],
    "subnormals, the smallest normal, their midpoints": [
        ("4.9E-324", "-4.9E-324", "0"),
        ("1.0E-310", "2.22508E-308", "0"),
        ("-1.0E-310", "4.9E-324", "0"),
        ("2.22508E-308", "1.5E-323", "0"),
    ],
    "zeros of both signs, odd and even counts": [("0.0", "-0.0", "0"), ("-0.0", "0.0", "0"), ("-0.0", "-0.0", "0"),
                                                 ("0.0", "0.0", "0"), ("-0.0", "0.0", "0")],
    "ties for the minimum and the maximum: the first file holds them": [("6.0", "1.0", "7"), ("5.0", "2.0", "7"),
                                                                        ("6.0", "1.0", "5"), ("5.0", "2.0", "5")],
    "-inf and inf in the middle: no midpoint": [("-INF", "1.0", "1"), ("INF", "2.0", "2")],
    "sums that lose bits": [("1.0E+16", "0.1", "1"), ("1.0", "0.2", "2"), ("-1.0E+16", "0.3", "3"), ("3.0", "0.7", "4")],
}


@pytest.mark.parametrize("name", sorted(HARD_STUDIES))
def test_summary_figures_are_the_tools_to_the_last_bit(tool, tmp_path, name):
    folder = make_study(tmp_path / "study", HARD_STUDIES[name])
    assert summary_matches_the_tool(tool, folder) > 0


def test_summary_of_random_studies_with_every_kind_of_number(tool, tmp_path):
    pools = [
        ["0.0", "-0.0"],
        ["0.0", "-0.0", "1.5", "-1.5"],
        ["1.7E+308", "1.79769E+308", "-1.7E+308", "1.0E+308"],
        ["4.9E-324", "-4.9E-324", "2.22508E-308", "1.0E-310", "0.0"],
        ["INF", "-INF", "1.0", "NAN", "-NAN"],
    ]
    chance = random.Random(35)
    for trial in range(24):
        count = chance.choice([1, 2, 3, 4, 7, 16, 33, 64])
        pool = lambda: chance.choice(pools + [["%.6E" % chance.uniform(-9, 9)]])  # noqa: E731
        rows = [(chance.choice(pool()), chance.choice(pool()), str(chance.choice([0, -5, 470, 2**31 - 1])))
                for _ in range(count)]
        folder = make_study(tmp_path / f"s{trial}", rows)
        summary_matches_the_tool(tool, folder)


def test_summary_counts_files_left_out_and_troubled_as_the_tool(tool, tmp_path):
    folder = make_study(
        tmp_path / "study",
        [
            ("0.60960E+01",),
            ("0.60960D+01",),  # read as 0.6096, not whole: no figure
            (" ",),  # a blank read as 0: no figure either
            SHELL_AND_TUBE.split(b" %%GEOM")[0],  # a run that crashed before GEOM
            b"",  # crashed before it wrote: no kind told
            PLATE_FIN,
        ],
    )
    summary_matches_the_tool(tool, folder)
    mine = readquib.summary(folder)
    length = mine.values.set_index(["kind", "name"]).loc[("nold", "geox_Tube_length")]
    assert (length["count"], length["left_out_token_not_read_whole"], length["left_out_section_not_found"]) == (1, 2, 1)
    assert na(mine.files.kind.iloc[-1]) is None and mine.files.error.iloc[-1] == 1
    # The Results of read_many, and a list of folders and files, give the same.
    again = readquib.summary(readquib.read_many(folder, errors="collect"))
    assert again.values.equals(mine.values)
    summary_matches_the_tool(tool, folder / "run000.intout", folder)


def compare_lines_of_the_tool(tool, a, b, *options):
    """compare --csv's lines, without the roll-up rows that end it."""
    rows = csv.DictReader(io.StringIO(run(tool, "compare", "--csv", "--all", *options, a, b)))
    return [row for row in rows if row.get("present") != "by value"]


def same_line(mine, told):
    """One line of compare's frame against a CSV line of the tool."""
    for key in ("name", "differs", "a_state", "b_state", "path", "present"):
        if key in told:
            value = na(mine[key])
            value = "" if value is None else str(value).lower() if key == "differs" else value
            assert value == told[key], (key, mine, told)
    for key in ("a", "b"):
        value = mine[key]
        if value is None:
            assert told[key] == ""
        elif isinstance(value, float):
            assert bits(value) == bits(told[key]), (key, mine, told)
        else:
            assert str(value) == told[key], (key, mine, told)
    for key in ("difference", "relative_difference"):
        value = na(mine[key])
        assert bits(value) == (bits(told[key]) if told[key] else None), (key, mine, told)


COMPARED_PAIRS = {
    "numbers changed, a NaN sign, an infinity": (("6.2", "NAN", "0.48600E+03"), ("6.096", "-NAN", "0.47800E+03")),
    "a blank read as 0 against a written 0": (("0.0", "0.889", "478"), (" ", "0.889", "478")),
    "infinities and NaNs alike": (("INF", "NAN", "-5"), ("INF", "NAN", "-5")),
    "changes at the edge of a tolerance taken on b": (("1.0", "0.889", "100"), ("1.05", "0.889", "105")),
    "zeros of both signs, a negative base": (("-0.0", "-2.5", "-7"), ("0.0", "1.5", "7")),
}


@pytest.mark.parametrize("name", sorted(COMPARED_PAIRS))
@pytest.mark.parametrize("tolerance", [(), ("--rtol", "0.02"), ("--rtol", "0.048"), ("--atol", "1"), ("--rtol", "1e-3", "--atol", "0.5")])
def test_compare_of_two_files_gives_the_tools_lines(tool, tmp_path, name, tolerance):
    first, second = COMPARED_PAIRS[name]
    a, b = tmp_path / "a.intout", tmp_path / "b.intout"
    a.write_bytes(nold_file(*first))
    b.write_bytes(nold_file(*second))
    told = compare_lines_of_the_tool(tool, a, b, *tolerance)
    options = dict(zip(tolerance[::2], map(float, tolerance[1::2])))
    mine = readquib.compare(a, b, rtol=options.get("--rtol", 0.0), atol=options.get("--atol", 0.0), all=True)
    assert len(mine.lines) == len(told)
    for row, line in zip(mine.lines.to_dict("records"), told):
        same_line(row, line)
    differing = readquib.compare(a, b, rtol=options.get("--rtol", 0.0), atol=options.get("--atol", 0.0))
    assert list(differing.lines.name) == [line["name"] for line in told if line["differs"] == "true"]


def test_two_files_that_cannot_be_compared_raise(tmp_path):
    a = tmp_path / "a.intout"
    a.write_bytes(SHELL_AND_TUBE)
    plate = tmp_path / "p.intout"
    plate.write_bytes(PLATE_FIN)
    with pytest.raises(readquib.ReadQuibError, match="only files of one kind compare"):
        readquib.compare(a, plate)
    with pytest.raises(readquib.ReadQuibError, match="missing.intout"):
        readquib.compare(a, tmp_path / "missing.intout")
    with pytest.raises(ValueError, match="two files or two folders"):
        readquib.compare(a, tmp_path)
    with pytest.raises(ValueError, match="rtol"):
        readquib.compare(a, a, rtol=-1)


def test_compare_of_two_folders_gives_the_tools_lines_and_a_roll_up(tool, tmp_path):
    a = make_study(tmp_path / "v1", [("6.0", "1.0", "100"), ("6.0", "1.0", "100"), ("6.0", "1.0", "100"), ("6.0",)])
    b = make_study(tmp_path / "v2", [("6.3", "1.0", "100"), ("5.4", "1.0", "100"), ("6.6", "1.0", "90"), ("6.0",)])
    (a / "sub").mkdir()
    (a / "sub" / "only-a.intout").write_bytes(SHELL_AND_TUBE)
    (b / "only-b.intout").write_bytes(SHELL_AND_TUBE)
    (a / "broken.intout").write_bytes(b"")
    (b / "broken.intout").write_bytes(SHELL_AND_TUBE)
    (b / "run003.intout").write_bytes(PLATE_FIN)  # two kinds: not compared
    for options, tolerance in (((), {}), (("--rtol", "0.06"), {"rtol": 0.06})):
        told = compare_lines_of_the_tool(tool, a, b, *options)
        mine = readquib.compare(a, b, all=True, **tolerance)
        assert len(mine.lines) == len(told)
        for row, line in zip(mine.lines.to_dict("records"), told):
            same_line(row, line)
    rollup = readquib.compare(a, b).by_value.set_index("name")
    # Three pairs compared; the largest change is the -10 % of run001, not
    # the +10 % of run002 that comes later.
    length = rollup.loc["geox_Tube_length"]
    assert (length.files_compared, length.files_differing) == (3, 3)
    assert length.largest_relative_difference == (5.4 - 6.0) / 6.0
    assert length.largest_path == "run001.intout"
    tubes = rollup.loc["geox_Bundle_numtubes"]
    assert (tubes.files_compared, tubes.files_differing, tubes.largest_relative_difference,
            tubes.largest_path) == (3, 1, -0.1, "run002.intout")
    # The same roll-up as the tool's, value by value, under each tolerance.
    for options, tolerance in (((), {}), (("--rtol", "0.06"), {"rtol": 0.06})):
        told = json.loads(subprocess.run([tool, "compare", "--json", *options, str(a), str(b)],
                                         capture_output=True).stdout)["by_value"]
        mine = readquib.compare(a, b, **tolerance).by_value
        assert len(mine) == len(told)
        for row, value in zip(mine.to_dict("records"), told):
            assert (row["kind"], row["name"], row["files_compared"], row["files_differing"]) == (
                value["kind"], value["name"], value["files_compared"], value["files_differing"])
            if value["largest_relative_difference"] is None:
                assert row["largest_relative_difference"] is pandas.NA and row["largest_path"] is pandas.NA
            else:
                assert (row["largest_relative_difference"], row["largest_path"]) == (
                    value["largest_relative_difference"], value["largest_path"])
    files = readquib.compare(a, b).files.set_index("path")
    assert list(files.present) == ["not compared", "both", "both", "both", "not compared", "a only", "b only"]
    assert "only files of one kind compare" in files.loc["run003.intout", "reason"]


def tool_paths(tool, *args):
    """The files `readquib --csv` reads, with their statuses."""
    result = subprocess.run([tool, "--csv", *map(str, args)], capture_output=True)
    return [(row["path"], row["status"]) for row in csv.DictReader(io.StringIO(result.stdout.decode()))]


def test_folders_and_patterns_are_walked_as_the_tool_walks_them(tool, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    study = Path("study")
    for name in ("run1/a.intout", "run1/B.intout", "run1/deep/c.intout", "Run2/x.intout", "run2/b1.intout",
                 "run2/\u00e9.intout", "z.out", "run1/deep/n1.intout"):
        (study / name).parent.mkdir(parents=True, exist_ok=True)
        (study / name).write_bytes(SHELL_AND_TUBE if "b" not in name else PLATE_FIN)
    (study / "notes.txt").write_text("no markers here\n")
    (study / "empty.INTOUT").write_bytes(b"")
    (study / "run1" / "loop").symlink_to("..", target_is_directory=True)
    (study / "link.intout").symlink_to("run1/a.intout")
    walks = [
        ([], {}),
        (["--glob", "*.intout"], {"glob": "*.intout"}),
        (["--glob", "run1/**/*.intout", "--glob", "!c.*"], {"glob": ["run1/**/*.intout", "!c.*"]}),
        (["--glob", "[a-c]*", "--glob", "*.out"], {"glob": ["[a-c]*", "*.out"]}),
        (["--glob", "**/n?.intout"], {"glob": "**/n?.intout"}),
        (["--kind", "pirk"], {"kind": "pirk"}),
    ]
    for args, keywords in walks:
        told = tool_paths(tool, *args, study)
        mine = readquib.read_many(study, errors="collect", **keywords)
        assert [(r.path, r.status) for r in mine] == told, args
    # A pattern takes what matches below its folder, walked the same way.
    mine = readquib.read_many("study/**/*.intout", errors="collect")
    assert [(r.path, r.status) for r in mine] == tool_paths(tool, "--glob", "**/*.intout", study)
    assert [r.path for r in readquib.read_many("study/run1/*.intout")] == ["study/run1/B.intout", "study/run1/a.intout"]
    assert [r.path for r in readquib.read_many(["study/run2", "study/z.out"], errors="collect")] == [
        "study/run2/b1.intout", "study/run2/\u00e9.intout", "study/z.out"]
    with pytest.raises(readquib.CannotOpenError, match="no file matches"):
        readquib.read_many("study/*.none")
    with pytest.raises(ValueError, match="without its"):
        readquib.read_many(study, glob="a[b")
    with pytest.raises(readquib.NotIntoutError, match="empty.INTOUT"):
        readquib.read_many(study)  # taken by its name, so never left out in silence
    assert [r.path for r in readquib.read_many(study, errors="skip", glob="*.txt")] == []


def test_states_tell_a_blank_read_as_0_from_a_written_0(tmp_path):
    files = [tmp_path / "written.intout", tmp_path / "blank.intout", tmp_path / "crashed.intout", tmp_path / "p.intout"]
    files[0].write_bytes(nold_file("0.0"))
    files[1].write_bytes(nold_file(" "))
    files[2].write_bytes(SHELL_AND_TUBE.split(b" %%GEOM")[0])
    files[3].write_bytes(PLATE_FIN)
    frame = readquib.to_frame(files, states=True)
    assert list(frame["geox_Tube_length"].astype(object).fillna("NA")) == [0.0, 0.0, "NA", "NA"]
    assert list(frame["geox_Tube_length_state"]) == ["read", "token not read whole", "section not found", "no row"]
    # The column both kinds have takes each row's own kind's state.
    assert list(frame["geox_numdatapts_state"]) == ["read", "read", "section not found", "read"]
    names = list(frame.columns)
    tema = names.index("geox_Shell_type_TEMA")
    assert names[tema + 1 : tema + 3] == ["geox_Shell_type_TEMA_known", "geox_Shell_type_TEMA_state"]
    assert "geox_Tube_length_state" not in readquib.to_frame(files).columns
