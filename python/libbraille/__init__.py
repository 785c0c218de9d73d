"""Korean and English braille translation: Python bindings of libbraille.so.

    >>> import libbraille
    >>> with libbraille.Translator() as t:
    ...     t.cells("점자")
    '⠨⠎⠢⠨'

A Translator owns one translation handle of the library with its own options. Its calls run one
at a time (a Translator shared by threads serializes them); Translators of different threads
run in parallel, since ctypes releases the GIL while the library works.
"""

import bisect
import ctypes
import operator
import os
import threading
from typing import List, NamedTuple, Tuple

from . import _loader

__all__ = [
    "Translator",
    "Positions",
    "WrappedPositions",
    "Stopped",
    "to_unicode",
    "set_log_level",
    "LOG_VERBOSE",
    "LOG_DEBUG",
    "LOG_INFO",
    "LOG_WARN",
    "LOG_ERROR",
    "LOG_SILENT",
    "library_path",
]

try:
    from . import _config

    _installed = _config.LIBRARY
except ImportError:
    _installed = None

_lib, library_path = _loader.load(
    os.path.dirname(os.path.abspath(__file__)), os.environ, _installed
)

_handle = ctypes.c_void_p
_out = ctypes.POINTER(ctypes.c_char)
_ints = ctypes.POINTER(ctypes.c_int)
_size = ctypes.c_size_t


def _declare(name, restype, *argtypes):
    f = getattr(_lib, name)
    f.restype = restype
    f.argtypes = argtypes
    return f


_version = _declare("braille_version", ctypes.c_char_p)
_new = _declare("braille_new", _handle)
_free = _declare("braille_free", None, _handle)
_set_grade = _declare("braille_set_grade", ctypes.c_int, _handle, ctypes.c_int)
_set_cells = _declare("braille_set_cells", ctypes.c_int, _handle, ctypes.c_int)
_set_formatter = _declare("braille_set_formatter", ctypes.c_int, _handle, ctypes.c_int)
_stop = _declare("braille_stop", None, _handle)
_forward = _declare("braille_forward", ctypes.c_int, _handle, ctypes.c_char_p, _size, _out, _size)
_backward = _declare("braille_backward", ctypes.c_int, _handle, ctypes.c_char_p, _size, _out, _size)
_display = _declare("braille_display", ctypes.c_int, _handle, ctypes.c_char_p, _size, _out, _size)
_wrap = _declare("braille_wrap", ctypes.c_int, _handle, ctypes.c_char_p, _size, _out, _size)
_to_unicode = _declare("braille_to_unicode", ctypes.c_int, ctypes.c_char_p, _size, _out, _size)
_read_cells = _declare(
    "braille_read_cells", ctypes.c_int, _handle, ctypes.c_char_p, _size, ctypes.c_int, _out, _size
)
_set_log_level = _declare("braille_set_log_level", ctypes.c_int, ctypes.c_int)
_positions = _declare(
    "braille_positions", ctypes.c_int, _handle, ctypes.c_char_p, _size, ctypes.c_int,
    _ints, _size, _ints, _size,
)

__version__ = _version().decode("ascii")

_POSITIONS_WRAPPED = 1
_INT_MAX = 2**31 - 1


class Stopped(Exception):
    """Translator.stop() ended the translation."""


_ERRORS = {
    -1: (ValueError, "invalid argument"),
    -2: (ValueError, "the text is not well-formed UTF-8 or holds a NUL character"),
    -3: (ValueError, "the braille code holds a zero byte"),
    -4: (MemoryError, "out of memory"),
    -5: (ValueError, "the input or its result is too long"),
    -6: (Stopped, "stopped"),
    -7: (ValueError, "the cells hold a character that is no cell"),
}

# The languages of read_cells: how a line that no English start sign marks is read.
_LANGUAGES = {"auto": 0, "ko": 1, "en": 2}


def _check(result, call):
    if result >= 0:
        return result
    kind, message = _ERRORS.get(result, (RuntimeError, "unknown error"))
    raise kind(f"{call.__name__}: {message} ({result})")


