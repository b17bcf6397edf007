"""No window a user can lose: Alt+F4 on the shown panel slides it up like a click on the
edge button, and the next click brings it back; a button whose stored x lies off every
screen (a monitor that is gone) comes back onto the screen at the start, the panel
slides down under it, and the next save keeps the new place. A drag of the button is on
disk as soon as it ends, before the program closes."""

import os
import subprocess
import sys
import time

import pellora_e2e as e2e
import journey as j
from pellora_e2e import check

PANEL_POS = (40, 60)
PANEL_SIZE = (900, 520)


def screen_size():
    out = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True, check=True).stdout.split()
    return int(out[0]), int(out[1])


def write_settings(s, start_x):
    data = j.data_folder(s)
    os.makedirs(data, exist_ok=True)
    j.write_ini(j.settings_ini(s), [
        ("EdgeForm", [("VisbleHeight", 5)]),
        ("StartButtonForm", [("StartButtonPos", start_x * 100000 + 500)]),
        ("MainForm", [("WindowPos", PANEL_POS[0] * 100000 + PANEL_POS[1]),
                      ("WindowSize", PANEL_SIZE[0] * 100000 + PANEL_SIZE[1]),
                      ("IsAutoStartEnabled", 0)]),
    ])
    return data


def stored_x(s):
    return int(j.ini_value(j.settings_ini(s), "StartButtonForm", "StartButtonPos")) // 100000


def alt_f4_on_the_panel(s, process):
    p = j.show_panel(s)
    # The keys go to the panel: give it the keyboard as a click on it would, without a click
    # (a click on the panel's surface asks it to hide by itself).
    j.xdotool("windowfocus", "--sync", j.x_window(p))
    time.sleep(0.2)
    j.key("alt+F4")
    p = j.wait_panel_hidden(s)
    check(p.visible, "Alt+F4 hid the panel's window instead of sliding it up: %r" % p)
    check(process.poll() is None, "Alt+F4 on the panel ended the program")
    j.screenshot(s, "after-alt-f4.png")
    # The edge button brings it back, as after any slide up.
    j.click(*j.edge_click_point(s))
    p = j.wait_panel_shown(s)
    check(p.visible and p.enabled, "the panel after the click: %r" % p)
    j.click(*j.edge_click_point(s))
    j.wait_panel_hidden(s)


def scenario(s):
    width, _ = screen_size()
    write_settings(s, width + 3000)

    process = s.start()
    s.wait_for_window(process)
    # Brought back: the whole button at the right end of the screen, with its visible rows
    # at the top, and the panel slides down under it instead of up.
    e = j.wait_until(lambda: (lambda w: w if w.left == width - 100 else None)(j.edge(s)),
                     "the edge button back at the screen's right end")
    check(e.top == 5 - 77, "the button hangs at %d" % e.top)
    p = j.wait_panel_shown(s, 30)
    check(p.left == PANEL_POS[0] and (p.width, p.height) == PANEL_SIZE,
          "the panel keeps its place on the screen: %r" % p)
    check(j.log_count(s, r"was off the screens; now at x %d" % (width - 100)) == 1, "no log line of the move")
    j.screenshot(s, "button-brought-back.png")
    j.click(*j.edge_click_point(s))
    j.wait_panel_hidden(s)

    alt_f4_on_the_panel(s, process)

    # A drag of the button is saved when it ends, not when the program closes.
    x0, y0 = j.edge_click_point(s)
    j.drag((x0, y0), (x0 - 300, y0), steps=10)
    moved = j.wait_until(lambda: (lambda w: w if w.left < width - 100 - 200 else None)(j.edge(s)),
                         "the button dragged to the left")
    j.wait_until(lambda: stored_x(s) == moved.left, "the dragged x on disk (stored %d, button at %d)"
                 % (stored_x(s), moved.left))
    check(j.panel_hidden(s), "the drag slid the panel")

    j.exit_program(s, process)
    check(stored_x(s) == moved.left, "exit stored x %d, the button was at %d" % (stored_x(s), moved.left))

    # The next start uses the dragged place and slides the panel up as usual.
    process = j.start(s)
    check(j.edge(s).left == moved.left, "after a restart the button is at %d" % j.edge(s).left)
    j.exit_program(s, process)


if __name__ == "__main__":
    sys.exit(e2e.run(scenario))
