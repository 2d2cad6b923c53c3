"""readquib.read: what the package makes of the C library's answers (types,
names and order from the catalogue, honest values, statuses, errors), pipes,
and finding the library. The values of the fixtures themselves are the C
interface's tests; here only a few show that the wiring is right."""

import math
import os
import shutil
import subprocess
import sys
import threading
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import pytest

import readquib
from intout import EXAMPLES, ROOT, SHELL_AND_TUBE, row, section, study, write

# The folder of the package under test (the build's copy, see conftest.py).
PACKAGE_ROOT = Path(readquib.__file__).resolve().parents[1]
OWN = ROOT / "c" / "tests" / "fixtures"
FIXTURES = sorted((ROOT / "tests" / "fixtures").rglob("*.intout")) + sorted(OWN.glob("*.intout"))
PYTHON_TYPES = {"integer": int, "real": float, "letters": str}


@pytest.mark.parametrize("path", EXAMPLES + FIXTURES, ids=lambda p: str(p.relative_to(ROOT)))
def test_every_file_gives_the_values_of_its_kind_typed_and_in_order(path):
    try:
        result = readquib.read(path)
    except readquib.NotIntoutError:
        return  # a fixture without the sections of its kind: errors are tested below
    assert result.kind in readquib.kinds()
    assert result.status in ("ok", "warning")
    assert (result.status == "warning") == bool(result.problems)
    infos = readquib.values(result.kind)
    assert list(result) == [info.name for info in infos]
    assert list(result.sections) == readquib.sections(result.kind)
    for info in infos:
        quantity = result[info.name]
        assert quantity.unit == info.unit
        if quantity.state in ("read", "token not read whole"):
            assert type(quantity.value) is PYTHON_TYPES[info.type], info.name
        else:
            assert quantity.value is None, info.name
            assert quantity.state in ("section not found", "position not held", "no letter")
        if info.type == "letters":
            assert quantity.known is {"read": True, "token not read whole": True, "no letter": False}.get(quantity.state)
        else:
            assert quantity.known is None


def test_the_examples():
    nold, pirk = readquib.read(EXAMPLES[1]), readquib.read(EXAMPLES[0])
    assert (nold.kind, nold.status, nold.problems, nold.found) == ("nold", "ok", (), ["DIAGNOSTICS", "GEOM"])
    assert nold["geox_Tube_length"] == (6.096, "M", None, "read")
    assert nold["geox_Bundle_numtubes"] == (478, "", None, "read")
    assert nold["geox_Shell_type_TEMA"] == ("AES", "", True, "read")
    assert nold.value("diag_numofwarnings") == 2 and nold.unit("geox_Shell_dia") == "M"
    # Names are those of the file's own kind.
    assert "geox_Tube_length" in nold and "altd_ExchWt_oper" not in nold and [] not in nold
    with pytest.raises(KeyError):
        nold["cont_numoferrors"]
    assert pirk.kind == "pirk" and pirk.sections == {"CONT": "ended", "GEOX": "ended", "ALTD": "ended"}
    assert pirk.value("geox_ExchVolume") == 20.916000000000004
    assert pirk["altd_ExchWt_oper"] == (14230.75, "kg", None, "read")


def test_the_catalogue_comes_from_the_library():
    assert readquib.kinds() == ("nold", "pirk")
    names = readquib.value_names("nold")
    assert names[0] == "diag_numofwarnings" and names[-1] == "geox_Shell_type_TEMA"
    length = next(info for info in readquib.values("nold") if info.name == "geox_Tube_length")
    assert length == ("geox_Tube_length", "Tube length", "M", "GEOM", "real")
    assert readquib.sections("pirk") == ["CONT", "GEOX", "ALTD"]
    assert "geox_numdatapts" in readquib.value_names("pirk")


@pytest.mark.parametrize("kind", ["nold", "NOLD", "Nold"])
def test_kind_names_in_any_case(kind):
    assert readquib.read(EXAMPLES[1], kind=kind).kind == "nold"


