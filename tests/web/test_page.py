"""The braille page in a real browser, checked against the native library and the braille tool:
cells, wrapped display lines, the text read back, the cursor's cell, routing, the BRF download,
file:// use, keyboard use and the page's labels; cells typed on six keys and read back; and the
module under Node.js."""

import gzip
import time

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import browser
import libbraille

FAQ = "/usr/share/doc/debian/FAQ/debian-faq.ko.txt.gz"

# (text, grade, cells): what the table types or pastes into the page.
CASES = [
    ("점자는 손끝으로 읽는 글자입니다.", 1, 32),
    ("그래서 그러나 그러면 그러므로 그런데 그리고 그리하여", 1, 20),
    ("ㄱㄴㄷ ㅏㅑㅓ 까닭 않았습니다", 0, 32),
    ("오늘은 2026년 12월 31일, 기온은 -3.5도입니다.", 1, 40),
    ("「따옴표」 “인용” (괄호) … 물음표? 느낌표!", 1, 32),
    ("The quick brown fox jumps over the lazy dog.", 1, 32),
    ("The quick brown fox jumps over the lazy dog.", 0, 20),
    ("Email braille@example.org, ISBN 978-89-123", 2, 32),
    ("한국어와 English가 섞인 문장 and 숫자 12345678901234567890", 1, 20),
    ("漢字 한자 大韓民國", 1, 32),
    ("첫 문단입니다.\n\n셋째 문단은 조금 더 길어서 디스플레이 한 줄에 다 들어가지 않습니다.", 1, 20),
    # Pasted: characters beyond the Basic Multilingual Plane, a NUL, decomposed Hangul.
    ("웃는 얼굴 😀 과 🇰🇷 깃발", 1, 32),
    ("a\0b 가\0나", 1, 32),
    ("\u1112\u1161\u11ab\u1100\u1173\u11af 조합형", 1, 32),
]


def paragraphs(text):
    return text.replace("\0", "\ufffd").split("\n")


def native(text, grade, cells):
    """What the page should show for text, by the native library: per paragraph the cells,
    the display lines (an empty paragraph: one empty line) and the text read back."""
    with libbraille.Translator(grade=grade, cells=cells) as t:
        paras = paragraphs(text)
        return (
            "\n".join(t.cells(p) for p in paras),
            [line for p in paras for line in (t.wrap(p) or [""])],
            "\n".join(t.back(t.forward(p)) for p in paras),
        )


def typable(text):
    return "\0" not in text and all(ord(c) < 0x10000 for c in text)


@pytest.mark.parametrize("text,grade,cells", CASES)
def test_page_shows_what_the_library_computes(page, text, grade, cells):
    page.set_grade(grade)
    page.set_cells(cells)
    if typable(text):
        page.text.clear()
        page.type(text.replace("\n", Keys.SHIFT + Keys.ENTER + Keys.SHIFT))
        assert page.text.get_attribute("value") == text
    else:
        page.set_text(text)
    braille, lines, back = native(text, grade, cells)
    assert page.braille() == braille
    assert page.lines() == lines
    assert page.back() == back


def utf16_prefix(text, offset):
    return text.encode("utf-16-le")[: 2 * offset].decode("utf-16-le")


def expected_cursor(text, offset, grade, cells):
    """(line, column) of the display cell for a caret at UTF-16 offset of text."""
    before = utf16_prefix(text, offset)
    k = before.count("\n")
    char = len(before) - (before.rfind("\n") + 1)
    paras = paragraphs(text)
    with libbraille.Translator(grade=grade, cells=cells) as t:
        first = sum(len(t.wrap(p)) or 1 for p in paras[:k])
        lines = t.wrap(paras[k])
        if char < len(paras[k]):
            line, column = t.positions(paras[k], wrapped=True).cell_of_char[char]
        elif lines:
            line, column = len(lines) - 1, len(lines[-1])
        else:
            line, column = 0, 0
    return first + line, column


