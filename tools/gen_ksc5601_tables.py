#!/usr/bin/env python3
"""Generate engine/utils/Ksc5601Tables.cpp from Python's cp949 codec.

Usage: tools/gen_ksc5601_tables.py [OUTPUT]   (default: engine/utils/Ksc5601Tables.cpp)

The output is deterministic: running the script again gives the same file byte for byte.
The script checks the table sizes, the counts of mapped entries and a set of known rows,
and stops with an error if the codec does not give the expected mapping.
"""

import os
import sys

MAIN_FIRST, MAIN_LAST = 0x8141, 0xC8FE
HANJA_FIRST, HANJA_LAST = 0xCAA1, 0xFDFE

# Supplied by the converter itself; their table entries stay 0.
CONVERTER_SUPPLIED = {0xA2E6: 0x20AC, 0xA2E7: 0x00AE}

# Code-point ranges with no reverse mapping inside the reverse tables.
NO_REVERSE = [(0x3041, 0x3093), (0x30A1, 0x30F6)]  # Hiragana, Katakana
CYRILLIC = (0x0401, 0x0451)  # must lie outside every reverse range

# The reverse mapping of those ranges, in tables of their own that only the front end reads:
# (name, first code point, number of entries)
SUPPLEMENT_TABLES = [
    ("uni2ksc_Cyrillic_code", 0x0400, 96),
    ("uni2ksc_Kana_code", 0x3040, 192),
]

# (name, first code point, number of entries)
REVERSE_TABLES = [
    ("uni2ksc_code", 0xAC00, 11172),
    ("uni2ksc_Kiho_code1", 0x0000, 256),
    ("uni2ksc_Kiho_code2", 0x0100, 768),
    ("uni2ksc_Kiho_code3", 0x2000, 1792),
    ("uni2ksc_Kiho_code4", 0x3000, 1024),
    ("uni2ksc_Kiho_code5", 0xFF00, 256),
    ("uni2ksc_hanja_code1", 0x4E00, 20896),
    ("uni2ksc_hanja_code2", 0xF900, 268),
]

# Rows that pin down the variant of the code page 949 mapping.
TELLING_ROWS = {
    0xA1A4: 0x00B7, 0xA1A9: 0x00AD, 0xA1AA: 0x2015, 0xA1AB: 0x2225, 0xA1AD: 0x223C,
    0xA1CB: 0xFFE0, 0xA1CC: 0xFFE1, 0xA1CD: 0xFFE5, 0xA1FE: 0xFFE2, 0xA2A6: 0xFF5E,
    0xA2C1: 0x2299, 0xA2E6: 0x20AC, 0xA2E7: 0x00AE, 0xA3DC: 0xFFE6, 0xA4D4: 0x3164,
    0x8141: 0xAC02, 0xB0A1: 0xAC00, 0xC652: 0xD7A3, 0xC8FE: 0xD79D,
}

PER_LINE = 11


def check(cond, msg):
    if not cond:
        sys.exit("gen_ksc5601_tables: " + msg)


def decode(code):
    """Code point of the two-byte KS code, or None when cp949 does not map it."""
    try:
        text = bytes([code >> 8, code & 0xFF]).decode("cp949")
    except UnicodeDecodeError:
        return None
    check(len(text) == 1, "0x%04X decodes to %d characters" % (code, len(text)))
    return ord(text)


