#!/usr/bin/python3
"""Writes INTOUT-like files that stress the line layer, the section reader and
the conversions, for the Linux/Windows differential.

The files are random but fixed by the seed: the same seed always gives the
same bytes. They mix CR LF, lone CR and LF-only line ends, empty lines, lines
of 200 to 600 characters and lines around the 78- and 255-character limits,
a 0x1A byte in mid-file, markers of every section code and near-miss markers,
and numbers in every form the conversions know.

Usage: generate_files.py --out DIR [--count N] [--seed S]
"""
import argparse
import os
import random

CODES = ["DIAGNOSTICS", "GEOM", "CONT", "GEOX", "ALTD"]

# Texts that the conversions treat in special ways; each fits a column or
# spills over into the next one on purpose.
SPECIAL_NUMBERS = [
    "0", "-0", "+0", "-0.0", "0.0", ".5", "-.5", "+.5", "5.", ".", "-.", "+", "-", "+-3", "--3",
    "12", "-3", "+7", "0012", "-0012", "12.7", "12.9", "-12.9", "2.9", "-2.9", "0.12000E+02",
    "2147483647", "2147483648", "-2147483648", "-2147483649", "99999999999999999999",
    "-99999999999999999999", "4294967296", "2147483647.9", "-2147483648.9", "2147483648.0",
    "-2147483649.0", "1.0E+10", "-1.0E+10",
    "1e400", "-1e400", "1.0E+400", "1e-400", "-1e-400", "4.9e-324", "-4.9e-324", "5e-324",
    "2.4703282292062328e-324", "2.4703282292062327e-324", "2.4703282292062329e-324",
    "2.2250738585072011e-308", "2.2250738585072014e-308", "1.7976931348623157e308",
    "1.7976931348623158e308", "1.7976931348623159e308", "9007199254740993",
    "0.1", "0.3", "1e23", "8.589973e9", "0.12345E+01", "1.2345", "123456789012345678901234",
    "e5", "E5", "1e", "1e+", "1E-", "1e+5", "1E-5", "1e05", "1.5e+3x", "1.5D+02", "1.5d-2", "1,5",
    "-1,5", "1.234-100", "1.2.3", "12abc", "abc", "x12",
    "0x1.8p3", "-0x1.8p3", "0X1P-1074", "0x1p-1075", "0x1p-1076", "0x1.0000000000001p-1075",
    "0x1.fffffffffffffp1023", "0x1.fffffffffffff8p1023", "0x1p1024", "0x.8", "0x8.", "0x",
    "0X", "0xg", "0x1.8p", "0x1.8p+", "0x1.8p-x", "-0x0p0", "0x0", "0x1A", "0xFFFFFFFFFFFFFFFFF",
    "0x1.8e3", "0x.p1", "0xp1",
    "inf", "-inf", "+INF", "Inf", "infinity", "-Infinity", "INFINITY", "infinit", "INFINITYx",
    "infx", "in", "nan", "-nan", "+NaN", "NAN", "nan(123abc_)", "nan()", "nan(", "nan(a-b)",
    "nan(x", "na", "nanx",
]

WHITE = [" ", " ", " ", " ", "\t", "\v", "\f"]


def random_decimal(rng):
    digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 20)))
    point = rng.randint(0, len(digits))
    text = digits[:point] + "." + digits[point:] if rng.random() < 0.8 else digits
    if rng.random() < 0.6:
        text += rng.choice("eE") + rng.choice(["", "+", "-"]) + str(rng.randint(0, 340))
    return text


def random_hex(rng):
    digits = "".join(rng.choice("0123456789abcdefABCDEF") for _ in range(rng.randint(1, 16)))
    point = rng.randint(0, len(digits))
    text = rng.choice(["0x", "0X"]) + (digits[:point] + "." + digits[point:]
                                      if rng.random() < 0.6 else digits)
    if rng.random() < 0.7:
        text += rng.choice("pP") + rng.choice(["", "+", "-"]) + str(rng.randint(0, 1100))
    return text


def number(rng):
    """One number text, sometimes with a sign or leading white space."""
    r = rng.random()
    if r < 0.25:
        text = str(rng.randint(0, 5))
    elif r < 0.45:
        text = rng.choice(SPECIAL_NUMBERS)
    elif r < 0.65:
        text = random_decimal(rng)
    elif r < 0.75:
        text = random_hex(rng)
    elif r < 0.85:
        text = str(rng.randint(-10**rng.randint(1, 12), 10**rng.randint(1, 12)))
    else:
        text = "%.*E" % (rng.randint(0, 6), rng.uniform(-1e3, 1e3) * 10 ** rng.randint(-30, 30))
    if rng.random() < 0.15 and text[:1] not in "+-":
        text = rng.choice("+-") + text
    if rng.random() < 0.05:
        text = rng.choice(WHITE) + text
    return text


