"""The Python package against the braille command and the contract of libbraille.h."""

import os
import random
import subprocess
import sys
import threading
import time

import pytest

import libbraille
from libbraille import _loader
from conftest import ROOT

with open(os.path.join(ROOT, "tools", "modern.txt"), encoding="utf-8") as f:
    SAMPLE = f.read().splitlines()

TEXTS = SAMPLE + [
    "점자",
    "",
    "a",
    "가나다 abc ABC Abc",
    "The knowledge of braille 123, 점자",
    '1,234.5 + 2 = 3 (괄호) "따옴표" 100%',
    "  blanks  at  both  ends  ",
    "supercalifragilisticexpialidocious는 아주 긴 낱말입니다.",
    "漢字 한자",
]


# Braille ASCII's upper-case forms (@ A-Z [ \ ] ^) as the lower-case ones of the same cells.
_LOWER_CASE = {c: c + 0x20 for c in range(0x40, 0x5F)}


def test_cells_of_korean():
    assert libbraille.Translator().cells("점자") == "⠨⠎⠢⠨"


def test_version_is_the_tools(tool):
    assert tool("--version") == [f"braille (libbraille) {libbraille.__version__}"]


@pytest.mark.parametrize("grade", [0, 1])
def test_same_as_tool(tool, tmp_path, grade):
    source = tmp_path / "texts.txt"
    source.write_text("\n".join(TEXTS) + "\n", encoding="utf-8")
    g, i = f"-g{grade}", f"--input={source}"
    hex_code = tool(g, "-f", "hex", "forward", i)
    display = tool(g, "-f", "ascii", "display", i)
    cells = tool(g, "display", i)
    codes = tmp_path / "codes.txt"
    codes.write_text("\n".join(hex_code) + "\n", encoding="utf-8")
    back = tool(g, "-f", "hex", "back", f"--input={codes}")
    assert len(hex_code) == len(display) == len(cells) == len(back) == len(TEXTS)

    t = libbraille.Translator(grade=grade)
    for k, text in enumerate(TEXTS):
        code = t.forward(text)
        assert code.hex(" ").upper() == hex_code[k], text
        # The tool writes braille ASCII in lower case.
        assert t.display(code) == t.ascii(text), text
        assert t.display(code).translate(_LOWER_CASE) == display[k], text
        assert t.cells(text) == libbraille.to_unicode(display[k]) == cells[k], text
        assert t.back(code) == back[k], text


@pytest.mark.parametrize("grade, cells", [(1, 32), (1, 10), (0, 7), (1, 1)])
def test_wrap_same_as_tool(tool, grade, cells):
    t = libbraille.Translator(grade=grade, cells=cells)
    assert t.wrap("") == []  # where the tool writes one empty line
    for text in filter(None, TEXTS):
        lines = t.wrap(text)
        assert lines == tool(f"-g{grade}", "-c", str(cells), "wrap", "--", text), text
        # A line may go past the display only by the blank it breaks at; on a display of one
        # cell a number sign keeps its first digit with it.
        if cells > 1:
            assert all(len(line.removesuffix("⠀")) <= cells for line in lines), text
        # The lines hold the display's cells; a number cut at a line end has its number sign
        # again near the start of the next line (before its first digit, after a mark of it).
        want, got = t.cells(text).replace("⠀", ""), ""
        for k, line in enumerate(lines):
            continued = k > 0 and not lines[k - 1].endswith("⠀")
            for i, cell in enumerate(line.replace("⠀", "")):
                if continued and i < 3 and cell == "⠼" and not want[len(got):].startswith("⠼"):
                    continue
                got += cell
        assert got == want, text


def test_log_level(capfd):
    # INFO at start through liblog, as the device expects; WARN where the log is standard error.
    start = int(os.environ.get("BRAILLE_LOG_DEFAULT", libbraille.LOG_INFO))
    t = libbraille.Translator()
    t.cells("漢字")
    assert ("iHanjaCode" in capfd.readouterr().err) == (start == libbraille.LOG_INFO)
    assert libbraille.set_log_level(libbraille.LOG_WARN) == start
    t.cells("漢字")
    assert capfd.readouterr().err == ""
    assert libbraille.set_log_level(libbraille.LOG_INFO) == libbraille.LOG_WARN
    t.cells("漢字")
    assert "iHanjaCode" in capfd.readouterr().err
    with pytest.raises(ValueError):
        libbraille.set_log_level(9)


