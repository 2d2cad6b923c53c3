"""readquib.read and its companions on the project's examples and fixtures
and on small files made here."""

import math
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import readquib

PACKAGE_ROOT = Path(__file__).resolve().parents[1]
ROOT = PACKAGE_ROOT.parent
OWN = ROOT / "c" / "tests" / "fixtures"
EXAMPLES = sorted((ROOT / "examples").glob("*.intout"))
FIXTURES = sorted((ROOT / "tests" / "fixtures").rglob("*.intout")) + sorted(OWN.glob("*.intout"))
UNITS = {"", "M", "M2", "M3", "kg"}


def row(*values):
    return "".join(str(v).rjust(13) for v in values) + "\n"


def section(code, *lines):
    return f" %%{code}\n" + "".join(lines) + f" %%END {code}\n"


def write(tmp_path, text, name="file.intout"):
    path = tmp_path / name
    path.write_bytes(text.encode("latin-1"))
    return path


def fixture_kind(path):
    """The kind a fixture's own folder or name gives, or None."""
    for part in (path.parent.name, path.name):
        for kind in readquib.KINDS:
            if part.startswith(kind):
                return kind
    return None


# ---------------------------------------------------------------------------
# Examples and fixtures


@pytest.mark.parametrize("path", EXAMPLES + FIXTURES, ids=lambda p: str(p.relative_to(ROOT)))
def test_every_file_reads_with_the_values_of_its_kind(path):
    result = readquib.read(path)
    expected_kind = fixture_kind(path)
    if expected_kind:
        assert result.kind == expected_kind
    assert list(result) == readquib.value_names(result.kind)
    for name, quantity in result.items():
        assert quantity.unit in UNITS
        if name.endswith("_letter") or name == "geox_Shell_type_TEMA":
            assert isinstance(quantity.value, str) and quantity.value.isupper()
            assert len(quantity.value) == (3 if name == "geox_Shell_type_TEMA" else 1)
            assert isinstance(quantity.known, bool)
        else:
            assert isinstance(quantity.value, (int, float)) and quantity.known is None
            assert isinstance(quantity.value, float) == (quantity.unit != "")
    # The messages tell of every section the reads found.
    for code, found in result.sections.items():
        assert (f" %%{code}" in result.messages) == found or code == "ALTD"


def test_examples_are_there():
    kinds = {readquib.detect_kind(path) for path in EXAMPLES}
    assert kinds == {"nold", "pirk"}


NOLD_KNOWN = [
    ("diag_numofwarnings", 3, ""),
    ("diag_numoffatalerrors", 1, ""),
    ("geox_numdatapts", 12, ""),
    ("geox_Shell_type_frontendhead", 2, ""),
    ("geox_Shell_type_shell", 1, ""),
    ("geox_Shell_type_rearendhead", 7, ""),
    ("geox_Shell_numExch_series", 2, ""),
    ("geox_Shell_numExch_parallel", 3, ""),
    ("geox_Shell_dia", 0.8, "M"),
    ("geox_Shell_LargeKShelldia", 1.05, "M"),
    ("geox_Tube_outsidedia_lowfinrootdia", 0.0191, "M"),
    ("geox_Tube_wallthick", 0.00211, "M"),
    ("geox_Tube_pitch", 0.0254, "M"),
    ("geox_Tube_outsidedia", 0.01905, "M"),
    ("geox_Tube_length", 6.096, "M"),
    ("geox_Tube_lengtheffect", 5.9, "M"),
    ("geox_Bundle_numtubepasses", 4, ""),
    ("geox_Bundle_numtubes", 399, ""),
    ("geox_Shell_type_frontendhead_letter", "B", ""),
    ("geox_Shell_type_shell_letter", "E", ""),
    ("geox_Shell_type_rearendhead_letter", "T", ""),
    ("geox_Shell_type_TEMA", "BET", ""),
]

