"""The panel slides up out of sight after the start and the edge button shows its lowest
five rows at the stored x; a click on the button brings the panel down right under it and
another takes it up; a click on the panel's empty space hides it, but not while the stick
button is down."""

import sys

import edge_support as es
import pellora_e2e as e2e
from pellora_e2e import check

START_X = 333
PANEL_POS = (40, 60)
PANEL_SIZE = (900, 500)


def scenario(s):
    es.write_start_files(s, START_X, 5, PANEL_POS, PANEL_SIZE)
    process, edge, panel = es.start_and_wait_hidden(s, PANEL_SIZE)
    s.wait_for_log_line(r"TEdgeForm::TEdgeForm\(\) # User Culture: en_US$")

    check(es.geometry(edge) == (START_X, 5 - es.EDGE_HEIGHT, es.EDGE_WIDTH, es.EDGE_HEIGHT),
          "edge button at %r" % (es.geometry(edge),))
    # Five yellow rows show at the top of the screen, nothing of the button below them.
    middle = START_X + es.EDGE_WIDTH // 2
    for y in range(5):
        check(es.pixel(s, middle, y) == (255, 255, 0), "row %d of the button is %r" % (y, es.pixel(s, middle, y)))
    check(es.pixel(s, middle, 5) != (255, 255, 0), "the button shows more than five rows")
    panel_x, _, panel_w, panel_h = es.geometry(panel)
    check((panel_x, panel_w, panel_h) == (PANEL_POS[0], PANEL_SIZE[0], PANEL_SIZE[1]),
          "panel at %r" % (es.geometry(panel),))

    # A click on the button: the panel comes down under it; another takes it up.
    es.click(middle, 2)
    es.wait_for_top(panel, 5, "the panel comes down under the button")
    es.click(middle, 2)
    es.wait_for_top(panel, -PANEL_SIZE[1] - 10, "a second click takes the panel up")

    # A click on the panel's empty space hides it.
    es.click(middle, 2)
    es.wait_for_top(panel, 5, "the panel comes down again")
    es.click(PANEL_POS[0] + 450, 5 + 300)
    es.wait_for_top(panel, -PANEL_SIZE[1] - 10, "a click on the panel hides it")

    # With the stick button down the panel stays.
    es.click(middle, 2)
    es.wait_for_top(panel, 5, "the panel comes down for the stick test")
    stick_x = PANEL_POS[0] + PANEL_SIZE[0] - 45
    stick_clicks = es.log_count(s, r"TMainForm::mBtnStickClick\(\)")
    es.click(stick_x, 5 + 14)
    es.wait_for_more_lines(s, r"TMainForm::mBtnStickClick\(\)", stick_clicks)
    panel_clicks = es.log_count(s, r"TMainForm::FormClick\(\)")
    es.click(PANEL_POS[0] + 450, 5 + 300)
    es.wait_for_more_lines(s, r"TMainForm::FormClick\(\)", panel_clicks)
    check(es.stays_at_top(panel, 5, 1.5), "a stuck panel hid on a click: %r" % (es.geometry(panel),))
    # Released again, the next click hides it.
    stick_clicks = es.log_count(s, r"TMainForm::mBtnStickClick\(\)")
    es.click(stick_x, 5 + 14)
    es.wait_for_more_lines(s, r"TMainForm::mBtnStickClick\(\)", stick_clicks)
    es.click(PANEL_POS[0] + 450, 5 + 300)
    es.wait_for_top(panel, -PANEL_SIZE[1] - 10, "with the stick button up a click hides the panel")

    s.close_window(edge)
    check(s.wait_exit(process, 30) == 0, "exit code")
    es.check_closing_lines(s)


if __name__ == "__main__":
    sys.exit(e2e.run(scenario))
