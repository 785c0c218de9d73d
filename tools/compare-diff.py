#!/usr/bin/env python3
"""Lists what changed between two builds, from the files that compare-outputs.py writes:

    python3 tools/compare-diff.py BASE.out NEW.out CALLS_FILE          the differing call numbers
    python3 tools/compare-diff.py --show BASE.full NEW.full [EXAMPLES]  what they changed

The first form writes the numbers of the calls whose lines differ to CALLS_FILE and prints their
count by kind of call. The second reads the same calls written in full (compare-outputs.py
--full) by both builds. For display reading and word wrap (D, R, W) it lists every change of the
output as "old -> new" (braille ASCII, with a cell of context on each side that does not take
part) with its count and EXAMPLES inputs (default 3), word wrap's line breaks apart from its
cells; for the other kinds, the calls themselves.
"""

import collections
import difflib
import sys


def differing_calls(base, new, calls_file):
    kinds = collections.Counter()
    with open(base) as a, open(new) as b, open(calls_file, "w") as out:
        for number, (x, y) in enumerate(zip(a, b), 1):
            if x != y:
                out.write("%d\n" % number)
                kinds[x.split(" ", 1)[0]] += 1
    for kind, count in sorted(kinds.items()):
        print("  %s: %d calls differ" % (kind, count))
    return sum(kinds.values())


def read_full(path):
    calls = {}
    with open(path) as f:
        for line in f:
            head, _, rest = line.rstrip("\n").partition(" in=")
            given, _, output = rest.partition(" out=")
            number, _, fields = head.partition(" ")
            calls[int(number)] = (fields, given, output)
    return calls


def cells(data):
    return data.decode("latin-1").replace("\r\n", "|")


def words(data):
    """The output cut after each blank and line break, so that long outputs compare fast."""
    out, start = [], 0
    for i, byte in enumerate(data):
        if byte in b" \n":
            out.append(data[start:i + 1])
            start = i + 1
    if start < len(data):
        out.append(data[start:])
    return out


def cell_changes(a, b):
    """(cell before, old cells, new cells, cell after) for each change from a to b."""
    wa, wb = words(a), words(b)
    for tag, i1, i2, j1, j2 in difflib.SequenceMatcher(None, wa, wb, autojunk=False).get_opcodes():
        if tag == "equal":
            continue
        x, y = b"".join(wa[i1:i2]), b"".join(wb[j1:j2])
        for t, k1, k2, l1, l2 in difflib.SequenceMatcher(None, x, y, autojunk=False).get_opcodes():
            if t != "equal":
                yield (cells(x[max(k1 - 1, 0):k1]), cells(x[k1:k2]), cells(y[l1:l2]),
                       cells(x[k2:k2 + 1]))


def show(base, new, examples):
    old, now = read_full(base), read_full(new)
    changes = collections.defaultdict(list)
    others = []
    for number in sorted(old):
        fields, given, out_old = old[number]
        out_new = now[number][2]
        kind = fields.split(" ", 1)[0]
        if kind not in "DRW":
            others.append((number, fields, given, out_old, out_new))
            continue
        a, b = bytes.fromhex(out_old), bytes.fromhex(out_new)
        if kind == "W":
            # The cells apart from the lines, then where the lines break.
            lines_a, lines_b = a.split(b"\r\n"), b.split(b"\r\n")
            a, b = b"".join(lines_a), b"".join(lines_b)
            if [len(x) for x in lines_a] != [len(x) for x in lines_b]:
                changes[(kind, "", "(line breaks)", "(other line breaks)", "")].append(given)
        for key in cell_changes(a, b):
            changes[(kind,) + key].append(given)
    for key, inputs in sorted(changes.items(), key=lambda kv: (-len(kv[1]), kv[0])):
        kind, before, was, now_, after = key
        print("%s %6d  %s[%s]%s -> %s[%s]%s" % (kind, len(inputs), before, was, after,
                                              before, now_, after))
        for given in list(dict.fromkeys(inputs))[:examples]:
            print("           code %s" % given[:160])
    for number, fields, given, out_old, out_new in others[:50]:
        print("call %d %s in=%s\n  was %s\n  now %s" % (number, fields, given[:160],
                                                       out_old[:160], out_new[:160]))
    if len(others) > 50:
        print("... and %d more calls of other kinds" % (len(others) - 50))


def main():
    if sys.argv[1] == "--show":
        show(sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else 3)
    else:
        differing_calls(sys.argv[1], sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    main()
