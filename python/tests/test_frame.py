"""readquib.to_frame: the columns, types and states of docs/outputs.md, from
results, from paths and from parts of result lists."""

import math
import subprocess
import sys
from pathlib import Path

import pytest

import readquib
from intout import EXAMPLES, ROOT, SHELL_AND_TUBE, row, section, study, write

pandas = pytest.importorskip("pandas")

FILE_COLUMNS = ["path", "kind", "status", "problems", "sections"]
DTYPES = {"integer": "Int32", "real": "Float64", "letters": "string"}


def value_columns(kind):
    columns = []
    for info in readquib.values(kind):
        if info.name not in columns:
            columns.append(info.name)
            if info.type == "letters":
                columns.append(info.name + "_known")
    return columns


@pytest.mark.parametrize("kind", [None, "nold", "pirk"])
def test_columns_and_types(kind):
    frame = readquib.to_frame(EXAMPLES, kind=kind, errors="collect")
    if kind is None:
        names = value_columns("nold") + [c for c in value_columns("pirk") if c not in value_columns("nold")]
        assert names.count("geox_numdatapts") == 1
    else:
        names = value_columns(kind)
    assert list(frame.columns) == FILE_COLUMNS + names
    for column in FILE_COLUMNS:
        assert frame[column].dtype == "string"
    infos = {info.name: info for k in readquib.kinds() for info in readquib.values(k)}
    for name in names:
        expected = "boolean" if name.endswith("_known") else DTYPES[infos[name].type]
        assert frame[name].dtype == expected, name
    values = [n for n in names if not n.endswith("_known")]
    assert frame.attrs["units"] == {n: infos[n].unit for n in values}
    assert frame.attrs["labels"] == {n: infos[n].label for n in values}
    assert frame.attrs["units"]["geox_Tube_length"if kind != "pirk" else "geox_ExchVolume"] in ("M", "M3")


def test_rows_of_both_kinds():
    frame = readquib.to_frame([EXAMPLES[1], EXAMPLES[0]])
    assert list(frame["path"]) == [str(EXAMPLES[1]), str(EXAMPLES[0])]
    assert list(frame["kind"]) == ["nold", "pirk"]
    assert list(frame["status"]) == ["ok", "ok"]
    assert list(frame["problems"]) == ["", ""]
    assert list(frame["sections"]) == ["DIAGNOSTICS GEOM", "CONT GEOX ALTD"]
    nold, pirk = frame.iloc[0], frame.iloc[1]
    assert nold["geox_Tube_length"] == 6.096 and pandas.isna(pirk["geox_Tube_length"])
    assert pirk["geox_ExchVolume"] == 20.916000000000004 and pandas.isna(nold["geox_ExchVolume"])
    assert list(frame["geox_numdatapts"]) == [1, 1]  # the shared column holds both kinds' values
    assert nold["geox_Shell_type_TEMA"] == "AES" and nold["geox_Shell_type_TEMA_known"] == True  # noqa: E712
    assert pandas.isna(pirk["geox_Shell_type_TEMA"]) and pandas.isna(pirk["geox_Shell_type_TEMA_known"])


def test_values_not_read_are_na(tmp_path):
    cut = write(tmp_path, SHELL_AND_TUBE[:1500], "cut.intout")
    unknown = ROOT / "c" / "tests" / "fixtures" / "nold_unknown_codes.intout"
    frame = readquib.to_frame([cut, unknown], kind="nold")
    assert frame.loc[0, "status"] == "warning" and "GEOM" in frame.loc[0, "problems"]
    assert frame.loc[0, "sections"] == "DIAGNOSTICS GEOM"
    assert frame.loc[0, "geox_Shell_dia"] == 0.889
    assert pandas.isna(frame.loc[0, "geox_Tube_length"]) and pandas.isna(frame.loc[0, "geox_Bundle_numtubes"])
    # A code without a letter: the letter is NA, its flag False.
    assert pandas.isna(frame.loc[1, "geox_Shell_type_TEMA"])
    assert frame.loc[1, "geox_Shell_type_TEMA_known"] == False  # noqa: E712
    assert frame.loc[1, "geox_Shell_type_rearendhead_letter"] == "V"
    assert frame.loc[1, "geox_Shell_type_rearendhead_letter_known"] == True  # noqa: E712


def test_non_finite_numbers_stay_apart_from_na(tmp_path):
    cont = section("CONT", row(0), row(0), row(0), row(0, 0, 0, 0))
    geox = section("GEOX", row(1, 0, 0, 0, "INF"), row(0), row(1, "-INF", "NAN", "-NAN"))
    frame = readquib.to_frame(write(tmp_path, cont + geox), kind="pirk")
    names = ["geox_tot_ht_trs_SA", "geox_ExchWidth", "geox_EffectWidth", "geox_ExchDepth"]
    assert not frame[names].isna().any().any()  # read: numbers, not NA
    inf, minus_inf, nan, minus_nan = (frame[n].to_numpy("float64")[0] for n in names)
    assert (inf, minus_inf) == (math.inf, -math.inf)
    assert math.isnan(nan) and math.copysign(1, nan) == 1
    assert math.isnan(minus_nan) and math.copysign(1, minus_nan) == -1


