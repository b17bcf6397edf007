"""The edge button's colour: "Change color ..." in the options dialog opens the system's
colour dialog preset with the button's colour; the colour typed into it and confirmed
shows on the dialog's colour panel, OK stores it in Settings.ini, and the button is
painted in it at once and after a restart. Cancel in the options dialog stores nothing."""

import sys
import time

import pellora_e2e as e2e
import journey as j
from pellora_e2e import check

CHOSEN = (200, 30, 60)
YELLOW = (255, 255, 0)


def colorref(rgb):
    return rgb[0] + rgb[1] * 256 + rgb[2] * 65536


def open_options(s):
    p = j.show_panel(s)
    j.open_menu(s, *p.screen(*j.empty_point(s)))
    j.key("Down", "Return")  # Options ... is the first item
    return j.wait_until(lambda: next(iter(j.find_windows(s, title="Options")), None), "the options dialog")


def child(s, dialog, predicate, what):
    return j.wait_until(lambda: next((w for w in j.children(s, dialog) if predicate(w)), None), what)


def centre(w):
    return ((w.rect[0] + w.rect[2]) // 2, (w.rect[1] + w.rect[3]) // 2)


def button(s, dialog, caption):
    return child(s, dialog, lambda w: w.cls == "Button" and w.title.replace("&", "") == caption,
                 "the %s button" % caption)


def color_panel(s, dialog):
    return child(s, dialog, lambda w: w.title == "Change color ...", "the Change color ... panel")


def pixel_of(s, name, x, y):
    rows = j.screen_rows(s, name)
    return tuple(rows[y][x])


def near(a, b, tolerance=6):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def choose_color(s, rgb):
    """Types the colour into the colour dialog's red, green and blue fields and confirms."""
    dialog = j.wait_until(lambda: next((w for w in j.windows(s) if w.cls == "#32770" and w.visible
                                        and w.title != "Options"), None), "the colour dialog")
    edits = j.wait_until(lambda: (lambda e: e if len(e) >= 6 else None)(
        [w for w in j.children(s, dialog) if w.cls == "Edit"]), "the colour dialog's six number fields")
    # Hue, saturation and luminance in the left column; red, green and blue in the right.
    right = max(w.rect[0] for w in edits)
    red, green, blue = sorted((w for w in edits if w.rect[0] == right), key=lambda w: w.rect[1])
    for field, value in ((red, rgb[0]), (green, rgb[1]), (blue, rgb[2])):
        j.click(*centre(field))
        j.key("End", "shift+Home")
        j.type_text(str(value))
        time.sleep(0.1)
    j.screenshot(s, "color-dialog.png")
    j.click(*centre(button(s, dialog, "OK")))
    j.wait_until(lambda: not [w for w in j.windows(s) if w.hwnd == dialog.hwnd and w.visible],
                 "the colour dialog to close")


def edge_pixel(s, name):
    """The colour of the middle of the edge button's visible rows, the pointer away."""
    j.park_pointer()
    e = j.edge(s)
    return pixel_of(s, name, e.left + e.width // 2, e.rect[3] - 2)


def scenario(s):
    process = j.start(s)
    check(near(edge_pixel(s, "yellow.png"), YELLOW), "the button starts yellow: %r" % (edge_pixel(s, "yellow.png"),))

    # Chosen, then the options dialog is cancelled: nothing is stored, nothing changes.
    dialog = open_options(s)
    j.click(*centre(color_panel(s, dialog)))
    choose_color(s, (10, 200, 10))
    j.click(*centre(button(s, dialog, "Cancel")))
    j.wait_until(lambda: not j.find_windows(s, title="Options"), "the options dialog to close")
    check(j.ini_value(j.settings_ini(s), "StartButtonForm", "Color") in (None, "65535"),
          "Cancel stored the colour %r" % j.ini_value(j.settings_ini(s), "StartButtonForm", "Color"))
    check(near(edge_pixel(s, "after-cancel.png"), YELLOW), "Cancel repainted the button")

    # Chosen and confirmed: stored, shown at once.
    dialog = open_options(s)
    j.click(*centre(color_panel(s, dialog)))
    choose_color(s, CHOSEN)
    j.park_pointer()
    panel_colour = color_panel(s, dialog)
    shot = j.screen_rows(s, "options-with-colour.png")
    x, y = panel_colour.rect[0] + 6, panel_colour.rect[1] + 4
    check(near(tuple(shot[y][x]), CHOSEN), "the colour panel shows %r" % (tuple(shot[y][x]),))
    j.click(*centre(button(s, dialog, "OK")))
    j.wait_until(lambda: not j.find_windows(s, title="Options"), "the options dialog to close")
    j.wait_until(lambda: j.ini_value(j.settings_ini(s), "StartButtonForm", "Color") == str(colorref(CHOSEN)),
                 "Color=%d in Settings.ini" % colorref(CHOSEN))
    j.wait_until(lambda: near(edge_pixel(s, "button-coloured.png"), CHOSEN),
                 "the button painted in the chosen colour")
    j.screenshot(s, "edge-button-colour.png")

    # After a restart the button keeps its colour.
    j.exit_program(s, process)
    process = j.start(s)
    check(near(edge_pixel(s, "after-restart.png"), CHOSEN),
          "after a restart the button shows %r" % (edge_pixel(s, "after-restart.png"),))
    j.exit_program(s, process)


if __name__ == "__main__":
    sys.exit(e2e.run(scenario))
