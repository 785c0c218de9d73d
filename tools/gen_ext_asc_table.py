#!/usr/bin/env python3
"""Generate wrapper/ExtAscTable.cpp from tools/ext_asc_table.tsv.

Usage: tools/gen_ext_asc_table.py [--check]

The TSV has a header line and one line per KS code 0xA1A1-0xA9FE, tab-separated:

    code         the KS code, four hex digits
    symbol       the character of the code (UTF-8), empty when the code is unassigned
    braille_hex  the braille cells as hex bytes separated by blanks, empty for no cells
    braille      the same cells as braille-ASCII text, for reading; must agree with braille_hex
    name         the spoken name (UTF-8); the table stores it in KS C 5601 followed by a blank

A name must be KS C 5601 text of at most 28 bytes, so that with its blank it fits speech[30],
and its escaped form must fit one source line (about eleven Hangul syllables).

With --check the script writes nothing: it exits 0 when the committed source equals what it
would generate, otherwise it prints a short diff and exits 1. Paths are resolved from the
script's own location, so it can run from any directory. Standard library only.
"""

import difflib
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TSV = os.path.join(ROOT, "tools", "ext_asc_table.tsv")
OUTPUT = os.path.join(ROOT, "wrapper", "ExtAscTable.cpp")

LEADS = range(0xA1, 0xAA)
TRAILS = range(0xA1, 0xFF)
HEADER = ["code", "symbol", "braille_hex", "braille", "name"]
SPEECH_SIZE = 30  # char speech[30]
BRAILLE_MAX = 8  # cells; char braille[10]
COLUMN_LIMIT = 100
HEX_DIGITS = "0123456789abcdefABCDEF"


def fail(line_no, msg):
    sys.exit("gen_ext_asc_table: %s:%d: %s" % (os.path.relpath(TSV, ROOT), line_no, msg))


def decode_symbol(code):
    """The character of a KS code, or "" when the code page assigns none."""
    raw = bytes([code >> 8, code & 0xFF])
    # euc_kr refuses 0xA4D4 (Hangul filler), which code page 949 maps.
    for codec in ("euc_kr", "cp949"):
        try:
            return raw.decode(codec)
        except UnicodeDecodeError:
            pass
    return ""


def read_rows():
    with open(TSV, encoding="utf-8", newline="") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines or lines[0].split("\t") != HEADER:
        fail(1, "header must be: " + " ".join(HEADER))
    expected = [c1 * 256 + c2 for c1 in LEADS for c2 in TRAILS]
    if len(lines) - 1 != len(expected):
        fail(len(lines), "%d rows, expected %d" % (len(lines) - 1, len(expected)))
    rows = []
    for line_no, (line, code) in enumerate(zip(lines[1:], expected), start=2):
        fields = line.split("\t")
        if len(fields) != len(HEADER):
            fail(line_no, "%d fields, expected %d" % (len(fields), len(HEADER)))
        code_text, symbol, braille_hex, braille_text, name = fields
        if code_text != "%04X" % code:
            fail(line_no, "code %r, expected %04X" % (code_text, code))
        if symbol != decode_symbol(code):
            fail(line_no, "symbol %r does not match the code" % symbol)
        try:
            braille = bytes(int(x, 16) for x in braille_hex.split())
        except ValueError:
            fail(line_no, "bad braille_hex %r" % braille_hex)
        if len(braille) > BRAILLE_MAX or any(not 0x20 <= b <= 0x7E for b in braille):
            fail(line_no, "braille must be at most %d bytes 0x20-0x7E" % BRAILLE_MAX)
        if braille.decode("ascii") != braille_text:
            fail(line_no, "braille text %r does not match braille_hex" % braille_text)
        if not name or name != name.strip():
            fail(line_no, "name must be non-empty without surrounding blanks")
        try:
            speech = (name + " ").encode("euc_kr")
        except UnicodeEncodeError:
            fail(line_no, "name %r is not KS C 5601" % name)
        if len(speech) >= SPEECH_SIZE:
            fail(line_no, "name takes %d bytes, at most %d" % (len(speech), SPEECH_SIZE - 1))
        rows.append((code, symbol, speech, braille, name))
    return rows


def c_string(data):
    """A C string literal: other than printable ASCII as hex escapes, and so is a hex digit
    right after an escape, which would otherwise continue it."""
    out = []
    escaped = False
    for i, b in enumerate(data):
        ch = chr(b)
        if b >= 0x80 or b < 0x20 or b == 0x7F or (escaped and ch in HEX_DIGITS):
            out.append("\\x%02X" % b)
            escaped = True
            continue
        if ch in '\\"' or (ch == "?" and data[i - 1 : i] == b"?"):
            out.append("\\" + ch)  # "\\?" keeps "??" from reading as a trigraph
        else:
            out.append(ch)
        escaped = False
    return '"' + "".join(out) + '"'


def entry_lines(code, speech, braille, name, symbol, indent):
    """The comment line and the initializer of one row, packed as clang-format packs them:
    as many elements on a line as fit, continuation lines aligned after the brace."""
    comment = " ".join(x for x in ("0x%04X" % code, symbol, name) if x)
    items = ["0x%04X" % code, c_string(speech), c_string(braille)]
    lines = [indent + "// " + comment]
    line = indent + "{" + items[0]
    for i, item in enumerate(items[1:], start=2):
        end = "}," if i == len(items) else ","
        if len(line) + len(", ") + len(item) + len(end) <= COLUMN_LIMIT:
            line += ", " + item
        else:
            lines.append(line + ",")
            line = indent + " " + item
    lines.append(line + "},")
    if max(len(x) for x in lines) > COLUMN_LIMIT:
        sys.exit("gen_ext_asc_table: name of 0x%04X too long for one source line" % code)
    return lines


def generate(rows):
    out = [
        "// Generated by tools/gen_ext_asc_table.py from tools/ext_asc_table.tsv; "
        "do not edit by hand.",
        '#include "ExtAscTable.h"',
        "",
        "// Each row: KS code, spoken name (KS C 5601, ending with a blank), braille-ASCII cells.",
        "const ExtAsciiTable extasctable[kExtAscRows][kExtAscColumns] = {",
    ]
    by_lead = {}
    for row in rows:
        by_lead.setdefault(row[0] >> 8, []).append(row)
    for lead in LEADS:
        out.append("    // Lead byte 0x%02X" % lead)
        out.append("    {")
        for code, symbol, speech, braille, name in by_lead[lead]:
            if not symbol.isprintable() or symbol.isspace():
                symbol = ""
            out.extend(entry_lines(code, speech, braille, name, symbol, " " * 8))
        out.append("    },")
    out.append("};")
    return "\n".join(out) + "\n"


def main(argv):
    if argv not in ([], ["--check"]):
        sys.exit("usage: gen_ext_asc_table.py [--check]")
    text = generate(read_rows())
    if argv == ["--check"]:
        try:
            with open(OUTPUT, encoding="utf-8", newline="") as f:
                current = f.read()
        except OSError as e:
            print("gen_ext_asc_table: cannot read %s: %s" % (OUTPUT, e))
            return 1
        if current == text:
            return 0
        rel = os.path.relpath(OUTPUT, ROOT)
        diff = list(
            difflib.unified_diff(
                current.splitlines(), text.splitlines(), rel, rel + " (generated)", lineterm=""
            )
        )
        print("\n".join(diff[:40]))
        if len(diff) > 40:
            print("... %d more diff lines" % (len(diff) - 40))
        print("gen_ext_asc_table: %s is out of date; run tools/gen_ext_asc_table.py" % rel)
        return 1
    with open(OUTPUT, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
