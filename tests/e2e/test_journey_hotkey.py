"""The hot key: Ctrl+Alt+Space, pressed with the panel out of sight, slides
the panel down with the keyboard and pressed again slides it back up; under a Simplified
Chinese locale the options dialog shows its hot-key label in Chinese beside the box with
the combination."""

import sys

import pellora_e2e as e2e
import journey as j
import test_journey_chinese as chinese
from pellora_e2e import check

HOT_KEY = "ctrl+alt+space"
HOT_KEY_CLASS = "msctls_hotkey32"


def scenario(s):
    process = j.start(s)
    s.wait_for_log_line(r"Hot key Ctrl\+Alt\+Space$")
    j.park_pointer()

    j.key(HOT_KEY)
    p = j.wait_panel_shown(s)
    check(p.top == j.edge(s).rect[3], "shown panel %r" % p)
    # The panel has the keyboard: the program says so once it is in front with the focus.
    s.wait_for_log_line(r"The panel has the keyboard$", 10)
    j.screenshot(s, "hotkey-panel-shown.png")

    j.key(HOT_KEY)
    j.wait_panel_hidden(s)
    # And once more: the toggle keeps working.
    j.key(HOT_KEY)
    j.wait_panel_shown(s)
    j.key(HOT_KEY)
    j.wait_panel_hidden(s)
    j.exit_program(s, process)
    stored = j.ini_value(j.settings_ini(s), "MainForm", "HotKey")
    check(stored == "Ctrl+Alt+Space", "HotKey stored as %r" % stored)

    # Chinese: the options dialog's General page names the hot key in Chinese.
    s.env["LOCPATH"] = chinese.ensure_locale()
    s.env["LANG"] = chinese.LOCALE
    s.env["LC_ALL"] = chinese.LOCALE
    process = j.start(s)
    s.wait_for_log_line(r"User Culture: zh_CN$")
    p = j.show_panel(s)
    j.park_pointer()
    j.open_menu(s, *p.screen(*j.empty_point(s)))
    j.key("Down", "Return")
    dialog = j.wait_until(lambda: next(iter(j.find_windows(s, title="选项")), None), "the options dialog titled 选项")
    found = j.wait_until(lambda: (lambda c: c if any(w.cls == HOT_KEY_CLASS for w in c) else None)(j.children(s, dialog)),
                         "the options dialog's hot-key box")
    texts = {w.title for w in found}
    check("显示面板的快捷键:" in texts, "no Chinese hot-key label among %r" % sorted(texts))
    check("Hot key to show the panel:" not in texts, "the hot-key label is left in English")
    box = next(w for w in found if w.cls == HOT_KEY_CLASS)
    label = next(w for w in found if w.title == "显示面板的快捷键:")
    check(box.visible and label.visible, "label %r, box %r" % (label, box))
    check(box.rect[0] >= label.rect[2], "the box %r overlaps the label %r" % (box.rect, label.rect))
    j.screenshot(s, "zh-options-hotkey.png")
    j.key("Escape")
    j.wait_until(lambda: not j.find_windows(s, title="选项"), "the options dialog to close")
    j.exit_program(s, process)


if __name__ == "__main__":
    sys.exit(e2e.run(scenario))
