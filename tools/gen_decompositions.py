#!/usr/bin/env python3
"""Generate engine/utils/Decompositions.cpp: what stands for a character code page 949 lacks.

Usage: tools/gen_decompositions.py [--unicode-data PATH] [--check] [--report]

  --unicode-data PATH  UnicodeData.txt (default: /usr/share/unicode/UnicodeData.txt, Debian's
                       package unicode-data)
  --check              compare the committed file with a fresh build instead of writing it;
                       exit 0 when identical, 1 otherwise
  --report             list every entry (code point, character, replacement) on standard
                       output, without writing the file

A character gets an entry when code page 949 lacks it and its decomposition (field 5 of
UnicodeData.txt, canonical and compatibility mappings alike, applied recursively) leaves only
characters code page 949 has once its nonspacing marks (general category Mn) are dropped:
é -> e, Å -> A, ǖ -> u, ﬃ -> ffi, 𝐀 -> A, the no-break space -> a space. The recursion stops at
a character code page 949 has, which stays itself: ㌘ (square of グ ラ ム) gives グラム, not
the bare kana with a voiced mark that full NFKD would reach, and the half-width ﾡ gives the
compatibility jamo ㄱ, not a conjoining one. A decomposition that leaves nothing (a mark of
its own), a character code page 949 lacks, or only spaces for a character that is no space
(general category Zs; the spacing accents ¯ ˜ ΄ are a space and a mark) gives no entry.

Code page 949 membership is the library's own: the tables of tools/gen_ksc5601_tables.py
(which must equal the committed engine/utils/Ksc5601Tables.cpp), read as KscOfCodePoint reads
them, Cyrillic and kana included, and ASCII U+0001-U+007F.

The output is deterministic and clang-format clean. Standard library only.
"""

import argparse
import difflib
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import gen_ksc5601_tables  # noqa: E402

OUTPUT = os.path.join(ROOT, "engine", "utils", "Decompositions.cpp")
KSC_TABLES = os.path.join(ROOT, "engine", "utils", "Ksc5601Tables.cpp")
DEFAULT_UNICODE_DATA = "/usr/share/unicode/UnicodeData.txt"

MARK_CATEGORIES = {"Mn"}
# Packing of kDecompositionAt: the pool offset above, the length in the low bits.
LENGTH_BITS = 3
LONGEST = 5  # kLongestDecomposition in Decompositions.h
# Rows that must come out as they do.
TELLING_ROWS = {
    0x00A0: " ", 0x00C5: "A", 0x00E9: "e", 0x00F1: "n", 0x00FC: "u", 0x01D6: "u",
    0x1E9B: "s", 0xFB01: "fi", 0xFB03: "ffi", 0x1D400: "A", 0x3318: "\u30B0\u30E9\u30E0",
    0xFFA1: "\u3131", 0x2155: None, 0x0301: None, 0x00AF: None, 0x2003: " ", 0x00C6: None, 0x212B: None,
}
PER_LINE = {"keys": 8, "at": 11, "pool": 11}


def check(cond, msg):
    if not cond:
        sys.exit("gen_decompositions: " + msg)


def code_page_949():
    """The predicate "code page 949 has u", as KscOfCodePoint answers it."""
    with open(KSC_TABLES, encoding="utf-8") as f:
        committed = f.read()
    built = gen_ksc5601_tables.build()
    check(gen_ksc5601_tables.emit(built) == committed,
          "engine/utils/Ksc5601Tables.cpp differs from tools/gen_ksc5601_tables.py's output")
    tables = dict(built)
    firsts = dict((name, first) for name, first, _ in gen_ksc5601_tables.REVERSE_TABLES)
    firsts.update((name, first) for name, first, _ in gen_ksc5601_tables.SUPPLEMENT_TABLES)
    # KscOfCodePoint: the supplements first, then the reverse tables; Kiho_code1 and
    # Kiho_code2 are consulted for U+0001-U+00FE and U+0101-U+03FE only.
    order = ["uni2ksc_Cyrillic_code", "uni2ksc_Kana_code", "uni2ksc_code",
             "uni2ksc_Kiho_code1", "uni2ksc_Kiho_code2", "uni2ksc_Kiho_code3",
             "uni2ksc_Kiho_code4", "uni2ksc_Kiho_code5", "uni2ksc_hanja_code1",
             "uni2ksc_hanja_code2"]
    limits = {"uni2ksc_Kiho_code1": (0x0001, 0x00FE), "uni2ksc_Kiho_code2": (0x0101, 0x03FE)}
    has = set(range(0x01, 0x80))
    for name in order:
        first = firsts[name]
        lo, hi = limits.get(name, (first, first + len(tables[name]) - 1))
        for u in range(lo, hi + 1):
            if tables[name][u - first]:
                has.add(u)
    return has


