"""The edge button: a click slides the panel down under it and a second click slides it
up; pointing at it makes it opaque and leaving restores its see-through look; a
sideways drag moves only its x, which is stored on exit (with y 500) and used at the
next start."""

import sys
import time

import pellora_e2e as e2e
import journey as j
from pellora_e2e import check

SEE_THROUGH = 180


def opacity_state(s):
    e = j.edge(s)
    return e.alpha, j.x_opacity(j.x_window(e))


def check_see_through(s):
    alpha, x_opacity = j.wait_until(lambda: (lambda a: a if a[0] == SEE_THROUGH else None)(opacity_state(s)),
                                    "the edge button to be see-through")
    check(abs(x_opacity - SEE_THROUGH / 255) < 0.01, "X opacity %.3f for alpha %d" % (x_opacity, alpha))


def scenario(s):
    process = j.start(s)
    e = j.edge(s)
    check((e.left, e.top) == (300, 5 - 77), "the edge button starts at %r" % ((e.left, e.top),))
    check(e.record["topmost"] == 1, "the edge button is not top-most")
    check_see_through(s)

    # Pointing at it makes it opaque; leaving makes it see-through again.
    j.move(e.left + 50, 2)
    alpha, x_opacity = j.wait_until(lambda: (lambda a: a if a[0] == 255 else None)(opacity_state(s)),
                                    "the edge button to turn opaque under the pointer")
    check(x_opacity == 1.0, "X opacity %.3f while pointed at" % x_opacity)
    j.park_pointer()
    check_see_through(s)

    # A click shows the panel right under the button, a second click hides it.
    j.click(*j.edge_click_point(s))
    p = j.wait_panel_shown(s)
    check(p.top == 5 and p.enabled, "shown panel %r" % p)
    j.screenshot(s, "edge-panel-shown.png")
    j.click(*j.edge_click_point(s))
    j.wait_panel_hidden(s)
    j.park_pointer()

    # A sideways drag: the first move past the threshold starts it without shifting the
    # button, every later move shifts it by the pointer's x change; y never changes.
    x0, y0 = j.edge_click_point(s)
    j.move(x0, y0)
    time.sleep(0.1)
    j.xdotool("mousedown", 1)
    time.sleep(0.1)
    j.move(x0 + 10, y0)
    time.sleep(0.15)
    for step in range(1, 7):
        j.move(x0 + 10 + 20 * step, y0 + 6 * step)
        time.sleep(0.06)
    time.sleep(0.1)
    j.xdotool("mouseup", 1)
    j.park_pointer()
    moved = j.wait_until(lambda: (lambda w: w if w.left == 300 + 120 else None)(j.edge(s)),
                         "the edge button at x 420 after the drag")
    check(moved.top == 5 - 77, "the drag changed the button's y: %r" % (moved.rect,))
    # A drag is not a click: the panel stayed hidden.
    time.sleep(0.3)
    check(j.panel_hidden(s), "the drag slid the panel out")

    j.exit_program(s, process)
    stored = j.ini_value(j.settings_ini(s), "StartButtonForm", "StartButtonPos")
    check(stored == str(420 * 100000 + 500), "StartButtonPos stored as %r" % stored)

    # The next start puts the button at the stored x.
    process = j.start(s)
    e = j.edge(s)
    check((e.left, e.top) == (420, 5 - 77), "after a restart the edge button is at %r" % ((e.left, e.top),))
    j.exit_program(s, process)


if __name__ == "__main__":
    sys.exit(e2e.run(scenario))