PIRK_KNOWN = [
    ("cont_numoferrors", 0, ""),
    ("cont_numofwarnings", 2, ""),
    ("cont_convdesignflags", 1, ""),
    ("cont_bestdesignnumber", 3, ""),
    ("geox_numdatapts", 7, ""),
    ("geox_tot_ht_trs_SA", 1234.5, "M2"),
    ("geox_numExchinParallel", 2, ""),
    ("geox_ExchWidth", 1.25, "M"),
    ("geox_EffectWidth", 1.0, "M"),
    ("geox_ExchDepth", 1.5, "M"),
    ("geox_Exch1EffectLength", 5.0, "M"),
    ("geox_maxLen", 12.0, "M"),
    ("geox_maxWidth", 1.3, "M"),
    ("geox_maxDepth", 1.6, "M"),
    ("geox_ExchLength", 10.0, "M"),
    ("geox_ExchVolume", 37.5, "M3"),
    ("altd_designnum", 3, ""),
    ("altd_ExchWt_empty", 1500.0, "kg"),
    ("altd_ExchWt_fullwater", 2100.5, "kg"),
    ("altd_ExchWt_oper", 1800.25, "kg"),
]


@pytest.mark.parametrize(
    "file, kind, table",
    [("nold_known.intout", "nold", NOLD_KNOWN), ("pirk_known.intout", "pirk", PIRK_KNOWN)],
)
def test_known_values(file, kind, table):
    result = readquib.read(OWN / file)
    assert result.kind == kind
    assert all(result.sections.values())
    assert [name for name, _, _ in table] == list(result)
    for name, value, unit in table:
        quantity = result[name]
        assert (quantity.value, quantity.unit) == (value, unit), name
        assert type(quantity.value) is type(value), name
        assert result.value(name) == value and result.unit(name) == unit


def test_letters_of_unknown_codes_are_flagged():
    result = readquib.read(OWN / "nold_unknown_codes.intout")
    assert result["geox_Shell_type_frontendhead_letter"] == ("A", "", False)
    assert result["geox_Shell_type_shell_letter"] == ("E", "", False)
    assert result["geox_Shell_type_rearendhead_letter"] == ("V", "", True)
    assert result["geox_Shell_type_TEMA"] == ("AEV", "", False)
    assert readquib.read(OWN / "nold_known.intout")["geox_Shell_type_TEMA"].known is True


def test_a_section_passed_over_reads_as_zero():
    result = readquib.read(OWN / "nold_geom_first.intout")
    assert result.sections == {"DIAGNOSTICS": True, "GEOM": False}
    assert result.value("diag_numofwarnings") == 3
    assert result.value("geox_Tube_length") == 0.0
    assert result.value("geox_Bundle_numtubes") == 0


# ---------------------------------------------------------------------------
# Kinds


@pytest.mark.parametrize(
    "text, kind",
    [
        (" %%DIAGNOSTICS\n", "nold"),
        (" %%DIAGX and more\n", "nold"),
        (" %%GEOM\n", "nold"),
        (" %%CONT\n", "pirk"),
        (" %%GEOX\n", "pirk"),
        ("header\n %%END GEOX\n %%CONT\n %%DIAGNOSTICS\n", "pirk"),  # the first marker decides
        ("x" * 255 + " %%GEOX\n", "pirk"),  # a line's second piece of 255 characters
        ("x" * 254 + " %%GEOX\n", None),
        (" %%DIA\n", None),
        ("%%DIAGNOSTICS\n", None),
        (" %%ALTD\n", None),
        (" %%END DIAGNOSTICS\n", None),
        (" %%GEO\0M\n", None),
        ("", None),
    ],
)
def test_kind_from_the_section_markers(tmp_path, text, kind):
    path = write(tmp_path, text)
    if kind is None:
        with pytest.raises(readquib.NotIntoutError, match="not a NOLD or PIRK INTOUT file"):
            readquib.detect_kind(path)
    else:
        assert readquib.detect_kind(path) == kind


