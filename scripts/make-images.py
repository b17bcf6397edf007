#!/usr/bin/env python3
"""Draws the panel's image resources into resources/images/.

Every image is computed from the numbers in this file, so running the script again gives
the same bytes (no time stamps, fixed zlib level). Python 3 standard library only.

  make-images.py          write the images
  make-images.py --check  fail when a written image differs from what the script draws
"""
import math
import pathlib
import struct
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
TARGET_DIR = ROOT / "resources" / "images"

# ---------------------------------------------------------------- file writers


def bmp24(width, height, rows):
    """A bottom-up 24-bit BMP; rows[y] is the list of (r, g, b) of row y from the top."""
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for r, g, b in rows[y]:
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        pixels += line
    offset = 14 + 40
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    # 2835 pixels per metre is 72 dpi; the value only matters to image editors.
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def zlib_stored(data):
    """A zlib stream of uncompressed deflate blocks. Compressed output may differ between
    zlib builds; stored blocks are the same everywhere, and the images are tiny."""
    out = bytearray(b"\x78\x01")
    position = 0
    while True:
        block = data[position:position + 65535]
        position += len(block)
        final = position >= len(data)
        out += struct.pack("<BHH", 1 if final else 0, len(block), len(block) ^ 0xFFFF) + block
        if final:
            break
    return bytes(out) + struct.pack(">I", zlib.adler32(data) & 0xFFFFFFFF)


def png_rgba(width, height, pixels):
    """An 8-bit RGBA PNG; pixels[y][x] is (r, g, b, a), straight (not premultiplied) alpha."""

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter type None keeps the encoder trivially deterministic
        for pixel in row:
            raw += bytes(pixel)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib_stored(bytes(raw)))
            + chunk(b"IEND", b""))


# ---------------------------------------------------------------- gradients


def lerp_int(a, b, t):
    return int(math.floor(a + (b - a) * t + 0.5))


def vertical_gradient(width, height, top, bottom):
    rows = []
    for y in range(height):
        t = y / (height - 1) if height > 1 else 0.0
        colour = tuple(lerp_int(top[i], bottom[i], t) for i in range(3))
        rows.append([colour] * width)
    return bmp24(width, height, rows)


# name, width, height, top row colour, bottom row colour
GRADIENTS = [
    ("gradient_green_light", 31, 436, (245, 255, 230), (218, 253, 167)),
    ("gradient_purple_light", 21, 547, (240, 234, 249), (201, 181, 232)),
    ("gradient_red_light", 25, 547, (255, 229, 229), (255, 163, 162)),
    ("gradient_black_light", 32, 404, (236, 236, 236), (188, 188, 188)),
    ("gradient_blue_light", 48, 634, (225, 232, 245), (155, 182, 228)),
    ("gradient_jade_light", 16, 583, (228, 249, 255), (159, 234, 255)),
    ("gradient_orange_light", 19, 580, (255, 235, 218), (255, 190, 134)),
    ("gradient_black_dark", 7, 696, (64, 64, 64), (126, 126, 126)),
]

# ---------------------------------------------------------------- frame edges

BLACK = (0, 0, 0)
FRAME_GREY = (60, 60, 60)

# Shadow alphas from the group outwards, one per pixel, as the straight edges carry them.
SIDE_SHADOW = [75, 45, 23, 8]
TOP_SHADOW = [70, 42, 21, 7]
BOTTOM_SHADOW = [147, 105, 70, 42, 20, 6]


def frame_edges():
    left = [[BLACK + (a,) for a in reversed(SIDE_SHADOW)] + [FRAME_GREY + (128,)]]
    right = [list(reversed(left[0]))]
    top = [[BLACK + (a,)] for a in reversed(TOP_SHADOW)]
    bottom = [[BLACK + (a,)] for a in BOTTOM_SHADOW]
    return {
        "PngLeft": (5, 1, left),
        "PngRight": (5, 1, right),
        "PngTop": (1, 4, top),
        "PngBottom": (1, 6, bottom),
    }


# ---------------------------------------------------------------- frame corners

CORNER = 15
RADIUS = 7.0
SUBSAMPLES = 4