def test_options_can_change():
    t = libbraille.Translator(grade=0, cells=5)
    uncontracted = t.forward("the knowledge")
    t.grade = 1
    t.cell_count = 4
    assert (t.grade, t.cell_count) == (1, 4)
    assert t.forward("the knowledge") == libbraille.Translator().forward("the knowledge")
    assert t.forward("the knowledge") != uncontracted
    assert t.wrap("the knowledge " * 3) == ["⠮⠀⠅⠀"] * 3


def test_to_unicode():
    assert libbraille.to_unicode(".s5.") == libbraille.to_unicode(b".S5.") == "⠨⠎⠢⠨"
    assert libbraille.to_unicode(" a\r\nb") == "⠀⠁\r\n⠃"
    with pytest.raises(ValueError):
        libbraille.to_unicode("⠁")


# Lines of display cells in every form read_cells takes: Unicode braille, braille ASCII in
# either case, the two mixed, the separator in both forms, Korean, English and mixed text.
with open(os.path.join(ROOT, "tests", "data", "cells.txt"), encoding="utf-8") as f:
    CELL_LINES = f.read().split("\n")[:-1]


def _as_unicode(cells):
    """cells with their braille ASCII as Unicode braille (what the tool's back reads)."""
    return "".join(libbraille.to_unicode(c) if " " <= c <= "\x7f" else c for c in cells)


@pytest.mark.parametrize("grade", [0, 1])
@pytest.mark.parametrize("lang", ["auto", "ko", "en"])
def test_read_cells_same_as_tool(tool, tmp_path, grade, lang):
    source = tmp_path / "cells.txt"
    source.write_text("\n".join(map(_as_unicode, CELL_LINES)) + "\n", encoding="utf-8")
    want = tool(f"-g{grade}", "back", "--lang", lang, f"--input={source}")
    t = libbraille.Translator(grade=grade)
    assert [t.read_cells(cells, lang) for cells in CELL_LINES] == want
    # Braille ASCII lines read the same way with -f ascii.
    ascii_lines = [k for k, cells in enumerate(CELL_LINES) if cells.isascii() and cells]
    source.write_text("\n".join(CELL_LINES[k] for k in ascii_lines) + "\n", encoding="utf-8")
    assert tool(f"-g{grade}", "-f", "ascii", "back", "--lang", lang, f"--input={source}") == [
        want[k] for k in ascii_lines
    ]
    # Each line is read on its own, its line break kept.
    for end in ("\n", "\r\n"):
        assert t.read_cells(end.join(CELL_LINES), lang) == end.join(want)


@pytest.mark.parametrize(
    "cells, langs, text",
    [
        ("⠨⠎⠢⠨", ("auto", "ko"), "점자"),
        (".s5.", ("auto", "ko"), "점자"),
        ("J3@MAS", ("auto", "ko"), "한국어"),
        ("⠠⠃⠗⠇⠀⠊⠎⠀⠗⠂⠙", ("auto", "en"), "Braille is read"),
        (",⠃⠗⠇ IS r1d", ("auto", "en"), "Braille is read"),
        ("⠴⠠⠊⠼⠁⠓⠝⣀⠵", ("auto", "ko"), "I18n은"),
        ("0,i#ahn\x7fz", ("auto", "ko"), "I18n은"),
        ("⠨⠎⠢⠨\r\n\t.s5.\n", ("auto", "ko"), "점자\r\n\t점자\n"),
        ("", ("auto", "ko", "en"), ""),
    ],
)
def test_read_cells(cells, langs, text):
    t = libbraille.Translator()
    for lang in langs:
        assert t.read_cells(cells, lang) == text, lang
    if langs[0] == "auto":
        assert t.read_cells(cells) == text


@pytest.mark.parametrize(
    "cells, lang, error",
    [
        ("점자", "auto", ValueError),     # a letter of text
        ("⠁\0⠃", "auto", ValueError),    # a zero byte
        ("⠁\u28ff", "ko", ValueError),   # an eight-dot pattern
        ("⠁\ud800", "en", ValueError),   # a lone surrogate
        (b".s5.", "auto", TypeError),
        ("⠁", "fr", ValueError),
        ("⠁", "KO", ValueError),
        ("⠁", 1, TypeError),
    ],
)
def test_read_cells_bad_input_raises(cells, lang, error):
    t = libbraille.Translator()
    with pytest.raises(error):
        t.read_cells(cells, lang)
    assert t.read_cells("⠨⠎⠢⠨") == "점자"


def _non_decreasing(values):
    return all(a <= b for a, b in zip(values, values[1:]))


