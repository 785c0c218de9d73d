#!/usr/bin/env python3
"""Generate cells/CellModel.cpp: how much more often each pair of neighbouring cells appears in
the braille of Korean text than in the braille of English text.

Usage: tools/gen_cell_model.py --tool BUILD/braille [--locale-dir DIR] [--man-dir DIR]
                               [--words FILE] [--check]

  --tool PATH        the built `braille` tool: the corpora are translated with it, at grades
                     1 and 0
  --locale-dir DIR   the message catalogues read (default /usr/share/locale/ko/LC_MESSAGES:
                     the Korean translations that Debian packages install)
  --man-dir DIR      Korean manual pages read besides (default /usr/share/man/ko: those of
                     man-db, xz-utils, psmisc, passwd, login ...)
  --words FILE       the English word list (default /usr/share/dict/american-english, Debian's
                     package wamerican)
  --check            compare the committed file with a fresh build instead of writing it;
                     exit 0 when identical, 1 otherwise

The corpora are real text of Debian packages: every message of the Korean catalogues (.mo) in
the locale directory gives its Korean translation (msgstr, kept when it holds Hangul) to the
Korean corpus and its English original (msgid) to the English corpus; the lines with Hangul of
the Korean manual pages (roff requests left out, font escapes dropped) join the Korean corpus. Each line of each corpus
is translated into cells; the pairs of neighbouring cells are counted, a line's start and end
counting as a 65th cell. The table holds, for each pair (a, b), round(8 * log2(P_ko(b | a) /
P_en(b | a))) clipped to -127..127, with add-one smoothing. A line's score, the sum over its
pairs, is positive where its cells speak for Korean.

The file also holds the letter triples and quadruples that occur in English words: a bit for
each triple (27^3 bits) and each quadruple (27^4 bits) of a-z or a word's edge, set when some
word of the list, in small letters and with its edges, holds it. A reading of English cells whose words hold triples no word has
("wwwdddebian" for www.debian) is the less likely one.

And it holds the pairs of neighbouring Hangul syllables of the Korean corpus, a word's edge
counting as a syllable (11172): a bit for each pair (a, b) at the hash
((a * 11173 + b) * 2654435761 mod 2^32) >> 15 of 2^17 bits. A reading of cells as Korean whose
words hold pairs the corpus never has ("순에이우말" for Gnome,) is the less likely one.

The output is deterministic for the same catalogues and tool, and clang-format clean.
"""

import argparse
import gettext
import gzip
import math
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUTPUT = ROOT / "cells" / "CellModel.cpp"
BOUNDARY = 64
SIZE = 65
HANGUL = re.compile("[\uac00-\ud7a3]")


def corpora(locale_dir):
    korean, english, domains = [], [], []
    for mo in sorted(pathlib.Path(locale_dir).glob("*.mo")):
        with open(mo, "rb") as f:
            try:
                catalogue = gettext.GNUTranslations(f)
            except (OSError, gettext.error if hasattr(gettext, "error") else Exception):
                continue
        domains.append(mo.stem)
        for msgid, msgstr in sorted(catalogue._catalog.items(), key=lambda kv: str(kv[0])):
            if isinstance(msgid, tuple):  # plural forms: (msgid, n)
                msgid = msgid[0]
            if not msgid or not HANGUL.search(msgstr):
                continue
            korean.extend(msgstr.splitlines())
            english.extend(msgid.splitlines())
    clean = lambda lines: [l.strip() for l in lines if len(l.strip()) >= 2]
    return clean(korean), clean(english), domains


