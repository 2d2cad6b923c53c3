"""Results: views of one row of the columns a read made. Nothing is copied
into Python objects until a value is asked for."""

from collections.abc import Mapping, Sequence
from typing import NamedTuple, Optional, Union

from . import _library as _c
from ._catalogue import catalogue


class Quantity(NamedTuple):
    """One value, and what became of it."""

    value: Union[int, float, str, None]  # None when it was not read
    unit: str = ""  # "M", "M2", "M3", "kg"; "" for counts, codes and letters
    known: Optional[bool] = None  # letters: True when every code has a letter; None when not read
    state: str = "read"  # "read", "section not found", "position not held", "no letter", "no row"


class Result(Mapping):
    """One file: its path, kind, status, problems and sections, and a mapping
    from value name to Quantity (every value of its kind, in catalogue order;
    none when its kind could not be told)."""

    __slots__ = ("_columns", "_row")

    def __init__(self, columns, row):
        self._columns = columns
        self._row = row

    @property
    def path(self):
        """The path as given."""
        return self._columns.path_at(self._row)

    @property
    def kind(self):
        """"nold" or "pirk"; None when the file's kind could not be told."""
        return catalogue().kind_names.get(self._columns.kind_at(self._row))

    @property
    def status(self):
        """"ok", "warning" or "error"."""
        return catalogue().file_statuses[self._columns.status_at(self._row)]

    @property
    def problems(self):
        """The warnings, or for an error its reason; () when none."""
        text = self._columns.problems_at(self._row)
        return tuple(text.splitlines()) if text else ()

    @property
    def sections(self):
        """Block code -> what the read made of the section ("ended",
        "unterminated", "not found", "not read", "other design")."""
        kind = self._columns.kind_at(self._row)
        names = catalogue().section_states
        codes = catalogue().sections.get(kind, ())
        cell = self._columns.section_cell
        return {code: names[cell(kind, index, self._row)] for index, code in enumerate(codes)}

    @property
    def found(self):
        """The block codes of the sections found (ended or unterminated)."""
        return [code for code, state in self.sections.items() if state in ("ended", "unterminated")]

    def _entries(self):
        return catalogue().values.get(self._columns.kind_at(self._row), ())

    def quantity(self, index):
        """The Quantity of value `index` of the file's kind."""
        kind = self._columns.kind_at(self._row)
        names = catalogue()
        info = names.values.get(kind, ())[index]
        state, raw = self._columns.value_cell(kind, index, self._row)
        known = None
        if info.type == "letters":
            known = True if state in _c.VALUES_READ else False if state == _c.VALUE_NO_LETTER else None
        if state not in _c.VALUES_READ:
            value = None
        elif info.type == "letters":
            value = raw.decode("ascii")
        elif info.type == "integer":
            value = int(raw)
        else:
            value = float(raw)
        return Quantity(value, info.unit, known, names.value_states[state])

    def __getitem__(self, name):
        try:
            index = catalogue().indexes.get(self._columns.kind_at(self._row), {}).get(name)
        except TypeError:  # a name that cannot be hashed is no value's name
            index = None
        if index is None:
            raise KeyError(name)
        return self.quantity(index)

    def __iter__(self):
        return (info.name for info in self._entries())

    def __len__(self):
        return len(self._entries())

    def value(self, name):
        """The number or letters alone; None when not read."""
        return self[name].value

    def unit(self, name):
        """The unit text, "" for a value without one."""
        return self[name].unit

    def _key(self):
        return (self.path, self.kind, self.status, self.problems, self.sections, dict(self.items()))

    def __eq__(self, other):
        if not isinstance(other, Result):
            return NotImplemented
        return self._key() == other._key()

    __hash__ = None

    def __reduce__(self):
        # Every pickle protocol, 0 and 1 too, which know no __slots__.
        return (Result, (self._columns, self._row))

    def __repr__(self):
        problems = f", problems={list(self.problems)!r}" if self.problems else ""
        return f"Result(path={self.path!r}, kind={self.kind!r}, status={self.status!r}{problems})"


class ResultList(Sequence):
    """The Results of read_many, in the order of its paths; to_frame takes
    its columns whole."""

    __slots__ = ("_columns",)

    def __init__(self, columns):
        self._columns = columns

    def __len__(self):
        return len(self._columns)

    def __getitem__(self, index):
        if isinstance(index, slice):
            return ResultList(self._columns.take(index))
        if index < 0:
            index += len(self)
        if not 0 <= index < len(self):
            raise IndexError("result index out of range")
        return Result(self._columns, index)

    def __reduce__(self):
        return (ResultList, (self._columns,))

    def __repr__(self):
        return f"<ResultList of {len(self)} files>"
