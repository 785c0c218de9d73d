"""Headless Chromium driving the braille page (web/index.html): a static server on loopback, the
browser through ChromeDriver, and helpers that type into the page and read what it shows."""

import contextlib
import functools
import http.server
import os
import shutil
import tempfile
import threading
import time
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

ROOT = Path(__file__).resolve().parents[2]
WEB = ROOT / "web"


def _find(setting, *names):
    """A program from an environment setting, else the first of names on PATH."""
    if os.environ.get(setting):
        return os.environ[setting]
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    raise RuntimeError(f"none of {', '.join(names)} on PATH; set {setting}")


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


@contextlib.contextmanager
def serve(directory=WEB):
    """A static server of directory on 127.0.0.1; yields its base address."""
    handler = functools.partial(_QuietHandler, directory=str(directory))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/"
    finally:
        server.shutdown()
        server.server_close()


@contextlib.contextmanager
def chromium(width=1200, height=1600, downloads=None):
    """Headless Chromium with a new empty profile, no background connections, and downloads
    going to the folder given."""
    profile = tempfile.mkdtemp(prefix="braille-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = _find("CHROMIUM", "chromium", "chromium-browser", "google-chrome")
    for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-extensions", f"--user-data-dir={profile}",
                 f"--window-size={width},{height}", "--lang=ko-KR"):
        options.add_argument(flag)
    # Chromium's sandbox does not start as root.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    if downloads:
        options.add_experimental_option("prefs", {
            "download.default_directory": str(downloads),
            "download.prompt_for_download": False,
        })
    service = Service(executable_path=_find("CHROMEDRIVER", "chromedriver"))
    driver = webdriver.Chrome(service=service, options=options)
    try:
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def wait(driver, script, timeout=20.0, what="the page"):
    """Polls a script until it returns a true value; returns that value."""
    end = time.monotonic() + timeout
    while True:
        value = driver.execute_script(script)
        if value:
            return value
        if time.monotonic() > end:
            raise TimeoutError(f"{what}: {script!r} stayed false for {timeout} s")
        time.sleep(0.02)


class Page:
    """The braille page in a browser."""

    def __init__(self, driver, url):
        self.driver = driver
        driver.get(url)
        state = wait(driver, "const s = document.getElementById('page').dataset.state;"
                             "return s === 'ready' || s === 'failed' ? s : null;", what="loading")
        if state != "ready":
            raise RuntimeError("the page did not load: " + self.by_id("status").text)
        self.text = self.by_id("text")

    def by_id(self, id_):
        return self.driver.find_element(By.ID, id_)

    def settle(self):
        wait(self.driver, "return window.braillePage.ready();", what="translating")

    def clear(self):
        self.set_text("")

    def type(self, text):
        """Types text into the box by keyboard events (characters of the Basic Multilingual
        Plane, as ChromeDriver types them)."""
        self.text.send_keys(text)
        self.settle()

    def set_text(self, text):
        """Puts text in the box as a paste does, caret at its end."""
        self.driver.execute_script(
            "const t = document.getElementById('text'); t.value = arguments[0];"
            "t.setSelectionRange(t.value.length, t.value.length); t.focus();"
            "t.dispatchEvent(new InputEvent('input', {bubbles: true}));", text)
        self.settle()

    def set_grade(self, grade):
        self.driver.find_element(By.CSS_SELECTOR, f"input[name=grade][value='{grade}']").click()
        self.settle()

    def set_cells(self, cells):
        field = self.by_id("cells")
        field.clear()
        field.send_keys(str(cells))
        self.settle()

    def braille(self):
        """The Unicode cells, one line per paragraph."""
        return self.driver.execute_script("return document.getElementById('braille').textContent;")

    def lines(self):
        return self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#lines li'), li => li.textContent);")

    def back(self):
        return self.driver.execute_script("return document.getElementById('back').textContent;")

    def cursor(self):
        """(line, column) of the display row's cursor cell, and the row's cells."""
        return self.driver.execute_script(
            "const row = document.getElementById('row');"
            "const cells = Array.from(row.children);"
            "const marked = cells.filter(c => c.classList.contains('cursor'));"
            "return [Number(row.dataset.line), Number(row.dataset.column),"
            " marked.map(c => Number(c.dataset.column)), cells.length];")

    def caret(self):
        return self.driver.execute_script("return document.getElementById('text').selectionStart;")


SAMPLE = "점자는 손끝으로 읽는 글자입니다. Braille is read by touch.\n2026년 12월 31일, 기온은 -3.5도."


def screenshot(path, width=1100, height=1400):
    """The page with a sample text and the caret in its first line, as a PNG file."""
    with serve() as url, chromium(width=width, height=height) as driver:
        page = Page(driver, url + "index.html")
        page.set_text(SAMPLE)
        driver.execute_script("const t = document.getElementById('text');"
                              "t.setSelectionRange(9, 9); t.focus();"
                              "document.dispatchEvent(new Event('selectionchange'));")
        wait(driver, "return document.getElementById('status').textContent.includes('cells');")
        # The whole page, not only the window's part of it.
        full = driver.execute_script("return document.documentElement.scrollHeight;")
        driver.set_window_size(width, full + 140)
        driver.save_screenshot(str(path))


if __name__ == "__main__":
    import sys

    if len(sys.argv) != 3 or sys.argv[1] != "screenshot":
        sys.exit("usage: browser.py screenshot OUT.png")
    screenshot(sys.argv[2])