def shadow_profile(alphas, distance):
    """Alpha at a distance outside the white shape: the edge's pixel values sit at pixel
    centres (0.5, 1.5, ...) and fade linearly to 0 one pixel after the last."""
    points = [(0.0, alphas[0])] + [(i + 0.5, a) for i, a in enumerate(alphas)] + [(len(alphas) + 0.5, 0)]
    if distance >= points[-1][0]:
        return 0.0
    for (d0, a0), (d1, a1) in zip(points, points[1:]):
        if distance <= d1:
            return a0 + (a1 - a0) * (distance - d0) / (d1 - d0)
    return 0.0


def top_left_shape(x, y, inner_left, inner_top, vertical_profile):
    """For a point of the top-left corner image: (inside, alpha of the shadow).

    The white quarter covers x >= inner_left and y >= inner_top with its outer corner
    rounded by RADIUS. Outside it the shadow mixes the side profile and the vertical
    profile by the direction in which the point lies from the shape."""
    cx, cy = inner_left + RADIUS, inner_top + RADIUS
    if x < cx and y < cy:
        dx, dy = cx - x, cy - y
        length = math.hypot(dx, dy)
        if length <= RADIUS:
            return True, 0.0
        distance = length - RADIUS
        vertical_weight = (dy * dy) / (dx * dx + dy * dy)
    elif x < inner_left:
        distance, vertical_weight = inner_left - x, 0.0
    elif y < inner_top:
        distance, vertical_weight = inner_top - y, 1.0
    else:
        return True, 0.0
    side = shadow_profile(SIDE_SHADOW, distance)
    vertical = shadow_profile(vertical_profile, distance)
    return False, side + (vertical - side) * vertical_weight


def corner(inner_left, inner_top, vertical_profile, mirror_x, mirror_y):
    """A 15 x 15 corner drawn as the top-left one and mirrored into place. The white
    covers each pixel by the share of SUBSAMPLES^2 points inside the shape, so its edge is
    smooth; the shadow under it takes its alpha at the pixel's centre, so the straight
    parts carry exactly the alphas of the edge images they meet."""
    pixels = []
    for py in range(CORNER):
        row = []
        for px in range(CORNER):
            sx = CORNER - 1 - px if mirror_x else px
            sy = CORNER - 1 - py if mirror_y else py
            hits = 0
            for j in range(SUBSAMPLES):
                for i in range(SUBSAMPLES):
                    x = sx + (i + 0.5) / SUBSAMPLES
                    y = sy + (j + 0.5) / SUBSAMPLES
                    hits += top_left_shape(x, y, inner_left, inner_top, vertical_profile)[0]
            cover = hits / (SUBSAMPLES * SUBSAMPLES)
            inside, shadow = top_left_shape(sx + 0.5, sy + 0.5, inner_left, inner_top, vertical_profile)
            if inside:
                shadow = max(SIDE_SHADOW[0], vertical_profile[0]) if cover < 1 else 0.0
            alpha = 255.0 * cover + shadow * (1.0 - cover)
            a = int(math.floor(alpha + 0.5))
            grey = int(math.floor(255.0 * 255.0 * cover / alpha + 0.5)) if a > 0 else 0
            row.append((grey, grey, grey, a))
        pixels.append(row)
    return pixels


def frame_corners():
    # The top corners sit 3 pixels left of the group and 2 above it, the edges' shadow
    # runs 4 pixels wide, so the white starts at column 4 and row 4 of the top-left image.
    # The bottom corners start 10 pixels above the group's bottom and the bottom edge's
    # darkest row lies one pixel inside the group: row 9 of the image, so drawn upside
    # down as a top-left corner the white starts at row 6 and six shadow rows lie above.
    top = dict(inner_left=4, inner_top=4, vertical_profile=TOP_SHADOW)
    bottom = dict(inner_left=4, inner_top=6, vertical_profile=BOTTOM_SHADOW)
    return {
        "PngTopLeft": (CORNER, CORNER, corner(**top, mirror_x=False, mirror_y=False)),
        "PngTopRight": (CORNER, CORNER, corner(**top, mirror_x=True, mirror_y=False)),
        "PngBottomLeft": (CORNER, CORNER, corner(**bottom, mirror_x=False, mirror_y=True)),
        "PngBottomRight": (CORNER, CORNER, corner(**bottom, mirror_x=True, mirror_y=True)),
    }


# ---------------------------------------------------------------- overlays


