"""Scaling: the same starting data at 120 and 144 DPI (Wine's LogPixels setting). The edge
button and every group show at their 96-DPI sizes scaled; a click on a shortcut's scaled
cell launches it; a group whose stored place lies beyond the smaller panel is shown pulled
inside it while its file keeps the stored place; a drag by a group's top band stores the
new place in 96-DPI units on the 8-unit grid; the panel's stored size is in 96-DPI units
too. (At 96 DPI every other journey checks the unscaled sizes.)"""

import os
import shutil
import subprocess
import sys

import pellora_e2e as e2e
import journey as j
from pellora_e2e import check

DPIS = (120, 144)
# (folder, (X, Y, Column, IsLarge, IsTitleVisible, BackgroundIndex)), in 96-DPI units.
NEAR = ("Near", (96, 64, 3, 1, 0, 5))
# Beyond the right edge of a 1280-pixel screen's panel at 150 % (about 827 units wide).
FAR = ("Far", (1000, 300, 2, 1, 0, 2))


def px(units, dpi):
    """A 96-DPI size in pixels, halves away from zero, as the program rounds."""
    scaled = abs(units) * dpi
    value = (scaled + 48) // 96
    return value if units >= 0 else -value


def shown_rect(settings, items, dpi):
    left, top, right, bottom = j.group_rect(settings, items)
    return (px(left, dpi), px(top, dpi), px(right, dpi), px(bottom, dpi))


def set_scaling(s, dpi):
    """Wine takes the DPI from LogPixels when its server starts: set it, then restart."""
    result = subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                             "REG_DWORD", "/d", str(dpi), "/f"], env=s.env, stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=60)
    check(result.returncode == 0, "LogPixels could not be set: %r" % result.stderr[-300:])
    s._shell('wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; . "$1"; pellora_start_services')


def scenario_at(dpi):
    def body(s):
        set_scaling(s, dpi)
        j.EDGE_SIZE = (px(100, dpi), px(77, dpi))
        folder = j.copy_program(s)
        targets = os.path.join(s.work, "targets")
        os.makedirs(targets)
        names = ("Alpha", "Beta", "Gamma")
        for name in names:
            shutil.copyfile(j.env_path("PELLORA_E2E_TARGET"), os.path.join(targets, name + ".exe"))
        j.make_init_data(s, folder, [
            NEAR + ([(n + ".lnk", os.path.join(targets, n + ".exe")) for n in names],),
            FAR + ([("Far.lnk", os.path.join(targets, "Alpha.exe"))],),
        ])
        process = j.start(s)
        check(j.log_count(s, r"System DPI : %d$" % dpi) == 1, "the program does not run at %d DPI" % dpi)

        e = j.edge(s)
        check((e.client[2] - e.client[0], e.client[3] - e.client[1]) == j.EDGE_SIZE,
              "the edge button's client is %r at %d DPI" % (e.client, dpi))
        p = j.show_panel(s)
        j.park_pointer()
        panel_width = p.client[2] - p.client[0]

        near = shown_rect(NEAR[1], 3, dpi)
        far_stored = shown_rect(FAR[1], 1, dpi)
        check(far_stored[2] > panel_width, "the far group would fit the panel anyway: %r in %d" % (far_stored, panel_width))
        far_width = far_stored[2] - far_stored[0]
        far = (panel_width - far_width, far_stored[1], panel_width, far_stored[3])

        def drawn(rows, panel):
            j.check_group_on_screen(rows, panel, near, "the near group at %d DPI" % dpi, scale=dpi / 96)
            j.check_group_on_screen(rows, panel, far, "the far group pulled inside at %d DPI" % dpi,
                                    outside=("left", "bottom"), scale=dpi / 96)
            return True
        j.wait_until(lambda: drawn(j.screen_rows(s, "scaled-%d.png" % dpi), j.panel(s)),
                     "both groups at their scaled places", 10, 0.3)

        # The second shortcut's scaled cell launches Beta.
        cell = (px(j.CELL_LARGE[0], dpi), px(j.CELL_LARGE[1], dpi))
        first = (near[0] + px(j.FIRST_CELL[0], dpi), near[1] + px(j.FIRST_CELL[1], dpi))
        j.click(*p.screen(first[0] + cell[0] + cell[0] // 2, first[1] + cell[1] // 2))
        j.wait_until(lambda: os.path.isfile(os.path.join(targets, "Beta.exe.started")), "Beta to start")
        check(not os.path.isfile(os.path.join(targets, "Alpha.exe.started")), "a click on Beta's cell started Alpha")
        p = j.show_panel(s)

        # A drag by the top band of 40 x 24 units lands on the 8-unit grid in the file.
        grab = (near[0] + px(60, dpi), near[1] + px(12, dpi))
        j.drag(p.screen(*grab), p.screen(grab[0] + px(40, dpi), grab[1] + px(24, dpi)))
        j.wait_until(lambda: j.group_settings(s, "Near")[:2] == (136, 88),
                     "the moved group stored at (136, 88) units, not %r" % (j.group_settings(s, "Near"),))
        check(j.group_settings(s, "Far") == FAR[1], "the far group's stored place changed: %r"
              % (j.group_settings(s, "Far"),))
        p = j.panel(s)
        j.exit_program(s, process)

        check(j.group_settings(s, "Far") == FAR[1], "showing the far group pulled inside rewrote its place")
        size = j.ini_value(j.settings_ini(s), "MainForm", "WindowSize")
        if size is not None:
            width, height = divmod(int(size), 100000)
            check(abs(px(width, dpi) - p.width) <= 1 and abs(px(height, dpi) - p.height) <= 1,
                  "the stored panel size %r is not the shown %dx%d in 96-DPI units" % (size, p.width, p.height))
    return body


def main():
    args = e2e.parse_arguments()
    base = os.path.abspath(args.work)
    results = []
    for dpi in DPIS:
        args.work = os.path.join(base, "dpi-%d" % dpi)
        code = e2e.run_scenario(args, scenario_at(dpi))
        results.append(code)
    return 0 if all(code == 0 for code in results) else 1


if __name__ == "__main__":
    sys.exit(main())