def manual_lines(man_dir):
    lines = []
    for page in sorted(pathlib.Path(man_dir).glob("*/*.gz")):
        with gzip.open(page, "rt", encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith((".", "'")) or not HANGUL.search(line):
                    continue
                line = re.sub(r"\\f[BIRP]|\\f\(..|\\&", "", line).replace("\\-", "-")
                lines.append(line.strip())
    return lines


def cells(tool, lines, grade):
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt") as f:
        f.write("\n".join(lines) + "\n")
        f.flush()
        out = subprocess.run([tool, "-g", str(grade), "forward", "-i", f.name],
                             capture_output=True, encoding="utf-8", check=False).stdout
    return out.splitlines()


def count(lines):
    table = [[0] * SIZE for _ in range(SIZE)]
    for line in lines:
        prev = BOUNDARY
        for ch in line:
            code = ord(ch) - 0x2800
            cur = code if 0 <= code < 64 else 0
            table[prev][cur] += 1
            prev = cur
        table[prev][BOUNDARY] += 1
    return table


def model(ko, en):
    rows = []
    for a in range(SIZE):
        nk, ne = sum(ko[a]), sum(en[a])
        row = []
        for b in range(SIZE):
            pk = (ko[a][b] + 1) / (nk + SIZE)
            pe = (en[a][b] + 1) / (ne + SIZE)
            row.append(max(-127, min(127, round(8 * math.log2(pk / pe)))))
        rows.append(row)
    return rows


def letter_runs(words_file):
    """The triples and the quadruples of letters (and edges) of the words of the list."""
    triples = bytearray(27**3 // 8 + 1)
    quads = bytearray(27**4 // 8 + 1)
    count = 0
    with open(words_file, encoding="utf-8") as f:
        for word in f:
            word = word.strip().lower()
            if not word or not word.isascii() or not word.isalpha():
                continue
            count += 1
            codes = [26] + [ord(c) - 97 for c in word] + [26]
            for a, b, c in zip(codes, codes[1:], codes[2:]):
                k = (a * 27 + b) * 27 + c
                triples[k >> 3] |= 1 << (k & 7)
            for a, b, c, d in zip(codes, codes[1:], codes[2:], codes[3:]):
                k = ((a * 27 + b) * 27 + c) * 27 + d
                quads[k >> 3] |= 1 << (k & 7)
    return triples, quads, count


PAIR_BITS = 17


def pair_hash(a, b):
    return ((a * 11173 + b) * 2654435761 % 2**32) >> (32 - PAIR_BITS)


def korean_pairs(lines):
    bits = bytearray(2**PAIR_BITS // 8)
    pairs = set()
    for line in lines:
        for word in re.findall("[\uac00-\ud7a3]+", line):
            codes = [11172] + [ord(c) - 0xAC00 for c in word] + [11172]
            pairs.update(zip(codes, codes[1:]))
    for a, b in pairs:
        k = pair_hash(a, b)
        bits[k >> 3] |= 1 << (k & 7)
    return bits, len(pairs)


def table(out, name, size, data):
    out.append(f"const unsigned char {name}[{size}] = {{")
    for k in range(0, len(data), 16):
        out.append("    " + ", ".join(str(v) for v in data[k:k + 16]) + ",")
    out.append("};")


def render(rows, domains, nko, nen, bits, quads, nwords, pairs, npairs):
    out = ["// Generated by tools/gen_cell_model.py; do not edit.",
           f"// From the messages of {len(domains)} Korean catalogues and the Korean manual pages of "
           f"Debian packages ({nko} Korean and {nen} English lines, at grades 1 and 0).",
           '#include "CellModel.h"', "",
           "const signed char kCellPairScore[kCellModelSize][kCellModelSize] = {"]
    for row in rows:
        out.append("    {" + ", ".join(str(v) for v in row) + "},")
    out.append("};")
    out += ["", f"// From the {nwords} words of a-z alone in the word list."]
    table(out, "kEnglishTriples", "kEnglishTripleBytes", bits)
    out.append("")
    table(out, "kEnglishQuads", "kEnglishQuadBytes", quads)
    out += ["", f"// From the {npairs} pairs of syllables of the Korean lines."]
    table(out, "kKoreanPairs", "kKoreanPairBytes", pairs)
    text = "\n".join(out) + "\n"
    formatted = subprocess.run(["clang-format", f"--assume-filename={OUTPUT}"], input=text,
                               capture_output=True, encoding="utf-8", cwd=ROOT, check=True).stdout
    return formatted


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--locale-dir", default="/usr/share/locale/ko/LC_MESSAGES")
    parser.add_argument("--man-dir", default="/usr/share/man/ko")
    parser.add_argument("--words", default="/usr/share/dict/american-english")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    korean, english, domains = corpora(args.locale_dir)
    korean += manual_lines(args.man_dir)
    if not korean:
        sys.exit(f"no Korean messages under {args.locale_dir}")
    ko = [c for g in (1, 0) for c in cells(args.tool, korean, g)]
    en = [c for g in (1, 0) for c in cells(args.tool, english, g)]
    bits, quads, nwords = letter_runs(args.words)
    pairs, npairs = korean_pairs(korean)
    text = render(model(count(ko), count(en)), domains, len(korean), len(english), bits, quads,
                  nwords, pairs, npairs)
    if args.check:
        same = OUTPUT.exists() and OUTPUT.read_text(encoding="utf-8") == text
        print("cells/CellModel.cpp is " + ("up to date" if same else "out of date"))
        sys.exit(0 if same else 1)
    OUTPUT.write_text(text, encoding="utf-8")
    print(f"wrote {OUTPUT.relative_to(ROOT)}: {len(domains)} catalogues, "
          f"{len(korean)} Korean and {len(english)} English lines")


if __name__ == "__main__":
    main()
