"""The files a list of inputs stands for, walked as the readquib tool walks
them: folders recursively, in the order of their names' bytes, links to
folders not followed; a walked file is read only when it tells its kind,
unless the walk took it by its name (`*.intout` in any case, or a glob's
match), and then a file that tells none is an error row. Globs match as
the tool's --glob does (docs/outputs.md, "Choosing files with --glob")."""

import os
import sys
from typing import NamedTuple, Optional

IGNORE_CASE = sys.platform == "win32"  # as the file system compares names
WILDCARDS = "*?["


class Input(NamedTuple):
    path: str  # as every output shows it: the folder given, then the names below it
    walked: bool  # found by a walk: read as it tells, kept as the walk's rules say
    error: str = ""  # why it cannot be read at all (a folder that cannot be listed)
    by_name: bool = False  # a walked file taken by its name
    relative: Optional[str] = None  # walked: the path below the folder, with "/"


def _native(text):
    """The bytes a name is matched and sorted by: the system's on POSIX,
    UTF-8 on Windows."""
    if isinstance(text, bytes):
        return text
    if sys.platform == "win32":
        return text.encode("utf-8", "surrogatepass")
    return os.fsencode(text)


def _lower(byte):
    return byte + 32 if 65 <= byte <= 90 else byte


def _same(a, b, ignore_case):
    return _lower(a) == _lower(b) if ignore_case else a == b


def _bracket(pattern, p, c, ignore_case):
    """(matched, just past the ']') of the bracket expression at pattern[p]
    (just past its '['); (False, None) when the '[' is never closed."""
    negate = p < len(pattern) and pattern[p] in b"!^"
    if negate:
        p += 1
    matched = False
    first = True
    while p < len(pattern) and (first or pattern[p] != ord("]")):
        first = False
        low = high = pattern[p]
        if p + 2 < len(pattern) and pattern[p + 1] == ord("-") and pattern[p + 2] != ord("]"):
            high = pattern[p + 2]
            p += 3
        else:
            p += 1
        if c is not None and (_same(c, low, ignore_case) or low <= c <= high):
            matched = True
    if p >= len(pattern):
        return False, None
    return matched != negate, p + 1


def glob_error(pattern):
    """Why `pattern` is no glob ("'[' without its ']'"), or "" when it is one."""
    pattern = _native(pattern)
    start = 1 if pattern[:1] == b"!" else 0
    if len(pattern) == start:
        return "an empty pattern"
    p = start
    while p < len(pattern):
        if pattern[p] == ord("["):
            q = p + 1
            if q < len(pattern) and pattern[q] in b"!^":
                q += 1
            if q < len(pattern):
                q += 1
            while q < len(pattern) and pattern[q] != ord("]"):
                q += 1
            if q >= len(pattern):
                return "'[' without its ']'"
            p = q
        p += 1
    return ""


def _two_stars(pattern, p):
    return (
        pattern[p : p + 2] == b"**"
        and (p == 0 or pattern[p - 1] != ord("*"))
        and (p + 2 >= len(pattern) or pattern[p + 2] != ord("*"))
    )


def _collapsed(pattern):
    """Runs of "**/" are one."""
    out = bytearray()
    p = 0
    while p < len(pattern):
        if (
            _two_stars(pattern, p)
            and p + 2 < len(pattern)
            and pattern[p + 2] == ord("/")
            and _two_stars(pattern, p + 3)
            and (p + 5 == len(pattern) or pattern[p + 5] == ord("/"))
        ):
            p += 3
            continue
        out.append(pattern[p])
        p += 1
    return bytes(out)


LITERAL, ANY_ONE, BRACKET, STAR, ACROSS, FOLDERS = range(6)


def _compile(pattern):
    steps = []  # (kind, byte or bracket start)
    p = 0
    while p < len(pattern):
        c = pattern[p]
        if c == ord("*"):
            stars = 0
            while p < len(pattern) and pattern[p] == ord("*"):
                stars += 1
                p += 1
            if stars == 1:
                steps.append((STAR, 0))
            elif stars % 2 == 0 and p < len(pattern) and pattern[p] == ord("/"):
                if stars > 2:
                    steps.append((ACROSS, 0))
                steps.append((FOLDERS, 0))
                steps.append((ACROSS, 0))
            else:
                steps.append((ACROSS, 0))
            continue
        if c == ord("?"):
            steps.append((ANY_ONE, 0))
            p += 1
            continue
        if c == ord("["):
            _, after = _bracket(pattern, p + 1, None, False)
            if after is not None:
                steps.append((BRACKET, p + 1))
                p = after
                continue
        steps.append((LITERAL, c))
        p += 1
    return steps


def _match(pattern, text, ignore_case):
    steps = _compile(pattern)
    count = len(steps)

    def close(reached):
        for i in range(count):
            if reached[i]:
                kind = steps[i][0]
                if kind in (STAR, ACROSS, FOLDERS):
                    reached[i + 1] = True
                if kind == FOLDERS:
                    reached[i + 3] = True

    now = [False] * (count + 1)
    now[0] = True
    close(now)
    slash = ord("/")
    for c in text:
        after = [False] * (count + 1)
        alive = False
        for i in range(count):
            if not now[i]:
                continue
            kind, data = steps[i]
            if kind == LITERAL:
                if _same(data, c, ignore_case):
                    after[i + 1] = True
            elif kind == ANY_ONE:
                if c != slash:
                    after[i + 1] = True
            elif kind == BRACKET:
                if c != slash and _bracket(pattern, data, c, ignore_case)[0]:
                    after[i + 1] = True
            elif kind == STAR:
                if c != slash:
                    after[i] = True
            elif kind == ACROSS:
                after[i] = True
            alive = alive or after[i] or after[i + 1]
        if not alive:
            return False
        close(after)
        now = after
    return now[count]


