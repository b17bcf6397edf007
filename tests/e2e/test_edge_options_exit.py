"""The start writes the Run value with the program's quoted path; the options dialog,
opened from the panel's menu, changes the visible height (the button moves at once and
Settings.ini holds it) and turns auto start off (the Run value goes); exit through the
panel's menu stores the positions and ends the process with the log's closing lines."""

import ntpath
import sys

import edge_support as es
import pellora_e2e as e2e
from pellora_e2e import check

START_X = 420
PANEL_POS = (30, 60)
PANEL_SIZE = (880, 480)
NEW_HEIGHT = 20


def open_panel_menu(s, panel, top):
    """Right-clicks the empty space of the panel, which is down at `top`."""
    es.click(PANEL_POS[0] + 400, top + 300, button=3)


def scenario(s):
    ini_path = es.write_start_files(s, START_X, 5, PANEL_POS, PANEL_SIZE)
    process, edge, panel = es.start_and_wait_hidden(s, PANEL_SIZE)
    exe_name = ntpath.splitext(ntpath.basename(s.exe))[0]

    # Auto start is on: the Run value holds the program's full path in quotes.
    value = es.wait_for("the Run value is written", lambda: es.run_value(s, exe_name), timeout=30)
    check(value.startswith('"') and value.endswith('"') and value.lower().endswith('\\%s.exe"' % exe_name.lower()),
          "Run value %r" % value)

    # Options ...: the first item of the panel's menu.
    es.click(START_X + 50, 2)
    es.wait_for_top(panel, 5, "the panel comes down")
    open_panel_menu(s, panel, 5)
    es.xdotool("key", "Down", "Return")
    es.find_window(process, "^Options$")
    # Tab goes to the height edit and selects its text; the new height replaces it. The next
    # Tab reaches the auto-start box, Space clears it, Return presses OK.
    es.xdotool("key", "Tab")
    es.xdotool("type", str(NEW_HEIGHT))
    es.xdotool("key", "Tab", "space", "Return")
    es.wait_for("the dialog closes", lambda: es.window_gone("^Options$"))

    # The button moved at once, the file holds the new values, the Run value is gone.
    es.wait_for_top(edge, NEW_HEIGHT - es.EDGE_HEIGHT, "the button follows the new visible height", timeout=5)
    values = es.read_ini(ini_path)
    check(values.get(("edgeform", "visbleheight")) == str(NEW_HEIGHT), "Settings.ini: %r" % values)
    check(values.get(("mainform", "isautostartenabled")) == "0", "Settings.ini: %r" % values)
    es.wait_for("the Run value is removed", lambda: es.run_value(s, exe_name) is None, timeout=30)

    # The dialog belongs to the program: the panel did not hide while it was open. Taken
    # up and brought down again, it comes to rest under the moved button.
    check(es.geometry(panel)[1] == 5, "the panel moved while the dialog was open: %r" % (es.geometry(panel),))
    es.click(START_X + 50, NEW_HEIGHT - 2)
    es.wait_for_top(panel, -PANEL_SIZE[1] - 10, "the panel slides up")
    es.click(START_X + 50, NEW_HEIGHT - 2)
    es.wait_for_top(panel, NEW_HEIGHT, "the panel comes down under the moved button")

    # Exit Application: the last item of the panel's menu.
    open_panel_menu(s, panel, NEW_HEIGHT)
    panel_x, panel_y, panel_w, panel_h = es.geometry(panel)
    es.xdotool("key", "Up", "Return")
    check(s.wait_exit(process, 30) == 0, "exit code")

    values = es.read_ini(ini_path)
    check(values.get(("startbuttonform", "startbuttonpos")) == str(es.pack_point(START_X, 500)),
          "button position stored: %r" % values)
    check(values.get(("mainform", "windowpos")) == str(es.pack_point(panel_x, panel_y)),
          "panel position stored: %r, panel was at %r" % (values, (panel_x, panel_y)))
    check(values.get(("mainform", "windowsize")) == str(es.pack_point(panel_w, panel_h)),
          "panel size stored: %r, panel was %r" % (values, (panel_w, panel_h)))
    check(values.get(("edgeform", "visbleheight")) == str(NEW_HEIGHT), "height kept: %r" % values)
    check(es.run_value(s, exe_name) is None, "the Run value came back at exit")
    lines = es.check_closing_lines(s)
    check(any("TMainForm::mMenuItemExitApplicationClick()" in line for line in lines), "no exit command in the log")


if __name__ == "__main__":
    sys.exit(e2e.run(scenario))
