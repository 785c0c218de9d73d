"""Finds and loads libbraille.so."""

import ctypes
import ctypes.util
import os

ENV_VAR = "LIBBRAILLE_LIBRARY"
LIBRARY_NAME = "libbraille.so"


def candidates(package_dir, environ, installed=None):
    """The libraries to try, in order, as (path or name, where it came from).

    ``installed`` is the path recorded at install time, relative to ``package_dir``. A set
    LIBBRAILLE_LIBRARY is the only candidate; otherwise the installed library, a build tree
    beside the source package, then the system's loader.
    """
    chosen = environ.get(ENV_VAR)
    if chosen:
        return [(os.path.abspath(chosen), ENV_VAR)]
    found = []
    if installed:
        path = os.path.normpath(os.path.join(package_dir, installed))
        if os.path.isfile(path):
            found.append((path, "the path recorded at install time"))
    build = os.path.normpath(os.path.join(package_dir, "..", "..", "build", LIBRARY_NAME))
    if os.path.isfile(build):
        found.append((build, "the build tree"))
    found.append((ctypes.util.find_library("braille") or LIBRARY_NAME, "the system's loader"))
    return found


def load(package_dir, environ, installed=None):
    """(ctypes.CDLL, its path or name) of the first candidate that loads and has the
    reentrant interface; ImportError naming LIBBRAILLE_LIBRARY when none does."""
    tried = []
    for path, origin in candidates(package_dir, environ, installed):
        try:
            lib = ctypes.CDLL(path)
        except OSError as e:
            tried.append(f"{path} ({origin}): {e}")
            continue
        if not hasattr(lib, "braille_new"):
            tried.append(f"{path} ({origin}): no braille_new, an older libbraille")
            continue
        return lib, path
    raise ImportError(
        "libbraille.so not found; set " + ENV_VAR + " to its path. Tried:\n  " + "\n  ".join(tried)
    )
