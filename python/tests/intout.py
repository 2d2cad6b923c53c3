"""INTOUT files made for the tests: small ones written line by line, and
studies of many files made from the examples."""

from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
EXAMPLES = sorted((ROOT / "examples").glob("*.intout"))
SHELL_AND_TUBE = (ROOT / "examples" / "shell-and-tube.intout").read_bytes()
PLATE_FIN = (ROOT / "examples" / "plate-fin.intout").read_bytes()


def row(*values):
    return "".join(str(v).rjust(13) for v in values) + "\n"


def section(code, *lines, end=True):
    return f" %%{code}\n" + "".join(lines) + (f" %%END {code}\n" if end else "")


def write(folder, text, name="file.intout"):
    path = Path(folder) / name
    path.write_bytes(text.encode("latin-1") if isinstance(text, str) else text)
    return path


def nold(tubes):
    """The shell-and-tube example with `tubes` tubes."""
    return SHELL_AND_TUBE.replace(b"0.47800E+03", b"%.5E" % tubes)


def pirk(area):
    """The plate-fin example with `area` square metres of surface."""
    return PLATE_FIN.replace(b"0.48265E+04", b"%.5E" % area)


def study(folder, count, unreadable=()):
    """`count` files: shell-and-tube with i tubes at even places, plate-fin
    with i square metres at odd ones, and a text that is no INTOUT file at
    each place of `unreadable`."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    paths = []
    for i in range(count):
        path = folder / f"run{i:05d}.intout"
        if i in unreadable:
            path.write_bytes(b"the design run stopped before writing its results\n")
        else:
            path.write_bytes(nold(i) if i % 2 == 0 else pirk(i))
        paths.append(path)
    return paths