def build():
    forward = {}  # KS code -> code point, every two-byte code cp949 maps
    for code in range(0x8000, 0x10000):
        u = decode(code)
        if u is not None:
            forward[code] = u

    for code, u in TELLING_ROWS.items():
        check(forward.get(code) == u, "row 0x%04X is not U+%04X" % (code, u))
    for code in forward:
        check(MAIN_FIRST <= code <= MAIN_LAST or HANJA_FIRST <= code <= HANJA_LAST,
              "0x%04X lies outside both bands" % code)

    main = [0] * (MAIN_LAST - MAIN_FIRST + 1)
    hanja = [0] * (HANJA_LAST - HANJA_FIRST + 1)
    for code, u in forward.items():
        check(u <= 0xFFFF, "0x%04X maps outside the BMP" % code)
        if code in CONVERTER_SUPPLIED:
            check(CONVERTER_SUPPLIED[code] == u, "0x%04X changed" % code)
            continue
        if code <= MAIN_LAST:
            main[code - MAIN_FIRST] = u
        else:
            check((code & 0xFF) >= 0xA1, "Hanja 0x%04X has a trail byte below 0xA1" % code)
            hanja[code - HANJA_FIRST] = u

    inverse = {}
    for code, u in forward.items():
        check(u not in inverse, "U+%04X has two KS codes" % u)
        inverse[u] = code

    reverse = []
    for name, first, size in REVERSE_TABLES:
        table = [0] * size
        for i in range(size):
            u = first + i
            if u < 0x80 or any(lo <= u <= hi for lo, hi in NO_REVERSE):
                continue
            code = inverse.get(u)
            if code is None:
                continue
            # The inverse must agree with the codec's own encoder.
            enc = chr(u).encode("cp949")
            check(enc == bytes([code >> 8, code & 0xFF]), "U+%04X encodes differently" % u)
            table[i] = code
        reverse.append((name, first, table))

    def in_reverse_range(u):
        return any(first <= u < first + len(t) for _, first, t in reverse)

    for u in range(CYRILLIC[0], CYRILLIC[1] + 1):
        check(not in_reverse_range(u), "Cyrillic U+%04X lies in a reverse range" % u)
    for u, code in inverse.items():
        excluded = any(lo <= u <= hi for lo, hi in NO_REVERSE + [CYRILLIC])
        check(excluded or in_reverse_range(u), "U+%04X (0x%04X) has no reverse entry" % (u, code))

    supplements = []
    for name, first, size in SUPPLEMENT_TABLES:
        table = [0] * size
        for i in range(size):
            code = inverse.get(first + i)
            if code is None:
                continue
            check(any(lo <= first + i <= hi for lo, hi in NO_REVERSE + [CYRILLIC]),
                  "U+%04X of %s has a reverse entry already" % (first + i, name))
            enc = chr(first + i).encode("cp949")
            check(enc == bytes([code >> 8, code & 0xFF]), "U+%04X encodes differently" % (first + i))
            table[i] = code
        supplements.append((name, table))
    for u in inverse:
        if any(lo <= u <= hi for lo, hi in NO_REVERSE + [CYRILLIC]):
            check(any(first <= u < first + size for _, first, size in SUPPLEMENT_TABLES),
                  "U+%04X lies in no supplement table" % u)

    tables = [("ksc2uni_code", main), ("hanja_ksc5601_uni", hanja)]
    tables += [(name, table) for name, _, table in reverse]

    def nonzero(name):
        return sum(1 for v in dict(tables)[name] if v)

    sizes = dict((name, len(t)) for name, t in tables)
    check(sizes["ksc2uni_code"] == 18366, "ksc2uni_code size")
    check(nonzero("ksc2uni_code") == 12158, "ksc2uni_code has %d entries" % nonzero("ksc2uni_code"))
    check(sizes["hanja_ksc5601_uni"] == 13150, "hanja_ksc5601_uni size")
    check(nonzero("hanja_ksc5601_uni") == 4888, "hanja_ksc5601_uni count")
    check(nonzero("uni2ksc_code") == 11172, "uni2ksc_code has zero entries")
    check(nonzero("uni2ksc_hanja_code2") == 268, "uni2ksc_hanja_code2 has zero entries")
    check(sum(sizes.values()) == 67948, "total of %d entries" % sum(sizes.values()))
    check(sum(1 for _, t in supplements for v in t if v) == 66 + 83 + 86, "supplement count")
    return tables + supplements


def emit(tables):
    out = [
        "// Generated by tools/gen_ksc5601_tables.py from Python's cp949 codec. Do not edit.",
        "//",
        "// Forward tables map a KS code to its code point, reverse tables a code point to its",
        "// KS code; each is indexed by the offset from its first code and 0 marks no mapping.",
        "// 0xA2E6 and 0xA2E7 are left 0 (the converter supplies U+20AC and U+00AE). Hiragana,",
        "// Katakana and Cyrillic have no entries in the reverse tables of decode_UTF8; their own",
        "// tables (uni2ksc_Cyrillic_code, uni2ksc_Kana_code) serve the translation front end.",
        "",
        '#include "Ksc5601Tables.h"',
        "",
        "// clang-format off",
    ]
    for name, table in tables:
        out.append("")
        out.append("const uint16_t %s[%d] = {" % (name, len(table)))
        for i in range(0, len(table), PER_LINE):
            out.append("    " + " ".join("0x%04X," % v for v in table[i:i + PER_LINE]))
        out.append("};")
    out.append("")
    out.append("// clang-format on")
    return "\n".join(out) + "\n"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "engine", "utils",
                                                                "Ksc5601Tables.cpp")
    text = emit(build())
    with open(path, "w", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
