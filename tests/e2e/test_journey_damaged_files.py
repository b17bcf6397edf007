"""Damaged files in the data folder: a background picture whose pixel offset lies past the
file's end is passed over (with a log line) for the next picture, and a group holding a
shortcut file that the shell's link reader cannot cope with shows its good shortcuts, and
the damaged one with a stand-in icon and its file name, instead of losing the panel."""

import os
import shutil
import struct
import sys

import pellora_e2e as e2e
import journey as j
from pellora_e2e import check

GROUP = ("GroupA", (40, 48, 3, 1, 1, 0))
CELL = j.CELL_LARGE_TEXT
BACK_COLOUR = (20, 90, 160)


def bmp(width, height, colour):
    """A 24-bit bottom-up .bmp of one colour."""
    stride = (width * 3 + 3) & ~3
    row = bytes((colour[2], colour[1], colour[0])) * width + b"\0" * (stride - width * 3)
    pixels = row * height
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + pixels


def damaged_link():
    """A link header announcing an ID list, and an ID list size of 1: the shell's reader
    hangs on it."""
    clsid = bytes([0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46])
    header = struct.pack("<I", 0x4C) + clsid + struct.pack("<I", 1) + b"\0" * (0x4C - 24)
    return header + b"\x01\x00"


def cell_point(index):
    x, y, columns = GROUP[1][0], GROUP[1][1], GROUP[1][2]
    left = x + j.FIRST_CELL[0] + CELL[0] * (index % columns)
    top = y + j.FIRST_CELL[1] + CELL[1] * (index // columns)
    return left, top


def check_cell(rows, p, index):
    """The cell shows an icon (pixels unlike the group's background in its upper part) and
    a caption (dark text in its lower part)."""
    left, top = cell_point(index)
    bx, by = p.screen(left + 3, top + 3)
    background = rows[by][bx]

    def region(x0, y0, x1, y1):
        return [rows[p.screen(x, y)[1]][p.screen(x, y)[0]] for y in range(top + y0, top + y1)
                for x in range(left + x0, left + x1)]
    icon = [px for px in region(10, 8, 60, 50) if sum(abs(a - b) for a, b in zip(px, background)) > 60]
    caption = [px for px in region(4, 50, 66, 74) if sum(px) < 3 * 150]
    check(len(icon) >= 20, "item %d shows no icon" % index)
    check(len(caption) >= 15, "item %d shows no caption" % index)


def scenario(s):
    folder = j.copy_program(s)
    targets = os.path.join(s.work, "targets")
    os.makedirs(targets)
    for name in ("Alpha", "Beta", "Gamma"):
        shutil.copyfile(j.env_path("PELLORA_E2E_TARGET"), os.path.join(targets, name + ".exe"))
    init = j.make_init_data(s, folder, [
        GROUP + ([(n + ".lnk", os.path.join(targets, n + ".exe")) for n in ("Alpha", "Beta", "Gamma")],),
    ])
    with open(os.path.join(init, "GroupA", "Beta.lnk"), "wb") as f:
        f.write(damaged_link())
    good = bmp(64, 48, BACK_COLOUR)
    damaged = bytearray(good)
    damaged[10:14] = struct.pack("<I", 0x7FFFFF00)
    # The search starts after the last picture used (none yet): Back1.bmp comes before
    # Back2.bmp whatever the starting index.
    with open(os.path.join(init, "Back1.bmp"), "wb") as f:
        f.write(bytes(damaged))
    with open(os.path.join(init, "Back2.bmp"), "wb") as f:
        f.write(good)

    process = j.start(s)
    check(j.log_count(s, r"Unreadable background: .*\\Back1\.bmp") == 1, "no log line for the damaged Back1.bmp")
    check(j.log_count(s, r"Background: .*\\Back2\.bmp") == 1, "Back2.bmp was not chosen")

    p = j.show_panel(s)
    j.park_pointer()

    def drawn(rows, panel):
        for index in range(3):
            check_cell(rows, panel, index)
        x, y = panel.screen(*j.empty_point(s))
        pixel = rows[y][x]
        check(all(abs(a - b) <= 3 for a, b in zip(pixel, BACK_COLOUR)),
              "the panel background is %r, not the colour of Back2.bmp" % (pixel,))
        return True
    j.wait_until(lambda: drawn(j.screen_rows(s, "damaged-files.png"), j.panel(s)), "the three cells", 10, 0.3)
    check(j.log_count(s, r"Cannot read shortcut .*\\Beta\.lnk") == 1,
          "the damaged shortcut is not logged exactly once")

    # The damaged shortcut's tooltip names it by its file name.
    j.move(*p.screen(GROUP[1][0] + 12, GROUP[1][1] + 60))
    j.move(*p.screen(cell_point(1)[0] + CELL[0] // 2, cell_point(1)[1] + CELL[1] // 2))
    tip = j.wait_until(lambda: next((w for w in j.windows(s) if w.cls == "tooltips_class32" and w.visible), None),
                       "the tooltip of the damaged shortcut")
    check(tip.title == "Beta", "the tooltip says %r" % tip.title)
    j.park_pointer()

    j.exit_program(s, process)


if __name__ == "__main__":
    sys.exit(e2e.run(scenario))