def test_forced_kind_and_sections_passed_over(tmp_path):
    # GEOX before CONT: the search for CONT passes over it.
    path = write(tmp_path, section("GEOX", row(5, 0, 0, 0, "88.5")) + section("CONT", row(0), row(0), row(0), row(0, 4, 1, 0)))
    result = readquib.read(path, kind="PIRK")
    assert result.kind == "pirk"
    assert result.sections == {"CONT": True, "GEOX": False, "ALTD": False}
    assert result["geox_tot_ht_trs_SA"] == (0.0, "M2", None)
    assert result.value("cont_numofwarnings") == 4


@pytest.mark.parametrize(
    "file, kind",
    [("nold_known.intout", "pirk"), ("pirk_known.intout", "nold")],
)
def test_a_file_of_the_other_kind_is_refused(file, kind):
    with pytest.raises(readquib.NotIntoutError, match=f"not a {kind.upper()} INTOUT file"):
        readquib.read(OWN / file, kind=kind)


# ---------------------------------------------------------------------------
# Errors


def test_a_missing_file_cannot_be_opened(tmp_path):
    missing = tmp_path / "missing.intout"
    for kind in (None, "nold", "pirk"):
        with pytest.raises(readquib.CannotOpenError, match="missing.intout") as caught:
            readquib.read(missing, kind=kind)
        assert isinstance(caught.value, OSError)


@pytest.mark.parametrize("kind", [None, "nold"])
def test_a_folder_cannot_be_opened(tmp_path, kind):
    with pytest.raises(readquib.CannotOpenError):
        readquib.read(tmp_path, kind=kind)


@pytest.mark.skipif(hasattr(os, "geteuid") and os.geteuid() == 0, reason="root reads every file")
def test_an_unreadable_file_cannot_be_opened(tmp_path):
    path = write(tmp_path, section("CONT", row(1)))
    path.chmod(0)
    with pytest.raises(readquib.CannotOpenError):
        readquib.read(path, kind="pirk")


def test_a_text_file_is_not_an_intout_file(tmp_path):
    path = write(tmp_path, "just some text\n" * 10)
    with pytest.raises(readquib.NotIntoutError, match=str(path.name)):
        readquib.read(path)
    with pytest.raises(readquib.NotIntoutError, match="not a NOLD INTOUT file"):
        readquib.read(path, kind="nold")


@pytest.mark.parametrize("arguments", [{"kind": "plate"}, {"kind": 1}, {"messages": "loud"}])
def test_wrong_arguments(arguments):
    with pytest.raises(ValueError):
        readquib.read(OWN / "nold_known.intout", **arguments)


def test_the_errors_share_one_base():
    for error in (readquib.CannotOpenError, readquib.NotIntoutError, readquib.LibraryNotFoundError):
        assert issubclass(error, readquib.ReadQuibError)


# ---------------------------------------------------------------------------
# Many files and frames


def test_read_many_keeps_the_order():
    paths = [OWN / "pirk_known.intout", OWN / "nold_known.intout", OWN / "pirk_known.intout"]
    results = readquib.read_many(paths)
    assert [r.kind for r in results] == ["pirk", "nold", "pirk"]
    assert [r.path for r in results] == [str(p) for p in paths]
    assert results[0] == results[2]


def test_read_many_stops_at_a_file_it_cannot_read(tmp_path):
    with pytest.raises(readquib.CannotOpenError):
        readquib.read_many([OWN / "nold_known.intout", tmp_path / "missing.intout"])


def test_frame_has_one_row_per_file_with_units():
    pandas = pytest.importorskip("pandas")
    paths = [OWN / "nold_known.intout", OWN / "pirk_known.intout"]
    frame = readquib.to_frame(paths)
    assert list(frame["path"]) == [str(p) for p in paths]
    assert list(frame["kind"]) == ["nold", "pirk"]
    assert frame.loc[0, "geox_Tube_length"] == 6.096
    assert pandas.isna(frame.loc[1, "geox_Tube_length"])
    assert frame.loc[1, "geox_ExchVolume"] == 37.5
    # Shared names share a column.
    assert list(frame["geox_numdatapts"]) == [12, 7]
    assert frame["geox_Bundle_numtubes"].dtype == "Int64"
    assert frame.loc[0, "geox_Bundle_numtubes"] == 399
    assert frame.loc[0, "geox_Shell_type_TEMA"] == "BET"
    assert bool(frame.loc[0, "geox_Shell_type_TEMA_known"]) is True
    units = frame.attrs["units"]
    assert (units["geox_Tube_length"], units["geox_ExchVolume"], units["altd_ExchWt_oper"]) == ("M", "M3", "kg")
    assert units["geox_Bundle_numtubes"] == ""