@pytest.mark.parametrize("cells", [32, 6, 1])
def test_positions_fit_the_display(cells):
    t = libbraille.Translator(cells=cells)
    for text in TEXTS + ["word " * 40]:
        p = t.positions(text)
        m = len(t.cells(text))
        assert len(p.cell_of_char) == len(text), text
        assert len(p.char_of_cell) == m, text
        assert all(0 <= c <= m for c in p.cell_of_char), text
        assert all(0 <= i < len(text) for i in p.char_of_cell), text
        assert _non_decreasing(p.cell_of_char) and _non_decreasing(p.char_of_cell), text

        w = t.positions(text, wrapped=True)
        lines = t.wrap(text)
        assert [len(row) for row in w.char_of_cell] == [len(line) for line in lines], text
        flat = [i for row in w.char_of_cell for i in row]
        assert all(0 <= i < len(text) for i in flat) and _non_decreasing(flat), text
        assert len(w.cell_of_char) == len(text), text
        assert _non_decreasing(w.cell_of_char), text
        assert all(0 <= col <= len(lines[line]) for line, col in w.cell_of_char), text


@pytest.mark.parametrize(
    "grade, text, cell_of_char",
    [
        (0, "cat dog", [0, 1, 2, 3, 4, 5, 6]),
        (1, "가나다", [0, 1, 2]),
        (1, "점자", [0, 3]),
    ],
)
def test_positions_of_each_character(grade, text, cell_of_char):
    p = libbraille.Translator(grade=grade).positions(text)
    assert p.cell_of_char == cell_of_char
    assert [p.char_of_cell[c] for c in cell_of_char] == list(range(len(text)))


@pytest.mark.parametrize(
    "text, lines, cell_of_char, char_of_cell",
    [
        ("a b", ["⠁⠀", "⠰⠃"], [(0, 0), (0, 1), (1, 0)], [[0, 1], [2, 2]]),
        ("가나 다라", ["⠫⠉⠀", "⠊⠐⠣"], [(0, 0), (0, 1), (0, 2), (1, 0), (1, 1)],
         [[0, 1, 2], [3, 4, 4]]),
        ("", [], [], []),
        ("a\r\n", ["⠁"], [(0, 0), (0, 1), (0, 1)], [[0]]),
    ],
)
def test_wrapped_positions(text, lines, cell_of_char, char_of_cell):
    t = libbraille.Translator(cells=3)
    assert t.wrap(text) == lines
    assert t.positions(text, wrapped=True) == (cell_of_char, char_of_cell)


def test_text_without_braille_does_not_break():
    t = libbraille.Translator()
    for text in ["😀", "a😀b", "é", "\u200b", "\U0010ffff", "\x01\x7f"]:
        code = t.forward(text)
        assert b"\0" not in code
        assert isinstance(t.back(code), str)
        assert len(t.positions(text).char_of_cell) == len(t.cells(text))
        t.wrap(text)


def test_text_without_braille_is_one_blank_as_in_tool(tool):
    t = libbraille.Translator()
    for text in ["😀", "a ƀ b", "a é b"]:
        assert t.forward(text).hex(" ").upper() == tool("-f", "hex", "forward", "--", text)[0]
    # é is written as e, ƀ (no decomposition into code page 949) as a blank
    assert t.back(t.forward("café ƀ")) == "cafe  "


def test_two_call_sizing_at_every_boundary():
    with libbraille.Translator() as t:
        text = "점자 braille 123".encode()
        code = t.forward("점자 braille 123")
        args = (t._handle, text, len(text))
        for guess in [0, 1, len(code) - 1, len(code), len(code) + 1]:
            assert libbraille._sized(libbraille._forward, args, guess) == code


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda t: t.forward("a\0b"), ValueError),
        (lambda t: t.forward("\ud800"), ValueError),
        (lambda t: t.cells("가\udfff"), ValueError),
        (lambda t: t.positions("\0"), ValueError),
        (lambda t: t.wrap("\ud83d"), ValueError),
        (lambda t: t.forward(b"abc"), TypeError),
        (lambda t: t.back(b"\xae\0\xf3"), ValueError),
        (lambda t: t.display(b"\0"), ValueError),
        (lambda t: t.back("abc"), TypeError),
        (lambda t: setattr(t, "grade", 3), ValueError),
        (lambda t: setattr(t, "grade", "1"), TypeError),
        (lambda t: setattr(t, "cell_count", 0), ValueError),
        (lambda t: setattr(t, "cell_count", 2**32 + 8), ValueError),
    ],
)
def test_bad_input_raises(call, error):
    t = libbraille.Translator(grade=0, cells=8)
    with pytest.raises(error):
        call(t)
    assert (t.grade, t.cell_count) == (0, 8)
    assert t.cells("점자") == libbraille.Translator(grade=0).cells("점자")


