#!/usr/bin/env python3
"""Generate wrapper/HanjaReadings.cpp: the Korean reading of every Hanja of KS X 1001.

Usage: tools/gen_hanja_readings.py [--unihan PATH] [--check] [--report]

  --unihan PATH  Unihan_Readings.txt, plain or bzip2-compressed
                 (default: /usr/share/unicode/Unihan_Readings.txt.bz2, then .txt)
  --check        compare the committed file with a fresh build instead of writing it;
                 exit 0 when identical, 1 otherwise
  --report       list every Hanja with several readings and the reading chosen for it,
                 without writing the file

Each KS code 0xCAA1-0xFDFE is decoded with Python's euc_kr codec and given the reading of
the kHangul field of the Unicode Han database (the duplicate Hanja of KS X 1001 decode to
compatibility ideographs; one without an entry of its own takes that of its canonical
decomposition). KS X 1001 files its Hanja in reading order, so where kHangul lists several
readings the one that keeps the readings non-decreasing along the code order is taken,
preferring readings from KS X 1001 (source 0). The script stops with an error when the
order leaves a choice open or the result misses a known row.

Uses the Python standard library only; the output is clang-format clean and deterministic.
"""

import argparse
import bz2
import difflib
import os
import sys
import unicodedata

FIRST, LAST = 0xCAA1, 0xFDFE
COUNT = LAST - FIRST + 1  # 13,150
LEADS = range(FIRST >> 8, (LAST >> 8) + 1)
TRAILS = range(0xA1, 0xFF)
HANJA_COUNT = 4888

DEFAULT_UNIHAN = ["/usr/share/unicode/Unihan_Readings.txt.bz2",
                  "/usr/share/unicode/Unihan_Readings.txt"]

# 0xDCC0 騈 is filed under 병 (its kHangul reading) but shows 변, its other reading
# (kKorean PYEN), as in 騈儷文 변려문. It is the one entry out of reading order.
OVERRIDES = {0xDCC0: ("\uBCC0", "PYEN")}

# Codes with no reading in earlier versions of this table: the first code of each row after
# the first, and 0xDEC0-0xDEC9.
FORMERLY_EMPTY = [(lead << 8) | 0xA1 for lead in LEADS[1:]] + list(range(0xDEC0, 0xDECA))
DISTINCT_WITHOUT_FORMERLY_EMPTY = 473

TELLING_ROWS = {
    0xCAA1: "\uAC00",  # 伽 가
    0xCFCF: "\uAD6C",  # 龜 구
    0xD2B1: "\uB0B4",  # 耐 내
    0xD5E3: "\uB824",  # 儷 려
    0xDCC0: "\uBCC0",  # 騈 변
    0xF4D1: "\uCCA0",  # 鐵 철
    0xFDFE: "\uD790",  # 詰 힐
}

VALUES_PER_LINE = 12  # "0xAC00, " x 12 after a 4-column indent stays within 100 columns
ZEROS_PER_LINE = 32


class Failure(Exception):
    pass


def check(cond, msg):
    if not cond:
        raise Failure(msg)


def is_syllable(s):
    return len(s) == 1 and 0xAC00 <= ord(s) <= 0xD7A3


def read_unihan(path):
    """kHangul readings [(syllable, sources)] and kKorean values by code point."""
    with open(path, "rb") as f:
        raw = f.read()
    if raw[:3] == b"BZh":
        raw = bz2.decompress(raw)
    hangul, korean, version = {}, {}, None
    for line in raw.decode("utf-8").splitlines():
        if line.startswith("# Unicode version:"):
            version = line.split(":", 1)[1].strip()
        if not line.startswith("U+"):
            continue
        cp, field, value = line.split("\t", 2)
        if field == "kHangul":
            readings = []
            for item in value.split():
                syllable, _, sources = item.partition(":")
                check(is_syllable(syllable), "%s: kHangul value %r" % (cp, item))
                readings.append((syllable, sources))
            hangul[int(cp[2:], 16)] = readings
        elif field == "kKorean":
            korean[int(cp[2:], 16)] = value.split()
    check(hangul, "%s holds no kHangul field" % path)
    return hangul, korean, version


