"""Shortcuts, from starting data to launch: an InitData folder beside the program is copied
on the first run and its groups show their shortcuts' icons and captions; tooltips show
and are switched off through the shortcut menu; shortcuts are reordered, moved to
another group and deleted by the pointer and the menu; files dragged from another
program onto a group become shortcuts at the marked place, while drops on empty panel
space or of text add nothing; a click launches a shortcut and hides the panel unless it
is stuck; after a restart everything is as it was left."""

import os
import re
import shutil
import subprocess
import sys
import time

import pellora_e2e as e2e
import journey as j
from pellora_e2e import check

# Two groups in "large icons with text" (cells 70 x 80).
GROUP_A = ("GroupA", (40, 48, 3, 1, 1, 0))
GROUP_B = ("GroupB", (40, 300, 4, 1, 1, 4))
# A group of the prefix's own programs, which bring their own icons.
GROUP_C = ("GroupC", (440, 48, 3, 1, 1, 5))
PROGRAMS = [r"C:\windows\notepad.exe", r"C:\windows\regedit.exe", r"C:\windows\system32\winemine.exe",
            r"C:\windows\system32\winecfg.exe", r"C:\windows\system32\taskmgr.exe", r"C:\windows\system32\control.exe"]
CELL = j.CELL_LARGE_TEXT
SOURCE_AT = (1190, 420)  # the drag source's window, 60 x 60