def test_cursor_cell_follows_the_caret(page):
    text = "안녕하세요 😀 braille 123,456\n둘째 줄은 漢字와 함께 조금 길게 씁니다."
    page.set_cells(20)
    page.set_text(text)
    page.text.send_keys(Keys.CONTROL + Keys.HOME)
    seen = []
    while not seen or page.caret() != seen[-1]:
        offset = page.caret()
        line, column, marked, width = page.cursor()
        assert (line, column) == expected_cursor(text, offset, 1, 20), f"caret at {offset}"
        assert marked == [column] and width >= 20
        seen.append(offset)
        page.text.send_keys(Keys.ARROW_RIGHT)
    # A step for each character: the emoji's two UTF-16 units are one.
    steps = [0]
    for c in text:
        steps.append(steps[-1] + (2 if ord(c) > 0xFFFF else 1))
    assert seen == steps


def test_pressing_a_cell_moves_the_caret_to_its_character(page):
    text = "한국어 점자 hello 12"
    page.set_text(text)
    page.text.send_keys(Keys.CONTROL + Keys.HOME)
    with libbraille.Translator(cells=32) as t:
        char_of_cell = t.positions(text, wrapped=True).char_of_cell[0]
    for column in (0, 4, len(char_of_cell) - 1):
        cell = page.driver.find_element(By.CSS_SELECTOR, f"#row .cell[data-column='{column}']")
        cell.click()
        assert page.caret() == char_of_cell[column], f"cell {column}"
        assert page.cursor()[1] <= column


def wait_for_file(folder, name, timeout=10.0):
    path = folder / name
    end = time.monotonic() + timeout
    while not path.exists() or any(folder.glob("*.crdownload")):
        assert time.monotonic() < end, f"no download {path}"
        time.sleep(0.05)
    return path.read_bytes()


@pytest.mark.parametrize("grade,cells", [(1, 40), (0, 12)])
def test_brf_download_is_what_the_tool_writes(page, tool, downloads, tmp_path, grade, cells):
    text = "\n".join(
        ["점자 정보 단말기로 읽는 책입니다. Braille books, 2026."] * 18
        + ["", "끝 The end", "1234567890" * 5]
    )
    page.set_grade(grade)
    page.set_cells(cells)
    page.set_text(text)
    for old in downloads.glob("*"):
        old.unlink()
    page.by_id("download").click()
    got = wait_for_file(downloads, "braille.brf")
    source = tmp_path / "book.txt"
    source.write_text(text + "\n", encoding="utf-8")
    want = tool("forward", "-f", "brf", "-g", str(grade), "-c", str(cells), "-i", str(source))
    assert got == want


def faq_lines(n):
    with gzip.open(FAQ, "rt", encoding="utf-8") as f:
        return [next(f).rstrip("\n") for _ in range(n)]


def test_faq_first_hundred_lines_the_same_in_library_tool_and_page(page, tool, tmp_path):
    lines = faq_lines(100)
    text = "\n".join(lines)
    source = tmp_path / "faq.txt"
    source.write_text(text + "\n", encoding="utf-8")
    page.set_cells(40)
    page.set_text(text)
    in_page = page.braille().split("\n")
    from_tool = tool("forward", "-i", str(source)).decode("utf-8").split("\n")[:-1]
    with libbraille.Translator() as t:
        from_library = [t.cells(line) for line in lines]
    assert len(in_page) == len(from_tool) == len(from_library) == 100
    for number, (a, b, c) in enumerate(zip(from_library, from_tool, in_page), 1):
        assert a == b == c, f"FAQ line {number}"
    wrapped = tool("wrap", "-c", "40", "-i", str(source)).decode("utf-8").split("\n")[:-1]
    assert page.lines() == wrapped


def test_page_works_from_a_file_url(driver):
    page = browser.Page(driver, (browser.WEB / "index.html").as_uri())
    page.set_text("파일에서 연 쪽 file://")
    braille, lines, back = native("파일에서 연 쪽 file://", 1, 32)
    assert page.braille() == braille and page.back() == back


