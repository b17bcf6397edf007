"""Groups: starting from an empty group list, three new groups land at the cascade offsets
20, 40 and 60; a drag by the top band moves a group on the 8-pixel grid and saves it on
release; a drag of the bottom-right corner resizes a group to a whole grid and saves its
columns; the group menu deletes a group with its folder, switches its icon style and
background with the menu checks following; after an exit and a new start everything is
where it was left."""

import os
import sys
import time

import pellora_e2e as e2e
import journey as j
from pellora_e2e import check

RED = ((255, 229, 229), (255, 163, 162))


def wait_new_group(s, known):
    names = j.wait_until(lambda: (lambda n: n if len(n) == len(known) + 1 else None)(j.group_names(s)),
                         "groups.txt to list %d groups" % (len(known) + 1))
    new = [n for n in names if n not in known]
    check(len(new) == 1 and names[:-1] == known, "groups.txt after an add: %r (before %r)" % (names, known))
    check(os.path.isdir(os.path.join(j.model_folder(s), new[0])), "no folder for the new group")
    return new[0]


def wait_screen(s, name, checks, what):
    """Takes screenshots until `checks(rows, panel)` passes (the panel repaints soon after
    a change)."""
    def attempt():
        p = j.panel(s)
        checks(j.screen_rows(s, name), p)
        return True
    j.wait_until(attempt, what, timeout=10, interval=0.3)


def pick(s, point, downs, choice, name):
    """Opens the group menu at a point, the submenu at item `downs`, returns the rows
    checked before choosing item `choice` (0-based) of three."""
    submenu = j.open_submenu(s, point, downs)
    items = j.menu_items(s, submenu, name)
    check(len(items) == 3, "the style menu shows %d items" % len(items))
    marked = [i for i, m in enumerate(items) if m]
    j.key(*(["Down"] * choice), "Return")
    j.wait_menus_closed(s)
    return marked


def marked_style(s, point, name):
    submenu = j.open_submenu(s, point, 1)
    items = j.menu_items(s, submenu, name)
    j.close_menus(s)
    return [i for i, m in enumerate(items) if m]


def in_red(pixel, slack=10):
    return all(min(a, b) - slack <= v <= max(a, b) + slack for v, a, b in zip(pixel, *RED))