def cell_point(group, index, where="centre"):
    """Panel client point on an item's cell: its centre, left or right half."""
    x, y, columns = group[1][0], group[1][1], group[1][2]
    left = x + j.FIRST_CELL[0] + CELL[0] * (index % columns)
    top = y + j.FIRST_CELL[1] + CELL[1] * (index // columns)
    dx = {"centre": CELL[0] // 2, "left": 12, "right": CELL[0] - 12}[where]
    return left + dx, top + CELL[1] // 2


def links(s, group):
    return [name for name, _ in j.group_links(s, group[0])]


def check_cells_drawn(rows, p, group, count):
    """Each of the first `count` cells shows an icon (pixels unlike the group's background
    in its upper part) and a caption (dark text in its lower part)."""
    for index in range(count):
        cx, cy = cell_point(group, index)
        left, top = cx - CELL[0] // 2, cy - CELL[1] // 2
        background = rows[p.screen(left + 3, top + 3)[1]][p.screen(left + 3, top + 3)[0]]

        def region(x0, y0, x1, y1):
            return [rows[p.screen(x, y)[1]][p.screen(x, y)[0]] for y in range(top + y0, top + y1)
                    for x in range(left + x0, left + x1)]
        icon = [px for px in region(10, 8, 60, 50) if sum(abs(a - b) for a, b in zip(px, background)) > 60]
        caption = [px for px in region(4, 50, 66, 74) if sum(px) < 3 * 150]
        check(len(icon) >= 20, "%s item %d shows no icon" % (group[0], index))
        check(len(caption) >= 15, "%s item %d shows no caption" % (group[0], index))


def tooltip(s):
    found = [w for w in j.windows(s) if w.cls == "tooltips_class32" and w.visible]
    return found[0] if found else None


def hover_item(s, p, group, index):
    """Enters the group on its margin, then moves onto the item (a tooltip follows a move
    from one place of the group to another)."""
    j.move(*p.screen(group[1][0] + 12, group[1][1] + 60))
    time.sleep(0.15)
    j.move(*p.screen(*cell_point(group, index)))


class DragSource:
    """The e2e_tool drag source: a small window that starts an OLE drag when pressed."""

    def __init__(self, s, kind, payload):
        self.process = subprocess.Popen(["wine", j.env_path("PELLORA_E2E_TOOL"), "drag", kind, payload,
                                         str(SOURCE_AT[0]), str(SOURCE_AT[1])], env=s.env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        s.processes.append(self.process)
        line = self.process.stdout.readline().decode(errors="replace")
        check(line.startswith("drag source ready"), "the drag source did not start: %r" % line)
        j.wait_until(lambda: j.find_windows(s, title="E2E Drag Source"), "the drag source window")

    def drag_to(self, s, client_point, while_over=None):
        """Presses on the source, goes over the edge button, which brings the panel out,
        then to the point on the panel and releases there; `while_over(panel)` runs
        before the release."""
        start = (SOURCE_AT[0] + 30, SOURCE_AT[1] + 30)
        j.move(*start)
        time.sleep(0.2)
        j.xdotool("mousedown", 1)
        edge = j.edge_click_point(s)
        for step in range(1, 9):
            j.move(start[0] + (edge[0] - start[0]) * step // 8, start[1] + (edge[1] - start[1]) * step // 8)
            time.sleep(0.05)
        for wiggle in range(6):
            j.move(edge[0] + wiggle % 2, edge[1])
            time.sleep(0.05)
        p = j.wait_panel_shown(s)
        end = p.screen(*client_point)
        for step in range(1, 9):
            j.move(edge[0] + (end[0] - edge[0]) * step // 8, edge[1] + (end[1] - edge[1]) * step // 8)
            time.sleep(0.05)
        for wiggle in range(4):
            j.move(end[0] + wiggle % 2, end[1])
            time.sleep(0.05)
        try:
            if while_over:
                while_over(p)
        finally:
            j.xdotool("mouseup", 1)
        try:
            out, _ = self.process.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            raise e2e.ScenarioFailure("the drag source did not finish its drag")
        result = re.search(r"drag result 0x([0-9a-f]+) effect (\d+)", out.decode(errors="replace"))
        check(result, "the drag source reported no result: %r" % out)
        return int(result.group(1), 16), int(result.group(2))


def state(s):
    return {g[0]: (j.group_links(s, g[0]), j.lnk_files(s, g[0])) for g in (GROUP_A, GROUP_B)}


def scenario(s):
    folder = j.copy_program(s)
    targets = os.path.join(s.work, "targets")
    os.makedirs(targets)
    for name in ("Alpha", "Beta", "Gamma", "Delta", "Epsilon"):
        shutil.copyfile(j.env_path("PELLORA_E2E_TARGET"), os.path.join(targets, name + ".exe"))

    def target(name):
        return os.path.join(targets, name + ".exe")

    def marker(name):
        return target(name) + ".started"

    j.make_init_data(s, folder, [
        GROUP_A + ([(n + ".lnk", target(n)) for n in ("Alpha", "Beta", "Gamma")],),
        GROUP_B + ([("Delta.lnk", target("Delta"))],),
        GROUP_C + ([(p.rsplit("\\", 1)[1][:-4] + ".lnk", p) for p in PROGRAMS],),
    ])

    # First run with starting data: the model folder is a copy of it.
    process = j.start(s)
    check(j.group_names(s) == ["GroupA", "GroupB", "GroupC"], "groups after the copy: %r" % j.group_names(s))
    check(j.group_settings(s, "GroupA") == GROUP_A[1] and j.group_settings(s, "GroupB") == GROUP_B[1],
          "the copied group settings differ")
    check(links(s, GROUP_A) == ["Alpha.lnk", "Beta.lnk", "Gamma.lnk"] and links(s, GROUP_B) == ["Delta.lnk"],
          "the copied shortcut lists differ: %r" % state(s))
    p = j.show_panel(s)
    j.park_pointer()

    def drawn(rows, panel):
        check_cells_drawn(rows, panel, GROUP_A, 3)
        check_cells_drawn(rows, panel, GROUP_B, 1)
        check_cells_drawn(rows, panel, GROUP_C, len(PROGRAMS))
        x, y = panel.screen(cell_point(GROUP_A, 0)[0] - CELL[0] // 2 - 3, cell_point(GROUP_A, 0)[1])
        check(j.is_group_colour(rows[y][x]), "no group background where the drop marker will show")
    j.wait_until(lambda: drawn(j.screen_rows(s, "init-data.png"), j.panel(s)) or True, "icons and captions", 10, 0.3)

    # Tooltips: pointing at a shortcut shows its name; the menu switches that off.
    hover_item(s, p, GROUP_A, 0)
    tip = j.wait_until(lambda: tooltip(s), "the tooltip of Alpha")
    check(tip.title == "Alpha", "the tooltip says %r" % tip.title)
    j.park_pointer()
    j.wait_until(lambda: tooltip(s) is None, "the tooltip to go when the pointer leaves the group")
    menu = j.open_menu(s, *p.screen(*cell_point(GROUP_A, 0)))
    j.readme_screenshot(s, "shortcut-menu.png")
    items = j.menu_items(s, menu, "item-menu-on.png")
    check(items == [False, True, False, False], "shortcut menu (checks) %r: Show Tooltip should be checked" % items)
    j.key("Down", "Down", "Return")
    j.wait_menus_closed(s)
    j.wait_until(lambda: j.group_links(s, "GroupA")[0] == ("Alpha.lnk", 0), "the tooltip flag saved off")
    menu = j.open_menu(s, *p.screen(*cell_point(GROUP_A, 0)))
    items = j.menu_items(s, menu, "item-menu-off.png")
    check(items == [False, False, False, False], "shortcut menu (checks) %r after switching the tooltip off" % items)
    j.close_menus(s)
    hover_item(s, p, GROUP_A, 0)
    time.sleep(1.0)
    check(tooltip(s) is None, "a tooltip shows for a shortcut whose tooltip is off")
    hover_item(s, p, GROUP_A, 1)
    check(j.wait_until(lambda: tooltip(s), "the tooltip of Beta").title == "Beta", "Beta's tooltip text")
    j.park_pointer()

    # Reorder: Alpha dropped on the right half of Gamma goes behind it; its flag goes along.
    j.drag(p.screen(*cell_point(GROUP_A, 0)), p.screen(*cell_point(GROUP_A, 2, "right")))
    j.wait_until(lambda: links(s, GROUP_A) == ["Beta.lnk", "Gamma.lnk", "Alpha.lnk"], "the reordered list")
    check([flag for _, flag in j.group_links(s, "GroupA")] == [1, 1, 0], "the tooltip flags did not follow the order")
    j.park_pointer()

    # Move Beta to the other group's margin: appended there, its file moved.
    margin_b = (GROUP_B[1][0] + 4 * CELL[0] + 30, GROUP_B[1][1] + 60)
    j.drag(p.screen(*cell_point(GROUP_A, 0)), p.screen(*margin_b))
    j.wait_until(lambda: links(s, GROUP_B) == ["Delta.lnk", "Beta.lnk"], "Beta appended to the other group")
    # The move writes the new group's list before the old one's: wait for both.
    j.wait_until(lambda: links(s, GROUP_A) == ["Gamma.lnk", "Alpha.lnk"], "Beta gone from its old group's list")
    check(j.lnk_files(s, "GroupA") == ["Alpha.lnk", "Gamma.lnk"] and j.lnk_files(s, "GroupB") == ["Beta.lnk", "Delta.lnk"],
          "the shortcut files did not move: %r" % state(s))
    j.park_pointer()

    # Delete Delta through its menu (the last item).
    j.open_menu(s, *p.screen(*cell_point(GROUP_B, 0)))
    j.key("Up", "Return")
    j.wait_until(lambda: links(s, GROUP_B) == ["Beta.lnk"], "Delta deleted from the list")
    check(j.lnk_files(s, "GroupB") == ["Beta.lnk"], "Delta's file is still there")
    j.park_pointer()
    j.screenshot(s, "panel-shortcuts.png")

    # A file dragged from another program onto the left half of the first shortcut becomes
    # the first shortcut. The panel is hidden first: the drag brings it out over the button.
    j.click(*j.edge_click_point(s))
    j.wait_panel_hidden(s)
    def marker_shown(panel):
        # The 6-pixel grey insertion marker just left of the first cell.
        x, y = cell_point(GROUP_A, 0)
        x -= CELL[0] // 2 + 3
        j.wait_until(lambda: (lambda px: px if all(abs(v - 128) <= 8 for v in px) else None)(
            (lambda rows: rows[panel.screen(x, y)[1]][panel.screen(x, y)[0]])(j.screen_rows(s, "drop-marker.png"))),
            "the insertion marker before the first shortcut", 10, 0.3)
    result, effect = DragSource(s, "--file", j.wine_path(target("Epsilon"))).drag_to(
        s, cell_point(GROUP_A, 0, "left"), marker_shown)
    check(result == 0x00040100 and effect == 4, "the drop answered 0x%08x with effect %d" % (result, effect))
    j.wait_until(lambda: len(links(s, GROUP_A)) == 3, "the dropped file in the group's list")
    dropped = links(s, GROUP_A)[0]
    check(links(s, GROUP_A)[1:] == ["Gamma.lnk", "Alpha.lnk"], "the drop was not put first: %r" % links(s, GROUP_A))
    check(dropped == "Epsilon.lnk", "the dropped shortcut is named %r" % dropped)
    check(dropped in j.lnk_files(s, "GroupA"), "the dropped shortcut's file is missing")
    j.park_pointer()

    # Drops on empty panel space, and of something that is not a file, add nothing.
    before = state(s)
    result, effect = DragSource(s, "--file", j.wine_path(target("Delta"))).drag_to(s, (700, 600))
    check(result == 0x00040100, "the drop on empty space was not taken: 0x%08x" % result)
    time.sleep(0.5)
    check(state(s) == before, "a drop on empty space changed the groups: %r" % state(s))
    result, effect = DragSource(s, "--text", "just some text").drag_to(s, cell_point(GROUP_A, 1))
    check(result == 0x00040100, "the drop of text was not taken: 0x%08x" % result)
    time.sleep(0.5)
    check(state(s) == before, "a drop of text changed the groups: %r" % state(s))
    j.park_pointer()

    # A click launches the shortcut under the pointer and hides the panel.
    p = j.show_panel(s)
    j.move(*p.screen(*cell_point(GROUP_A, 0)))
    time.sleep(0.1)
    j.click(*p.screen(*cell_point(GROUP_A, 0)))
    j.wait_until(lambda: os.path.isfile(marker("Epsilon")), "the dropped program to start", 30)
    j.wait_panel_hidden(s)

    # With the stick button down the panel stays after a launch.
    p = j.show_panel(s)
    j.click(*j.stick_button(p))
    j.move(*p.screen(*cell_point(GROUP_A, 1)))
    time.sleep(0.1)
    j.click(*p.screen(*cell_point(GROUP_A, 1)))
    j.wait_until(lambda: os.path.isfile(marker("Gamma")), "Gamma to start", 30)
    time.sleep(1.0)
    check(j.panel_shown(s), "a stuck panel hid after a launch")
    check(not os.path.exists(marker("Alpha")) and not os.path.exists(marker("Beta")), "other programs started")
    j.click(*j.stick_button(p))
    j.park_pointer()

    # After an exit and a new start the shortcuts are as they were left.
    before = state(s)
    groups = j.group_names(s)
    j.exit_program(s, process)
    process = j.start(s)
    check(state(s) == before and j.group_names(s) == groups, "a restart changed the shortcuts: %r" % state(s))
    j.show_panel(s)
    j.park_pointer()

    def restarted(rows, panel):
        check_cells_drawn(rows, panel, GROUP_A, 3)
        check_cells_drawn(rows, panel, GROUP_B, 1)
        check_cells_drawn(rows, panel, GROUP_C, len(PROGRAMS))
    j.wait_until(lambda: restarted(j.screen_rows(s, "restarted.png"), j.panel(s)) or True, "the shortcuts after a restart", 10, 0.3)
    j.readme_screenshot(s, "panel-groups.png")
    j.exit_program(s, process)


if __name__ == "__main__":
    sys.exit(e2e.run(scenario))