def hanja_codes():
    for lead in LEADS:
        for trail in TRAILS:
            yield (lead << 8) | trail


def decode(code):
    ch = bytes([code >> 8, code & 0xFF]).decode("euc_kr")
    check(len(ch) == 1, "0x%04X decodes to %d characters" % (code, len(ch)))
    return ch


def candidates(ch, hangul):
    readings = hangul.get(ord(ch))
    if readings is None:
        base = unicodedata.normalize("NFC", ch)
        readings = hangul.get(ord(base)) if len(base) == 1 else None
    check(readings, "U+%04X %s has no kHangul reading" % (ord(ch), ch))
    return readings


def resolve(entries, korean):
    """Choose one reading per Hanja so that the readings never decrease along the code order.

    entries: [(code, ch, [(syllable, sources)])] in code order. Returns the readings and the
    list of choices made among several readings.
    """
    fixed = {}
    for code, (syllable, romanized) in OVERRIDES.items():
        i = next(k for k, e in enumerate(entries) if e[0] == code)
        check(romanized in korean.get(ord(entries[i][1]), []),
              "0x%04X: %s is not among its kKorean readings" % (code, romanized))
        fixed[i] = syllable

    def options(i):
        return [fixed[i]] if i in fixed else [s for s, _ in entries[i][2]]

    # low[i]: the smallest reading position i can take after a non-decreasing start;
    # high[i]: the largest it can take before a non-decreasing end. Overrides are skipped.
    n = len(entries)
    low, high = [None] * n, [None] * n
    floor = ""
    for i in range(n):
        if i in fixed:
            continue
        fits = [s for s in options(i) if s >= floor]
        check(fits, "0x%04X: no reading at or after %s" % (entries[i][0], floor))
        low[i] = floor = min(fits)
    ceiling = "\U0010FFFF"
    for i in reversed(range(n)):
        if i in fixed:
            continue
        fits = [s for s in options(i) if s <= ceiling]
        check(fits, "0x%04X: no reading at or before %s" % (entries[i][0], ceiling))
        high[i] = ceiling = max(fits)

    readings, choices = [], []
    prev_low = ""
    for i, (code, ch, cands) in enumerate(entries):
        if i in fixed:
            readings.append(fixed[i])
            choices.append((code, ch, cands, fixed[i], "override"))
            continue
        next_high = next((high[k] for k in range(i + 1, n) if high[k] is not None),
                         "\U0010FFFF")
        fits = sorted({s for s, _ in cands if prev_low <= s <= next_high})
        how = "order"
        if len(fits) > 1:
            ks = [s for s in fits if any("0" in src for t, src in cands if t == s)]
            if ks:
                fits, how = ks, "order, then source 0"
        check(len(fits) == 1, "0x%04X %s: readings %s all fit the order" %
              (code, ch, " ".join(fits)))
        readings.append(fits[0])
        prev_low = low[i]
        if len(cands) > 1:
            choices.append((code, ch, cands, fits[0], how))
    return readings, choices


def build(hangul, korean):
    entries = [(code, ch, candidates(ch, hangul)) for code in hanja_codes()
               for ch in [decode(code)]]
    check(len(entries) == HANJA_COUNT, "%d Hanja" % len(entries))
    for code, ch, _ in entries:
        check(unicodedata.name(ch, "").startswith("CJK "), "0x%04X is not a Hanja" % code)

    readings, choices = resolve(entries, korean)
    by_code = {e[0]: r for e, r in zip(entries, readings)}

    for code, syllable in TELLING_ROWS.items():
        check(by_code[code] == syllable, "0x%04X reads %s, not %s" %
              (code, by_code[code], syllable))
    in_order = [r for e, r in zip(entries, readings) if e[0] not in OVERRIDES]
    check(in_order == sorted(in_order), "the readings are out of order")
    kept = {r for code, r in by_code.items() if code not in FORMERLY_EMPTY}
    check(len(kept) == DISTINCT_WITHOUT_FORMERLY_EMPTY,
          "%d distinct readings without the formerly empty codes, not %d" %
          (len(kept), DISTINCT_WITHOUT_FORMERLY_EMPTY))

    table = [0] * COUNT
    for code, r in by_code.items():
        table[code - FIRST] = ord(r)
    return table, by_code, choices