def test_keyboard_only_use(page, tool, downloads):
    driver = page.driver
    active = lambda: driver.execute_script(  # noqa: E731
        "const e = document.activeElement; return e.id || e.name + ':' + e.value;")
    assert active() == "text"
    page.text.send_keys(Keys.CONTROL + "a")
    page.type("키보드")
    # Tab leaves the text box (it takes no tab) for the grade, the cells and the download.
    order = []
    for _ in range(3):
        driver.switch_to.active_element.send_keys(Keys.TAB)
        order.append(active())
    assert order == ["grade:1", "cells", "download"]
    # Arrows choose the grade; typing sets the cells; Space downloads.
    driver.switch_to.active_element.send_keys(Keys.SHIFT + Keys.TAB + Keys.SHIFT)
    driver.switch_to.active_element.send_keys(Keys.SHIFT + Keys.TAB + Keys.SHIFT)
    driver.switch_to.active_element.send_keys(Keys.ARROW_UP)
    page.settle()
    assert active() == "grade:0"
    braille, _, _ = native("키보드", 0, 32)
    assert page.braille() == braille
    for old in downloads.glob("*"):
        old.unlink()
    driver.switch_to.active_element.send_keys(Keys.TAB)
    driver.switch_to.active_element.send_keys(Keys.CONTROL + "a", "20")
    page.settle()
    driver.switch_to.active_element.send_keys(Keys.TAB, " ")
    want = tool("forward", "-f", "brf", "-g", "0", "-c", "20", "키보드")
    assert wait_for_file(downloads, "braille.brf") == want


def test_labels_languages_and_live_region(page):
    driver = page.driver
    unlabelled = driver.execute_script(
        "return Array.from(document.querySelectorAll('input, textarea, select, button, a'))"
        ".filter(e => !(e.labels && e.labels.length) && !e.getAttribute('aria-label')"
        " && !e.textContent.trim()).map(e => e.outerHTML);")
    assert unlabelled == []
    assert driver.execute_script("return document.documentElement.lang;") == "ko"
    # Every label, heading and message has its English marked as English.
    english = "return Array.from(document.querySelectorAll(arguments[0])).filter(e => " \
              "!e.querySelector('[lang=en]')).map(e => e.outerHTML);"
    marked = "label, legend, h1, h2, h3, .button, #status, #cursor-place, #typed-status"
    assert driver.execute_script(english, marked) == []
    status = page.by_id("status")
    assert status.get_attribute("role") == "status"
    page.set_text("읽기 😀")
    browser.wait(driver, "return document.getElementById('status').textContent"
                         ".includes('differs in 1 paragraph');", what="the live region")
    page.set_text("읽기")
    browser.wait(driver, "return document.getElementById('status').textContent"
                         ".includes('Read back matches the text');", what="the live region")
    with libbraille.Translator() as t:
        assert f"{len(t.cells('읽기'))} cells, 1 line of 32 cells" in status.text


