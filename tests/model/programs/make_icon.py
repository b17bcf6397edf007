#!/usr/bin/env python3
"""Writes an .ico file with a 32- and a 16-pixel image, both one opaque colour.

    make_icon.py OUT.ico RRGGBB

The shortcut reader's test finds this colour in the icon it reads from the program that
carries the file as its icon resource.
"""
import struct
import sys


def image(size, colour):
    # A 32-bit DIB: header with double height (colour + mask), bottom-up BGRA rows, then
    # the 1-bit AND mask (all clear: every pixel drawn), rows padded to 4 bytes.
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    red, green, blue = (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF
    pixels = bytes([blue, green, red, 0xFF]) * (size * size)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)
    return header + pixels + mask


def main():
    out, colour = sys.argv[1], int(sys.argv[2], 16)
    images = [image(size, colour) for size in (32, 16)]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, data in zip((32, 16), images):
        entries += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(directory + entries + b"".join(images))


if __name__ == "__main__":
    main()
