"""On a desktop scaled to 150 % (144 DPI) the edge button is drawn half as large again
and shows half as many rows again at the top of the screen, the panel has its stored size
at that scaling and comes down right under the button, and closing the program writes the
same numbers into Settings.ini as a run at 100 % would."""

import os
import subprocess
import sys

import edge_support as es
import pellora_e2e as e2e
from pellora_e2e import check

START_X = 333
VISIBLE_HEIGHT = 5
PANEL_POS = (40, 60)
PANEL_SIZE = (600, 420)

DPI = 144
# The button's 100 x 77 and its 5 visible rows, at 144 DPI (halves rounded up).
EDGE_SIZE = (150, 116)
VISIBLE_ROWS = 8
SCALED_PANEL = (900, 630)


def scale_desktop(s, dpi):
    """Sets the prefix's scaling; Wine reads it when its server starts, so the running
    server is stopped and started again."""
    subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                    "/d", str(dpi), "/f"], env=s.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True, timeout=60)
    subprocess.run(["wineserver", "-k"], env=s.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60)
    subprocess.run(["wineserver", "-w"], env=s.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60)
    subprocess.run(["bash", "-c", '. "$1"; pellora_start_services', "bash",
                    os.path.join(s.args.source, "scripts", "wine-common.sh")], env=s.env,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


def scenario(s):
    ini = es.write_start_files(s, START_X, VISIBLE_HEIGHT, PANEL_POS, PANEL_SIZE)
    scale_desktop(s, DPI)

    process = s.start()
    edge = es.find_window(process, "^Pellora$", EDGE_SIZE)
    panel = es.find_window(process, "^MainForm$", SCALED_PANEL, mapped=False)
    es.wait_for_top(panel, -SCALED_PANEL[1] - 10, "the panel slides up after the start")

    check(es.geometry(edge) == (START_X, VISIBLE_ROWS - EDGE_SIZE[1]) + EDGE_SIZE,
          "edge button at %r" % (es.geometry(edge),))
    middle = START_X + EDGE_SIZE[0] // 2
    for y in range(VISIBLE_ROWS):
        check(es.pixel(s, middle, y) == (255, 255, 0), "row %d of the button is %r" % (y, es.pixel(s, middle, y)))
    check(es.pixel(s, middle, VISIBLE_ROWS) != (255, 255, 0), "the button shows more than %d rows" % VISIBLE_ROWS)
    check(es.geometry(panel)[0] == PANEL_POS[0], "panel at %r" % (es.geometry(panel),))

    # The panel comes down right under the button's visible rows.
    es.click(middle, 2)
    es.wait_for_top(panel, VISIBLE_ROWS, "the panel comes down under the button")
    es.click(middle, 2)
    es.wait_for_top(panel, -SCALED_PANEL[1] - 10, "a second click takes the panel up")

    s.close_window(edge)
    check(s.wait_exit(process, 30) == 0, "exit code")
    values = es.read_ini(ini)
    check(values.get(("mainform", "windowsize")) == str(es.pack_point(*PANEL_SIZE)), "Settings.ini: %r" % values)
    check(values.get(("edgeform", "visbleheight")) == str(VISIBLE_HEIGHT), "Settings.ini: %r" % values)
    check(values.get(("startbuttonform", "startbuttonpos")) == str(es.pack_point(START_X, 500)),
          "Settings.ini: %r" % values)
    es.check_closing_lines(s)


if __name__ == "__main__":
    sys.exit(e2e.run(scenario))