def scenario(s):
    folder = j.copy_program(s)
    j.make_init_data(s, folder, [])
    process = j.start(s)
    check(j.group_names(s) == [], "the empty starting data gave groups %r" % j.group_names(s))
    p = j.show_panel(s)

    # Three new groups: each lands 20 pixels further right and down.
    names = []
    for k in (1, 2, 3):
        j.click(*j.add_button(p))
        names.append(wait_new_group(s, list(names)))
        j.park_pointer()
        rect = (20 * k, 20 * k) + tuple(v + 20 * k for v in j.group_size(5, 1))
        outside = ("left", "top", "right", "bottom") if k == 1 else ("right", "bottom")
        wait_screen(s, "add-%d.png" % k, lambda rows, panel: j.check_group_on_screen(rows, panel, rect, "new group %d" % k, outside),
                    "new group %d at %r" % (k, rect))
        check(j.panel_shown(s), "adding a group hid the panel")
    g1, g2, g3 = names

    # Move the third group by its top band: (60, 60) dragged by (213, 157) lands on (272, 216).
    start = p.screen(60 + 150, 60 + 12)
    end = (start[0] + 213, start[1] + 157)
    settings_path = os.path.join(j.model_folder(s), g3, "settings.txt")
    j.move(*start)
    time.sleep(0.1)
    j.xdotool("mousedown", 1)
    for step in range(1, 9):
        j.move(start[0] + 213 * step // 8, start[1] + 157 * step // 8)
        time.sleep(0.05)
    time.sleep(0.3)
    check(not os.path.exists(settings_path) or j.group_settings(s, g3)[:2] != (272, 216),
          "the moved group was saved before the button was released")
    j.xdotool("mouseup", 1)
    j.wait_until(lambda: os.path.exists(settings_path) and j.group_settings(s, g3)[:2] == (272, 216),
                 "the moved group's settings at (272, 216)")
    j.park_pointer()
    moved = (272, 216) + tuple(v + o for v, o in zip(j.group_size(5, 1), (272, 216)))
    wait_screen(s, "moved.png", lambda rows, panel: j.check_group_on_screen(rows, panel, moved, "moved group",
                                                                             ("left", "top", "right", "bottom")),
                "the moved group at (272, 216)")

    # Resize the second group by its corner: the right edge dragged from 378 to 478 snaps to
    # 472, which holds 6 columns; on release the group takes exactly 6 columns.
    corner = p.screen(378 - 6, 135 - 6)
    j.drag(corner, (corner[0] + 100, corner[1] + 40))
    j.wait_until(lambda: os.path.exists(os.path.join(j.model_folder(s), g2, "settings.txt"))
                 and j.group_settings(s, g2)[:3] == (40, 40, 6), "the resized group's 6 columns saved")
    check(j.group_names(s) == [g1, g3, g2], "a dragged group goes last in groups.txt: %r" % j.group_names(s))
    j.park_pointer()
    resized = (40, 40, 40 + 6 * 60 + 38, 40 + 95)
    wait_screen(s, "resized.png", lambda rows, panel: j.check_group_on_screen(rows, panel, resized, "resized group"),
                "the resized group at %r" % (resized,))

    # Delete the first group through its menu (on its margin above the second group).
    j.open_menu(s, *p.screen(200, 33))
    j.key("Up", "Return")
    j.wait_until(lambda: j.group_names(s) == [g3, g2], "groups.txt without the deleted group")
    j.wait_until(lambda: not os.path.exists(os.path.join(j.model_folder(s), g1)), "the deleted group's folder gone")
    j.park_pointer()
    wait_screen(s, "deleted.png", lambda rows, panel: check(j.is_panel_grey(rows[panel.screen(28, 80)[1]][panel.screen(28, 80)[0]]),
                                                             "the deleted group still shows"), "the deleted group gone")

    # Icon style of the second group, through its menu: the check follows the choice.
    margin = p.screen(420, 100)
    check(pick(s, margin, 1, 1, "style-menu-1.png") == [0], "a new group's style menu does not check Large")
    j.wait_until(lambda: j.group_settings(s, g2)[3:5] == (1, 1), "Large With Text saved")
    check(marked_style(s, margin, "style-menu-2.png") == [1], "the style menu does not check Large With Text")
    check(pick(s, margin, 1, 2, "style-menu-3.png") == [1], "the style menu changed its check by itself")
    j.wait_until(lambda: j.group_settings(s, g2)[3:5] == (0, 1), "Small saved")
    check(marked_style(s, margin, "style-menu-4.png") == [2], "the style menu does not check Small")
    # Choosing the checked style again changes nothing and saves nothing.
    before = j.mtime(os.path.join(j.model_folder(s), g2, "settings.txt"))
    time.sleep(1.1)
    pick(s, margin, 1, 2, "style-menu-5.png")
    time.sleep(0.5)
    check(j.mtime(os.path.join(j.model_folder(s), g2, "settings.txt")) == before,
          "choosing the checked style again rewrote the settings")
    small = (40, 40, 40 + 6 * 120 + 38, 40 + 71)
    wait_screen(s, "small.png", lambda rows, panel: j.check_group_on_screen(rows, panel, small, "small group",
                                                                             ("left", "top", "right", "bottom")),
                "the group in small icons")

    # Background: Red is the third entry of the background menu.
    j.open_menu(s, *margin)
    before_menus = {w.hwnd for w in j.menus(s)}
    j.key("Down", "Down", "Right")
    j.newest_menu(s, before_menus)
    j.screenshot(s, "background-menu.png")
    j.key("Down", "Down", "Return")
    j.wait_menus_closed(s)
    j.wait_until(lambda: j.group_settings(s, g2)[5] == 2, "background Red saved")
    j.park_pointer()
    wait_screen(s, "red.png", lambda rows, panel: check(in_red(rows[panel.screen(60, 75)[1]][panel.screen(60, 75)[0]]),
                                                         "the group is not red"), "the group in red")
    # The background menu now checks Red and neither of the entries above it.
    for index, expected in ((2, True), (1, False), (0, False)):
        submenu = j.open_submenu(s, margin, 2)
        j.key(*(["Down"] * index))
        time.sleep(0.2)
        marked = j.highlighted_item_checked(s, submenu, "background-menu-%d.png" % index)
        check(marked == expected, "background entry %d is %s" % (index, "not checked" if expected else "checked"))
        j.close_menus(s)

    # Exit through the panel's menu and start again: everything is as it was left.
    saved = {g: j.group_settings(s, g) for g in (g2, g3)}
    j.exit_by_menu(s, process)
    process = j.start(s)
    check(j.group_names(s) == [g3, g2], "groups after a restart: %r" % j.group_names(s))
    check({g: j.group_settings(s, g) for g in (g2, g3)} == saved, "group settings changed by a restart")
    j.show_panel(s)
    j.park_pointer()

    def restarted(rows, panel):
        everywhere = ("left", "top", "right", "bottom")
        j.check_group_on_screen(rows, panel, moved, "moved group after a restart", everywhere)
        j.check_group_on_screen(rows, panel, small, "small group after a restart", everywhere)
        x, y = panel.screen(60, 75)
        check(in_red(rows[y][x]), "the small group is not red after a restart")
    wait_screen(s, "restarted.png", restarted, "the groups after a restart")
    j.exit_program(s, process)


if __name__ == "__main__":
    sys.exit(e2e.run(scenario))