@pytest.mark.parametrize("kind", ["plate", "", "nold ", 1, b"nold"])
def test_wrong_kinds(kind):
    with pytest.raises(ValueError, match="kind must be 'nold', 'pirk'"):
        readquib.read(EXAMPLES[1], kind=kind)


def test_reads_from_python_threads_at_once(tmp_path):
    paths = study(tmp_path, 40)
    expected = list(readquib.read_many(paths))
    with ThreadPoolExecutor(max_workers=8) as pool:
        alone = list(pool.map(readquib.read, paths * 5))
    assert alone == expected * 5
    # One Result asked for its values, and copied out whole, by several threads at once.
    shared = readquib.read(paths[3])
    values = dict(expected[3].items())
    with ThreadPoolExecutor(max_workers=8) as pool:
        seen = list(pool.map(lambda i: readquib.to_frame([shared]) if i % 4 == 0 else dict(shared.items()), range(64)))
    frame = readquib.to_frame([expected[3]])
    assert all(s.equals(frame) if i % 4 == 0 else s == values for i, s in enumerate(seen))


# ---------------------------------------------------------------------------
# Values that were not read


def test_a_section_cut_off_gives_what_it_held_and_nothing_more(tmp_path):
    # A design run that crashed in the middle of writing its GEOM section.
    result = readquib.read(write(tmp_path, SHELL_AND_TUBE[:1500]))
    assert result.status == "warning"
    assert result.sections == {"DIAGNOSTICS": "ended", "GEOM": "unterminated"}
    assert any("GEOM" in problem for problem in result.problems)
    assert result.found == ["DIAGNOSTICS", "GEOM"]
    assert result["geox_Shell_dia"] == (0.889, "M", None, "read")
    assert result["geox_Tube_length"] == (None, "M", None, "position not held")
    assert result["geox_Bundle_numtubes"] == (None, "", None, "position not held")
    assert result["geox_Shell_type_TEMA"] == ("AES", "", True, "read")


def test_a_missing_section_gives_no_values(tmp_path):
    text = SHELL_AND_TUBE.split(b" %%GEOM")[0]
    result = readquib.read(write(tmp_path, text))
    assert result.status == "warning" and result.sections["GEOM"] == "not found"
    assert result.value("diag_numofwarnings") == 2
    for name in readquib.value_names("nold"):
        if name.startswith("geox_"):
            assert result[name].value is None and result[name].state == "section not found", name
    assert result["geox_Shell_type_shell_letter"].known is None


def test_letters_of_codes_without_a_letter():
    result = readquib.read(OWN / "nold_unknown_codes.intout")
    assert result["geox_Shell_type_frontendhead_letter"] == (None, "", False, "no letter")
    assert result["geox_Shell_type_rearendhead_letter"] == ("V", "", True, "read")
    assert result["geox_Shell_type_TEMA"] == (None, "", False, "no letter")
    # The code itself was read.
    assert result["geox_Shell_type_frontendhead"].state == "read"


def test_tokens_not_read_whole_keep_the_librarys_value_and_warn():
    result = readquib.read(OWN / "nold_tokens_not_whole.intout")
    assert result.status == "warning"
    assert 'GEOM position 48: "0.60960D+01" read as 0.6096' in result.problems
    assert result["geox_Tube_length"] == (0.6096, "M", None, "token not read whole")
    assert result["geox_Bundle_numtubes"] == (0, "", None, "token not read whole")
    assert result["geox_Shell_type_TEMA"] == ("BET", "", True, "token not read whole")
    assert result["geox_Tube_wallthick"] == (0.0, "M", None, "token not read whole")  # a blank field
    assert result["geox_Tube_lengtheffect"].state == "read"
    [many] = readquib.read_many([OWN / "nold_tokens_not_whole.intout"])
    assert many["geox_Tube_length"] == result["geox_Tube_length"] and many.status == "warning"
    frame = readquib.to_frame([many])
    assert frame["geox_Tube_length"][0] == 0.6096 and frame["geox_Shell_type_TEMA_known"][0]


