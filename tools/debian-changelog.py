#!/usr/bin/env python3
"""Writes the Debian changelog of the packages from CHANGELOG.md.

    tools/debian-changelog.py VERSION [--changelog CHANGELOG.md] [--output FILE]
    tools/debian-changelog.py VERSION --date

One entry for each release of CHANGELOG.md ("## X.Y.Z - YYYY-MM-DD"), from VERSION down to the
oldest, newest first: "libbraille (X.Y.Z) unstable; urgency=medium", the bullets of each
subsection ("### Added", ...) as "  * " items under "  [ Added ]", wrapped at 79 columns, and
the trailer with the release day. A FILE ending in .gz is written compressed as lintian wants it
(gzip -9n: no name, no time stamp). --date prints the release day of VERSION (YYYY-MM-DD).
Exits with 1 and a message when CHANGELOG.md has no entry for VERSION or is malformed.
"""

import argparse
import datetime
import email.utils
import gzip
import os
import re
import sys
import textwrap

PACKAGE = "libbraille"
MAINTAINER = "libbraille developers <libbraille@example.org>"
WIDTH = 79
SUBSECTIONS = ("Added", "Changed", "Deprecated", "Removed", "Fixed", "Security")

RELEASE = re.compile(r"^## (\d+\.\d+\.\d+) - (\d{4}-\d{2}-\d{2})\s*$")
SUBSECTION = re.compile(r"^### (\S.*?)\s*$")
BULLET = re.compile(r"^( *)- (.*)$")


class ChangelogError(Exception):
    pass


def parse(text, name="CHANGELOG.md"):
    """The releases of a CHANGELOG.md, in file order: a list of dicts with version, date (a
    datetime.date) and sections, a list of (subsection name or None, items); an item is
    (depth, text), depth 0 for a bullet and 1 for one indented under it."""
    releases = []
    release = section = item = None
    for number, line in enumerate(text.splitlines(), 1):
        where = f"{name}:{number}"
        line = line.rstrip()
        m = RELEASE.match(line)
        if m:
            try:
                date = datetime.date.fromisoformat(m.group(2))
            except ValueError:
                raise ChangelogError(f"{where}: bad date {m.group(2)}") from None
            release = {"version": m.group(1), "date": date, "sections": []}
            releases.append(release)
            section = item = None
            continue
        if line.startswith("## "):
            raise ChangelogError(f"{where}: a release heading is '## X.Y.Z - YYYY-MM-DD'")
        if release is None:
            continue  # the title and the paragraph before the first release
        if not line:
            item = None
            continue
        m = SUBSECTION.match(line)
        if m:
            if m.group(1) not in SUBSECTIONS:
                raise ChangelogError(f"{where}: unknown subsection '{m.group(1)}'")
            section = (m.group(1), [])
            release["sections"].append(section)
            item = None
            continue
        m = BULLET.match(line)
        if m and len(m.group(1)) <= 4:
            if section is None:
                section = (None, [])
                release["sections"].append(section)
            item = [1 if m.group(1) else 0, m.group(2).strip()]
            section[1].append(item)
        elif line.startswith(" ") and item is not None:
            item[1] += " " + line.strip()
        else:
            raise ChangelogError(f"{where}: expected a bullet '- ' or its indented continuation")
    return releases


def version_key(version):
    return tuple(int(part) for part in version.split("."))


def select(releases, version):
    """The releases from VERSION down, checked: each version once, versions and dates falling."""
    for newer, older in zip(releases, releases[1:]):
        if version_key(newer["version"]) <= version_key(older["version"]):
            raise ChangelogError(
                f"release {older['version']} after {newer['version']}: the newest comes first"
            )
        if newer["date"] < older["date"]:
            raise ChangelogError(f"release {newer['version']} is dated before {older['version']}")
    for index, release in enumerate(releases):
        if release["version"] == version:
            chosen = releases[index:]
            break
    else:
        raise ChangelogError(f"CHANGELOG.md has no entry '## {version} - YYYY-MM-DD'")
    for release in chosen:
        if not any(items for _, items in release["sections"]):
            raise ChangelogError(f"release {release['version']} lists no change")
    return chosen


def wrap(text, first, rest):
    return textwrap.wrap(
        text,
        width=WIDTH,
        initial_indent=first,
        subsequent_indent=rest,
        break_long_words=False,
        break_on_hyphens=False,
    )


def render(releases):
    out = []
    for release in releases:
        out.append(f"{PACKAGE} ({release['version']}) unstable; urgency=medium")
        out.append("")
        for name, items in release["sections"]:
            if not items:
                continue
            if name:
                out.append(f"  [ {name} ]")
            for depth, text in items:
                if depth == 0:
                    out.extend(wrap(text, "  * ", "    "))
                else:
                    out.extend(wrap(text, "    - ", "      "))
            out.append("")
        day = datetime.datetime.combine(release["date"], datetime.time(), datetime.timezone.utc)
        out.append(f" -- {MAINTAINER}  {email.utils.format_datetime(day)}")
        out.append("")
    return "\n".join(out[:-1]) + "\n"


def main(argv=None):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description="Debian changelog from CHANGELOG.md")
    parser.add_argument("version", help="the package's version, X.Y.Z")
    parser.add_argument("--changelog", default=os.path.join(root, "CHANGELOG.md"))
    parser.add_argument("--output", help="the file to write (.gz: compressed); default stdout")
    parser.add_argument("--date", action="store_true", help="print the release day of VERSION")
    args = parser.parse_args(argv)
    try:
        with open(args.changelog, encoding="utf-8") as f:
            releases = select(parse(f.read(), os.path.basename(args.changelog)), args.version)
    except (OSError, ChangelogError) as e:
        print(f"debian-changelog: {e}", file=sys.stderr)
        return 1
    if args.date:
        print(releases[0]["date"].isoformat())
        return 0
    text = render(releases).encode("utf-8")
    if not args.output:
        sys.stdout.buffer.write(text)
    elif args.output.endswith(".gz"):
        with open(args.output, "wb") as raw:
            with gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0) as z:
                z.write(text)
    else:
        with open(args.output, "wb") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
