"""First run without starting data: the program seeds six groups at their default places,
writes groups.txt, six settings.txt and the first-run date, slides the panel up after
start-up, shows the six groups when the edge button is clicked, and a second start while
it runs ends at once."""

import datetime
import os
import re
import sys
import time

import pellora_e2e as e2e
import journey as j
from pellora_e2e import check

# Top-row and bottom-row colours of the seven group backgrounds.
BACKGROUNDS = [
    ((245, 255, 230), (218, 253, 167)),
    ((240, 234, 249), (201, 181, 232)),
    ((255, 229, 229), (255, 163, 162)),
    ((236, 236, 236), (188, 188, 188)),
    ((225, 232, 245), (155, 182, 228)),
    ((228, 249, 255), (159, 234, 255)),
    ((255, 235, 218), (255, 190, 134)),
]


def today_serial():
    return (datetime.date.today() - datetime.date(1899, 12, 30)).days


def in_gradient(pixel, index, slack=10):
    top, bottom = BACKGROUNDS[index]
    return all(min(a, b) - slack <= p <= max(a, b) + slack for p, a, b in zip(pixel, top, bottom))


def check_seeded_files(s):
    names = j.group_names(s)
    check(len(names) == 6, "groups.txt lists %r" % names)
    check(all(re.fullmatch(r"\d{17}0*", name) for name in names), "group folder names %r" % names)
    check(names == sorted(names), "group folders are not in creation order: %r" % names)
    for index, name in enumerate(names):
        check(os.path.isdir(os.path.join(j.model_folder(s), name)), "no folder %s" % name)
        settings = j.group_settings(s, name)
        check(settings == j.DEFAULT_GROUPS[index], "group %d (%s) settings %r, expected %r"
              % (index + 1, name, settings, j.DEFAULT_GROUPS[index]))
    return names


def check_groups_on_screen(s, shot):
    """Each group shows its background gradient inside its frame at its stored place, and
    the panel's own dark background shows just left of it."""
    p = j.panel(s)
    rows = j.read_ppm_rows(shot)
    for index, settings in enumerate(j.DEFAULT_GROUPS):
        left, top, right, bottom = j.group_rect(settings)
        cx, cy = p.screen((left + right) // 2, (top + bottom) // 2)
        inside = rows[cy][cx]
        check(in_gradient(inside, settings[5]), "group %d at %r: the pixel at its centre %r is not its background %d"
              % (index + 1, (left, top), inside, settings[5]))
        ox, oy = p.screen(left - 12, (top + bottom) // 2)
        outside = rows[oy][ox]
        check(max(outside) - min(outside) < 12 and max(outside) < 140,
              "group %d: the panel left of it is not its grey background: %r" % (index + 1, outside))


def scenario(s):
    process = s.start()
    s.wait_for_window(process)
    # Shown at its stored place first, then slid up out of sight by the first ticks.
    hidden = j.wait_panel_hidden(s, 30)
    check(hidden.top == -hidden.height - 10, "hidden panel top %d for height %d" % (hidden.top, hidden.height))
    check(not hidden.enabled, "a hidden panel stays disabled")
    check(j.log_count(s, r"TEdgeForm::mSlideAnimationTimerTimer") > 0, "no slide timer tick in the log")

    names = check_seeded_files(s)
    settings = j.read_ini(j.settings_ini(s))
    check(settings.get("app", {}).get("firstrundate") == str(today_serial()),
          "FirstRunDate %r, expected today %d" % (settings.get("app"), today_serial()))

    p = j.show_panel(s)
    j.park_pointer()
    j.wait_until(lambda: check_groups_on_screen(s, j.screenshot(s, "first-run-panel.png")) or True,
                 "the six groups on the panel", 10, 0.3)

    # A second start ends at once, makes no window, and the first instance runs on.
    started = time.monotonic()
    second = s.start()
    code = s.wait_exit(second, 20)
    check(code == 0, "second start ended with code %r" % code)
    check(time.monotonic() - started < 10, "second start took %.1f s" % (time.monotonic() - started))
    check(not [w for w in j.windows(s) if w.record["pid"] != p.record["pid"] and w.title in (j.EDGE_TITLE, j.PANEL_TITLE)],
          "the second start left windows")
    check(process.poll() is None, "the first instance ended")
    check(j.wait_until(lambda: j.log_count(s, re.escape(e2e.ALREADY_RUNNING)) == 1, "the second start's log"),
          "no Already running line")

    j.exit_program(s, process)
    check(j.group_names(s) == names, "groups.txt changed on exit")
    after = j.read_ini(j.settings_ini(s))
    check(after["app"]["firstrundate"] == str(today_serial()), "FirstRunDate changed on exit")
    check(after.get("edgeform", {}).get("visbleheight") == "5", "VisbleHeight after exit: %r" % after.get("edgeform"))


if __name__ == "__main__":
    sys.exit(e2e.run(scenario))
