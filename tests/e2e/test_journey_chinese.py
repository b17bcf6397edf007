"""A start under a Simplified Chinese locale: the program detects zh_CN and its menus and
options dialog show the Chinese texts, drawn with a Chinese font (the screenshots of
this scenario show them)."""

import os
import subprocess
import sys

import pellora_e2e as e2e
import journey as j
from pellora_e2e import check

LOCALE = "zh_CN.UTF-8"


def ensure_locale():
    """Compiles the glibc locale into the build tree (the system's locales stay as they are)."""
    folder = j.env_path("PELLORA_E2E_LOCALES")
    if not os.path.isdir(os.path.join(folder, LOCALE)):
        os.makedirs(folder, exist_ok=True)
        result = subprocess.run(["localedef", "-i", "zh_CN", "-f", "UTF-8", os.path.join(folder, LOCALE)],
                                capture_output=True, text=True)
        check(os.path.isdir(os.path.join(folder, LOCALE)), "localedef failed: %s" % result.stderr[-400:])
    return folder


def wait_menu_items(s, point, keys, name, count):
    """Opens a menu (and a submenu by keys), returns the newest menu's items once drawn."""
    j.open_menu(s, *point)
    if keys:
        before = {w.hwnd for w in j.menus(s)}
        j.key(*keys)
        menu = j.newest_menu(s, before)
    else:
        menu = j.menus(s)[0]
    items = j.wait_until(lambda: (lambda i: i if len(i) == count else None)(j.menu_items(s, menu, name + "-menu.png")),
                         "%d drawn items in the %s menu" % (count, name), 10, 0.3)
    j.screenshot(s, name + ".png")
    j.close_menus(s)
    return items


def scenario(s):
    s.env["LOCPATH"] = ensure_locale()
    s.env["LANG"] = LOCALE
    s.env["LC_ALL"] = LOCALE
    process = j.start(s)
    s.wait_for_log_line(r"User Culture: zh_CN$")
    p = j.show_panel(s)
    j.park_pointer()

    # The panel's menu (options, about, exit) and the group menu's icon style submenu.
    wait_menu_items(s, p.screen(*j.empty_point(s)), None, "zh-panel-menu", 3)
    group = j.DEFAULT_GROUPS[0]
    wait_menu_items(s, p.screen(group[0] + 200, group[1] + 70), ["Down", "Right"], "zh-group-menu", 3)

    # The options dialog: title, check box and buttons in Chinese.
    j.open_menu(s, *p.screen(*j.empty_point(s)))
    j.key("Down", "Return")
    dialog = j.wait_until(lambda: next(iter(j.find_windows(s, title="选项")), None), "the options dialog titled 选项")
    texts = j.wait_until(lambda: (lambda t: t if "确定" in t else None)({w.title.replace("&", "") for w in j.children(s, dialog)}),
                         "the dialog's Chinese controls")
    for text in ("确定", "取消", "当用户登录到Windows时自动启动"):
        check(text in texts, "the options dialog has no control %r: %r" % (text, sorted(texts)))
    check(not {"OK", "Cancel", "Auto start when user logs on Windows"} & texts, "English texts left: %r" % sorted(texts))
    j.park_pointer()
    j.screenshot(s, "zh-options.png")
    j.key("Escape")
    j.wait_until(lambda: not j.find_windows(s, title="选项"), "the options dialog to close")
    j.exit_program(s, process)


if __name__ == "__main__":
    sys.exit(e2e.run(scenario))