def glob_matches(pattern, relative, ignore_case=IGNORE_CASE):
    """Whether a path below the walked folder ("run1/a.intout") matches: a
    pattern without "/" its last name, one with "/" the whole path."""
    pattern, relative = _native(pattern), _native(relative)
    if b"/" not in pattern:
        return _match(_collapsed(pattern), relative.rpartition(b"/")[2], ignore_case)
    return _match(_collapsed(pattern[1:] if pattern[:1] == b"/" else pattern), relative, ignore_case)


def _named_as_intout(name):
    return len(name) > 7 and name[-7:].lower() == ".intout"


class Walker:
    """The inputs of one list of arguments, in order."""

    def __init__(self, globs=()):
        self.globs = list(globs)
        for pattern in self.globs:
            reason = glob_error(pattern)
            if reason:
                raise ValueError(f"invalid glob {pattern!r}: {reason}")
        self.inputs = []

    def _wanted(self, relative, globs):
        """(taken, taken by a positive pattern's match)."""
        positive = taken = False
        for glob in globs:
            negated = glob[:1] == "!"
            matches = glob_matches(glob[1:] if negated else glob, relative)
            if negated and matches:
                return False, False
            if not negated:
                positive = True
                taken = taken or matches
        return (not positive or taken), taken

    def add(self, argument):
        """One argument: a folder is walked, a pattern (a name with `*`, `?`
        or `[` that is no file) walks the folder before its first wildcard
        with the rest as its glob, anything else is a file."""
        path = os.fsdecode(os.fspath(argument))
        if os.path.isdir(path):
            self._walk(path, path, "", self.globs)
        elif any(c in path for c in WILDCARDS) and not os.path.lexists(path):
            self._pattern(path)
        else:
            self.inputs.append(Input(path, False))

    def _pattern(self, pattern):
        separators = "/\\" if sys.platform == "win32" else "/"
        parts = pattern.replace("\\", "/").split("/") if sys.platform == "win32" else pattern.split("/")
        fixed = 0
        while fixed < len(parts) - 1 and not any(c in parts[fixed] for c in WILDCARDS):
            fixed += 1
        # The folder as it was typed, and the pattern below it from its start.
        folder_text = pattern[: sum(len(part) + 1 for part in parts[:fixed])]
        rest = "/" + "/".join(parts[fixed:])
        reason = glob_error(rest)
        if reason:
            raise ValueError(f"invalid pattern {pattern!r}: {reason}")
        folder = folder_text.rstrip(separators) or (folder_text[:1] if folder_text else ".")
        before = len(self.inputs)
        if os.path.isdir(folder):
            negatives = [glob for glob in self.globs if glob[:1] == "!"]
            self._walk(folder, folder_text, "", [rest] + negatives)
        if len(self.inputs) == before:
            self.inputs.append(Input(pattern, False, "no file matches"))

    def _walk(self, folder, shown, relative, globs):
        """Walks `folder`, whose files are shown as `shown` and their names
        (the pattern's folder "" for the current one)."""
        try:
            with os.scandir(folder) as listing:
                entries = list(listing)
        except OSError as error:
            self.inputs.append(Input(shown, False, f"cannot read the folder: {_reason(error)}"))
            return
        found = []
        for entry in entries:
            try:
                is_link = entry.is_symlink()
                if is_link:
                    try:
                        kind = "file" if entry.is_file() else "other"
                    except OSError as error:
                        found.append((entry.name, "error", f"cannot examine the link's target: {_reason(error)}"))
                        continue
                else:
                    kind = (
                        "folder"
                        if entry.is_dir(follow_symlinks=False)
                        else "file"
                        if entry.is_file(follow_symlinks=False)
                        else "other"
                    )
            except OSError as error:
                found.append((entry.name, "error", f"cannot examine the entry: {_reason(error)}"))
                continue
            found.append((entry.name, kind, ""))
        found.sort(key=lambda item: _native(item[0]))
        joint = "" if not shown or shown.endswith(os.sep) or (os.altsep and shown.endswith(os.altsep)) else os.sep
        for name, kind, error in found:
            path = shown + joint + name
            inside = f"{relative}/{name}" if relative else name
            if kind == "error":
                self.inputs.append(Input(path, False, error))
            elif kind == "folder":
                self._walk(os.path.join(folder, name), path, inside, globs)
            elif kind == "file":
                taken, by_name = self._wanted(inside, globs)
                if taken:
                    self.inputs.append(Input(path, True, "", by_name or _named_as_intout(name), inside))


def _reason(error):
    return os.strerror(error.errno) if error.errno else str(error)


def walk_inputs(arguments, globs=()):
    """The Inputs of `arguments`, in order."""
    walker = Walker(globs)
    for argument in arguments:
        walker.add(argument)
    return walker.inputs


def holds_walk(argument):
    """Whether one argument stands for many files: a folder or a pattern."""
    path = os.fsdecode(os.fspath(argument))
    return os.path.isdir(path) or (any(c in path for c in WILDCARDS) and not os.path.lexists(path))
