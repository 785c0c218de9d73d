#!/usr/bin/env python3
"""Writes what a built libbraille.so gives for a large fixed set of inputs, one line per call,
so that two builds can be compared byte for byte (tools/compare-builds.sh does that):

    python3 tools/compare-outputs.py LIBRARY OUT_FILE [--full CALLS_FILE]

With --full, only the calls whose numbers (1-based, one per line) CALLS_FILE lists are written,
each with its input and its whole output in hex, so that a difference can be looked at.

The inputs are the Korean Debian FAQ (line by line and as a few long lines), every seventh word
of the English word list and long lines of English sentences made of them, tools/modern.txt and
seeded random mixes of Hangul, KS X 1001
symbols, ASCII and words; and, as braille code, the code of those texts and seeded random
bytes. Every text goes through forward translation at both grades, with and without the
formatter; every code through backward translation, display reading (whole, a range and in
pieces that carry the reading state over), and word wrap at 1, 20, 32 and 40 cells; the texts'
UTF-8 through decode_UTF8, and the KS C 5601 result through encode_UTF8.
"""

import ctypes
import gzip
import hashlib
import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FAQ = "/usr/share/doc/debian/FAQ/debian-faq.ko.txt.gz"
WORDS = "/usr/share/dict/american-english"


def ks_x_1001_chars():
    """Every character that Python's EUC-KR codec maps from a two-byte code."""
    chars = []
    for lead in range(0xA1, 0xFF):
        for trail in range(0xA1, 0xFF):
            try:
                chars.append(bytes([lead, trail]).decode("euc_kr"))
            except UnicodeDecodeError:
                pass
    return chars


def random_texts(rng, count):
    ks = ks_x_1001_chars()
    syllables = [chr(c) for c in range(0xAC00, 0xD7A4)]
    words = ["the", "and", "of", "with", "children", "McDonald's", "WHO", "Debian", "GNU/Linux",
             "e-mail", "http://www.debian.org/", "1.2.3", "2,000", "3.14", "10:30", "1/2",
             "그래서", "그러나", "그리고", "것이", "억", "ㄱ", "ㅏ", "깎", "값", "\t", "  "]
    ascii = [chr(c) for c in range(0x20, 0x7F)]
    pools = [syllables, ks, ascii, words]
    texts = []
    for _ in range(count):
        parts = []
        for _ in range(rng.randint(1, 60)):
            parts.append(rng.choice(rng.choices(pools, weights=[5, 2, 4, 4])[0]))
            if rng.random() < 0.3:
                parts.append(" ")
        texts.append("".join(parts))
    return texts


def random_codes(rng, count):
    # Any byte, with the marker and extension bytes more often.
    special = [0xD5, 0xD6, 0xD7, 0xD8, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0xA1, 0xA4, 0xCA]
    return [bytes(rng.choice(special) if rng.random() < 0.2 else rng.randint(1, 255)
                  for _ in range(rng.randint(1, 80))) for _ in range(count)]


def texts():
    with gzip.open(FAQ, "rt", encoding="utf-8") as f:
        faq = [line.rstrip("\n") for line in f]
    with open(WORDS, encoding="utf-8") as f:
        words = [w.rstrip("\n") for w in f][::7]
    with open(os.path.join(ROOT, "tools", "modern.txt"), encoding="utf-8") as f:
        modern = f.read().splitlines()
    long_lines = [" ".join(line.strip() for line in faq[k:k + 400]) for k in range(0, len(faq), 400)]
    rng = random.Random(20261218)
    return [t for t in faq + long_lines + words + modern + english_lines(rng, words) +
            random_texts(rng, 20000) if t]


def english_lines(rng, words):
    """Long lines of English sentences, with the signs whose reading looks along the line."""
    lines = []
    for _ in range(40):
        parts = []
        while sum(len(p) + 1 for p in parts) < 4000:
            sentence = " ".join(rng.choice(words) for _ in range(rng.randint(3, 15)))
            if rng.random() < 0.2:
                sentence = "(" + sentence + ")"
            if rng.random() < 0.1:
                sentence += " \"" + rng.choice(words) + "\""
            parts.append(sentence + rng.choice([".", ".", ",", "?", "!", ";", ":"]))
        lines.append(" ".join(parts))
    return lines