def test_frame_of_results_and_of_one_path():
    pytest.importorskip("pandas")
    results = readquib.read_many(EXAMPLES)
    frame = readquib.to_frame(results)
    assert len(frame) == len(EXAMPLES)
    single = readquib.to_frame(OWN / "pirk_known.intout")
    assert len(single) == 1 and single.loc[0, "altd_designnum"] == 3
    for name in readquib.value_names("pirk"):
        assert name in single.columns


# ---------------------------------------------------------------------------
# Messages


def run_python(code, env=None, cwd=None):
    environment = dict(os.environ if env is None else env)
    return subprocess.run(
        [sys.executable, "-c", code],
        capture_output=True,
        text=True,
        env=environment,
        cwd=cwd or str(PACKAGE_ROOT),
        timeout=60,
        check=False,
    )


EXPECTED_NOLD_MESSAGES = (
    " %%DIAGNOSTICS section found  %%END DIAGNOSTICS section found.  Stop loading of data into array"
    " %%GEOM section found  %%END GEOM section found.  Stop loading of data into array"
)


def test_captured_messages():
    assert readquib.read(OWN / "nold_known.intout").messages == EXPECTED_NOLD_MESSAGES
    assert readquib.read(OWN / "nold_known.intout", messages="silent").messages == ""


@pytest.mark.parametrize(
    "mode, printed",
    [("capture", ""), ("silent", ""), ("print", EXPECTED_NOLD_MESSAGES)],
)
def test_what_reaches_standard_output(mode, printed):
    code = (
        "import readquib\n"
        "print('before', flush=True)\n"
        f"r = readquib.read({str(OWN / 'nold_known.intout')!r}, messages={mode!r})\n"
        "print('after', flush=True)\n"
        "print(r.value('diag_numofwarnings'), flush=True)\n"
    )
    done = run_python(code)
    assert done.returncode == 0, done.stderr
    if printed:
        # The library's own buffered output reaches the stream at its
        # flush, at the latest when the process ends.
        assert done.stdout.replace(printed, "") == "before\nafter\n3\n"
        assert printed in done.stdout
    else:
        assert done.stdout == "before\nafter\n3\n"


# ---------------------------------------------------------------------------
# Finding the library


@pytest.fixture
def library_file():
    return Path(readquib._library.load()[0]._name)


@pytest.fixture
def bare_package(tmp_path):
    """A copy of the package without a library beside it."""
    target = tmp_path / "bare"
    shutil.copytree(
        PACKAGE_ROOT / "readquib",
        target / "readquib",
        ignore=shutil.ignore_patterns("*.so", "*.so.*", "*.dll", "*.dylib", "__pycache__"),
    )
    return target


def clean_environment(**extra):
    env = {k: v for k, v in os.environ.items() if k not in ("READQUIB_LIBRARY", "LD_LIBRARY_PATH")}
    env.update(extra)
    return env


WHERE = "import readquib; print(readquib.library_path())"


def test_without_a_library_the_error_names_every_place_tried(bare_package):
    done = run_python(WHERE, env=clean_environment(READQUIB_LIBRARY=str(bare_package / "nowhere.so")),
                      cwd=bare_package)
    assert done.returncode != 0
    assert "LibraryNotFoundError" in done.stderr
    message = done.stderr[done.stderr.index("cannot load"):]
    places = ["beside the package", "$READQUIB_LIBRARY", "the system search path"]
    assert all(place in message for place in places)
    assert [message.index(place) for place in places] == sorted(message.index(place) for place in places)
    assert "nowhere.so" in message


