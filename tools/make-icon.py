#!/usr/bin/env python3
"""Generate recover/res/V28RTRecover.ico, the icon of the recovery program.

Usage: tools/make-icon.py [--check]

The icon is a six-dot braille cell beside a downward arrow (an image going into the device) on a
rounded blue square, drawn at 16x16 and 32x32 pixels as 32-bit images with alpha. Each pixel is
sampled 8x8 times, so edges are smooth and the output is the same on every run.

With --check the script writes nothing: it exits 0 when the committed icon equals what it would
generate, otherwise it says so and exits 1. Paths are resolved from the script's own location.
Standard library only.
"""

import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(ROOT, "recover", "res", "V28RTRecover.ico")

SIZES = (16, 32)
SUBSAMPLES = 8

# Colours as (red, green, blue).
BACKGROUND = (0x1F, 0x4E, 0x9A)
DOT_RAISED = (0xFF, 0xFF, 0xFF)
DOT_FLAT = (0x6F, 0x93, 0xCC)
ARROW = (0x4C, 0xD1, 0x6A)

# Shapes in a unit square, (0, 0) top left. The cell shows dots 1, 2, 4 and 6 raised.
CORNER = 0.19
DOT_RADIUS = 0.085
DOT_COLUMNS = (0.24, 0.47)
DOT_ROWS = (0.24, 0.5, 0.76)
RAISED = {(0, 0), (0, 1), (1, 0), (1, 2)}  # (column, row)
ARROW_POLYGON = (
    (0.68, 0.16), (0.80, 0.16), (0.80, 0.52), (0.91, 0.52),
    (0.74, 0.82), (0.57, 0.52), (0.68, 0.52),
)


def in_rounded_square(x, y):
    if not (0.0 <= x <= 1.0 and 0.0 <= y <= 1.0):
        return False
    cx = min(max(x, CORNER), 1.0 - CORNER)
    cy = min(max(y, CORNER), 1.0 - CORNER)
    return (x - cx) ** 2 + (y - cy) ** 2 <= CORNER ** 2


def in_polygon(x, y, polygon):
    inside = False
    count = len(polygon)
    for i in range(count):
        x1, y1 = polygon[i]
        x2, y2 = polygon[(i + 1) % count]
        if (y1 > y) != (y2 > y):
            if x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                inside = not inside
    return inside


def colour_at(x, y):
    """The colour of the point, or None outside the icon."""
    if not in_rounded_square(x, y):
        return None
    for column, dot_x in enumerate(DOT_COLUMNS):
        for row, dot_y in enumerate(DOT_ROWS):
            if (x - dot_x) ** 2 + (y - dot_y) ** 2 <= DOT_RADIUS ** 2:
                return DOT_RAISED if (column, row) in RAISED else DOT_FLAT
    if in_polygon(x, y, ARROW_POLYGON):
        return ARROW
    return BACKGROUND


def render(size):
    """Rows top to bottom of (red, green, blue, alpha) pixels."""
    rows = []
    samples = SUBSAMPLES * SUBSAMPLES
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0]
            covered = 0
            for sy in range(SUBSAMPLES):
                for sx in range(SUBSAMPLES):
                    x = (px + (sx + 0.5) / SUBSAMPLES) / size
                    y = (py + (sy + 0.5) / SUBSAMPLES) / size
                    colour = colour_at(x, y)
                    if colour is None:
                        continue
                    covered += 1
                    for i in range(3):
                        total[i] += colour[i]
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                rgb = tuple((total[i] + covered // 2) // covered for i in range(3))
                row.append(rgb + ((covered * 255 + samples // 2) // samples,))
        rows.append(row)
    return rows


def bitmap(size):
    """One icon image: BITMAPINFOHEADER, BGRA pixels bottom up, then the AND mask."""
    rows = render(size)
    mask_stride = (size + 31) // 32 * 4
    pixels = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        mask_row = bytearray(mask_stride)
        for px, (r, g, b, a) in enumerate(row):
            pixels += bytes((b, g, r, a))
            if a == 0:
                mask_row[px // 8] |= 0x80 >> (px % 8)
        mask += mask_row
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    return header + bytes(pixels) + bytes(mask)


def icon():
    images = [bitmap(size) for size in SIZES]
    data = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        data += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image),
                            offset)
        offset += len(image)
    for image in images:
        data += image
    return bytes(data)


def main(argv):
    if argv not in ([], ["--check"]):
        sys.exit(__doc__.split("\n\n")[1])
    data = icon()
    relative = os.path.relpath(OUTPUT, ROOT)
    if argv == ["--check"]:
        try:
            with open(OUTPUT, "rb") as f:
                committed = f.read()
        except OSError as e:
            sys.exit("make-icon: cannot read %s: %s" % (relative, e.strerror))
        if committed != data:
            print("make-icon: %s differs from what tools/make-icon.py generates" % relative)
            return 1
        return 0
    os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
    with open(OUTPUT, "wb") as f:
        f.write(data)
    print("make-icon: wrote %s (%d bytes)" % (relative, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