def _sized(call, args, guess):
    """The result of an output-producing call as bytes: a first call into a buffer of guess
    bytes, and when that was too small a second one into a buffer of the reported length."""
    size = guess + 1
    buf = ctypes.create_string_buffer(size)
    n = _check(call(*args, buf, size), call)
    if n >= size:
        size = n + 1
        buf = ctypes.create_string_buffer(size)
        again = _check(call(*args, buf, size), call)
        if again != n:
            raise RuntimeError(f"{call.__name__}: the result changed length ({n}, then {again})")
    return buf.raw[:n]


def _text_bytes(text):
    if not isinstance(text, str):
        raise TypeError(f"text must be str, not {type(text).__name__}")
    if "\0" in text:
        raise ValueError(f"text holds a NUL character at index {text.index(chr(0))}")
    try:
        return text.encode("utf-8")
    except UnicodeEncodeError as e:
        raise ValueError(f"text holds a lone surrogate at index {e.start}") from None


def _code_bytes(code):
    if isinstance(code, str) or not isinstance(code, (bytes, bytearray, memoryview)):
        raise TypeError(f"braille code must be bytes, not {type(code).__name__}")
    code = bytes(code)
    if b"\0" in code:
        raise ValueError(f"braille code holds a zero byte at index {code.index(0)}")
    return code


def _unicode(display):
    """Display bytes as Unicode braille, one character per byte."""
    return _sized(_to_unicode, (display, len(display)), 3 * len(display)).decode("utf-8")


def _lines(text):
    """Display lines, each ended by CR LF, as a list."""
    if text and not text.endswith("\r\n"):
        raise RuntimeError("braille_wrap: the last line has no CR LF")
    return text.split("\r\n")[:-1]


def to_unicode(display):
    """Display text (braille ASCII, str or bytes) as Unicode braille: each character 0x20-0x7E
    becomes its six-dot pattern U+2800-U+283F, control characters stay as they are."""
    if isinstance(display, str):
        try:
            display = display.encode("ascii")
        except UnicodeEncodeError as e:
            raise ValueError(f"display text holds a non-ASCII character at {e.start}") from None
    elif not isinstance(display, (bytes, bytearray, memoryview)):
        raise TypeError(f"display text must be str or bytes, not {type(display).__name__}")
    return _unicode(bytes(display))


# The priorities of the library's log lines, as Android's log numbers them.
LOG_VERBOSE, LOG_DEBUG, LOG_INFO, LOG_WARN, LOG_ERROR, LOG_SILENT = 2, 3, 4, 5, 6, 8


def set_log_level(level):
    """Sets the least priority of the library's log lines that are written (to Android's log or
    standard error), for the whole process, and returns the one before. LOG_INFO writes every
    line, three for each Hanja shown; LOG_WARN keeps them out. A library that writes to standard
    error (built without liblog, as the Debian package's is) starts at LOG_WARN, one built with
    liblog at LOG_INFO."""
    level = _option(level, "level", LOG_VERBOSE, LOG_SILENT)
    return _check(_set_log_level(level), set_log_level)


class Positions(NamedTuple):
    """Position maps between a text and its display cells (Translator.positions)."""

    cell_of_char: List[int]
    """For each character of the text, the cell where its braille starts (a character that
    gives no cells: the cell of the next braille, the cell count at the end)."""
    char_of_cell: List[int]
    """For each display cell, the index of the character its braille belongs to."""


class WrappedPositions(NamedTuple):
    """Position maps between a text and the lines of Translator.wrap (positions(wrapped=True))."""

    cell_of_char: List[Tuple[int, int]]
    """For each character, (line, column) of the cell where its braille starts; a character
    that gives no cells has the position of the next braille, or the end of the last line
    ((0, 0) when there is none)."""
    char_of_cell: List[List[int]]
    """For each line of wrap() and each cell of it, the index of its character."""