class Library:
    def __init__(self, path):
        lib = ctypes.CDLL(path)
        lib.Braille_TransForward.argtypes = [ctypes.c_wchar_p, ctypes.c_char_p, ctypes.c_int]
        lib.Braille_TransBackward.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int]
        for name in ("Braille_TransForwardReadDisplay", "Braille_TransForwardReadWordwrap"):
            getattr(lib, name).argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int]
        lib.Braille_TransForwardReadDisplay2.argtypes = [
            ctypes.c_char_p, ctypes.c_int, ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
        lib.Braille_SetGrade.argtypes = [ctypes.c_int]
        lib.Braille_SetCellCount.argtypes = [ctypes.c_int]
        lib.Braille_SetFormatter.argtypes = [ctypes.c_bool]
        lib.decode_UTF8.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
        lib.encode_UTF8.argtypes = [ctypes.c_char_p, ctypes.c_int,
                                    ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte)),
                                    ctypes.POINTER(ctypes.c_int)]
        self.libc = ctypes.CDLL(None)
        self.libc.free.argtypes = [ctypes.c_void_p]
        self.lib = lib
        lib.Braille_Open()

    def forward(self, text):
        size = 16 * len(text) + 1
        out = ctypes.create_string_buffer(size)
        n = self.lib.Braille_TransForward(text, out, size)
        return n, out.raw

    def code_call(self, fn, code, size, *args):
        out = ctypes.create_string_buffer(size)
        n = fn(code, *args, out, size)
        return n, out.raw

    def encode(self, data):
        ptr = ctypes.POINTER(ctypes.c_ubyte)()
        length = ctypes.c_int(0)
        rc = self.lib.encode_UTF8(data, len(data), ctypes.byref(ptr), ctypes.byref(length))
        result = bytes(ptr[:length.value + 1]) if ptr else None
        self.libc.free(ptr)
        return rc, length.value, result


def field(f):
    if not isinstance(f, bytes):
        return str(f)
    if len(f) <= 32:
        return f.hex()
    return "%d:%s" % (len(f), hashlib.blake2b(f, digest_size=12).hexdigest())


def main():
    lib = Library(sys.argv[1])
    L = lib.lib
    codes = []
    full = None
    if len(sys.argv) > 4 and sys.argv[3] == "--full":
        with open(sys.argv[4]) as f:
            full = {int(line) for line in f if line.strip()}
    calls = [0]
    with open(sys.argv[2], "w") as out:
        def put(given, *fields):
            calls[0] += 1
            if full is None:
                # Long outputs as their digest, so that the file stays small.
                out.write(" ".join(field(f) for f in fields) + "\n")
            elif calls[0] in full:
                given = given.encode("utf-8") if isinstance(given, str) else given
                out.write("%d %s in=%s out=%s\n" % (
                    calls[0], " ".join(str(f) for f in fields[:-1]), given.hex(),
                    fields[-1].rstrip(b"\0").hex() if isinstance(fields[-1], bytes) else fields[-1]))

        for formatter in (False, True):
            L.Braille_SetFormatter(formatter)
            for grade in (0, 1):
                L.Braille_SetGrade(grade)
                for t in texts():
                    n, code = lib.forward(t)
                    put(t, "F", int(formatter), grade, n, code)
                    if not formatter:
                        codes.append(code[:code.find(b"\0")] if b"\0" in code else code)
        L.Braille_SetFormatter(False)
        rng = random.Random(7)
        codes = [c for c in codes if c] + random_codes(rng, 20000)
        for grade in (0, 1):
            L.Braille_SetGrade(grade)
            L.Braille_Open()
            for c in codes:
                size = 4 * len(c) + 1
                put(c, "B", grade, *lib.code_call(L.Braille_TransBackward, c, size))
                put(c, "D", grade, *lib.code_call(L.Braille_TransForwardReadDisplay, c, 10 * len(c)))
                a, b = sorted((rng.randint(0, len(c)), rng.randint(0, len(c))))
                put(c, "R", grade, a, b,
                    *lib.code_call(L.Braille_TransForwardReadDisplay2, c, 10 * len(c), a, b))
                for cells in (1, 20, 32, 40):
                    L.Braille_SetCellCount(cells)
                    # The call may cut a line break off the end of its input: give it a copy.
                    put(c, "W", grade, cells, *lib.code_call(
                        L.Braille_TransForwardReadWordwrap, bytes(c), 12 * len(c) + 2))
        for t in texts()[::3]:
            data = t.encode("utf-8")
            size = 2 * len(data) + 2
            n, ksc = lib.code_call(L.decode_UTF8, data, size, len(data))
            put(data, "U", n, ksc)
            put(data, "K", *lib.encode(ksc[:max(n, 0)]))


if __name__ == "__main__":
    main()
