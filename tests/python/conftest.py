"""Imports the package from the source tree; the library comes from LIBBRAILLE_LIBRARY (CTest
sets it to the built libbraille.so), else from the package's own search."""

import os
import subprocess
import sys

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "python"))


class Tool:
    """The braille command, which translates through the library's plain C functions."""

    def __init__(self, path):
        self.path = path

    def __call__(self, *args):
        run = subprocess.run([self.path, *args], capture_output=True, text=True, encoding="utf-8")
        assert run.returncode in (0, 65), run.stderr
        return run.stdout.splitlines()


@pytest.fixture(scope="session")
def tool():
    path = os.environ.get("BRAILLE_TOOL") or os.path.join(ROOT, "build", "braille")
    if not os.access(path, os.X_OK):
        pytest.skip("no braille command (set BRAILLE_TOOL)")
    return Tool(path)
