#!/usr/bin/env python3
"""Writes an .ico file with 32-, 16- and 48-pixel images of one opaque colour, the 16 and
the 48 marked in their top-right corner with a square of a colour of their own.

    make_icon.py OUT.ico RRGGBB MARK16 MARK48

The shortcut reader's test finds the colour in the icon it reads from the program that
carries the file as its icon resource, and tells by the marks which of the images an icon
of another size was made from.
"""
import struct
import sys

# The edge of each image and of its mark (0: none).
IMAGES = ((32, 0), (16, 2), (48, 6))


def image(size, colour, mark, mark_colour):
    # A 32-bit DIB: header with double height (colour + mask), bottom-up BGRA rows, then
    # the 1-bit AND mask (all clear: every pixel drawn), rows padded to 4 bytes.
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)

    def bgra(value):
        return bytes([value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF, 0xFF])

    rows = []
    for y in range(size):  # top row first; written bottom-up below
        rows.append(b"".join(bgra(mark_colour if (y < mark and x >= size - mark) else colour)
                             for x in range(size)))
    pixels = b"".join(reversed(rows))
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)
    return header + pixels + mask


def main():
    out, colour = sys.argv[1], int(sys.argv[2], 16)
    marks = {16: int(sys.argv[3], 16), 48: int(sys.argv[4], 16)}
    images = [image(size, colour, mark, marks.get(size, 0)) for size, mark in IMAGES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for (size, _), data in zip(IMAGES, images):
        entries += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(directory + entries + b"".join(images))


if __name__ == "__main__":
    main()
