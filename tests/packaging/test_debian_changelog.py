#!/usr/bin/env python3
"""tools/debian-changelog.py: the Debian changelog made from CHANGELOG.md.

    test_debian_changelog.py VERSION    (VERSION: project(VERSION) of CMakeLists.txt)
"""

import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "tools", "debian-changelog.py")
VERSION = None

SAMPLE = """# Changelog

Release notes, newest first.

## 2.0.0 - 2027-03-01

### Removed
- The plain functions, replaced by the handles of libbraille.h since 1.2.0, which every caller
  has moved to by now; programs built against 1.x need changing.
### Fixed
- Word wrap: a word of exactly one line's cells no longer starts an empty line.
  - nested: the wrap of `stages` too

## 1.1.0 - 2027-02-01

### Added
- `braille --lang`.
"""


def run(*args, changelog=None):
    command = [sys.executable, SCRIPT, *args]
    if changelog:
        command += ["--changelog", changelog]
    return subprocess.run(command, capture_output=True, text=True)


class DebianChangelog(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.sample = os.path.join(self.dir, "CHANGELOG.md")
        with open(self.sample, "w", encoding="utf-8") as f:
            f.write(SAMPLE)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_project_changelog_has_the_project_version_first(self):
        r = run(VERSION)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(r.stdout.startswith(f"libbraille ({VERSION}) unstable; urgency=medium\n"))
        for line in r.stdout.splitlines():
            if not line.startswith(" -- "):
                self.assertLessEqual(len(line), 79, line)
        if shutil.which("dpkg-parsechangelog"):
            path = os.path.join(self.dir, "changelog")
            with open(path, "w", encoding="utf-8") as f:
                f.write(r.stdout)
            parsed = subprocess.run(
                ["dpkg-parsechangelog", "-l", path, "-S", "Version"],
                capture_output=True, text=True)
            self.assertEqual((parsed.returncode, parsed.stdout.strip(), parsed.stderr),
                             (0, VERSION, ""))

    def test_entries_items_wrapping_and_trailer(self):
        r = run("2.0.0", changelog=self.sample)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, """\
libbraille (2.0.0) unstable; urgency=medium

  [ Removed ]
  * The plain functions, replaced by the handles of libbraille.h since 1.2.0,
    which every caller has moved to by now; programs built against 1.x need
    changing.

  [ Fixed ]
  * Word wrap: a word of exactly one line's cells no longer starts an empty
    line.
    - nested: the wrap of `stages` too

 -- libbraille developers <libbraille@example.org>  Mon, 01 Mar 2027 00:00:00 +0000

libbraille (1.1.0) unstable; urgency=medium

  [ Added ]
  * `braille --lang`.

 -- libbraille developers <libbraille@example.org>  Mon, 01 Feb 2027 00:00:00 +0000
""")

    def test_an_older_version_leaves_the_newer_entries_out(self):
        r = run("1.1.0", changelog=self.sample)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(r.stdout.startswith("libbraille (1.1.0) unstable"))
        self.assertNotIn("2.0.0", r.stdout)
        self.assertEqual(run("1.1.0", "--date", changelog=self.sample).stdout, "2027-02-01\n")

    def test_gzip_output_has_no_name_or_time_stamp(self):
        out = os.path.join(self.dir, "changelog.gz")
        self.assertEqual(run("2.0.0", "--output", out, changelog=self.sample).returncode, 0)
        with open(out, "rb") as f:
            header = f.read(10)
        self.assertEqual(header[3], 0)  # no FNAME
        self.assertEqual(header[4:8], b"\0\0\0\0")  # MTIME
        self.assertEqual(header[8], 2)  # XFL: maximum compression
        with gzip.open(out, "rt", encoding="utf-8") as f:
            self.assertTrue(f.read().startswith("libbraille (2.0.0)"))

    def test_bad_changelogs_fail(self):
        cases = {
            "no entry for the version": (SAMPLE, "1.5.0"),
            "a bad heading": (SAMPLE.replace("## 1.1.0 - 2027-02-01", "## 1.1.0 (2027-02-01)"),
                              "2.0.0"),
            "oldest first": (SAMPLE.replace("## 2.0.0 - 2027-03-01", "## 1.0.0 - 2027-03-01"),
                             "1.0.0"),
            "an unknown subsection": (SAMPLE.replace("### Fixed", "### Misc"), "2.0.0"),
            "prose in a release": (SAMPLE.replace("### Added\n", "### Added\nSome words.\n"),
                                   "2.0.0"),
            "a release without changes": (SAMPLE.replace("- `braille --lang`.\n", ""), "2.0.0"),
        }
        for name, (text, version) in cases.items():
            with self.subTest(name):
                with open(self.sample, "w", encoding="utf-8") as f:
                    f.write(text)
                r = run(version, changelog=self.sample)
                self.assertEqual(r.returncode, 1, r.stdout)
                self.assertTrue(r.stderr.startswith("debian-changelog: "), r.stderr)


if __name__ == "__main__":
    VERSION = sys.argv.pop(1)
    unittest.main()
