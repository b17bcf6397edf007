"""Drops from other programs: a malformed file list (its offset far past its end, or a
block shorter than its header) dropped on a group is refused with a log line while the
program goes on; a drag that leaves the panel takes its insertion marker along; good drops
name the shortcut after the dropped item (Notes.txt becomes Notes.lnk, then Notes
copy0.lnk; a dropped shortcut keeps its name; a Chinese name stays as it is), and no
temporary file is left behind."""

import glob
import os
import re
import shutil
import subprocess
import sys
import time

import pellora_e2e as e2e
import journey as j
from pellora_e2e import check

# One group in "large icons with text" (cells 70 x 80), four columns.
GROUP = ("GroupA", (40, 48, 4, 1, 1, 0))
CELL = j.CELL_LARGE_TEXT
SOURCE_AT = (1190, 420)  # the drag source's window, 60 x 60
REFUSAL = r"Refused a malformed file drop list"


def cell_point(index, where="centre"):
    x, y, columns = GROUP[1][0], GROUP[1][1], GROUP[1][2]
    left = x + j.FIRST_CELL[0] + CELL[0] * (index % columns)
    top = y + j.FIRST_CELL[1] + CELL[1] * (index // columns)
    dx = {"centre": CELL[0] // 2, "left": 12, "right": CELL[0] - 12}[where]
    return left + dx, top + CELL[1] // 2


def links(s):
    return [name for name, _ in j.group_links(s, GROUP[0])]


def marker_point():
    """Panel client point of the insertion marker before the first cell."""
    x, y = cell_point(0)
    return x - CELL[0] // 2 - 3, y


def is_marker_grey(pixel):
    return all(abs(v - 128) <= 8 for v in pixel)


def drag(s, args, client_point, release_on_source=False, while_over=None):
    """Starts the e2e_tool drag source with `args`, drags from it onto the panel's client
    point and releases there (or back on the source); returns (result, effect)."""
    process = subprocess.Popen(["wine", j.env_path("PELLORA_E2E_TOOL"), "drag", *args,
                                str(SOURCE_AT[0]), str(SOURCE_AT[1])], env=s.env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    s.processes.append(process)
    line = process.stdout.readline().decode(errors="replace")
    check(line.startswith("drag source ready"), "the drag source did not start: %r" % line)
    j.wait_until(lambda: j.find_windows(s, title="E2E Drag Source"), "the drag source window")
    p = j.panel(s)
    start = (SOURCE_AT[0] + 30, SOURCE_AT[1] + 30)
    end = p.screen(*client_point)
    j.move(*start)
    time.sleep(0.2)
    j.xdotool("mousedown", 1)
    for step in range(1, 11):
        j.move(start[0] + (end[0] - start[0]) * step // 10, start[1] + (end[1] - start[1]) * step // 10)
        time.sleep(0.05)
    for wiggle in range(4):
        j.move(end[0] + wiggle % 2, end[1])
        time.sleep(0.05)
    try:
        if while_over:
            while_over(p)
        if release_on_source:
            for step in range(1, 11):
                j.move(end[0] + (start[0] - end[0]) * step // 10, end[1] + (start[1] - end[1]) * step // 10)
                time.sleep(0.05)
    finally:
        j.xdotool("mouseup", 1)
    try:
        out, _ = process.communicate(timeout=20)
    except subprocess.TimeoutExpired:
        raise e2e.ScenarioFailure("the drag source did not finish its drag")
    result = re.search(r"drag result 0x([0-9a-f]+) effect (\d+)", out.decode(errors="replace"))
    check(result, "the drag source reported no result: %r" % out)
    return int(result.group(1), 16), int(result.group(2))


def temp_leftovers(s):
    return glob.glob(os.path.join(s.prefix, "drive_c", "users", "*", "**", "zzz*"), recursive=True)


def scenario(s):
    folder = j.copy_program(s)
    files = os.path.join(s.work, "files")
    os.makedirs(files)
    target = os.path.join(files, "Alpha.exe")
    shutil.copyfile(j.env_path("PELLORA_E2E_TARGET"), target)
    for name in ("Notes.txt", "笔记.txt"):
        with open(os.path.join(files, name), "w", encoding="utf-8") as f:
            f.write("notes\n")
    j.tool(s, "mklink", j.wine_path(os.path.join(files, "Beta.lnk")), j.wine_path(target))
    j.make_init_data(s, folder, [GROUP + ([("Alpha.lnk", target)],)])

    process = j.start(s)
    check(links(s) == ["Alpha.lnk"], "the starting list: %r" % links(s))
    p = j.show_panel(s)
    # Stuck, the panel stays while the drag source's window is pressed.
    j.click(*j.stick_button(p))
    j.park_pointer()

    # Two malformed file lists: refused, logged, nothing added, the program goes on.
    for count, kind in enumerate(("offset-past-end", "short"), 1):
        result, effect = drag(s, ["--bad-hdrop", kind], cell_point(0, "left"))
        check(result == 0x00040100, "the malformed drop (%s) answered 0x%08x" % (kind, result))
        j.wait_until(lambda: j.log_count(s, REFUSAL) >= count, "the refusal of the %s block in the log" % kind)
        check(process.poll() is None, "the program ended after a malformed drop (%s)" % kind)
        check(links(s) == ["Alpha.lnk"] and j.lnk_files(s, GROUP[0]) == ["Alpha.lnk"],
              "a malformed drop (%s) changed the group: %r" % (kind, links(s)))
        j.park_pointer()
    check(j.panel_shown(s), "the panel is gone after the malformed drops")

    # A drag that shows the marker and then leaves the panel takes the marker along.
    def marker_shown(panel):
        x, y = panel.screen(*marker_point())
        j.wait_until(lambda: is_marker_grey(j.screen_rows(s, "marker-during.png")[y][x]),
                     "the insertion marker before the first shortcut", 10, 0.3)
    drag(s, ["--file", j.wine_path(os.path.join(files, "Notes.txt"))], cell_point(0, "left"),
         release_on_source=True, while_over=marker_shown)
    x, y = p.screen(*marker_point())
    j.wait_until(lambda: j.is_group_colour(j.screen_rows(s, "marker-after-leave.png")[y][x]),
                 "the insertion marker to go when the drag left the panel", 10, 0.3)
    check(links(s) == ["Alpha.lnk"], "a drag that left the panel added %r" % links(s))
    j.park_pointer()

    # Good drops are named after what was dropped.
    drops = [
        ("Notes.txt", cell_point(0, "left"), ["Notes.lnk", "Alpha.lnk"]),
        ("Notes.txt", cell_point(1, "right"), ["Notes.lnk", "Alpha.lnk", "Notes copy0.lnk"]),
        ("Beta.lnk", cell_point(2, "right"), ["Notes.lnk", "Alpha.lnk", "Notes copy0.lnk", "Beta.lnk"]),
        ("笔记.txt", cell_point(0, "left"), ["笔记.lnk", "Notes.lnk", "Alpha.lnk", "Notes copy0.lnk", "Beta.lnk"]),
    ]
    for name, point, expected in drops:
        result, effect = drag(s, ["--file", j.wine_path(os.path.join(files, name))], point)
        check(result == 0x00040100 and effect == 4, "the drop of %s answered 0x%08x, %d" % (name, result, effect))
        j.wait_until(lambda: links(s) == expected, "the drop of %s as %s (have %r)" % (name, expected[-1], links(s)))
        check(sorted(j.lnk_files(s, GROUP[0])) == sorted(expected), "the shortcut files: %r" % j.lnk_files(s, GROUP[0]))
        j.park_pointer()
    check(j.log_count(s, REFUSAL) == 2, "good drops were refused")
    check(not temp_leftovers(s), "temporary files were left: %r" % temp_leftovers(s))
    j.screenshot(s, "named-drops.png")

    j.exit_program(s, process)


if __name__ == "__main__":
    sys.exit(e2e.run(scenario))