def reflection():
    rows = []
    for y in range(56):
        t = y / 55
        grey = lerp_int(255, 73, t)
        rows.append([(grey, grey, grey, lerp_int(69, 2, t))])
    return {"PngReflection": (1, 56, rows)}


def darkening():
    return {"transparent40percent": (16, 16, [[BLACK + (102,)] * 16 for _ in range(16)])}


# ---------------------------------------------------------------- button glyphs

GLYPH = 16
WHITE = (255, 255, 255)


def coverage(inside, px, py):
    hits = 0
    for j in range(SUBSAMPLES):
        for i in range(SUBSAMPLES):
            if inside(px + (i + 0.5) / SUBSAMPLES, py + (j + 0.5) / SUBSAMPLES):
                hits += 1
    return hits / (SUBSAMPLES * SUBSAMPLES)


def glyph(inside, colour, opacity=1.0):
    """A GLYPH x GLYPH image of one colour whose alpha is the shape's coverage."""
    return [[colour + (int(math.floor(255 * opacity * coverage(inside, x, y) + 0.5)),)
             for x in range(GLYPH)] for y in range(GLYPH)]


def plus_shape(x, y):
    return (7 <= x < 9 and 3 <= y < 13) or (3 <= x < 13 and 7 <= y < 9)


def menu_arrow_shape(x, y):
    # Three short bars over a small downward triangle: "a list of pages".
    if 3 <= x < 13 and any(top <= y < top + 1.5 for top in (2.5, 5.5)):
        return True
    return 9 <= y < 13.5 and abs(x - 8) < (13.5 - y) * 1.1


def pin_shape(down):
    """A drawing pin: upright when down (the panel stays), tilted when up."""
    angle = 0.0 if down else math.radians(40)
    cos_a, sin_a = math.cos(angle), math.sin(angle)

    def inside(x, y):
        # Rotate the point around the glyph's centre into the pin's own upright frame.
        u = (x - 8) * cos_a + (y - 8) * sin_a + 8
        v = -(x - 8) * sin_a + (y - 8) * cos_a + 8
        head = 5 <= u < 11 and 1 <= v < 3
        body = 6 <= u < 10 and 3 <= v < 8
        collar = 3.5 <= u < 12.5 and 8 <= v < 9.5
        needle = 7 <= u < 9 and 9.5 <= v < 15
        return head or body or collar or needle

    return inside


def glyph_strip(frames):
    return [sum((frame[y] for frame in frames), []) for y in range(GLYPH)]


def glyphs():
    # The stick button is a toggle with four glyphs side by side in the order
    # up, disabled, clicked, down.
    pin_up, pin_down = pin_shape(False), pin_shape(True)
    stick = glyph_strip([
        glyph(pin_up, WHITE),
        glyph(pin_up, (160, 160, 160), 0.6),
        glyph(pin_down, (255, 236, 160)),
        glyph(pin_down, (255, 214, 90)),
    ])
    return {
        "GlyphStick": (4 * GLYPH, GLYPH, stick),
        "GlyphAdd": (GLYPH, GLYPH, glyph(plus_shape, WHITE)),
        "GlyphAdMenu": (GLYPH, GLYPH, glyph(menu_arrow_shape, WHITE)),
    }


# ---------------------------------------------------------------- main


def all_images():
    images = {}
    for name, width, height, top, bottom in GRADIENTS:
        images[name + ".bmp"] = vertical_gradient(width, height, top, bottom)
    for group in (frame_edges(), frame_corners(), reflection(), darkening(), glyphs()):
        for name, (width, height, pixels) in group.items():
            assert len(pixels) == height and all(len(row) == width for row in pixels), name
            images[name + ".png"] = png_rgba(width, height, pixels)
    return images


def main(argv):
    check = "--check" in argv[1:]
    stale = []
    if not check:
        TARGET_DIR.mkdir(parents=True, exist_ok=True)
    for file_name, data in sorted(all_images().items()):
        target = TARGET_DIR / file_name
        if check:
            if not target.exists() or target.read_bytes() != data:
                stale.append(file_name)
        elif not target.exists() or target.read_bytes() != data:
            target.write_bytes(data)
            print(f"wrote {target.relative_to(ROOT)}")
    if stale:
        print("out of date, run scripts/make-images.py: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