def wrap(values, per_line):
    return ["    " + ", ".join(values[i:i + per_line]) + ","
            for i in range(0, len(values), per_line)]


def emit(table, by_code, version):
    out = [
        "// Generated by tools/gen_hanja_readings.py from the kHangul field of the Unicode Han",
        "// database (Unihan_Readings.txt, Unicode %s). Do not edit." % version,
        "//",
        "// Each row of KS X 1001 gives the readings of its 94 Hanja in code order; the codes",
        "// between two rows are not characters and hold 0.",
        "",
        '#include "HanjaReadings.h"',
        "",
        "const uint16_t Ksc5601ToUTF16Hanja[kHanjaReadingCount] = {",
    ]
    for lead in LEADS:
        first, last = (lead << 8) | 0xA1, (lead << 8) | 0xFE
        out.append("    // Row 0x%02X: 0x%04X-0x%04X, %s-%s" %
                   (lead, first, last, by_code[first], by_code[last]))
        out += wrap(["0x%04X" % table[c - FIRST] for c in range(first, last + 1)],
                    VALUES_PER_LINE)
        if last == LAST:
            break
        gap_first, gap_last = last + 1, ((lead + 1) << 8) | 0xA0
        out.append("    // 0x%04X-0x%04X" % (gap_first, gap_last))
        out += wrap(["%d" % table[c - FIRST] for c in range(gap_first, gap_last + 1)],
                    ZEROS_PER_LINE)
    out[-1] = out[-1][:-1] + "};"
    return "\n".join(out) + "\n"


def report(choices):
    for code, ch, cands, chosen, how in choices:
        listed = " ".join("%s:%s" % c for c in cands)
        print("0x%04X %s U+%04X  %-16s -> %s (%s)" % (code, ch, ord(ch), listed, chosen, how))
    print("%d Hanja with several readings or an override" % len(choices))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = os.path.join(os.path.dirname(here), "wrapper", "HanjaReadings.cpp")

    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--unihan", help="Unihan_Readings.txt or Unihan_Readings.txt.bz2")
    parser.add_argument("--check", action="store_true",
                        help="compare %s with a fresh build" % os.path.relpath(target))
    parser.add_argument("--report", action="store_true",
                        help="list the Hanja with several readings and the choice made")
    args = parser.parse_args()

    paths = [args.unihan] if args.unihan else DEFAULT_UNIHAN
    unihan = next((p for p in paths if os.path.isfile(p)), None)
    if unihan is None:
        print("gen_hanja_readings: Unihan readings not found: %s (install the Debian package "
              "unicode-data or pass --unihan PATH)" % " or ".join(paths), file=sys.stderr)
        return 2

    try:
        hangul, korean, version = read_unihan(unihan)
        table, by_code, choices = build(hangul, korean)
    except (Failure, OSError, UnicodeDecodeError, ValueError) as e:
        print("gen_hanja_readings: %s" % e, file=sys.stderr)
        return 1
    text = emit(table, by_code, version or "unknown")

    if args.report:
        report(choices)
    if args.check:
        try:
            with open(target, encoding="utf-8") as f:
                committed = f.read()
        except OSError as e:
            print("gen_hanja_readings: %s" % e, file=sys.stderr)
            return 1
        if committed == text:
            return 0
        diff = list(difflib.unified_diff(committed.splitlines(), text.splitlines(),
                                         "committed", "generated", n=0, lineterm=""))
        print("gen_hanja_readings: %s differs from a fresh build:" % target)
        print("\n".join(diff[:20] + (["..."] if len(diff) > 20 else [])))
        return 1
    if not args.report:
        with open(target, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