@pytest.mark.parametrize("options", [{"grade": 5}, {"grade": -1}, {"cells": 0}, {"cells": -3}])
def test_bad_options_raise(options):
    with pytest.raises(ValueError):
        libbraille.Translator(**options)


def test_closed_translator_raises():
    with libbraille.Translator() as t:
        assert t.cells("a")
    assert t.closed
    t.close()
    t.stop()
    for call in [
        lambda: t.forward("a"),
        lambda: t.back(b"a"),
        lambda: t.cells("a"),
        lambda: t.ascii("a"),
        lambda: t.wrap("a"),
        lambda: t.positions("a"),
        lambda: t.read_cells("⠁"),
        lambda: setattr(t, "grade", 0),
        lambda: t.__enter__(),
    ]:
        with pytest.raises(ValueError):
            call()


def _results(t, texts):
    return [(t.forward(s), t.cells(s), t.wrap(s), t.positions(s)) for s in texts]


@pytest.mark.parametrize("shared", [False, True])
def test_threads_give_the_same_results(shared):
    texts = TEXTS * 20
    expected = {g: _results(libbraille.Translator(grade=g, cells=12), texts) for g in (0, 1)}
    common = libbraille.Translator(grade=1, cells=12)
    got, errors = {}, []

    def work(k):
        try:
            t = common if shared else libbraille.Translator(grade=k % 2, cells=12)
            got[k] = _results(t, texts)
        except Exception as e:  # reported below
            errors.append(e)

    threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not errors
    for k in range(4):
        assert got[k] == expected[1 if shared else k % 2]


def test_stop_ends_a_running_translation():
    t = libbraille.Translator()
    text = "점자는 손가락 끝으로 읽는 글자입니다. " * 20000
    outcome = []

    def work():
        for _ in range(50):
            try:
                t.forward(text)
            except libbraille.Stopped:
                outcome.append("stopped")
                return
        outcome.append("never stopped")

    thread = threading.Thread(target=work)
    thread.start()
    while thread.is_alive():
        t.stop()
        thread.join(0.001)
    assert outcome == ["stopped"]
    assert t.cells("점자") == "⠨⠎⠢⠨"


def test_a_stop_never_cuts_a_result():
    # The display of Hanja translates each reading; a stop either ends the call or misses it.
    before = libbraille.set_log_level(libbraille.LOG_WARN)
    t = libbraille.Translator()
    text = "漢字 " * 50
    start = time.perf_counter()
    expected = {"cells": t.cells(text), "wrap": t.wrap(text)}
    call = (time.perf_counter() - start) / 2
    rng = random.Random(44)
    outcomes = []
    finished = threading.Event()

    def work():
        for _ in range(200):
            for name in ("cells", "wrap"):
                try:
                    outcomes.append(getattr(t, name)(text) == expected[name])
                except libbraille.Stopped:
                    outcomes.append("stopped")
        finished.set()

    thread = threading.Thread(target=work)
    thread.start()
    while not finished.is_set():
        t.stop()
        time.sleep(rng.uniform(0, 3 * call))  # some stops land inside calls, some between
    thread.join()
    libbraille.set_log_level(before)
    assert False not in outcomes
    assert "stopped" in outcomes and True in outcomes
    assert t.cells("점자") == "⠨⠎⠢⠨"


def test_library_search_order(tmp_path):
    package = tmp_path / "src" / "python" / "libbraille"
    package.mkdir(parents=True)
    build = tmp_path / "src" / "build" / "libbraille.so"
    installed = tmp_path / "lib" / "libbraille.so"
    for path in (build, installed):
        path.parent.mkdir(parents=True, exist_ok=True)
        path.touch()
    relative = os.path.relpath(installed, package)

    def first(environ, recorded):
        return _loader.candidates(str(package), environ, recorded)[0][0]

    chosen = {"LIBBRAILLE_LIBRARY": "x/libbraille.so"}
    assert first(chosen, relative) == os.path.abspath("x/libbraille.so")
    assert first({}, relative) == str(installed)
    assert first({}, "../missing/libbraille.so") == str(build)
    build.unlink()
    assert first({}, None) != str(build)


def test_missing_library_names_the_variable(tmp_path):
    env = dict(os.environ, LIBBRAILLE_LIBRARY=str(tmp_path / "libbraille.so"))
    run = subprocess.run(
        [sys.executable, "-c", "import libbraille"],
        env=dict(env, PYTHONPATH=os.path.join(ROOT, "python")),
        cwd=tmp_path,  # a directory holding libbraille.so would shadow the package
        capture_output=True,
        text=True,
    )
    assert run.returncode != 0
    assert "ImportError" in run.stderr and "LIBBRAILLE_LIBRARY" in run.stderr