def test_module_calls_and_errors(page):
    """The JavaScript module as a program uses it: results as the library's, errors thrown."""
    got = page.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        LibBraille.load().then((lib) => {
            const t = lib.translator({ grade: 0, cells: 10 });
            const code = t.forward("점자 123 abc");
            const p = t.positions("점자 😀 abc");
            const out = {
                version: lib.version,
                code: Array.from(code),
                display: t.display(code),
                ascii: t.ascii("점자 123 abc"),
                unicode: lib.toUnicode("abc\\x7f"),
                back: t.back(code),
                cellOfChar: Array.from(p.cellOfChar),
                charOfCell: Array.from(p.charOfCell),
                wrap: t.wrap("점자 123 abc", { ascii: true }),
                read: ["auto", "ko", "en"].map((lang) => t.readCells("⠨⠎⠢⠨ ,brl\\r\\n.s5.", lang)),
                readDefault: t.readCells(".s5."),
                errors: [],
            };
            const attempts = [
                () => { t.grade = 3; },
                () => lib.translator({ cells: 0 }),
                () => t.forward("a\\0b"),
                () => t.back(new Uint8Array([65, 0, 66])),
                () => t.back("not code"),
                () => lib.toUnicode("점"),
                () => lib.setLogLevel(9),
                () => t.readCells("점자"),
                () => t.readCells("\\u28ff"),
                () => t.readCells("\\ud800"),
                () => t.readCells("⠁", "fr"),
                () => t.readCells("⠁", 1),
                () => t.readCells(new Uint8Array([1])),
            ];
            for (const f of attempts) {
                try { f(); out.errors.push(null); } catch (e) { out.errors.push(e.name); }
            }
            out.grade = t.grade;
            t.free();
            try { t.cells("a"); } catch (e) { out.freed = e.message; }
            done(out);
        }).catch((e) => done({ failed: String(e) }));
    """)
    assert "failed" not in got, got
    text = "점자 123 abc"
    with libbraille.Translator(grade=0, cells=10) as t:
        code = t.forward(text)
        positions = t.positions("점자 😀 abc")
        assert got["code"] == list(code)
        assert got["display"] == got["ascii"] == t.display(code)
        assert got["back"] == t.back(code)
        assert got["cellOfChar"] == positions.cell_of_char
        assert got["charOfCell"] == positions.char_of_cell
        assert [libbraille.to_unicode(line) for line in got["wrap"]] == t.wrap(text)
        assert got["read"] == [t.read_cells("⠨⠎⠢⠨ ,brl\r\n.s5.", lang) for lang in LANGS]
        assert got["readDefault"] == t.read_cells(".s5.")
    assert got["version"] == libbraille.__version__
    assert got["unicode"] == "⠁⠃⠉\u28c0"
    assert got["errors"] == ["RangeError", "RangeError", "RangeError", "RangeError", "TypeError",
                             "RangeError", "RangeError", "RangeError", "RangeError", "RangeError",
                             "RangeError", "TypeError", "TypeError"]
    assert got["grade"] == 0
    assert got["freed"] == "the translator was freed"


def test_long_paragraphs_take_linear_time(page):
    """A paragraph eight times as long takes about eight times as long, not sixty-four."""
    ratios = page.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        LibBraille.load().then((lib) => {
            lib.setLogLevel(lib.LOG.WARN);
            const t = lib.translator({});
            const time = (f) => {
                let best = Infinity;
                for (let i = 0; i < 3; i++) {
                    const start = performance.now();
                    f();
                    best = Math.min(best, performance.now() - start);
                }
                return Math.max(best, 0.5);
            };
            const text = (n) => "점자 braille 123 ".repeat(n / 16);
            const out = {};
            for (const [name, f] of [
                ["toUnicode", (n) => lib.toUnicode("abc ".repeat(n / 4))],
                ["cells", (n) => t.cells(text(n))],
                ["wrap", (n) => t.wrap(text(n))],
                ["positions", (n) => t.positions(text(n), { wrapped: true })],
            ]) {
                out[name] = time(() => f(262144)) / time(() => f(32768));
            }
            done(out);
        }).catch((e) => done({ failed: String(e) }));
    """)
    assert "failed" not in ratios, ratios
    assert all(r < 24 for r in ratios.values()), ratios


AXE = browser.ROOT / "tests" / "web" / "node_modules" / "axe-core" / "axe.min.js"


@pytest.mark.parametrize("scheme", ["light", "dark"])
def test_accessibility_checker_finds_nothing(page, scheme):
    """axe-core's rules (labels, names, ARIA, contrast, language, landmarks) on the page with
    text whose read-back differs and a cell count out of range, in either colour scheme."""
    if not AXE.exists():
        pytest.fail(f"{AXE} is missing: run npm ci in tests/web (tools/test-web.sh does)")
    driver = page.driver
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
        "features": [{"name": "prefers-color-scheme", "value": scheme}]})
    try:
        page.set_text("점자 😀 hello\n둘째 문단")
        page.by_id("cells").send_keys(Keys.CONTROL + "a", "5")
        driver.execute_script(AXE.read_text(encoding="utf-8"))
        violations = driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "axe.run(document).then(r => done(r.violations.map(v =>"
            " `${v.id}: ${v.help} (${v.nodes.map(n => n.html.slice(0, 80)).join(' | ')})`)),"
            " e => done([String(e)]));")
    finally:
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    assert violations == []


