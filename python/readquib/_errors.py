"""The exceptions of the package."""


class ReadQuibError(Exception):
    """Base of every error the package raises about a file or the library."""


class CannotOpenError(ReadQuibError, OSError):
    """The file cannot be opened for reading (missing, a folder, no access)."""


class NotIntoutError(ReadQuibError, ValueError):
    """The file is not an INTOUT file of the kind asked for (or of any kind)."""


class LibraryNotFoundError(ReadQuibError, ImportError):
    """The ReadQUIBUtilC library was found nowhere it was looked for."""
