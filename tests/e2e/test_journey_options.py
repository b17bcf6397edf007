"""Options: the panel's menu opens the options dialog with the stored visible height and
auto start; Cancel stores nothing; OK with a new height moves the edge button at once
and switching auto start off removes the logon Run value; both survive a restart, and
switching auto start on again writes the value back."""

import sys
import time

import pellora_e2e as e2e
import journey as j
from pellora_e2e import check

RUN_NAME = "Pellora"


def open_options(s):
    p = j.show_panel(s)
    j.open_menu(s, *p.screen(*j.empty_point(s)))
    j.key("Down", "Return")  # Options ... is the first item
    dialog = j.wait_until(lambda: next(iter(j.find_windows(s, title="Options")), None), "the options dialog")
    return dialog, controls(s, dialog)


def controls(s, dialog):
    """The dialog's edit, auto-start check box and OK and Cancel buttons."""
    def find():
        found = {}
        for w in j.children(s, dialog):
            if w.cls == "Edit":
                found["height"] = w
            elif w.cls == "Button" and w.title == "Auto start when user logs on Windows":
                found["auto"] = w
            elif w.cls == "Button" and w.title.replace("&", "") == "OK":
                found["ok"] = w
            elif w.cls == "Button" and w.title.replace("&", "") == "Cancel":
                found["cancel"] = w
        return found if len(found) == 4 else None
    return j.wait_until(find, "the options dialog's edit, check box and buttons")


def centre(w):
    return ((w.rect[0] + w.rect[2]) // 2, (w.rect[1] + w.rect[3]) // 2)


def set_height(found, value):
    j.click(*centre(found["height"]))
    j.key("End", "BackSpace", "BackSpace", "BackSpace", "BackSpace")
    j.type_text(str(value))


def wait_closed(s):
    j.wait_until(lambda: not j.find_windows(s, title="Options"), "the options dialog to close")


def settings_bytes(s):
    with open(j.settings_ini(s), "rb") as f:
        return f.read()


def scenario(s):
    process = j.start(s)
    program = '"%s"' % j.wine_path(s.exe)
    run_value = j.wait_until(lambda: j.registry_run_value(s, RUN_NAME), "the Run value written at start-up")
    check(run_value == program, "the Run value is %r, expected %r" % (run_value, program))

    dialog, found = open_options(s)
    check(found["height"].title == "5", "the dialog shows the height %r" % found["height"].title)
    check(found["auto"].checked == 1, "auto start is not checked")
    j.park_pointer()
    j.readme_screenshot(s, "options-dialog.png")

    # Cancel after changes stores nothing and moves nothing.
    before = settings_bytes(s)
    set_height(found, 40)
    j.click(*centre(found["auto"]))
    j.wait_until(lambda: (lambda c: c if c["auto"].checked == 0 and c["height"].title == "40" else None)(controls(s, dialog)),
                 "the changed height and check box in the dialog")
    j.click(*centre(found["cancel"]))
    wait_closed(s)
    time.sleep(0.5)
    check(settings_bytes(s) == before, "Cancel changed Settings.ini")
    check(j.edge(s).top == 5 - 77, "Cancel moved the edge button to %d" % j.edge(s).top)
    check(j.registry_run_value(s, RUN_NAME) == program, "Cancel changed the Run value")

    # OK stores the height, moves the edge button at once and removes the Run value.
    dialog, found = open_options(s)
    check(found["height"].title == "5" and found["auto"].checked == 1, "Cancel's changes came back in the dialog")
    set_height(found, 40)
    j.click(*centre(found["auto"]))
    j.wait_until(lambda: controls(s, dialog)["auto"].checked == 0, "the check box cleared")
    j.click(*centre(found["ok"]))
    wait_closed(s)
    j.wait_until(lambda: j.edge(s).top == 40 - 77, "the edge button at its new height")
    j.wait_until(lambda: j.ini_value(j.settings_ini(s), "EdgeForm", "VisbleHeight") == "40", "VisbleHeight 40 saved")
    check(j.ini_value(j.settings_ini(s), "MainForm", "IsAutoStartEnabled") == "0", "IsAutoStartEnabled not saved off")
    j.wait_until(lambda: j.registry_run_value(s, RUN_NAME) is None, "the Run value removed")
    # The panel now slides under the lower button.
    j.click(*j.edge_click_point(s))
    j.wait_panel_hidden(s)
    p = j.show_panel(s)
    check(p.top == 40, "the panel shows at %d under the edge button" % p.top)

    # Both survive a restart; switching auto start on again writes the Run value back.
    j.exit_program(s, process)
    check(j.registry_run_value(s, RUN_NAME) is None, "the Run value came back at exit")
    process = j.start(s)
    check(j.edge(s).top == 40 - 77, "after a restart the edge button is at %d" % j.edge(s).top)
    dialog, found = open_options(s)
    check(found["height"].title == "40" and found["auto"].checked == 0, "the dialog after a restart: height %r, auto %r"
          % (found["height"].title, found["auto"].checked))
    j.click(*centre(found["auto"]))
    j.wait_until(lambda: controls(s, dialog)["auto"].checked == 1, "the check box set")
    j.click(*centre(found["ok"]))
    wait_closed(s)
    j.wait_until(lambda: j.registry_run_value(s, RUN_NAME) == program, "the Run value written again")
    j.exit_program(s, process)


if __name__ == "__main__":
    sys.exit(e2e.run(scenario))