def _option(value, name, low, high):
    value = operator.index(value)
    if not low <= value <= high:
        raise ValueError(f"{name} must be {low}..{high}, not {value}")
    return value


class Translator:
    """One translation handle: text to braille code, display cells and lines, and back.

    grade: 0 uncontracted, 1 contracted (the default), 2 Latin letters copied as they are.
    cells: the cells of a display line for wrap() and positions(wrapped=True).
    formatter: the device's formatter flag; no output depends on it at present.
    """

    def __init__(self, grade=1, cells=32, formatter=False):
        self._handle = None
        self._lock = threading.Lock()       # one call on the handle at a time
        self._stop_lock = threading.Lock()  # stop() against close()
        self._free = _free                  # kept for __del__ at interpreter exit
        grade = _option(grade, "grade", 0, 2)
        cells = _option(cells, "cells", 1, _INT_MAX)
        handle = _new()
        if not handle:
            raise MemoryError("braille_new: out of memory")
        self._handle = handle
        self._grade = self._cells = None
        self._formatter = False
        self.grade = grade
        self.cell_count = cells
        self.formatter = formatter

    # --- life ---------------------------------------------------------------------------
    def close(self):
        """Frees the handle; later calls raise ValueError. Closing twice is harmless."""
        with self._lock, self._stop_lock:
            handle, self._handle = self._handle, None
            if handle:
                self._free(handle)

    @property
    def closed(self):
        return self._handle is None

    def __enter__(self):
        self._live()
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        handle = getattr(self, "_handle", None)
        if handle:
            self._handle = None
            self._free(handle)

    def __repr__(self):
        state = "closed" if self.closed else f"grade={self._grade}, cells={self._cells}"
        return f"<libbraille.Translator {state}>"

    def _live(self):
        handle = self._handle
        if handle is None:
            raise ValueError("the Translator is closed")
        return handle

    # --- options ------------------------------------------------------------------------
    @property
    def grade(self):
        """0 uncontracted, 1 contracted, 2 Latin letters copied as they are."""
        return self._grade

    @grade.setter
    def grade(self, grade):
        grade = _option(grade, "grade", 0, 2)
        with self._lock:
            _check(_set_grade(self._live(), grade), _set_grade)
            self._grade = grade

    @property
    def cell_count(self):
        """The cells of a display line (the constructor's cells)."""
        return self._cells

    @cell_count.setter
    def cell_count(self, cells):
        cells = _option(cells, "cells", 1, _INT_MAX)
        with self._lock:
            _check(_set_cells(self._live(), cells), _set_cells)
            self._cells = cells

    @property
    def formatter(self):
        return self._formatter

    @formatter.setter
    def formatter(self, on):
        on = bool(on)
        with self._lock:
            _check(_set_formatter(self._live(), int(on)), _set_formatter)
            self._formatter = on

    def stop(self):
        """Ends the call of this translator that runs in another thread (forward(), back(),
        cells(), ascii(), wrap(), positions() or read_cells()): it raises Stopped soon after. A
        stop reaches only the library call that runs when it is made, so a call it did not
        reach gives its whole result; with none running it does nothing."""
        with self._stop_lock:
            if self._handle:
                _stop(self._handle)

    # --- translation --------------------------------------------------------------------
    def _forward(self, handle, text):
        data = _text_bytes(text)
        return _sized(_forward, (handle, data, len(data)), 2 * len(data) + 16)

    def _display(self, handle, code):
        return _sized(_display, (handle, code, len(code)), 2 * len(code) + 16)

    def _wrap(self, handle, code):
        return _sized(_wrap, (handle, code, len(code)), 2 * len(code) + 16)

    def forward(self, text):
        """The braille code of text (bytes, never holding a zero byte)."""
        with self._lock:
            return self._forward(self._live(), text)

    def back(self, code):
        """The text of braille code."""
        code = _code_bytes(code)
        with self._lock:
            out = _sized(_backward, (self._live(), code, len(code)), 3 * len(code) + 16)
        return out.decode("utf-8")

    def display(self, code):
        """The display text of braille code: braille ASCII, one character per cell."""
        code = _code_bytes(code)
        with self._lock:
            return self._display(self._live(), code).decode("ascii")

    def ascii(self, text):
        """The display text of text, in braille ASCII: display(forward(text))."""
        with self._lock:
            handle = self._live()
            return self._display(handle, self._forward(handle, text)).decode("ascii")

    def cells(self, text):
        """The display cells of text in Unicode braille (U+2800-U+283F)."""
        with self._lock:
            handle = self._live()
            display = self._display(handle, self._forward(handle, text))
        return _unicode(display)

    def wrap(self, text):
        """The display lines of text in Unicode braille, each at most cell_count cells and the
        blank it breaks at. Empty text gives no line."""
        with self._lock:
            handle = self._live()
            wrapped = self._wrap(handle, self._forward(handle, text))
        return _lines(_unicode(wrapped))

    def read_cells(self, cells, lang="auto"):
        """The text of display cells (a str of Unicode braille U+2800-U+283F, braille ASCII in
        either case and the separator U+28C0 or U+007F, mixed freely; control characters kept,
        each line read on its own), at this translator's grade. lang says how a line that no
        English start sign marks is read: "auto" (by its cells), "ko" or "en"."""
        if not isinstance(lang, str):
            raise TypeError(f"lang must be str, not {type(lang).__name__}")
        language = _LANGUAGES.get(lang)
        if language is None:
            raise ValueError(f"lang must be 'auto', 'ko' or 'en', not {lang!r}")
        if not isinstance(cells, str):
            raise TypeError(f"cells must be str, not {type(cells).__name__}")
        try:
            data = cells.encode("utf-8")
        except UnicodeEncodeError as e:
            raise ValueError(f"cells hold a lone surrogate at index {e.start}") from None
        with self._lock:
            args = (self._live(), data, len(data), language)
            out = _sized(_read_cells, args, 2 * len(data) + 16)
        return out.decode("utf-8")

    def positions(self, text, wrapped=False):
        """Position maps for cursor routing: Positions between text and cells(text), or with
        wrapped=True WrappedPositions between text and the lines of wrap(text)."""
        data = _text_bytes(text)
        chars = len(text)
        with self._lock:
            handle = self._live()
            flags = _POSITIONS_WRAPPED if wrapped else 0
            args = (handle, data, len(data), flags)
            cell_of_char = (ctypes.c_int * max(chars, 1))()
            size = 2 * len(data) + 16
            char_of_cell = (ctypes.c_int * size)()
            m = _check(_positions(*args, cell_of_char, chars, char_of_cell, size), _positions)
            if m > size:
                char_of_cell = (ctypes.c_int * m)()
                again = _check(_positions(*args, cell_of_char, chars, char_of_cell, m), _positions)
                if again != m:
                    raise RuntimeError(f"braille_positions: the cells changed ({m}, then {again})")
            if wrapped:
                display = self._wrap(handle, self._forward(handle, text))
        cell_of_char = cell_of_char[:chars]
        char_of_cell = char_of_cell[:m]
        if not wrapped:
            return Positions(cell_of_char, char_of_cell)
        if len(display) != m:
            raise RuntimeError(f"braille_positions: {m} cells, braille_wrap {len(display)}")
        return _wrapped_positions(_lines(display.decode("ascii")), cell_of_char, char_of_cell)


def _wrapped_positions(lines, cell_of_char, char_of_cell):
    """Turns offsets into the CR LF-separated wrap output into (line, column) and per-line maps."""
    starts = []
    offset = 0
    for line in lines:
        starts.append(offset)
        offset += len(line) + 2

    def place(cell):
        if not lines:
            return 0, 0
        line = max(bisect.bisect_right(starts, cell) - 1, 0)
        return line, min(cell - starts[line], len(lines[line]))

    return WrappedPositions(
        [place(cell) for cell in cell_of_char],
        [char_of_cell[start:start + len(line)] for start, line in zip(starts, lines)],
    )