def test_unreadable_files_get_a_row(tmp_path):
    paths = study(tmp_path, 6, unreadable={3})
    frame = readquib.to_frame(paths + [tmp_path / "missing.intout"], errors="collect")
    assert len(frame) == 7
    assert list(frame["status"]) == ["ok"] * 3 + ["error"] + ["ok"] * 2 + ["error"]
    for row_index in (3, 6):
        bad = frame.iloc[row_index]
        assert pandas.isna(bad["kind"]) and bad["problems"] and bad["sections"] == ""
        assert bad[value_columns("nold")[0]] is pandas.NA
    assert list(frame["geox_Bundle_numtubes"].iloc[[0, 2, 4]]) == [0, 2, 4]
    with pytest.raises(readquib.NotIntoutError):
        readquib.to_frame(paths)
    assert len(readquib.to_frame(paths, errors="skip")) == 5


def test_frames_of_paths_lists_and_parts_agree(tmp_path):
    paths = study(tmp_path / "a", 40, unreadable={5})
    more = study(tmp_path / "b", 10)
    results = readquib.read_many(paths, errors="collect")
    others = readquib.read_many(more)
    whole = readquib.to_frame(results)
    assert whole.equals(readquib.to_frame(paths, errors="collect"))
    # Results picked from two reads, in any order.
    picked = [results[7], others[2], results[3], results[5]]
    frame = readquib.to_frame(picked)
    assert list(frame["path"]) == [r.path for r in picked]
    expected = pandas.concat([whole.iloc[[7]], readquib.to_frame(more).iloc[[2]], whole.iloc[[3, 5]]])
    pandas.testing.assert_frame_equal(frame, expected.reset_index(drop=True))
    assert readquib.to_frame(results[10]).equals(whole.iloc[[10]].reset_index(drop=True))
    with pytest.raises(TypeError):
        readquib.to_frame([results[0], paths[0]])


def test_an_empty_frame_has_every_column_and_type():
    empty = readquib.to_frame([])
    full = readquib.to_frame(EXAMPLES)
    assert list(empty.columns) == list(full.columns) and len(empty) == 0
    assert (empty.dtypes == full.dtypes).all()
    assert empty.attrs == full.attrs


def test_to_frame_without_pandas():
    code = "import sys; sys.modules['pandas'] = None\nimport readquib\ntry:\n    readquib.to_frame([])\nexcept ImportError as e:\n    print(e)\n"
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, cwd=Path(readquib.__file__).resolve().parents[1], timeout=60)
    assert done.returncode == 0, done.stderr
    assert "needs pandas" in done.stdout


def test_results_of_read_give_the_same_values_before_and_after_a_frame():
    cut = ROOT / "c" / "tests" / "fixtures" / "nold_unknown_codes.intout"
    paths = [EXAMPLES[0], EXAMPLES[1], cut]
    results = [readquib.read(path) for path in paths]
    before = [(r.sections, dict(r.items())) for r in results]
    frame = readquib.to_frame(results)  # copies the values out of each C table
    assert frame.equals(readquib.to_frame(paths))
    assert [(r.sections, dict(r.items())) for r in results] == before


@pytest.mark.skipif(sys.platform == "win32", reason="names of bytes are POSIX names")
def test_names_that_are_not_utf8_keep_their_bytes_and_can_be_written(tmp_path):
    # A Windows-1252 name on a Linux copy of a share: Result.path is the name
    # as os.fsdecode keeps it; the frame's path column is readquib's CSV
    # form, which to_csv and to_excel write and which gives the bytes back.
    import os
    import re

    folder = os.fsencode(tmp_path)
    names = [b"W\xe4rme.intout", b"a\\b \xff.intout", b"plain \\x41.intout", "K\u00fchler.intout".encode()]
    for name in names:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(SHELL_AND_TUBE)
    raw = [os.path.join(folder, name) for name in names]
    given = [os.fsdecode(path) for path in raw[:2]] + raw[2:]  # str as os.fsdecode makes it, and bytes
    results = readquib.read_many(given)
    assert [os.fsencode(r.path) for r in results] == raw
    frame = readquib.to_frame(results)
    written = [os.fsencode(tmp_path) + b"/" + name for name in
               (b"W\\xe4rme.intout", b"a\\x5cb \\xff.intout", b"plain \\x5cx41.intout", "K\u00fchler.intout".encode())]
    assert [p.encode() for p in frame["path"]] == written
    undone = [re.sub(rb"\\x([0-9a-f]{2})", lambda m: bytes([int(m[1], 16)]), p.encode()) for p in frame["path"]]
    assert undone == raw
    assert readquib.to_frame(given).equals(frame)
    frame.to_csv(tmp_path / "frame.csv", index=False)
    assert list(pandas.read_csv(tmp_path / "frame.csv", dtype=str)["path"]) == list(frame["path"])
    pytest.importorskip("openpyxl")
    frame.to_excel(tmp_path / "frame.xlsx", index=False)
    assert list(pandas.read_excel(tmp_path / "frame.xlsx", dtype=str)["path"]) == list(frame["path"])