def test_non_finite_numbers_keep_their_identity(tmp_path):
    cont = section("CONT", row(0), row(0), row(0), row(0, 0, 0, 0))
    geox = section("GEOX", row(1, 0, 0, 0, "1.0E+400"), row(0), row(1, "-INF", "NAN", "-NAN"))
    result = readquib.read(write(tmp_path, cont + geox), kind="pirk")
    assert result.value("geox_tot_ht_trs_SA") == math.inf
    assert result.value("geox_ExchWidth") == -math.inf
    width = result.value("geox_EffectWidth")
    depth = result.value("geox_ExchDepth")
    assert math.isnan(width) and math.copysign(1, width) == 1
    assert math.isnan(depth) and math.copysign(1, depth) == -1


# ---------------------------------------------------------------------------
# Files that cannot be read


def test_a_missing_file_cannot_be_opened(tmp_path):
    missing = tmp_path / "missing.intout"
    for kind in (None, "nold", "pirk"):
        with pytest.raises(readquib.CannotOpenError, match="missing.intout") as caught:
            readquib.read(missing, kind=kind)
        assert isinstance(caught.value, OSError) and caught.value.errno == 2


@pytest.mark.parametrize("kind", [None, "nold"])
def test_a_folder_cannot_be_opened(tmp_path, kind):
    with pytest.raises(readquib.CannotOpenError, match="directory"):
        readquib.read(tmp_path, kind=kind)


@pytest.mark.skipif(hasattr(os, "geteuid") and os.geteuid() == 0, reason="root reads every file")
def test_an_unreadable_file_cannot_be_opened(tmp_path):
    path = write(tmp_path, section("CONT", row(1)))
    path.chmod(0)
    with pytest.raises(readquib.CannotOpenError):
        readquib.read(path, kind="pirk")


@pytest.mark.parametrize(
    "text, kind",
    [
        ("just some text\n" * 10, None),
        ("just some text\n" * 10, "nold"),
        ("", None),
        (SHELL_AND_TUBE.decode("latin-1"), "pirk"),  # a file of the other kind
    ],
    ids=["text", "text as nold", "empty", "other kind"],
)
def test_files_that_are_not_intout_files(tmp_path, text, kind):
    path = write(tmp_path, text)
    with pytest.raises(readquib.NotIntoutError, match=path.name) as caught:
        readquib.read(path, kind=kind)
    assert isinstance(caught.value, ValueError) and isinstance(caught.value, readquib.ReadQuibError)


def test_a_file_that_tells_no_kind_has_the_one_reason_of_every_layer(tmp_path):
    # The reason readquib gives a walked or a named file, word for word.
    reason = "no DIAGNOSTICS, GEOM, CONT or GEOX marker"
    path = write(tmp_path, "", "run4.intout")
    with pytest.raises(readquib.NotIntoutError) as caught:
        readquib.read(path)
    assert str(caught.value).endswith(": " + reason)
    [result] = readquib.read_many([path], errors="collect")
    assert result.problems == (reason,)
    assert list(readquib.to_frame([result])["problems"]) == [reason]


@pytest.mark.parametrize("through", ["read", "read_many"])
@pytest.mark.parametrize("missing_at_the_read", [True, False], ids=["appears after", "vanishes after"])
def test_the_error_is_the_one_the_read_met(tmp_path, monkeypatch, through, missing_at_the_read):
    # The file changes between the library's read and the raise: the error
    # still says what the read met, not what the file is by then.
    path = tmp_path / "run.intout"
    if not missing_at_the_read:
        write(tmp_path, "no results here\n", path.name)

    def change(read):
        def changed(*args):
            got = read(*args)
            if missing_at_the_read:
                write(tmp_path, "no results here\n", path.name)
            else:
                path.unlink()
            return got

        return changed

    if through == "read":
        monkeypatch.setattr(readquib, "read_one", change(readquib.read_one))
    else:
        monkeypatch.setattr(readquib._table, "columns_of", change(readquib._table.columns_of))
    expected = readquib.CannotOpenError if missing_at_the_read else readquib.NotIntoutError
    with pytest.raises(expected, match="run.intout") as caught:
        readquib.read(path) if through == "read" else readquib.read_many([path])
    if missing_at_the_read:
        assert caught.value.errno == 2 and "No such file or directory" in str(caught.value)