def data_line(rng):
    """Text of one data line, without its line end."""
    r = rng.random()
    if r < 0.6:
        # Up to six right-aligned columns, as the design programs write them.
        count = rng.choice([6, 6, 6, 6, 5, 4, 3, 2, 1])
        return "".join(number(rng).rjust(13) for _ in range(count))
    if r < 0.7:
        # Left-aligned or uneven fields that straddle the columns.
        return " ".join(number(rng) for _ in range(rng.randint(1, 10)))
    if r < 0.85:
        # Long lines, read in pieces of 255 characters.
        length = rng.randint(200, 600)
        text = ""
        while len(text) < length:
            text += number(rng).rjust(13) if rng.random() < 0.8 else rng.choice(
                [" %%END " + rng.choice(CODES), " %%" + rng.choice(CODES), "x" * 13])
        return text[:length]
    # Lengths around the limits: the columns end at 78, a read at 255.
    length = rng.choice([77, 78, 79, 253, 254, 255, 256, 257, 509, 510, 511])
    text = ""
    while len(text) < length:
        text += number(rng).rjust(13)
    text = text[:length]
    if rng.random() < 0.3:
        # A marker at the start of the piece after the first 255 characters.
        cut = 255 if length >= 255 else length
        text = text[:cut] + " %%END " + rng.choice(CODES)
    return text


def near_miss_start(rng, code):
    return rng.choice([
        " %%" + code[:3],            # one letter short of the seven compared
        "%%" + code,                 # no leading space
        "  %%" + code,               # two leading spaces
        " %" + code,                 # one percent sign
        " %%" + code.lower(),        # lower case
        " %%" + code[:3] + "X" + code[4:],
        "\t%%" + code,
        " %%END " + code,            # an end marker where a start marker is sought
    ])


def near_miss_end(rng, code):
    return rng.choice([
        " %%END " + code[:3],        # 10 characters, one short of the eleven compared
        " %%END" + code,             # no space after END
        " %%END  " + code,           # two spaces
        "%%END " + code,             # no leading space
        " %%end " + code,
        " %%END " + code[:3] + "X",
        " %%ENDE " + code,
        " %% END " + code,
    ])


def start_marker(rng, code):
    # Only the first seven characters count: the rest of the line is free.
    return rng.choice([
        " %%" + code,
        " %%" + code,
        " %%" + code[:4],
        " %%" + code[:4] + rng.choice(["XYZ", "X", "ONOSIS", " 1 2 3", "          1"]),
        " %%" + code + "   " + number(rng),
    ])


def end_marker(rng, code):
    # The first eleven characters count.
    return rng.choice([
        " %%END " + code,
        " %%END " + code,
        " %%END " + code[:4],
        " %%END " + code[:4] + rng.choice(["X", "NOSIS", "ETRY", "   " + number(rng)]),
    ])


class Writer:
    """Collects lines, each with a line end of the file's mix."""

    def __init__(self, rng):
        self.rng = rng
        self.parts = []
        style = rng.random()
        if style < 0.3:
            self.ends = ["\r\n"]
        elif style < 0.5:
            self.ends = ["\n"]
        elif style < 0.55:
            self.ends = ["\r"]
        else:
            self.ends = ["\r\n", "\r\n", "\n", "\n", "\r", "\r\r\n", "\n\r"]

    def line(self, text):
        self.parts.append(text + self.rng.choice(self.ends))

    def empty_lines(self):
        for _ in range(self.rng.randint(1, 3)):
            r = self.rng.random()
            if r < 0.8:
                self.line("")                      # a line end alone
            elif r < 0.9:
                self.line("\0" + number(self.rng))  # a zero byte first: an empty line
            else:
                self.line(" " * self.rng.randint(1, 90))

    def data(self):
        return "".join(self.parts)


def aligned_line(rng, fixed):
    """Six right-aligned columns, with the given texts in the given columns."""
    return "".join(fixed.get(c, number(rng)).rjust(13) for c in range(6))


def section(rng, w, code, design):
    # Plausible values where the loads look, so that the best design's search
    # finds its ALTD section and the TEMA letters are known now and then.
    fixed = {}
    if rng.random() < 0.7:
        if code == "ALTD":
            fixed = {0: {1: str(design)}}
        elif code == "CONT":
            fixed = {3: {3: str(rng.randint(1, 4))}}
        elif code == "GEOM":
            fixed = {1: {c: str(rng.randint(1, 9)) for c in range(3)}}
    w.line(start_marker(rng, code) if rng.random() < 0.9 else near_miss_start(rng, code))
    for i in range(rng.choice([0, 1, 2, 3, 4, 5, 6, 8, 10, 10, 10, 11, 12, 14])):
        r = rng.random()
        if i in fixed:
            w.line(aligned_line(rng, fixed[i]))
        elif r < 0.08:
            w.empty_lines()
        elif r < 0.14:
            w.line(near_miss_end(rng, code))
        elif r < 0.18:
            # Another section's markers inside this one are data lines.
            other = rng.choice(CODES)
            w.line(rng.choice([start_marker(rng, other), end_marker(rng, other)]))
        else:
            w.line(data_line(rng))
    if rng.random() < 0.93:
        w.line(end_marker(rng, code))
    elif rng.random() < 0.5:
        w.line(near_miss_end(rng, code))


