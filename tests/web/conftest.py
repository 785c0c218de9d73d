"""The page in headless Chromium, and the native library and tool it is checked against: the
Python package over libbraille.so (LIBBRAILLE_LIBRARY), and the braille command (BRAILLE_TOOL;
default: build/ of the repository)."""

import os
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

sys.path.insert(0, str(browser.ROOT / "python"))
import libbraille  # noqa: E402

libbraille.set_log_level(libbraille.LOG_WARN)


@pytest.fixture(scope="session")
def downloads():
    with tempfile.TemporaryDirectory(prefix="braille-downloads-") as folder:
        yield Path(folder)


@pytest.fixture(scope="session")
def driver(downloads):
    if not (browser.WEB / "libbraille-wasm.wasm").exists():
        pytest.fail("web/libbraille-wasm.wasm is missing: run tools/build-web.sh")
    with browser.chromium(downloads=downloads) as d:
        yield d


@pytest.fixture(scope="session")
def server():
    with browser.serve() as url:
        yield url


@pytest.fixture
def page(driver, server):
    """The page, loaded anew from the static server."""
    return browser.Page(driver, server + "index.html")


@pytest.fixture(scope="session")
def tool():
    path = os.environ.get("BRAILLE_TOOL") or str(browser.ROOT / "build" / "braille")
    if not os.access(path, os.X_OK):
        pytest.fail(f"no braille command at {path} (set BRAILLE_TOOL)")

    def run(*args, data=None):
        done = subprocess.run([path, *args], input=data, capture_output=True)
        assert done.returncode in (0, 65), done.stderr.decode("utf-8", "replace")
        return done.stdout

    return run