def test_detect_kind_is_the_library_rule(tmp_path):
    assert [readquib.detect_kind(p) for p in EXAMPLES] == ["pirk", "nold"]
    assert readquib.detect_kind(write(tmp_path, "x" * 255 + " %%GEOX\n")) == "pirk"
    with pytest.raises(readquib.NotIntoutError, match="no DIAGNOSTICS, GEOM, CONT or GEOX marker$"):
        readquib.detect_kind(write(tmp_path, " %%ALTD\n"))
    with pytest.raises(readquib.CannotOpenError, match="missing: No such file or directory") as caught:
        readquib.detect_kind(tmp_path / "missing")
    assert caught.value.errno == 2
    with pytest.raises(readquib.CannotOpenError, match="is a directory"):
        readquib.detect_kind(tmp_path)


def test_the_errors_share_one_base():
    for error in (readquib.CannotOpenError, readquib.NotIntoutError, readquib.LibraryNotFoundError):
        assert issubclass(error, readquib.ReadQuibError)


# ---------------------------------------------------------------------------
# Pipes are read once


@pytest.mark.skipif(not hasattr(os, "mkfifo"), reason="no FIFOs")
@pytest.mark.parametrize("kind", [None, "nold"])
def test_a_fifo_is_read_once(tmp_path, kind):
    fifo = tmp_path / "results.fifo"
    os.mkfifo(fifo)

    def feed():
        with open(fifo, "wb") as stream:
            stream.write(SHELL_AND_TUBE)

    writer = threading.Thread(target=feed)
    writer.start()
    try:
        result = readquib.read(fifo, kind=kind)
    finally:
        writer.join(timeout=30)
    assert result.kind == "nold" and result.status == "ok"
    assert result.value("geox_Tube_length") == 6.096 and result.value("geox_Bundle_numtubes") == 478


@pytest.mark.skipif(sys.platform == "win32", reason="/dev/stdin")
def test_standard_input_through_a_pipe():
    code = "import readquib; r = readquib.read('/dev/stdin'); print(r.kind, r.value('geox_Tube_length'))"
    done = subprocess.run(
        [sys.executable, "-c", code], input=SHELL_AND_TUBE, capture_output=True, cwd=PACKAGE_ROOT, timeout=60
    )
    assert done.returncode == 0, done.stderr
    assert done.stdout.decode().split() == ["nold", "6.096"]


# ---------------------------------------------------------------------------
# Finding the library


def run_python(code, env=None, cwd=None):
    return subprocess.run(
        [sys.executable, "-c", code],
        capture_output=True,
        text=True,
        env=dict(os.environ if env is None else env),
        cwd=cwd or str(PACKAGE_ROOT),
        timeout=60,
        check=False,
    )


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
    code = WHERE + f"; print(readquib.read({str(EXAMPLES[0])!r}).value('geox_ExchVolume'))"
    done = run_python(code, env=env, cwd=bare_package)
    assert done.returncode == 0, done.stderr
    assert "beside the package" in done.stdout
    assert done.stdout.splitlines()[1] == "20.916000000000004"


def test_the_version_is_the_projects():
    cmake = (ROOT / "CMakeLists.txt").read_text()
    assert f"project(ReadQUIBUtil VERSION {readquib.__version__} " in cmake


def test_results_can_be_pickled():
    import pickle

    alone = readquib.read(EXAMPLES[1])  # its values still in the C table
    results = readquib.read_many(EXAMPLES)
    assert pickle.loads(pickle.dumps(alone)) == alone
    assert pickle.loads(pickle.dumps(results[0])) == results[0]
    assert list(pickle.loads(pickle.dumps(results))) == list(results)