def test_module_in_node():
    """The same module under Node.js, which reads the .wasm beside it..."""
    import json
    import shutil
    import subprocess

    node = shutil.which("node") or shutil.which("nodejs")
    if not node:
        pytest.fail("no node on PATH (Debian's nodejs comes with emscripten)")
    texts = [text for text, _, _ in CASES if "\0" not in text]
    script = (
        "const texts = JSON.parse(process.argv[1]);"
        "require(process.argv[2]).load().then((lib) => {"
        "  lib.setLogLevel(lib.LOG.WARN);"
        "  const t = lib.translator({ cells: 20 });"
        "  const handlers = ['uncaughtException', 'unhandledRejection']"
        "    .map((e) => process.listenerCount(e));"
        "  console.log(JSON.stringify([handlers, texts.map((s) => [t.cells(s), t.wrap(s)])]));"
        "});"
    )
    run = subprocess.run([node, "-e", script, json.dumps(texts), str(browser.WEB / "libbraille.js")],
                         capture_output=True, text=True, timeout=60)
    assert run.returncode == 0, run.stderr
    with libbraille.Translator(cells=20) as t:
        # ...and leaves the process's error handlers to the program.
        assert json.loads(run.stdout) == [[0, 0], [[t.cells(s), t.wrap(s)] for s in texts]]


LANGS = ("auto", "ko", "en")
CELL_LINES = (browser.ROOT / "tests" / "data" / "cells.txt").read_text(encoding="utf-8")
CELL_LINES = CELL_LINES.split("\n")[:-1]


def test_read_cells_in_node_same_as_python_and_tool(tool, tmp_path):
    """readCells under Node.js over the shared cell lines, at both grades in the three languages,
    against the Python package and braille back (which reads Unicode braille: the lines' braille
    ASCII is turned into it first)."""
    import json
    import shutil
    import subprocess

    node = shutil.which("node") or shutil.which("nodejs")
    if not node:
        pytest.fail("no node on PATH (Debian's nodejs comes with emscripten)")
    script = (
        "const [lines, langs] = JSON.parse(process.argv[1]);"
        "require(process.argv[2]).load().then((lib) => {"
        "  const out = [0, 1].map((grade) => {"
        "    const t = lib.translator({ grade });"
        "    return langs.map((lang) => lines.map((cells) => t.readCells(cells, lang)));"
        "  });"
        "  console.log(JSON.stringify(out));"
        "});"
    )
    run = subprocess.run([node, "-e", script, json.dumps([CELL_LINES, LANGS]),
                          str(browser.WEB / "libbraille.js")],
                         capture_output=True, text=True, timeout=60)
    assert run.returncode == 0, run.stderr
    in_node = json.loads(run.stdout)
    source = tmp_path / "cells.txt"
    unicode = ["".join(libbraille.to_unicode(c) if " " <= c <= "\x7f" else c for c in cells)
               for cells in CELL_LINES]
    source.write_text("\n".join(unicode) + "\n", encoding="utf-8")
    for grade in (0, 1):
        with libbraille.Translator(grade=grade) as t:
            for k, lang in enumerate(LANGS):
                out = tool(f"-g{grade}", "back", "--lang", lang, "-i", str(source))
                from_tool = out.decode("utf-8").split("\n")[:-1]
                from_python = [t.read_cells(cells, lang) for cells in CELL_LINES]
                assert in_node[grade][k] == from_python == from_tool, (grade, lang)


# The keys of dots 1-6 on the page's braille keyboard.
DOT_KEYS = "fdsjkl"


def chord(driver, keys):
    """Presses keys together, then releases them: one chord of the braille keyboard."""
    actions = ActionChains(driver)
    for key in keys:
        actions.key_down(key)
    for key in keys:
        actions.key_up(key)
    actions.perform()


def type_cells(page, cells):
    """Types Unicode braille on the six keys: a chord per cell, Space for a blank one."""
    for cell in cells:
        dots = ord(cell) - 0x2800
        if dots == 0:
            page.typed.send_keys(" ")
        else:
            chord(page.driver, [key for k, key in enumerate(DOT_KEYS) if dots & (1 << k)])