def read_unicode_data(path):
    category, mapping = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(";")
            check(len(fields) == 15, "%s: a line of %d fields" % (path, len(fields)))
            u = int(fields[0], 16)
            category[u] = fields[2]
            if fields[5]:
                parts = fields[5].split()
                if parts[0].startswith("<"):
                    parts.pop(0)
                mapping[u] = [int(p, 16) for p in parts]
    check(len(mapping) > 5000, "%s holds %d decompositions" % (path, len(mapping)))
    return category, mapping


def build(path):
    has = code_page_949()
    category, mapping = read_unicode_data(path)

    def expand(u):
        if u in has or u not in mapping:
            return [u]
        return [c for d in mapping[u] for c in expand(d)]

    entries = []
    for u in sorted(mapping):
        if u in has:
            continue
        kept = [c for c in expand(u) if category.get(c) not in MARK_CATEGORIES]
        # A spacing accent (¯ is a space and a combining macron) is no space.
        if category[u] != "Zs" and all(c == 0x20 for c in kept):
            continue
        if kept and all(c in has for c in kept):
            check(all(c <= 0xFFFF for c in kept), "U+%04X decomposes outside the BMP" % u)
            entries.append((u, "".join(map(chr, kept))))
    found = dict(entries)
    for u, want in TELLING_ROWS.items():
        check(found.get(u) == want, "U+%04X gives %r, not %r" % (u, found.get(u), want))
    check(max(len(r) for _, r in entries) == LONGEST, "the longest decomposition changed")
    return entries


def pooled(entries):
    """The replacements in one pool, a replacement that occurs in it already sharing it, longer
    ones placed first; and each entry's (offset, length)."""
    pool = ""
    for r in sorted(set(r for _, r in entries), key=lambda r: (-len(r), r)):
        if r not in pool:
            pool += r
    at = [(pool.index(r), len(r)) for _, r in entries]
    return pool, at


def rows(values, fmt, per_line):
    return ["    " + " ".join(fmt % v + "," for v in values[i:i + per_line])
            for i in range(0, len(values), per_line)]


def emit(entries):
    pool, at = pooled(entries)
    check(len(pool) < 1 << (16 - LENGTH_BITS), "the pool outgrew kDecompositionAt")
    check(LONGEST < 1 << LENGTH_BITS, "a length outgrew kDecompositionAt")
    n = len(entries)
    out = [
        "// Generated by tools/gen_decompositions.py from UnicodeData.txt. Do not edit.",
        "//",
        "// Each character that code page 949 lacks and whose decomposition, without its",
        "// nonspacing marks, is code page 949 text; the text in kDecompositionPool.",
        "",
        '#include "Decompositions.h"',
        "",
        "// clang-format off",
        "",
        "const uint32_t kDecomposedChars[%d] = {" % n,
    ]
    out += rows([u for u, _ in entries], "0x%05X", PER_LINE["keys"])
    out += ["};", "", "const uint16_t kDecompositionAt[%d] = {" % n]
    out += rows([o << LENGTH_BITS | k for o, k in at], "0x%04X", PER_LINE["at"])
    out += ["};", "", "const uint16_t kDecompositionPool[%d] = {" % len(pool)]
    out += rows([ord(c) for c in pool], "0x%04X", PER_LINE["pool"])
    out += ["};", "", "// clang-format on"]
    return "\n".join(out) + "\n", n, len(pool)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--unicode-data", default=DEFAULT_UNICODE_DATA)
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--report", action="store_true")
    args = ap.parse_args()
    check(os.path.exists(args.unicode_data), "%s is missing (package unicode-data)" %
          args.unicode_data)
    entries = build(args.unicode_data)
    if args.report:
        for u, r in entries:
            print("U+%04X\t%s\t%s" % (u, chr(u), r))
        return 0
    text, n, pool = emit(entries)
    header = os.path.join(ROOT, "engine", "utils", "Decompositions.h")
    with open(header, encoding="utf-8") as f:
        declared = f.read()
    for decl in ("kDecomposedChars[%d]" % n, "kDecompositionAt[%d]" % n,
                 "kDecompositionPool[%d]" % pool, "kLongestDecomposition = %d" % LONGEST):
        check(decl in declared, "Decompositions.h does not declare %s" % decl)
    if args.check:
        with open(OUTPUT, encoding="utf-8") as f:
            committed = f.read()
        if committed == text:
            return 0
        sys.stdout.writelines(list(difflib.unified_diff(
            committed.splitlines(True), text.splitlines(True), "committed", "generated"))[:40])
        return 1
    with open(OUTPUT, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
