#!/usr/bin/env python3
"""Reads the panel's images back from resources/images/ and checks what the program
relies on: sizes, colour formats, the gradients' end colours and the frame pieces'
alpha values. The files are decoded here independently of the script that drew them
(any PNG filter, bottom-up or top-down BMP rows), so a fault in either shows.

  check-images.py   exit status 0 when every check holds, 1 otherwise
"""
import pathlib
import struct
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
IMAGES = ROOT / "resources" / "images"


def read_png(path):
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path.name}: not a PNG")
    position, idat, header = 8, b"", None
    while position < len(data):
        (length,) = struct.unpack(">I", data[position:position + 4])
        kind = data[position + 4:position + 8]
        body = data[position + 8:position + 8 + length]
        (crc,) = struct.unpack(">I", data[position + 8 + length:position + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError(f"{path.name}: bad CRC in {kind!r}")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        position += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    if (depth, colour_type, interlace) != (8, 6, 0):
        raise ValueError(f"{path.name}: not 8-bit RGBA without interlace")
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            a = row[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                row[i] = (row[i] + a) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + b) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
            elif kind != 0:
                raise ValueError(f"{path.name}: unknown filter {kind}")
        rows.append([tuple(row[x * 4:x * 4 + 4]) for x in range(width)])
        previous = row
    return width, height, rows


def read_bmp(path):
    data = path.read_bytes()
    if data[:2] != b"BM":
        raise ValueError(f"{path.name}: not a BMP")
    (offset,) = struct.unpack("<I", data[10:14])
    size, width, height, _, bits, compression = struct.unpack("<IiiHHI", data[14:34])
    if size != 40 or bits != 24 or compression != 0:
        raise ValueError(f"{path.name}: not an uncompressed 24-bit BMP")
    stride = (width * 3 + 3) & ~3
    rows = []
    for line in range(abs(height)):
        start = offset + line * stride
        rows.append([(data[start + x * 3 + 2], data[start + x * 3 + 1], data[start + x * 3]) for x in range(width)])
    if height > 0:
        rows.reverse()
    return width, abs(height), rows


FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)


GRADIENTS = {
    "gradient_green_light": (31, 436, (245, 255, 230), (218, 253, 167)),
    "gradient_purple_light": (21, 547, (240, 234, 249), (201, 181, 232)),
    "gradient_red_light": (25, 547, (255, 229, 229), (255, 163, 162)),
    "gradient_black_light": (32, 404, (236, 236, 236), (188, 188, 188)),
    "gradient_blue_light": (48, 634, (225, 232, 245), (155, 182, 228)),
    "gradient_jade_light": (16, 583, (228, 249, 255), (159, 234, 255)),
    "gradient_orange_light": (19, 580, (255, 235, 218), (255, 190, 134)),
    "gradient_black_dark": (7, 696, (64, 64, 64), (126, 126, 126)),
}


def check_gradients():
    for name, (width, height, top, bottom) in GRADIENTS.items():
        w, h, rows = read_bmp(IMAGES / f"{name}.bmp")
        check((w, h) == (width, height), f"{name}: size {w}x{h}")
        check(rows[0][0] == top, f"{name}: top row {rows[0][0]}")
        check(rows[-1][0] == bottom, f"{name}: bottom row {rows[-1][0]}")
        check(all(len(set(row)) == 1 for row in rows), f"{name}: a row of more than one colour")


def column(rows, x=0):
    return [row[x] for row in rows]


def check_edges():
    _, _, top = read_png(IMAGES / "PngTop.png")
    check(column(top) == [(0, 0, 0, a) for a in (7, 21, 42, 70)], f"PngTop: {column(top)}")
    _, _, bottom = read_png(IMAGES / "PngBottom.png")
    check(column(bottom) == [(0, 0, 0, a) for a in (147, 105, 70, 42, 20, 6)], f"PngBottom: {column(bottom)}")
    _, _, left = read_png(IMAGES / "PngLeft.png")
    expected_left = [(0, 0, 0, a) for a in (8, 23, 45, 75)] + [(60, 60, 60, 128)]
    check(left[0] == expected_left, f"PngLeft: {left[0]}")
    _, _, right = read_png(IMAGES / "PngRight.png")
    check(right[0] == list(reversed(expected_left)), f"PngRight: {right[0]}")


def check_corners():
    corners = {name: read_png(IMAGES / f"{name}.png") for name in
               ("PngTopLeft", "PngTopRight", "PngBottomLeft", "PngBottomRight")}
    for name, (w, h, rows) in corners.items():
        check((w, h) == (15, 15), f"{name}: size {w}x{h}")
        inside_x = 14 if name.endswith("Left") else 0
        inside_y = 14 if name.startswith("PngTop") else 0
        outside_x, outside_y = 14 - inside_x, 14 - inside_y
        check(rows[inside_y][inside_x] == (255, 255, 255, 255), f"{name}: inner corner {rows[inside_y][inside_x]}")
        check(rows[outside_y][outside_x][3] == 0, f"{name}: outer corner {rows[outside_y][outside_x]}")
        shadow = [p[3] for row in rows for p in row if p[3] < 255 and p[:3] == (0, 0, 0)]
        limit = 75 if name.startswith("PngTop") else 148
        check(shadow and max(shadow) <= limit, f"{name}: shadow alpha up to {max(shadow, default=0)}")
        if not name.startswith("PngTop"):
            check(max(shadow) > 75, f"{name}: bottom shadow not stronger than the top one")
        # The shadow fades outwards along the middle row and column of the image.
        for line in (rows[7], column(rows, 7)):
            alphas = [p[3] for p in line]
            if inside_x == 0 and line is rows[7] or inside_y == 0 and line is not rows[7]:
                alphas.reverse()
            outer = alphas[:alphas.index(255)]
            check(outer == sorted(outer), f"{name}: shadow does not fade outwards: {alphas}")
    # Where a corner meets a straight edge the two carry the same shadow, or a seam shows.
    top_left, bottom_left = corners["PngTopLeft"][2], corners["PngBottomLeft"][2]
    check([p[3] for p in column(top_left, 14)[:4]] == [7, 21, 42, 70], "PngTopLeft: seam with PngTop")
    check([p[3] for p in top_left[14][:4]] == [8, 23, 45, 75], "PngTopLeft: seam with PngLeft")
    check([p[3] for p in bottom_left[0][:4]] == [8, 23, 45, 75], "PngBottomLeft: seam with PngLeft")
    check([p[3] for p in column(bottom_left, 14)[9:]] == [147, 105, 70, 42, 20, 6],
          "PngBottomLeft: seam with PngBottom")
    mirror = [list(reversed(row)) for row in corners["PngTopLeft"][2]]
    check(mirror == corners["PngTopRight"][2], "PngTopRight is not the mirror of PngTopLeft")
    mirror = [list(reversed(row)) for row in corners["PngBottomLeft"][2]]
    check(mirror == corners["PngBottomRight"][2], "PngBottomRight is not the mirror of PngBottomLeft")


def check_overlays():
    w, h, rows = read_png(IMAGES / "PngReflection.png")
    check((w, h) == (1, 56), f"PngReflection: size {w}x{h}")
    pixels = column(rows)
    check(pixels[0] == (255, 255, 255, 69), f"PngReflection: top {pixels[0]}")
    check(pixels[-1] == (73, 73, 73, 2), f"PngReflection: bottom {pixels[-1]}")
    check(all(a[0] >= b[0] and a[3] >= b[3] for a, b in zip(pixels, pixels[1:])),
          "PngReflection: grey or alpha rises somewhere")
    w, h, rows = read_png(IMAGES / "transparent40percent.png")
    check((w, h) == (16, 16), f"transparent40percent: size {w}x{h}")
    check(all(p == (0, 0, 0, 102) for row in rows for p in row), "transparent40percent: not black at alpha 102")


def check_glyphs():
    for name, width in (("GlyphStick", 64), ("GlyphAdd", 16), ("GlyphAdMenu", 16)):
        w, h, rows = read_png(IMAGES / f"{name}.png")
        check((w, h) == (width, 16), f"{name}: size {w}x{h}")
        for frame in range(width // 16):
            alphas = [p[3] for row in rows for p in row[frame * 16:(frame + 1) * 16]]
            check(max(alphas) > 0 and min(alphas) == 0, f"{name}: glyph {frame} empty or without transparency")


def main():
    for step in (check_gradients, check_edges, check_corners, check_overlays, check_glyphs):
        try:
            step()
        except (OSError, ValueError, struct.error, zlib.error) as error:
            FAILURES.append(f"{step.__name__}: {error}")
    for failure in FAILURES:
        print(failure, file=sys.stderr)
    if not FAILURES:
        print("images ok")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