def typed(page):
    """The cells in the typing box and the text shown for them."""
    return page.driver.execute_script(
        "return [document.getElementById('typed').value,"
        " document.getElementById('typed-text').textContent];")


@pytest.fixture
def typing(page):
    page.typed = page.by_id("typed")
    page.typed.click()
    return page


def read(cells, lang="auto", grade=1):
    with libbraille.Translator(grade=grade) as t:
        return t.read_cells(cells, lang)


def test_typing_cells_on_six_keys(typing):
    page = typing
    type_cells(page, "⠨⠎⠢⠨")
    assert typed(page) == ["⠨⠎⠢⠨", "점자"]
    # Keys that are no dots type nothing.
    page.typed.send_keys("a1;")
    assert typed(page) == ["⠨⠎⠢⠨", "점자"]
    type_cells(page, "⠀⠠⠃⠗⠇⠀⠊⠎⠀⠗⠂⠙")
    cells = "⠨⠎⠢⠨⠀⠠⠃⠗⠇⠀⠊⠎⠀⠗⠂⠙"
    assert typed(page) == [cells, read(cells)]
    page.typed.send_keys(Keys.BACKSPACE, Keys.BACKSPACE)
    assert typed(page) == [cells[:-2], read(cells[:-2])]
    page.typed.send_keys(Keys.ENTER)
    type_cells(page, "⠠⠃⠗⠇")
    cells = cells[:-2] + "\n⠠⠃⠗⠇"
    assert typed(page) == [cells, read(cells)]
    assert read(cells).endswith("\nBraille")
    # The live region says the caret's line.
    browser.wait(page.driver, "return document.getElementById('typed-status').textContent"
                              ".includes('Read as: Braille');", what="the live region")


def test_a_chord_is_one_cell_written_when_its_last_key_is_released(typing):
    page = typing
    ActionChains(page.driver).key_down("j").key_down("l").key_up("j").perform()
    assert typed(page)[0] == ""
    ActionChains(page.driver).key_down("k").key_up("l").perform()
    assert typed(page)[0] == ""
    ActionChains(page.driver).key_up("k").perform()
    assert typed(page)[0] == "⠸"  # dots 4, 5 and 6
    chord(page.driver, "fd")
    assert typed(page)[0] == "⠸⠃"


def test_reading_language_and_grade(typing):
    page = typing
    cells = "⠨⠎⠢⠨⠀⠠⠃⠗⠇"
    type_cells(page, cells)
    assert typed(page) == [cells, read(cells, "auto")]
    # Keyboard only: Tab to the language choice, the arrows to the other languages.
    page.typed.send_keys(Keys.TAB)
    active = "const e = document.activeElement; return e.name + ':' + e.value;"
    assert page.driver.execute_script(active) == "read-lang:auto"
    texts = {}
    for lang in ("ko", "en"):
        page.driver.switch_to.active_element.send_keys(Keys.ARROW_RIGHT)
        assert page.driver.execute_script(active) == f"read-lang:{lang}"
        texts[lang] = typed(page)[1]
        assert texts[lang] == read(cells, lang)
    assert texts["ko"] != texts["en"]
    page.set_grade(0)
    assert typed(page) == [cells, read(cells, "en", grade=0)]


def test_pasting_cells(typing):
    page = typing
    driver = page.driver
    driver.execute_cdp_cmd("Browser.grantPermissions", {
        "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    type_cells(page, "⠨⠎⠢⠨")
    pasted = "⠀,BRL\r\n가.s5.\x7f"  # braille ASCII in both cases, a letter that is no cell
    assert driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "navigator.clipboard.writeText(arguments[0]).then(() => done('ok'), e => done(String(e)));",
        pasted) == "ok"
    page.typed.send_keys(Keys.CONTROL, "v")
    cells = "⠨⠎⠢⠨⠀⠠⠃⠗⠇\n⠨⠎⠢⠨⣀"
    assert typed(page) == [cells, read(cells)]
    browser.wait(driver, "return document.getElementById('typed-status').textContent"
                         ".includes('left out 1 character');", what="the live region")