def test_import_works_without_a_library(bare_package):
    done = run_python("import readquib; print(readquib.__version__)", env=clean_environment(), cwd=bare_package)
    assert done.returncode == 0, done.stderr


def test_the_environment_variable(bare_package, library_file):
    done = run_python(WHERE, env=clean_environment(READQUIB_LIBRARY=str(library_file)), cwd=bare_package)
    assert done.returncode == 0, done.stderr
    assert "$READQUIB_LIBRARY" in done.stdout and str(library_file) in done.stdout


@pytest.mark.skipif(sys.platform == "win32", reason="LD_LIBRARY_PATH")
def test_the_system_search_path(bare_package, library_file):
    env = clean_environment(LD_LIBRARY_PATH=str(library_file.parent))
    done = run_python(WHERE, env=env, cwd=bare_package)
    assert done.returncode == 0, done.stderr
    assert "the system search path" in done.stdout


def test_a_library_beside_the_package_comes_first(bare_package, library_file):
    for file in library_file.parent.glob("libReadQUIBUtil*.so*"):
        shutil.copy(file, bare_package / "readquib" / file.name)
    env = clean_environment(READQUIB_LIBRARY=str(bare_package / "nowhere.so"))
    code = WHERE + f"; print(readquib.read({str(OWN / 'pirk_known.intout')!r}).value('geox_ExchVolume'))"
    done = run_python(code, env=env, cwd=bare_package)
    assert done.returncode == 0, done.stderr
    assert "beside the package" in done.stdout
    assert done.stdout.splitlines()[1] == "37.5"


# ---------------------------------------------------------------------------
# Odd values pass through unchanged


def test_infinities_and_not_a_number(tmp_path):
    cont = section("CONT", row(0), row(0), row(0), row(0, 0, 0, 0))
    geox = cont + section(
        "GEOX",
        row(1, 0, 0, 0, "1.0E+400"),
        row(0),
        row(1, "-INF", "NAN", "1.0"),
    )
    result = readquib.read(write(tmp_path, geox), kind="pirk")
    assert result.value("geox_tot_ht_trs_SA") == math.inf
    assert result.value("geox_ExchWidth") == -math.inf
    assert math.isnan(result.value("geox_EffectWidth"))


def test_concurrent_reads_keep_their_own_messages():
    from concurrent.futures import ThreadPoolExecutor

    paths = [OWN / "nold_known.intout", OWN / "pirk_known.intout"] * 40
    alone = {str(path): readquib.read(path) for path in paths[:2]}
    with ThreadPoolExecutor(max_workers=8) as pool:
        results = list(pool.map(readquib.read, paths))
    for result in results:
        assert result == alone[result.path]
        assert result.messages == alone[result.path].messages != ""


def test_long_captured_messages_come_whole(tmp_path):
    # 300 ALTD sections before the best design's: far more text than one
    # read of the capture file takes.
    cont = section("CONT", row(0), row(0), row(0), row(0, 0, 0, 301))
    geox = section("GEOX", row(1))
    designs = "".join(
        section("ALTD", row(0, design), row(0), row(0), row(f"{design}.5", 0, 0)) for design in range(1, 302)
    )
    result = readquib.read(write(tmp_path, cont + geox + designs))
    assert result.sections["ALTD"] is True
    assert result.value("altd_ExchWt_empty") == 301.5
    one = " %%ALTD section found  %%END ALTD section found.  Stop loading of data into array"
    assert result.messages.count(one) == 301
    assert result.messages.endswith(one) and len(result.messages) > 20000


def test_to_frame_without_pandas():
    code = "import sys; sys.modules['pandas'] = None\nimport readquib\ntry:\n    readquib.to_frame([])\nexcept ImportError as e:\n    print(e)\n"
    done = run_python(code)
    assert done.returncode == 0, done.stderr
    assert "needs pandas" in done.stdout