def noise(rng, w):
    for _ in range(rng.randint(0, 4)):
        r = rng.random()
        if r < 0.3:
            w.line(" INTOUT " + " ".join(number(rng) for _ in range(rng.randint(0, 5))))
        elif r < 0.55:
            w.line(near_miss_start(rng, rng.choice(CODES)))
        elif r < 0.65:
            w.line(end_marker(rng, rng.choice(CODES)))
        elif r < 0.8:
            w.empty_lines()
        else:
            w.line(data_line(rng))


def one_file(rng):
    w = Writer(rng)
    kind = rng.random()
    if kind < 0.4:
        order = ["DIAGNOSTICS", "GEOM"]
    elif kind < 0.8:
        order = ["CONT", "GEOX"] + ["ALTD"] * rng.randint(0, 5)
    else:
        order = [rng.choice(CODES) for _ in range(rng.randint(1, 8))]
    if rng.random() < 0.15:
        rng.shuffle(order)
    design = 0
    for code in order:
        noise(rng, w)
        design += 1 if code == "ALTD" else 0
        section(rng, w, code, design if rng.random() < 0.8 else rng.randint(0, 6))
    noise(rng, w)
    data = w.data()

    r = rng.random()
    if r < 0.12 and data:
        # 0x1A in mid-file ends the input; what follows must never be read.
        at = rng.randint(0, len(data))
        data = data[:at] + "\x1a" + data[at:]
    elif r < 0.16:
        data = data + "\x1a"
    if rng.random() < 0.2:
        # The last line without its line end, or cut in the middle.
        data = data.rstrip("\r\n") if rng.random() < 0.5 else data[:rng.randint(0, len(data))]
    if rng.random() < 0.02:
        data = rng.choice(["", "\r", "\n", "\r\n", "\x1a", " %%DIAG", " %%CONT"])
    return data.encode("latin-1")


def boundary_files():
    """Files that put a CR, CR LF or 0x1A right at the boundaries of a stream
    buffer (the Windows runtime's 4,096 bytes, the Linux layer's 4 KiB for a
    host's stream and 64 KiB for its own, or any power of two between), where
    a reader has to look one byte ahead: inside a section, and among the lines
    passed over before one. Then the same patterns at the columns around 255,
    where a long line is cut into pieces."""
    patterns = {"crlf": "\r\n", "cr": "\r", "crsub": "\r\x1a", "sub": "\x1a",
                "crcrlf": "\r\r\n", "lf": "\n", "crend": "\r"}
    row = "".join(str(n).rjust(13) for n in (1, 2, 3, 4, 5, 6)) + "\r\n"
    section = " %%CONT\r\n" + row * 4 + " %%END CONT\r\n"
    for boundary in (512, 1024, 2048, 4096, 8192, 16384, 32768, 65536):
        for delta in range(-3, 4):
            for name, pattern in patterns.items():
                for where in ("in", "before"):
                    if where == "before" and name == "crend":
                        continue
                    at = boundary + delta
                    # A short first line: the lines after it are passed over
                    # while the stream's buffer is full.
                    text = " %%CONT\r\n" if where == "in" else " INTOUT\r\n"
                    while len(text) + len(row) <= at:
                        text += row
                    text += " " * (at - len(text)) + pattern
                    if name != "crend":
                        text += row * 3 + (" %%END CONT\r\n" if where == "in" else section)
                    yield ("edge-%s-%d%+d-%s.intout" % (where, boundary, delta, name),
                           text.encode("latin-1"))
    for column in range(236, 262):
        for name, pattern in patterns.items():
            if name == "crend":
                continue
            text = " INTOUT\r\n" + "x" * column + pattern + "y" * 20 + "\r\n" + section
            yield "long-%d-%s.intout" % (column, name), text.encode("latin-1")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--count", type=int, default=1200)
    parser.add_argument("--seed", type=int, default=20261222)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    width = len(str(args.count - 1))
    for i in range(args.count):
        rng = random.Random(args.seed * 1000003 + i)
        with open(os.path.join(args.out, "gen%0*d.intout" % (width, i)), "wb") as f:
            f.write(one_file(rng))
    for name, data in boundary_files():
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
