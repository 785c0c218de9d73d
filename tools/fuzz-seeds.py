#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets, fuzz/corpus/<target>/, from the cases of the
tests: Korean, English, numbers, punctuation and symbols as text, and braille code, both the
codes of the backward tests' tables and the braille code of the texts as the library writes it.

Each seed is the target's option bytes (see the comment at the top of fuzz/fuzz_<target>.cpp)
followed by its payload. The braille code of the texts comes from a built libbraille.so
(default build/libbraille.so, a normal build; not one with sanitizers):

    python3 tools/fuzz-seeds.py [--library build/libbraille.so]

The corpus is rewritten whole; the result is committed.
"""

import argparse
import ctypes
import hashlib
import os
import shutil
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Text of the forward tests and the sample text (UTF-8).
TEXTS = [
    "가나다", "나이", "가이", "아예", "워애", "것이", "값", "엶", "뷁", "힣",
    "억언얼연열영", "옥온옹운울은을인", "성 정 청", "그래서 그러나 그러면", "그리고 그리하여",
    "3년", "3가", "3운", "3-나", "2,000원", "ㄱ", "ㄱ. ㄴ", "ㅏ", "가ㄱ",
    "and the", "to go", "to", "afternoon", "McDonald's", "WHO", "became", "12abc", "b.",
    "in", "in 가", "St. Paul", "knowledge", "tables", "Hello", "it's a.m.", "`quoted'",
    "3.14", "1+2", "1:30", "1/2", "10,000", "^1245^", "^1 12^", "^102^", "^12", "....가",
    "가+나", "a+b", "*가", "가*", "(가)~", "<1>", "가<나", "\"점자\"", "'K'",
    "{and} and", "@m x @e", "^Co", "@[x@]", "@SP12", "\x1ccbi\x1fab\x1ctxi\x1f",
    "龜", "龜애", "漢字", "＋－＊＝", "가…나", "１＄", "ＡＢＣ", "α β", "Ⅳ", "㈜",
    "가\r\n나", "\t가", "あ",
    # Text from phones and other systems: emoji, Cyrillic, kana, decomposed Hangul, a
    # byte-order mark, symbols without braille of their own, 聯 before Hangul, the filler.
    "앞 😀 뒤", "Привет", "ひらがな カタカナ", "\u1112\u1161\u11ab\u1100\u1173\u11af",
    "\ufeff가", "ß ┌─┐", "聯도", "ㅤㅥ", "café\u00a0ok",
]

# Wide text as a UTF-16 host hands it over, one unit per wchar_t: pairs and lone surrogates.
WIDE_TEXTS = ["가\ud83d\ude00나", "가\ud800나\udc00", "\ude00\ud83d"]

# Braille code of the backward and display tests' tables (hex).
CODES = [
    "E3", "E3 FA", "E3 BC", "E0 BC AF", "E0 AD", "E3 AF", "E3 AF AB", "BC DE AF", "DC B5",
    "DD E1", "E0", "E0 E1", "E5 ED B1", "F0 F2", "DF F3", "AC DF F3", "A4 E3 E9",
    "20 7F 20", "0D 0A", "02", "01 8D", "01 01 8D", "8D 8D 8D 8D 20", "D6 B0 A1", "D7", "D7 8D",
    "D8 84 61 D8 85 D8 84 6C D8 85", "D8 84 61 2E D8 85", "D8 84 20 3D D8 85 8D", "D8 84 61",
    "23 61 62 63", "FC 61 62", "C0 C1 C9", "23 61 2D C1", "23 61 2F", "D5 80", "D5 81",
    "D7 82 61 2B 62 D7 83", "E0 20 61 62 20 E0", "C2 7F E3 AA", "C2 8C E3 BC",
    "2C 2F 8D 2C 70 61 75 6C", "21 6D 76 73", "26 21", "2C 2C 61 62", "3B 2C 61 62",
    "61 23 62", "63 6F 6D 23 61 62", "72 31 64", "38 62 30", "D6 A3 C1 D6 A3 C2",
    "D6 A1 A6 E0", "D6 CA A1 F2", "D6 A4 A1", "A4 D6 A3 AB A4",
]

# English cells for the backward English translator, braille ASCII.
CELLS = [
    "b", "bb", "ab", "abc", "!mvs", "&!", "*n", "dcld", "r1d", "r1", "e-", "-e", ",b", ",,ab",
    ";b", ";,ab", "a#b", "com#ab", ",com#a", ",b4", "8b0", "x's", "a4m4", ",/", "afn", "2came",
    "ta#s", ",mc,donald", ",,who", "!",
]


def library(path):
    lib = ctypes.CDLL(path)
    lib.Braille_Open()
    lib.Braille_TransForward.argtypes = [ctypes.c_wchar_p, ctypes.c_char_p, ctypes.c_int]
    return lib


def braille(lib, text, grade):
    lib.Braille_SetGrade(grade)
    size = 16 * len(text)
    out = ctypes.create_string_buffer(size)
    lib.Braille_TransForward(text, out, size)
    return out.raw.split(b"\0", 1)[0]


def size(sel=0, arg=0):
    """A SizeChoice: sel 0 is the natural size."""
    return bytes([sel]) + struct.pack("<H", arg)


def position(sel, arg=0):
    return bytes([sel]) + struct.pack("<I", arg)


def ksc(text):
    return text.encode("cp949", errors="replace")


def step_setup(grade, prevproc=0, prefill=b""):
    # grade, options, prevproc, prevchar, flags, output size, prefill count and bytes
    return bytes([grade, 0, prevproc, 0, 0]) + size() + bytes([len(prefill)]) + prefill


def seeds(lib):
    codes = [bytes.fromhex(c) for c in CODES]
    samples = [line for line in open(os.path.join(ROOT, "tools", "modern.txt"), encoding="utf-8")
               .read().splitlines() if line]
    texts = TEXTS + samples
    coded = [braille(lib, t, i % 2) for i, t in enumerate(TEXTS[::4] + samples)]
    coded = [c for c in coded if c]
    all_code = codes + coded
    # Words whose contracted braille once read back otherwise (ac ending a word).
    english_words = ["Armagnac", "Bergerac", "Condillac", "Frontenac", "Mackinac", "cardiac",
                     "hypochondriac", "insomniac"]
    english_text = ["and the", "to go", "McDonald's", "afternoon", "WHO became", "it's",
                    "knowledge tables", "in 가", "12abc", "St. Paul"] + english_words
    korean_text = [t for t in TEXTS if any("\uac00" <= ch <= "\ud7a3" or "\u3131" <= ch <= "\u318e"
                                           for ch in t)]

    out = {}
    out["forward"] = [bytes([i % 4, i % 2, 0]) + size() + t.encode("utf-32-le", "surrogatepass")
                      for i, t in enumerate(texts + WIDE_TEXTS)]
    out["backward"] = [bytes([i % 3, i % 64, i % 3]) + size() + size() + c
                       for i, c in enumerate(all_code)]
    out["display"] = [bytes([i % 3, i % 4, 64, 128, 192]) + size() + c
                      for i, c in enumerate(all_code)]
    out["range"] = [bytes([i % 3]) + position(6, 1 + i) + position(6, 3 + i) + size() +
                    position(6, i) + position(0) + position(6, i) + position(6, 20 + i) +
                    position(0) + c for i, c in enumerate(all_code)]
    out["predicates"] = [bytes([i % 3, i % 2, i % 40]) + position(5, i) + position(5, 2 * i) +
                         position(0) + c for i, c in enumerate(all_code)]
    out["wordwrap"] = [bytes([i % 3]) + position(0, (8, 19, 31, 39)[i % 4]) + size() + c
                       for i, c in enumerate(coded + [b"\r\n".join(coded[:6]) + b"\r\n"])]
    out["encode_utf8"] = [size() + ksc(t) for t in texts] + [size() + b"\xa4\xd4\xc9\xa1\xff\xa1"]
    out["decode_utf8"] = [size() + size() + t.encode("utf-8") for t in texts] + [
        size() + size() + b"\xed\xa0\x80\xf0\x9f\x98\x80\xc3\x28\xe2\x82"]
    out["translate"] = [bytes([i % 64, i % 3, i % 2]) + size() + ksc(t)
                        for i, t in enumerate(texts)] + [
        bytes([0, 1, 0]) + size() + b"\xa4\xd5\xb0\xa1\xaa\xa2\xff\x34\xd6\xa4\xa1\xb0"]
    out["english"] = ([bytes([0]) + step_setup(i % 3, i % 6) + ksc(t)
                       for i, t in enumerate(english_text)] +
                      [bytes([1]) + step_setup(i % 3, i % 6) + c.encode("ascii")
                       for i, c in enumerate(CELLS)])
    out["hangul"] = ([bytes([0]) + step_setup(i % 3, i % 6) + ksc(t)
                      for i, t in enumerate(korean_text)] +
                     [bytes([1]) + step_setup(i % 3, i % 6) + c for i, c in enumerate(codes)
                      if c and c[0] >= 0xA0])
    # grade, cells, flags, output size; text and code alike (each is tried both ways).
    out["reentrant"] = ([bytes([i % 3, (7, 19, 31)[i % 3], i % 2]) + size(i % 5, 3 + i) +
                         t.encode("utf-8") for i, t in enumerate(texts)] +
                        [bytes([i % 3, 31, 1]) + size() + c for i, c in enumerate(all_code)])
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--library", default=os.path.join(ROOT, "build", "libbraille.so"))
    args = parser.parse_args()
    if not os.path.exists(args.library):
        sys.exit("no library at %s: build it first (cmake -S . -B build && cmake --build build)"
                 % args.library)
    corpus = os.path.join(ROOT, "fuzz", "corpus")
    for target, files in seeds(library(args.library)).items():
        folder = os.path.join(corpus, target)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for data in dict.fromkeys(files):
            name = hashlib.sha1(data).hexdigest()[:16]
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        print("%-12s %3d seeds" % (target, len(os.listdir(folder))))


if __name__ == "__main__":
    main()
